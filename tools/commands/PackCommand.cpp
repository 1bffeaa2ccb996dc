// pack: a course folder encrypted for delivery, with its AES key and IV wrapped for the viewer.
#include "commands/Commands.h"

#include "CourseKeys.h"
#include "SafeFiles.h"
#include "coursedata/CourseIntegrity.h"
#include "coursedata/CourseShapeDataLoader.h"
#include "import/CourseImport.h"
#include "platform/crypto/Crypto.h"
#include "platform/io/FileSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace golfview::tools {
namespace {

namespace fs = std::filesystem;

struct PackArguments {
    std::string Source;
    std::string PublicKeyFile;
    std::string Destination;
    int AesBits = 256;
    bool Force = false;
};

// Encrypts the layer files of one folder of the course into `to`; the other files a course
// folder holds for the viewer or for GIS tools (elevation, course facts, .prj) are copied as
// they are.
bool PackFolder(const fs::path& from, const fs::path& to, const platform::SecretBytes& key,
                const platform::SecretBytes& iv, std::size_t& packed, std::string& error) {
    fs::create_directories(to);
    for (const std::string& name : platform::ListFiles(from.string())) {
        const std::string ext = fs::path(name).extension().string();
        const bool layer = ext == ".shp" || ext == ".dbf";
        if (!layer && ext != ".prj" && name != CourseShapeName::ElevationFileName &&
            name != kCourseFactsFile && name != GreenHeightsFileName) {
            continue;
        }
        platform::FileRead read = platform::ReadWholeFile((from / name).string());
        if (!read.Data) {
            error = read.Error;
            return false;
        }
        const platform::Bytes out =
            layer ? platform::AesCbcEncrypt(*read.Data, key.Get(), iv.Get()) : *read.Data;
        if (!WriteFileSafely(to / name, std::string(out.begin(), out.end()), 0644, false, error)) {
            return false;
        }
        if (layer) ++packed;
    }
    return true;
}

// The first link in the course's folders (the source, its nines), which pack never follows: a
// link would pack whatever file it leads to, from anywhere, into the course.
std::optional<fs::path> FirstLink(const fs::path& source) {
    std::error_code error;
    for (const fs::path& folder : {source, source / "front", source / "back"}) {
        if (folder != source && fs::is_symlink(fs::symlink_status(folder, error))) return folder;
        if (!fs::is_directory(fs::symlink_status(folder, error))) continue;
        std::vector<fs::path> links;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (entry.is_symlink(error)) links.push_back(entry.path());
        }
        if (!links.empty()) return *std::min_element(links.begin(), links.end());
    }
    return std::nullopt;
}

