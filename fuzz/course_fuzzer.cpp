// A whole course folder loaded as a host loads it, and its holes built: the layers, their tables,
// the hole outlines, the elevation file and an integrity record come from the input as a list of
// files, each a name byte (an index into the names below; its top bit puts a layer file in
// "back" rather than "front" when the course is split), a 16-bit little-endian length and the
// bytes. Files after a first byte of flags: 1 packed (layer files encrypted as `pack` does, the
// load message carrying the wrapped key), 2 split into front and back nines, 4 the integrity
// record made from the files written (else the input's own, if any), 8 with a packed course,
// layer files written as they come, so the decryption sees them undecrypted. The viewer runs
// without a renderer, so the hole build (triangulation, line shapes, terrain heights) runs on
// whatever the records hold. `course_seed.py` makes a seed from a real course folder.
#include "coursedata/CourseIntegrity.h"
#include "golfview/golfview.h"
#include "platform/crypto/Crypto.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* kNames[] = {
    "perimeter.shp",   "perimeter.dbf",   "fairway.shp",         "fairway.dbf", "green.shp",
    "green.dbf",       "bunker.shp",      "bunker.dbf",          "teebox.shp",  "teebox.dbf",
    "greencenter.shp", "greencenter.dbf", "water.shp",           "water.dbf",   "path.shp",
    "path.dbf",        "bridge.shp",      "bridge.dbf",          "sand.shp",    "sand.dbf",
    "3dtreepoint.shp", "3dtreepoint.dbf", "elevation_data.json", "h1.shp",      "h1.dbf",
    "h2.shp",          "h2.dbf",          "integrity.json",
};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "golfview-fuzz-course-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

struct PackKeys {
    golfview::platform::RsaKeyPair Rsa = golfview::platform::GenerateRsaKeyPair();
    std::string PrivateXml{Rsa.PrivateXml.View()};
    golfview::platform::Bytes Key = golfview::platform::RandomBytes(16);
    golfview::platform::Bytes Iv = golfview::platform::RandomBytes(16);
    std::string Wrapped =
        ", \"EncryptedKey\": \"" +
        golfview::platform::Base64Encode(golfview::platform::RsaOaepEncrypt(Key, Rsa.PublicPem)) +
        "\", \"EncryptedIV\": \"" +
        golfview::platform::Base64Encode(golfview::platform::RsaOaepEncrypt(Iv, Rsa.PublicPem)) +
        "\"";
};

const PackKeys& Keys() {
    static const PackKeys keys;
    return keys;
}

bool IsLayer(const std::string& name) { return name.ends_with(".shp") || name.ends_with(".dbf"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::filesystem::path& folder = Folder();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const bool packed = data[0] & 1, split = data[0] & 2, madeRecord = data[0] & 4,
               undecrypted = data[0] & 8;
    if (split) {
        std::filesystem::create_directory(folder / "front");
        std::filesystem::create_directory(folder / "back");
    }
    for (std::size_t at = 1; at + 3 <= size;) {
        const std::string name = kNames[(data[at] & 0x7F) % kNameCount];
        const std::size_t length =
            std::min<std::size_t>(size - at - 3, data[at + 1] | (std::size_t{data[at + 2]} << 8));
        golfview::platform::Bytes bytes(data + at + 3, data + at + 3 + length);
        if (packed && !undecrypted && IsLayer(name))
            bytes = golfview::platform::AesCbcEncrypt(bytes, Keys().Key, Keys().Iv);
        const std::filesystem::path where =
            split && IsLayer(name) ? folder / (data[at] & 0x80 ? "back" : "front") : folder;
        std::ofstream(where / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        at += 3 + length;
    }
    if (madeRecord) {
        const std::string record =
            golfview::CourseIntegrity::Write(folder.string(), Keys().Key).Text;
        std::ofstream(folder / golfview::CourseIntegrity::kFileName) << record;
    }
    gv_config config{};
    config.struct_size = sizeof config;
    if (packed) config.private_key_xml = Keys().PrivateXml.c_str();
    gv_viewer* viewer = nullptr;
    if (gv_create(&config, &viewer) != GV_OK) std::abort();
    const std::string load = "{\"FilesPath\": \"" + folder.string() + "\", \"HoleNumber\": 1" +
                             (packed ? Keys().Wrapped : std::string()) + "}";
    gv_load_3d_view(viewer, load.c_str());
    for (int i = 0; i < 12; ++i) gv_tick(viewer, 1.0 / 60.0);
    gv_show_hole(viewer, "{\"HoleNumber\": 2}");
    for (int i = 0; i < 4; ++i) gv_tick(viewer, 1.0 / 60.0);
    gv_destroy(viewer);
    return 0;
}
