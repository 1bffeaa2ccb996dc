/*
 * Carries out the course commands: making keys, encrypting a course, generating or importing one,
 * and inspecting what the viewer reads from it. Commands that produce a course folder fill a build
 * folder first and move it to the target as the last step, so errors before that leave the target
 * alone. Inspect runs the viewer's own loaders in a small engine, gathers the findings in one JSON
 * value and prints that either as it is or as readable text. Errors end in Fail, whose result is
 * the exit status.
 */
#include "CourseTools.h"

#include "HoleSvg.h"
#include "HostPath.h"
#include "SafeFiles.h"
#include "camera/MovementController.h"
#include "coursedata/CourseFolder.h"
#include "coursedata/CourseIntegrity.h"
#include "coursedata/CourseShapeDataLoader.h"
#include "holeview/CourseTerrainLoader.h"
#include "import/Progress.h"
#include "platform/base/Log.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/Engine.h"
#include "platform/io/FileSystem.h"
#include "platform/io/Json.h"
#include "platform/ui/Ui.h"
#include "position/SceneLabel.h"
#include "scene/CourseSceneDataLoader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>

namespace golfview::tools {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Key and wrapped-key files are a few kilobytes; anything else is refused unread.
std::optional<std::string> ReadText(const std::string& path) {
    platform::FileRead read = platform::ReadWholeFile(path, 64 * 1024);
    if (!read.Data) return std::nullopt;
    return std::string(read.Data->begin(), read.Data->end());
}

Json PointJson(const ShapePoint& p) { return Json::array({p.x, p.y, p.z}); }

// Both the record's own points and those of its parts are written, so whoever counts points has to
// add the two, as PrintSummary does. The bounds hold the three minima and then the three maxima.
Json RecordJson(const ShapeFileRecord& r) {
    Json points = Json::array();
    for (const auto& p : r.Points) points.push_back(PointJson(p));
    Json parts = Json::array();
    for (const auto& part : r.Parts) {
        Json ring = Json::array();
        for (const auto& p : part.Points) ring.push_back(PointJson(p));
        parts.push_back(std::move(ring));
    }
    return Json{{"recordNumber", r.RecordNumber},
                {"contentLength", r.ContentLength},
                {"shapeType", r.ShapeType},
                {"holeNumber", r.HoleNumber},
                {"bounds", Json::array({r.XMin, r.YMin, r.ZMin, r.XMax, r.YMax, r.ZMax})},
                {"points", std::move(points)},
                {"parts", std::move(parts)}};
}

// A float in its shortest round-trip form, as a JSON number.
Json FloatJson(float value) { return std::stod(fmt::format("{}", value)); }

// Going through FloatJson keeps the numbers short: a float of 0.1 prints as 0.1, where plain
// widening to double would print 0.10000000149011612.
Json VectorJson(const platform::Vector3& v) {
    return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
}

// A list that is absent becomes null and one that is empty becomes []. Count keeps them apart too,
// as "none" and "0".
Json PointsJson(const std::optional<PointList>& points) {
    if (!points) return nullptr;
    Json out = Json::array();
    for (const auto& p : *points) out.push_back(VectorJson(p));
    return out;
}

// Six numbers for each box: its centre and then its extents, not two corners.
Json BoxesJson(const std::optional<BoxList>& boxes) {
    if (!boxes) return nullptr;
    Json out = Json::array();
    for (const auto& b : *boxes) {
        out.push_back(
            Json::array({FloatJson(b.Center.x), FloatJson(b.Center.y), FloatJson(b.Center.z),
                         FloatJson(b.Extents.x), FloatJson(b.Extents.y), FloatJson(b.Extents.z)}));
    }
    return out;
}

Json CountOrNull(const OptionalRecords& records) {
    return records ? Json(records->size()) : Json(nullptr);
}

// A hole that is not in the map and a hole listed without a par both give null.
Json ParOf(const std::map<int, std::optional<int>>& pars, int hole) {
    const auto it = pars.find(hole);
    return it == pars.end() || !it->second ? Json(nullptr) : Json(*it->second);
}

}  // namespace

std::optional<std::string> EncryptedWithoutKey(const std::string& course,
                                               const std::string& privateKeyXml,
                                               const std::string& wrappedFile) {
    if (!privateKeyXml.empty() && !wrappedFile.empty()) return std::nullopt;
    if (!LooksEncrypted(course)) return std::nullopt;
    return "the course in " + course +
           " is encrypted: give the viewer's private key (--private-key KEY.xml, or the file "
           "GOLFVIEW_PRIVATE_KEY_FILE names) and the key and IV pack printed (--wrapped "
           "WRAPPED.json)";
}