// Builds the packed course beside the destination, saves the wrapped key and IV and the MAC of
// its integrity record as DESTINATION.wrapped.json beside it (and prints them), then renames it
// into place. Nothing that
// exists is replaced without --force, and a refused or failed run leaves what was there before.
int Pack(const PackArguments& arguments) {
    const std::string& source = arguments.Source;
    const std::string& destination = arguments.Destination;
    const int aesBits = arguments.AesBits;
    const bool force = arguments.Force;
    if (aesBits != 128 && aesBits != 192 && aesBits != 256)
        return Fail("--aes takes 128, 192 or 256");
    if (!platform::IsDirectory(source)) return Fail("no course folder " + source);
    if (IsSameOrInside(destination, source)) {
        return Fail(IsSameOrInside(source, destination)
                        ? "the packed course cannot replace its source " + source
                        : "the packed course cannot go inside its source: " + destination +
                              " lies in " + source);
    }
    if (IsSameOrInside(source, destination)) {
        return Fail("the packed course would replace its source: " + source + " lies inside " +
                    destination);
    }
    const fs::path target = fs::path(destination).lexically_normal();
    const fs::path name =
        target.filename().empty() ? target.parent_path().filename() : target.filename();
    const fs::path wrappedFile = target.parent_path() / (name.string() + ".wrapped.json");
    if (!force) {
        for (const fs::path& path : {target, wrappedFile}) {
            std::error_code status;
            const bool emptyFolder =
                fs::is_directory(fs::symlink_status(path, status)) && fs::is_empty(path, status);
            if (Exists(path) && !emptyFolder) {
                return Fail(path.string() + " exists (give --force to replace it)");
            }
        }
    }
    if (const auto link = FirstLink(source)) {
        return Fail(link->string() +
                    " is a link: pack follows no link in a course (copy the file "
                    "there instead)");
    }
    const auto publicKey = ReadKeyFile(arguments.PublicKeyFile);
    if (!publicKey) return Fail("cannot read the public key " + arguments.PublicKeyFile);
    try {
        const platform::SecretBytes key(
            platform::RandomBytes(static_cast<std::size_t>(aesBits / 8)));
        const platform::SecretBytes iv(platform::RandomBytes(16));
        nlohmann::ordered_json answer{
            {"EncryptedKey",
             platform::Base64Encode(platform::RsaOaepEncrypt(key.Get(), *publicKey))},
            {"EncryptedIV",
             platform::Base64Encode(platform::RsaOaepEncrypt(iv.Get(), *publicKey))}};
        std::string error;
        const auto built = MakeBuildFolder(target, error);
        if (!built) return Fail(error);
        BuildFolderGuard guard{*built};
        const bool split = platform::IsDirectory(platform::JoinPath(source, "front"));
        std::size_t packed = 0;
        for (const std::string& sub :
             split ? std::vector<std::string>{"", "front", "back"} : std::vector<std::string>{""}) {
            const fs::path from = sub.empty() ? fs::path(source) : fs::path(source) / sub;
            if (!fs::is_directory(from)) continue;
            if (!PackFolder(from, sub.empty() ? *built : *built / sub, key, iv, packed, error)) {
                return Fail(error);
            }
        }
        if (packed == 0) return Fail("no .shp or .dbf file in " + source);
        // What the viewer checks each file against before it reads it; the record's own MAC
        // goes to the host with the key, so that it can refuse any other record.
        const CourseIntegrity::Written record = CourseIntegrity::Write(built->string(), key.Get());
        if (!WriteFileSafely(*built / CourseIntegrity::kFileName, record.Text, 0644, false,
                             error)) {
            return Fail(error);
        }
        answer["IntegrityMAC"] = record.Mac;
        const std::string wrapped = answer.dump();
        // The key first: a packed folder never stands without the key that opens it.
        if (!WriteFileSafely(wrappedFile, wrapped + "\n", 0644, true, error) ||
            !PutFolderInPlace(*built, target, force, error)) {
            return Fail(error);
        }
        std::cout << wrapped << '\n';
        std::cerr << "golfview: packed " << packed << " layer files into " << target.string()
                  << "; the wrapped key and IV and the record's MAC are also in "
                  << wrappedFile.string() << '\n';
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

}  // namespace

Command AddPackCommand(CLI::App& app) {
    auto arguments = std::make_shared<PackArguments>();
    CLI::App* command = app.add_subcommand("pack", "Encrypt a course folder for delivery");
    command->add_option("SRC", arguments->Source, "The plain course folder")->required();
    command->add_option("--public-key", arguments->PublicKeyFile, "The viewer's public key (PEM)")
        ->required();
    command->add_option("--out", arguments->Destination, "The folder to write")->required();
    command->add_option("--aes", arguments->AesBits, "AES key size: 128, 192 or 256")
        ->check(CLI::IsMember({128, 192, 256}));
    command->add_flag("--force", arguments->Force, "Replace an existing packed folder");
    Example(command,
            "golfview pack course --public-key viewer-key.pem --out packed > wrapped.json");
    return {command, [arguments] { return Pack(*arguments); }};
}

}  // namespace golfview::tools
