#include "CourseTools.h"

#include "HoleSvg.h"
#include "HostPath.h"
#include "coursedata/CourseShapeDataLoader.h"
#include "holeview/CourseTerrainLoader.h"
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

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

namespace golfview::tools {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

bool WriteFile(const fs::path& path, const std::string& bytes, bool secret = false) {
    if (secret) {
        // Created readable by its owner only, before anything is written into it.
        std::ofstream(path, std::ios::trunc).close();
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::optional<std::string> ReadText(const std::string& path) {
    platform::FileRead read = platform::ReadWholeFile(path);
    if (!read.Data) return std::nullopt;
    return std::string(read.Data->begin(), read.Data->end());
}

Json PointJson(const ShapePoint& p) { return Json::array({p.x, p.y, p.z}); }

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

Json VectorJson(const platform::Vector3& v) {
    return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
}

Json PointsJson(const std::optional<PointList>& points) {
    if (!points) return nullptr;
    Json out = Json::array();
    for (const auto& p : *points) out.push_back(VectorJson(p));
    return out;
}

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

}  // namespace

int Fail(const std::string& message) {
    std::cerr << "golfview: " << message << '\n';
    return 1;
}

int Keygen(const std::string& privateOut, const std::string& publicOut) {
    try {
        platform::RsaKeyPair pair = platform::GenerateRsaKeyPair(2048);
        if (!WriteFile(privateOut, std::string(pair.PrivateXml.View()), true)) {
            return Fail("cannot write " + privateOut);
        }
        if (!WriteFile(publicOut, pair.PublicPem)) return Fail("cannot write " + publicOut);
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

int Pack(const std::string& source, const std::string& publicKeyFile,
         const std::string& destination, int aesBits) {
    if (aesBits != 128 && aesBits != 192 && aesBits != 256)
        return Fail("--aes takes 128, 192 or 256");
    if (!platform::IsDirectory(source)) return Fail("no course folder " + source);
    const auto publicKey = ReadText(publicKeyFile);
    if (!publicKey) return Fail("cannot read the public key " + publicKeyFile);
    try {
        const platform::SecretBytes key(
            platform::RandomBytes(static_cast<std::size_t>(aesBits / 8)));
        const platform::SecretBytes iv(platform::RandomBytes(16));
        const std::string wrappedKey =
            platform::Base64Encode(platform::RsaOaepEncrypt(key.Get(), *publicKey));
        const std::string wrappedIV =
            platform::Base64Encode(platform::RsaOaepEncrypt(iv.Get(), *publicKey));
        const bool split = platform::IsDirectory(platform::JoinPath(source, "front"));
        std::vector<std::string> folders =
            split ? std::vector<std::string>{"front", "back"} : std::vector<std::string>{""};
        std::size_t packed = 0;
        for (const std::string& sub : folders) {
            const fs::path from = sub.empty() ? fs::path(source) : fs::path(source) / sub;
            const fs::path to = sub.empty() ? fs::path(destination) : fs::path(destination) / sub;
            if (!fs::is_directory(from)) continue;
            fs::create_directories(to);
            for (const std::string& name : platform::ListFiles(from.string())) {
                const std::string ext = fs::path(name).extension().string();
                if (ext != ".shp" && ext != ".dbf") continue;
                platform::FileRead read = platform::ReadWholeFile((from / name).string());
                if (!read.Data) return Fail(read.Error);
                const platform::Bytes cipher =
                    platform::AesCbcEncrypt(*read.Data, key.Get(), iv.Get());
                if (!WriteFile(to / name, std::string(cipher.begin(), cipher.end()))) {
                    return Fail("cannot write " + (to / name).string());
                }
                ++packed;
            }
        }
        fs::create_directories(destination);
        const fs::path elevation =
            fs::path(source) / std::string(CourseShapeName::ElevationFileName);
        if (fs::exists(elevation)) {
            fs::copy_file(elevation, fs::path(destination) / elevation.filename(),
                          fs::copy_options::overwrite_existing);
        }
        if (packed == 0) return Fail("no .shp or .dbf file in " + source);
        std::cout << Json{{"EncryptedKey", wrappedKey}, {"EncryptedIV", wrappedIV}}.dump() << '\n';
        return 0;
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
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

// The distance labels after the host path: a viewer without a renderer loads the course with
// the given preferences and builds the hole.
std::optional<Json> LabelsJson(const InspectOptions& options, const std::string& key,
                               const std::string& iv, std::string& error) {
    const auto prefs = HostPath::Preferences(options.Course, options.Hole, options.PreferencesJson,
                                             key, iv, error);
    if (!prefs) return std::nullopt;
    HostPath host(options.PrivateKeyXml, 1280, 720);
    if (!host.LoadHole(*prefs, 600, error)) return std::nullopt;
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
    const platform::SceneObject* target = loader->TargetDistanceLabel.Get();
    const auto* targetText = target ? target->GetComponent<platform::UiText>() : nullptr;
    return Json{{"greenFront", text(loader->GreenFrontLabel())},
                {"greenFrontHidden",
                 loader->GreenFrontLabel() != nullptr && !loader->GreenFrontLabel()->Shown()},
                {"greenBack", text(loader->GreenBackLabel())},
                {"target",
                 targetText && !targetText->Text.empty() ? Json(targetText->Text) : Json(nullptr)},
                {"bunkers", std::move(bunkers)},
                {"greenFrontPoint", point(loader->GreenFrontLabel())},
                {"greenBackPoint", point(loader->GreenBackLabel())},
                {"greenCenter", point(loader->GreenCenterLabel())}};
}

int Inspect(const InspectOptions& options) {
    std::string encryptedKey;
    std::string encryptedIV;
    std::string error;
    if (!ReadWrappedKeys(options.WrappedFile, encryptedKey, encryptedIV, error)) return Fail(error);

    platform::Engine engine;
    platform::Engine::Scope scope(engine);
    platform::LogCapture log(engine.GetLog());
    engine.RegisterScene(0, "Tools", [](platform::Scene& scene) {
        scene.CreateRoot("CourseShapeDataLoader").AddComponent<CourseShapeDataLoader>();
        scene.CreateRoot("CourseSceneDataLoader").AddComponent<CourseSceneDataLoader>();
    });
    engine.LoadEntryScene(0);
    CourseShapeDataLoader* loader = CourseShapeDataLoader::Instance();
    loader->PrivateKey = platform::SecretString(options.PrivateKeyXml);
    const auto course =
        loader->LoadCourseShapeData(options.Course, encryptedKey, encryptedIV, options.Elevation);

    Json out = Json::object();
    out["loaded"] = course != nullptr;
    if (course) {
        out["basePoint"] = PointJson(course->BasePoint);
        out["minHeightValue"] = course->MinHeightValue;
        out["heightPointCount"] =
            course->HeightPoints ? Json(course->HeightPoints->size()) : Json(nullptr);
        if (options.Heights) {
            Json heights = Json::array();
            if (course->HeightPoints) {
                for (const auto& p : *course->HeightPoints) heights.push_back(PointJson(p));
            }
            out["heightPoints"] = std::move(heights);
        }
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
                      hole.HeightPoints ? Json(hole.HeightPoints->size()) : Json(nullptr)}};
        }
        out["holes"] = std::move(holes);
        if (options.Hole != 0) {
            const auto scene = CourseSceneDataLoader::Instance()->LoadCourseSceneData(course);
            const auto it = scene ? scene->HoleItems.find(options.Hole)
                                  : decltype(scene->HoleItems)::iterator{};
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
                               {"bunkerBounds", BoxesJson(hole.BunkerBounds)}};
            if (!options.SvgFile.empty()) {
                std::ofstream svg(options.SvgFile);
                svg << HoleSvg(*course, course->HoleItems.at(options.Hole), hole);
                if (!svg) return Fail("cannot write " + options.SvgFile);
            }
        }
        if (options.Labels) {
            std::string labelError;
            auto labels = LabelsJson(options, encryptedKey, encryptedIV, labelError);
            if (!labels) return Fail(labelError);
            out["labels"] = std::move(*labels);
        }
    }
    out["log"] = log.Lines();

    if (options.Json) {
        std::cout << out.dump(1) << '\n';
    } else if (course) {
        std::cout << "course " << options.Course << ": " << course->HoleItems.size() << " holes\n";
        for (const auto& [name, layer] : out["layers"].items()) {
            std::cout << "  " << name << ": "
                      << (layer.is_null() ? std::string("none")
                                          : layer["recordCount"].dump() + " records")
                      << '\n';
        }
        if (out.contains("labels")) std::cout << "  labels: " << out["labels"].dump() << '\n';
        for (const auto& line : log.Lines()) std::cout << "  log: " << line << '\n';
    }
    if (!course) {
        return Fail("the course in " + options.Course + " could not be loaded" +
                    (log.Lines().empty() ? std::string() : ": " + log.Lines().back()));
    }
    return 0;
}

}  // namespace golfview::tools