std::vector<std::string> UnknownLayerFiles(const std::string& course) {
    std::vector<std::string> unknown;
    // A front folder marks a course split into halves. Layer names are then checked against 9
    // holes in each half instead of 18, and the files directly in the course folder are not looked
    // at.
    const bool split = platform::IsDirectory(platform::JoinPath(course, "front"));
    for (const fs::path& folder :
         split ? std::vector<fs::path>{fs::path(course) / "front", fs::path(course) / "back"}
               : std::vector<fs::path>{fs::path(course)}) {
        // A split course may lack its back folder, and that is no error here.
        if (!platform::IsDirectory(folder.string())) continue;
        for (const std::string& name : platform::ListFiles(folder.string())) {
            if (fs::path(name).extension() != ".shp") continue;
            std::string base = fs::path(name).stem().string();
            // Names are compared in lower case, so Green.shp is looked up as "green". The lambda
            // takes an unsigned char because std::tolower is undefined for negative values, which
            // a plain char can have for bytes above 127.
            std::transform(base.begin(), base.end(), base.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The importer's own layers are for GIS tools: the viewer passes over them unsaid.
            if (!CourseShapeDataLoader::IsLayerName(base, split ? 9 : 18) &&
                !IsImporterLayer(base)) {
                unknown.push_back((folder / name).string());
            }
        }
    }
    return unknown;
}

int Fail(const std::string& message) {
    std::cerr << "golfview: " << message << '\n';
    return 1;
}

int Keygen(const std::string& privateOut, const std::string& publicOut, bool force) {
    // Two paths that each equal or lie inside the other are the same path, even if they are
    // spelled differently. One key would then overwrite the other.
    if (IsSameOrInside(privateOut, publicOut) && IsSameOrInside(publicOut, privateOut)) {
        return Fail("the private and the public key need files of their own, not both " +
                    privateOut);
    }
    // Both files are looked for before the keys are generated, so a refusal because of the second
    // one does not leave the first one written.
    if (!force) {
        for (const std::string& path : {privateOut, publicOut}) {
            if (Exists(path)) return Fail(path + " exists (give --force to replace it)");
        }
    }
    try {
        platform::RsaKeyPair pair = platform::GenerateRsaKeyPair(2048);
        std::string error;
        // Readable by its owner only from the moment it exists.
        if (!WriteFileSafely(privateOut, std::string(pair.PrivateXml.View()), 0600, force, error) ||
            !WriteFileSafely(publicOut, pair.PublicPem, 0644, force, error)) {
            return Fail(error);
        }
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

namespace {

// Encrypts the layer files of one folder of the course into `to`; the other files a course
// folder holds for the viewer or for GIS tools (elevation, course facts, .prj) are copied as
// they are.
bool PackFolder(const fs::path& from, const fs::path& to, const platform::SecretBytes& key,
                const platform::SecretBytes& iv, std::size_t& packed, std::string& error) {
    fs::create_directories(to);
    for (const std::string& name : platform::ListFiles(from.string())) {
        const std::string ext = fs::path(name).extension().string();
        // Only these two kinds are encrypted and counted. The condition below lets the few plain
        // files through and leaves everything else out of the packed course.
        const bool layer = ext == ".shp" || ext == ".dbf";
        if (!layer && ext != ".prj" && name != CourseShapeName::ElevationFileName &&
            name != kCourseFactsFile) {
            continue;
        }
        platform::FileRead read = platform::ReadWholeFile((from / name).string());
        if (!read.Data) {
            error = read.Error;
            return false;
        }
        // The caller passes the same key and IV for every folder, so the one wrapped pair opens
        // all the layers of the course.
        const platform::Bytes out =
            layer ? platform::AesCbcEncrypt(*read.Data, key.Get(), iv.Get()) : *read.Data;
        // Written without force: the build folder is new, so a file of this name already there is
        // an error.
        if (!WriteFileSafely(to / name, std::string(out.begin(), out.end()), 0644, false, error)) {
            return false;
        }
        // The counter belongs to Pack and runs on over several folders; copied files do not count.
        if (layer) ++packed;
    }
    return true;
}

}  // namespace

int Pack(const std::string& source, const std::string& publicKeyFile,
         const std::string& destination, int aesBits, bool force) {
    if (aesBits != 128 && aesBits != 192 && aesBits != 256)
        return Fail("--aes takes 128, 192 or 256");
    if (!platform::IsDirectory(source)) return Fail("no course folder " + source);
    // The folders may not contain each other in either direction. With the source at /c/a, a
    // destination of /c/a/out would lie within what is being read, and a destination of /c would
    // replace the source along with its parent.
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
            // An empty folder may be the target without --force. The error_code overloads matter
            // because this runs outside the try block: a missing path has to give false, not an
            // exception. symlink_status does not follow links, so a link to an empty folder does
            // not count as one.
            const bool emptyFolder =
                fs::is_directory(fs::symlink_status(path, status)) && fs::is_empty(path, status);
            if (Exists(path) && !emptyFolder) {
                return Fail(path.string() + " exists (give --force to replace it)");
            }
        }
    }
    // Read before anything is generated or created, so a wrong path costs nothing.
    const auto publicKey = ReadText(publicKeyFile);
    if (!publicKey) return Fail("cannot read the public key " + publicKeyFile);
    try {
        // aesBits was checked above, so the division gives 16, 24 or 32 bytes.
        const platform::SecretBytes key(
            platform::RandomBytes(static_cast<std::size_t>(aesBits / 8)));
        // The IV is one AES block, 16 bytes, whatever the length of the key.
        const platform::SecretBytes iv(platform::RandomBytes(16));
        // Key and IV are encrypted separately with the public key, so the matching private key is
        // needed to recover them. Base64 turns the bytes into text that JSON can hold.
        const std::string wrapped =
            Json{{"EncryptedKey",
                  platform::Base64Encode(platform::RsaOaepEncrypt(key.Get(), *publicKey))},
                 {"EncryptedIV",
                  platform::Base64Encode(platform::RsaOaepEncrypt(iv.Get(), *publicKey))}}
                .dump();
        std::string error;
        const auto built = MakeBuildFolder(target, error);
        if (!built) return Fail(error);
        // Set up as soon as the folder exists, so it is in scope on every later way out,
        // exceptions included.
        BuildFolderGuard guard{*built};
        const bool split = platform::IsDirectory(platform::JoinPath(source, "front"));
        std::size_t packed = 0;
        // The empty name stands for the course folder itself, which is packed in both layouts; a
        // split course adds its halves. The counter and the key pair are shared by all the passes.
        for (const std::string& sub :
             split ? std::vector<std::string>{"", "front", "back"} : std::vector<std::string>{""}) {
            const fs::path from = sub.empty() ? fs::path(source) : fs::path(source) / sub;
            // A course with only a front half is packed without a back folder.
            if (!fs::is_directory(from)) continue;
            if (!PackFolder(from, sub.empty() ? *built : *built / sub, key, iv, packed, error)) {
                return Fail(error);
            }
        }
        // A folder with nothing but elevation or course facts is refused here, before the wrapped
        // key or the target is written.
        if (packed == 0) return Fail("no .shp or .dbf file in " + source);
        // What the viewer checks each file against before it reads it.
        const platform::SecretBytes macKey = CourseIntegrity::MacKey(key.Get());
        // CourseIntegrity::Write is given the build folder, so this has to come after the last
        // PackFolder call. Its key is derived from the AES key, so whoever can unwrap that key can
        // derive this one too.
        if (!WriteFileSafely(*built / CourseIntegrity::kFileName,
                             CourseIntegrity::Write(built->string(), macKey.Get()), 0644, false,
                             error)) {
            return Fail(error);
        }
        // The key first: a packed folder never stands without the key that opens it.
        if (!WriteFileSafely(wrappedFile, wrapped + "\n", 0644, true, error) ||
            !PutFolderInPlace(*built, target, force, error)) {
            return Fail(error);
        }
        // Standard output carries the JSON alone, so it can be redirected into a file for
        // --wrapped; the sentence for people goes to stderr.
        std::cout << wrapped << '\n';
        std::cerr << "golfview: packed " << packed << " layer files into " << target.string()
                  << "; the wrapped key and IV are also in " << wrappedFile.string() << '\n';
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

namespace {

// Writes a course folder as every course tool does: refused on something that is no folder or
// on a folder that holds anything unless `force`; built beside the target and put in place
// whole, so a failed write leaves what was there.
int WriteCourseFolder(const std::string& folder, bool force,
                      const std::function<void(const fs::path& built)>& write) {
    // Passed to the file system queries below because they run before the try block, where a
    // thrown error would leave the command without a message.
    std::error_code status;
    const fs::path target = fs::path(folder).lexically_normal();
    if (Exists(target)) {
        const bool isFolder = fs::is_directory(target, status);
        if (!isFolder) return Fail(folder + " exists and is not a folder");
        if (!fs::is_empty(target, status) && !force) {
            return Fail(folder + " is not empty (give --force to replace what it holds)");
        }
    }
    try {
        std::string error;
        const auto built = MakeBuildFolder(target, error);
        if (!built) return Fail(error);
        BuildFolderGuard guard{*built};
        // The callback gets the build folder and must write there, not to the target. It returns
        // nothing, so it can only report failure by throwing, which the handler below turns into a
        // message and a status.
        write(*built);
        if (!PutFolderInPlace(*built, target, force, error)) return Fail(error);
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

}  // namespace

int MakeCourse(const std::string& folder, const demo::CourseOptions& options, bool force) {
    return WriteCourseFolder(
        folder, force, [&](const fs::path& built) { demo::WriteCourse(built.string(), options); });
}

namespace {

int ListCommand(const ImportOptions& options) {
    try {
        std::cout << CourseListing(ListCourses(options.Source), options.ListJson);
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

// Several courses (or --all) into folders of their own below --out, read from the source once.
int ImportSeveral(const ImportOptions& options, bool force) {
    // Filled inside the callback and still null if that fails, so it must not be read until the
    // status has been checked.
    nlohmann::json summary;
    // Progress goes to stderr, which leaves stdout to the summary.
    ImportProgress progress(stderr, ImportProgress::ModeFor(stderr, options.Quiet));
    const int status = WriteCourseFolder(options.Out, force, [&](const fs::path& built) {
        // The copy differs in its output folder only: the import writes into the build folder,
        // while the paths printed below use options.Out, where the files stand once they are in
        // place.
        ImportOptions into = options;
        into.Out = built.string();
        summary = ImportCourses(into, [&](const nlohmann::json& course, int done, int total) {
            progress.Done(course, done, total);
        });
    });
    // Comes before the status check so that it also runs after a failed import.
    progress.Finish();
    if (status != 0) return status;
    if (!options.Quiet) {
        std::cout << ReadableSummary(summary);
        std::cout << "report: "
                  << (fs::path(options.Out).lexically_normal() / "report.json").string() << '\n';
    }
    // By now the folder is in place with the courses that succeeded. Failed ones do not undo it,
    // but they turn the exit status into a failure and point to the report.
    if (summary["failed"].get<int>() > 0) {
        return Fail(fmt::format("{} of the courses with holes could not be written (see {})",
                                summary["failed"].get<int>(),
                                (fs::path(options.Out) / "report.json").string()));
    }
    return 0;
}

}  // namespace

// Listing is decided first because it needs neither a course nor an output folder. After the two
// checks, --all or at least two courses go to ImportSeveral, and exactly one is imported straight
// into the output folder.
int ImportCommand(const ImportOptions& options, bool list, bool force) {
    if (list) return ListCommand(options);
    if (!options.All && options.Courses.empty() && options.Course.empty())
        return Fail("import needs --course ID|NAME, --all or --list");
    if (options.Out.empty()) return Fail("import needs --out DIR");
    if (options.All || options.Courses.size() > 1) return ImportSeveral(options, force);
    ImportOptions one = options;
    // front() has an element here: without --all and with an empty Course, the check above has
    // already refused an empty list.
    if (one.Course.empty()) one.Course = options.Courses.front();
    nlohmann::json report;
    const int status = WriteCourseFolder(one.Out, force, [&](const fs::path& built) {
        // As in ImportSeveral, only the output folder is exchanged, for the one being built.
        ImportOptions into = one;
        into.Out = built.string();
        report = ImportCourse(into);
    });
    if (status != 0) return status;
    std::cout << ReadableReport(report);
    std::cout << "report: " << (fs::path(options.Out).lexically_normal() / "report.json").string()
              << '\n';
    return 0;
}

bool ReadWrappedKeys(const std::string& file, std::string& encryptedKey, std::string& encryptedIV,
                     std::string& error) {
    if (file.empty()) return true;
    const auto text = ReadText(file);
    if (!text) {
        error = "cannot read " + file;
        return false;
    }
    try {
        const auto wrapped = platform::ParseJson(*text);
        const auto* key = platform::FindMember(wrapped, "EncryptedKey");
        const auto* iv = platform::FindMember(wrapped, "EncryptedIV");
        if (!key || !iv || !key->is_string() || !iv->is_string()) {
            error = file + " does not hold EncryptedKey and EncryptedIV texts";
            return false;
        }
        encryptedKey = key->get<std::string>();
        encryptedIV = iv->get<std::string>();
        return true;
    } catch (const platform::JsonError& e) {
        error = file + ": " + e.what();
        return false;
    }
}

// The box in pixels (left, top, right, bottom, from the top-left corner) of the active green's
// outline as the main camera shows it from where the hole starts, on a 1280 x 720 view; null
// when a point of it lies behind the camera.
Json GreenOnScreen(CourseTerrainLoader& loader) {
    // The shapes are looked at first because the green's record can only be asked for with them.
    // If the shapes, the camera, the outline or the base point is lacking, the result is null
    // rather than an empty box.
    const HoleShapeInfo* shapes = loader.ShownHoleShapes();
    const platform::Camera* camera = platform::Camera::Main(loader.GetEngine());
    const ShapeFileRecord* green = shapes ? loader.GetActiveGreenRecord(*shapes) : nullptr;
    if (camera == nullptr || green == nullptr || green->Parts.empty() || !loader.CourseShapes)
        return nullptr;
    // Starting from the infinities lets the first point set all four edges without a special case.
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    // Only the first part of the record is measured; further parts do not widen the box.
    for (const ShapePoint& q : green->Parts.front().Points) {
        platform::Vector3 p = ProjectionHelper::GroundPosition(q, loader.CourseShapes->BasePoint);
        // The point is lifted or lowered to the terrain's height at its place, since the green is
        // seen where the ground lies.
        p.y = loader.GetTerrainHeight(p, loader.HoleTerrain);
        const auto screen = camera->WorldToScreenPoint(p, 1280, 720);
        if (!screen) return nullptr;
        // Screen points count upwards from the bottom and the box counts downwards from the top,
        // so a height of 700 on the 720 pixel view becomes 20.
        const float y = 720.0f - screen->y;
        x0 = std::min(x0, screen->x), x1 = std::max(x1, screen->x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // Rounds to a tenth of a pixel: 12.34 becomes 12.3.
    auto pixel = [](float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; };
    return Json::array({pixel(x0), pixel(y0), pixel(x1), pixel(y1)});
}

// The distance labels after the host path: a viewer without a renderer loads the course with
// the given preferences and builds the hole.
std::optional<Json> LabelsJson(const InspectOptions& options, const std::string& key,
                               const std::string& iv, std::string& error) {
    const auto prefs = HostPath::Preferences(options.Course, options.Hole, options.PreferencesJson,
                                             key, iv, error);
    if (!prefs) return std::nullopt;
    // The view size must stay the same as the one GreenOnScreen projects to, or its box would not
    // match the camera's picture. The host also has to live until the JSON is complete, because
    // the labels read below come from the hole it loaded.
    HostPath host(options.PrivateKeyXml, 1280, 720, options.TrueShape, options.GolferView);
    if (!host.LoadHole(*prefs, 600, error)) return std::nullopt;
    // Asked for only after LoadHole succeeded, since the loader belongs to the hole view; null is
    // still handled as an error.
    CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    if (loader == nullptr) {
        error = "the hole view is missing";
        return std::nullopt;
    }
    auto text = [](const SceneLabel* label) { return label ? Json(label->Text()) : Json(nullptr); };
    auto point = [](const SceneLabel* label) {
        return label ? VectorJson(label->Owner().GetTransform().Position()) : Json(nullptr);
    };
    Json bunkers = Json::array();
    for (const SceneLabel* label : loader->BunkerLabels()) bunkers.push_back(label->Text());
    // The target's distance is a UiText component on a scene object and no SceneLabel, so the
    // helpers above do not fit it. An empty text counts as no label.
    const platform::SceneObject* target = loader->TargetDistanceLabel.Get();
    const auto* targetText = target ? target->GetComponent<platform::UiText>() : nullptr;
    // greenFrontHidden is true only for a label that exists but is not shown. With no label at all
    // it is false and greenFront is null, so the two cases can be told apart.
    return Json{{"greenFront", text(loader->GreenFrontLabel())},
                {"greenFrontHidden",
                 loader->GreenFrontLabel() != nullptr && !loader->GreenFrontLabel()->Shown()},
                {"greenBack", text(loader->GreenBackLabel())},
                {"target",
                 targetText && !targetText->Text.empty() ? Json(targetText->Text) : Json(nullptr)},
                {"bunkers", std::move(bunkers)},
                {"greenFrontPoint", point(loader->GreenFrontLabel())},
                {"greenBackPoint", point(loader->GreenBackLabel())},
                {"greenCenter", point(loader->GreenCenterLabel())},
                {"greenOnScreen", GreenOnScreen(*loader)},
                {"start",
                 MovementController::Instance()
                     ? VectorJson(MovementController::Instance()->Owner().GetTransform().Position())
                     : Json(nullptr)}};
}

namespace {

// The parts are dumped as JSON numbers, so the readable form shows the same digits as the JSON.
// Null, which stands for an absent point, prints as "none".
std::string Point3(const Json& p) {
    if (!p.is_array() || p.size() < 3) return "none";
    return fmt::format("({}, {}, {})", p[0].dump(), p[1].dump(), p[2].dump());
}

std::string Count(const Json& list) {
    return list.is_array() ? std::to_string(list.size()) : "none";
}

// The readable form of what inspect found: the layers, then what the options asked for.
void PrintSummary(std::ostream& os, const InspectOptions& options, const Json& out,
                  const platform::LogCapture& log) {
    // The base point, layers and holes are read without asking whether they exist, so this may be
    // called only for a course that was loaded, as Inspect does.
    os << "course " << options.Course << ": " << out["holes"].size() << " holes, base point "
       << Point3(out["basePoint"]) << '\n';
    if (!out["heightPointCount"].is_null())
        os << "  elevation: " << out["heightPointCount"].dump() << " points, lowest "
           << out["minHeightValue"].dump() << " m\n";
    for (const auto& [name, layer] : out["layers"].items()) {
        os << "  " << name << ": "
           << (layer.is_null() ? std::string("none") : layer["recordCount"].dump() + " records")
           << '\n';
        if (options.Records && !layer.is_null()) {
            for (const Json& r : layer["records"]) {
                // The record's own points and those of its parts are added up: no points of its
                // own and parts of 5 and 4 print as "9 points in 2 parts".
                std::size_t points = r["points"].size();
                for (const Json& part : r["parts"]) points += part.size();
                os << "    record " << r["recordNumber"].dump() << ": type "
                   << r["shapeType"].dump() << ", hole " << r["holeNumber"].dump() << ", " << points
                   << " points";
                if (!r["parts"].empty()) os << " in " << r["parts"].size() << " parts";
                os << '\n';
            }
        }
    }
    if (options.Heights && out.contains("heightPoints")) {
        for (const Json& p : out["heightPoints"]) os << "  height point " << Point3(p) << '\n';
    }
    // This key and the labels below exist only if they were asked for, so each is looked up before
    // it is read.
    if (out.contains("hole")) {
        const Json& h = out["hole"];
        os << "hole " << h["number"].dump() << ":\n"
           << "  tee centre " << Point3(h["teeCenterPoint"]) << '\n'
           << "  green centres " << Count(h["greenCenterPoints"]);
        if (h["greenCenterPoints"].is_array() && !h["greenCenterPoints"].empty())
            os << ", the first " << Point3(h["greenCenterPoints"][0]);
        os << "\n  fairway path points " << Count(h["fairwayPathPoints"])
           << "\n  bunker front points " << Count(h["bunkerFrontPoints"]) << "\n  trees "
           << Count(h["treePoints"]) << "\n  boxes: " << Count(h["greenBounds"]) << " green, "
           << Count(h["teeBounds"]) << " tee, " << Count(h["fairWayBounds"]) << " fairway, "
           << Count(h["bunkerBounds"]) << " bunker\n";
    }
    if (out.contains("labels")) {
        const Json& l = out["labels"];
        auto text = [](const Json& v) {
            // Null has to be caught first, because reading it as a string would throw.
            return v.is_null() ? std::string("none") : v.get<std::string>();
        };
        os << "labels: target " << text(l["target"]) << ", front " << text(l["greenFront"])
           << (l["greenFrontHidden"].get<bool>() ? " (hidden)" : "") << ", back "
           << text(l["greenBack"]) << ", bunkers";
        if (l["bunkers"].empty()) os << " none";
        for (const Json& b : l["bunkers"]) os << ' ' << b.get<std::string>();
        os << '\n';
    }
    for (std::size_t i = 0; i < log.Lines().size(); ++i)
        os << "  log: " << log.Described(i) << '\n';
}

}  // namespace

int Inspect(const InspectOptions& options) {
    std::string encryptedKey;
    std::string encryptedIV;
    std::string error;
    // The cheap checks come first, so a bad path or a missing key is reported before an engine is
    // started.
    if (!ReadWrappedKeys(options.WrappedFile, encryptedKey, encryptedIV, error)) return Fail(error);
    if (!platform::IsDirectory(options.Course))
        return Fail(options.Course + " is not a course folder");
    if (const auto locked =
            EncryptedWithoutKey(options.Course, options.PrivateKeyXml, options.WrappedFile)) {
        return Fail(*locked);
    }
    // The list is kept because it also goes into the JSON. The warnings go to stderr, so they do
    // not spoil JSON on stdout.
    const std::vector<std::string> unknown = UnknownLayerFiles(options.Course);
    for (const std::string& file : unknown) {
        std::cerr << "golfview: warning: " << file
                  << " is not a layer the viewer reads; it is passed over\n";
    }

    platform::Engine engine;
    platform::Engine::Scope scope(engine);
    // Set up before the scene and the course are loaded, so that their messages end up in the
    // output and can explain a failed load.
    platform::LogCapture log(engine.GetLog());
    // The scene holds just the two loaders, with no view or camera. It must be registered and then
    // loaded before the Instance calls below are made.
    engine.RegisterScene(0, "Tools", [](platform::Scene& scene) {
        scene.CreateRoot("CourseShapeDataLoader").AddComponent<CourseShapeDataLoader>();
        scene.CreateRoot("CourseSceneDataLoader").AddComponent<CourseSceneDataLoader>();
    });
    engine.LoadEntryScene(0);
    CourseShapeDataLoader* loader = CourseShapeDataLoader::Instance();
    // The key has to be in place before the load, which is given only the wrapped key and IV.
    loader->PrivateKey = platform::SecretString(options.PrivateKeyXml);
    const auto course = loader->LoadCourseShapeData(options.Course, encryptedKey, encryptedIV,
                                                    options.Elevation, options.TrueShape);

    Json out = Json::object();
    out["loaded"] = course != nullptr;
    if (course) {
        out["basePoint"] = PointJson(course->BasePoint);
        out["minHeightValue"] = course->MinHeightValue;
        out["heightPointCount"] =
            course->HeightPoints ? Json(course->HeightPoints->size()) : Json(nullptr);
        if (options.Heights) {
            // If heights were asked for but the course has none, the list is empty, while
            // heightPointCount is null.
            Json heights = Json::array();
            if (course->HeightPoints) {
                for (const auto& p : *course->HeightPoints) heights.push_back(PointJson(p));
            }
            out["heightPoints"] = std::move(heights);
        }
        // Pointers avoid copying the record lists. The order here is the order of the output,
        // because ordered_json keeps keys as they are inserted.
        const std::array<std::pair<std::string_view, const OptionalRecords*>, 11> layers = {{
            {CourseShapeName::Perimeter, &course->PerimeterShapeRecords},
            {CourseShapeName::Fairway, &course->FairwayShapeRecords},
            {CourseShapeName::Green, &course->GreenShapeRecords},
            {CourseShapeName::Bunker, &course->BunkerShapeRecords},
            {CourseShapeName::Teebox, &course->TeeboxShapeRecords},
            {CourseShapeName::Greencenter, &course->GreenCenterRecords},
            {CourseShapeName::Water, &course->WaterShapeRecords},
            {CourseShapeName::Path, &course->PathShapeRecords},
            {CourseShapeName::Bridge, &course->BridgeShapeRecords},
            {CourseShapeName::Sand, &course->SandShapeRecords},
            {CourseShapeName::TreePoints, &course->TreePointsRecords},
        }};
        Json layerJson = Json::object();
        for (const auto& [name, records] : layers) {
            // A layer the course lacks is null, which differs from a layer with a recordCount of
            // 0.
            if (!*records) {
                layerJson[std::string(name)] = nullptr;
                continue;
            }
            Json layer{{"recordCount", (*records)->size()}};
            if (options.Records) {
                Json list = Json::array();
                for (const auto& r : **records) list.push_back(RecordJson(*r));
                layer["records"] = std::move(list);
            }
            layerJson[std::string(name)] = std::move(layer);
        }
        out["layers"] = std::move(layerJson);
        const auto pars = ReadCoursePars(options.Course);
        Json holes = Json::object();
        for (const auto& [n, hole] : course->HoleItems) {
            const ShapeFile& h = *hole.HoleShape;
            holes[std::to_string(n)] =
                Json{{"holeShapeBounds", Json::array({h.XMin, h.YMin, h.XMax, h.YMax})},
                     {"perimeter", CountOrNull(hole.PerimeterShapeRecords)},
                     {"fairway", CountOrNull(hole.FairwayShapeRecords)},
                     {"green", CountOrNull(hole.GreenShapeRecords)},
                     {"bunker", CountOrNull(hole.BunkerShapeRecords)},
                     {"teebox", CountOrNull(hole.TeeboxShapeRecords)},
                     {"greencenter", CountOrNull(hole.GreenCenterShapeRecords)},
                     {"3dtreepoint", CountOrNull(hole.TreePointShapeRecords)},
                     {"heightPoints",
                      hole.HeightPoints ? Json(hole.HeightPoints->size()) : Json(nullptr)},
                     {"par", ParOf(pars, n)}};
        }
        out["holes"] = std::move(holes);
        // Hole 0 means that no single hole was asked for, so the scene data is not built.
        if (options.Hole != 0) {
            const auto scene = CourseSceneDataLoader::Instance()->LoadCourseSceneData(course);
            const auto it = scene ? scene->HoleItems.find(options.Hole)
                                  : decltype(scene->HoleItems)::iterator{};
            // The missing scene is tested first: in that case the iterator is a default one and
            // must not be compared or followed.
            if (!scene || it == scene->HoleItems.end()) {
                return Fail("the course has no hole " + std::to_string(options.Hole));
            }
            const HoleSceneInfo& hole = it->second;
            out["hole"] = Json{{"number", options.Hole},
                               {"teeCenterPoint", VectorJson(hole.TeeCenterPoint)},
                               {"greenCenterPoints", PointsJson(hole.GreenCenterPoints)},
                               {"fairwayPathPoints", PointsJson(hole.FairwayPathPoints)},
                               {"bunkerFrontPoints", PointsJson(hole.BunkerFrontPoints)},
                               {"treePoints", PointsJson(hole.TreePoints)},
                               {"greenBounds", BoxesJson(hole.GreenBounds)},
                               {"teeBounds", BoxesJson(hole.TeeBounds)},
                               {"fairWayBounds", BoxesJson(hole.FairWayBounds)},
                               {"bunkerBounds", BoxesJson(hole.BunkerBounds)},
                               {"par", ParOf(pars, options.Hole)}};
            if (!options.SvgFile.empty()) {
                std::ofstream svg(options.SvgFile);
                svg << HoleSvg(*course, course->HoleItems.at(options.Hole), hole);
                if (!svg) return Fail("cannot write " + options.SvgFile);
            }
        }
        if (options.Labels) {
            std::string labelError;
            // This loads the course a second time, through the host's way in, because the labels
            // need a hole that was actually built. An error here ends the command before any
            // findings are printed.
            auto labels = LabelsJson(options, encryptedKey, encryptedIV, labelError);
            if (!labels) return Fail(labelError);
            out["labels"] = std::move(*labels);
        }
    }
    // Taken at the end so that it includes messages from building the scene data as well as from
    // the load.
    out["log"] = log.Lines();
    out["unknownLayerFiles"] = unknown;

    if (options.Json) {
        // Log lines and paths may hold any bytes: invalid UTF-8 prints as replacement characters.
        std::cout << out.dump(1, ' ', false, Json::error_handler_t::replace) << '\n';
    } else if (course) {
        PrintSummary(std::cout, options, out, log);
    }
    // Checked after printing, so JSON with loaded false and the log is still written before the
    // command fails. The first log line, if there is one, is added as the likely reason.
    if (!course) {
        return Fail("the course in " + options.Course + " could not be loaded" +
                    (log.Lines().empty() ? std::string() : ": " + log.Described(0)));
    }
    return 0;
}

}  // namespace golfview::tools
