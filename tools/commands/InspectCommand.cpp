// inspect: a course loaded as the viewer reads it, printed as text or JSON.
#include "commands/Commands.h"

#include "CourseKeys.h"
#include "HoleSvg.h"
#include "HostPath.h"
#include "ScreenBoxOutput.h"
#include "camera/MovementController.h"
#include "coursedata/CourseShapeDataLoader.h"
#include "coursedata/GreenHeights.h"
#include "holeview/CourseTerrainLoader.h"
#include "import/CourseImport.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/io/FileSystem.h"
#include "platform/ui/Ui.h"
#include "position/HoleProfile.h"
#include "position/SceneLabel.h"
#include "scene/CourseSceneDataLoader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace golfview::tools {
namespace {

namespace fs = std::filesystem;

// Runs the inspect subcommand: loads a course folder, looks closer at one hole if asked, and
// prints the result as text or JSON. AddInspectCommand binds the command line to one
// InspectOptions, and Inspect checks keys and folder, loads the course and gathers its findings in
// one ordered Json object, from which PrintSummary also takes the text form. Layer counts, the
// analysed hole, the SVG and the green slope come from that load; labels, profile and screen boxes
// each build the hole again as a host would. A step that fails after the load ends the run before
// that object is printed.
struct InspectOptions {
    std::string Course;
    std::string PrivateKeyFile;
    // Not bound to an option: TakePrivateKey fills it from PrivateKeyFile at the start of Inspect,
    // which is why Inspect takes the options by non-const reference. The later loads all read the
    // key from here.
    std::string PrivateKeyXml;
    std::string WrappedFile;
    bool Elevation = false;
    bool Records = false;
    bool Heights = false;
    bool Json = false;
    // 0 means the option was not given; the command line accepts 1 to 18 only, so 0 can never be a
    // chosen hole.
    int Hole = 0;                 // with --hole: the analysed hole in the output
    std::string SvgFile;          // with --svg: a picture of that hole from above
    bool Force = false;           // --svg replaces an existing file
    bool Labels = false;          // with --labels: the hole's distance labels after the host path
    std::string PreferencesJson;  // more preferences for that load, as a JSON object
    bool TrueShape = false;       // the course's frame with true east-west lengths
    // ProfileJson hands this to its host as well. The plain course load in Inspect takes TrueShape
    // but not this.
    bool GolferView = false;      // --labels, --screen: built in the golfer's view
    bool ElevationAids = false;   // --labels, --screen: with plays-like distances and carries
    bool Profile = false;         // the hole's heights along its line of play
    bool GreenSlope = false;      // the slope of the hole's green from its fine heights
    std::string Screen;           // with --screen WxH: the hole's screen boxes at that size
    bool AfterFlyover = false;    // those boxes where the hole's fly-over ends
};

using Json = nlohmann::ordered_json;

Json PointJson(const ShapePoint& p) { return Json::array({p.x, p.y, p.z}); }

// Loose points and the points of the parts stay in separate lists, with one inner array for each
// part. PrintSummary reads recordNumber, shapeType, holeNumber, points and parts back by these
// names, so a renamed key must change there too.
Json RecordJson(const ShapeFileRecord& r) {
    Json points = Json::array();
    for (const auto& p : r.Points) points.push_back(PointJson(p));
    Json parts = Json::array();
    for (const auto& part : r.Parts) {
        Json ring = Json::array();
        for (const auto& p : part.Points) ring.push_back(PointJson(p));
        parts.push_back(std::move(ring));
    }
    // The bounds are six numbers, the three minima before the three maxima, unlike holeShapeBounds
    // in AddCourseJson, which has four and leaves out z.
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

// Going through FloatJson keeps the printed digits short: 0.1f widened straight to double would
// print as 0.10000000149011612, while its shortest text "0.1" read back as a double prints as 0.1.
Json VectorJson(const platform::Vector3& v) {
    return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
}

// An absent list becomes null and an empty one becomes []. The difference reaches the text form,
// where Count prints "none" for the first and "0" for the second.
Json PointsJson(const std::optional<PointList>& points) {
    if (!points) return nullptr;
    Json out = Json::array();
    for (const auto& p : *points) out.push_back(VectorJson(p));
    return out;
}

// Each box is one flat array of six numbers, the centre's x, y, z followed by the extents' x, y,
// z. Null and [] differ as in PointsJson.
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

// Null says the layer was not there at all, 0 says it was there without records.
Json CountOrNull(const OptionalRecords& records) {
    return records ? Json(records->size()) : Json(nullptr);
}

// A hole's par from the folder's course.json (import writes it), null where there is none.
Json ParOf(const std::string& course, int hole) {
    // Null comes from either of two cases: the hole has no entry, or it has an entry whose par is
    // unset. The pars are asked for again on each call, so AddCourseJson does this once per hole.
    const auto pars = ReadCoursePars(course);
    const auto it = pars.find(hole);
    return it == pars.end() || !it->second ? Json(nullptr) : Json(*it->second);
}

// The .shp files of a course folder whose names are no layer the viewer reads.
std::vector<std::string> UnknownLayerFiles(const std::string& course) {
    std::vector<std::string> unknown;
    // A "front" folder alone decides the layout: with it, layers are looked for in front and back
    // and the names are checked against 9; without it, in the course folder itself and against 18.
    const bool split = platform::IsDirectory(platform::JoinPath(course, "front"));
    for (const fs::path& folder :
         split ? std::vector<fs::path>{fs::path(course) / "front", fs::path(course) / "back"}
               : std::vector<fs::path>{fs::path(course)}) {
        // A split course may have front without back; the folder that is not there is skipped
        // instead of being listed.
        if (!platform::IsDirectory(folder.string())) continue;
        for (const std::string& name : platform::ListFiles(folder.string())) {
            // The extension is compared as written, so a file ending in ".SHP" is not considered
            // here, while the name before it is lower-cased below and matches in any case.
            if (fs::path(name).extension() != ".shp") continue;
            std::string base = fs::path(name).stem().string();
            // The lambda takes unsigned char because tolower is undefined for negative values
            // other than EOF, which a plain char above 127 can be.
            std::transform(base.begin(), base.end(), base.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The importer's own layers are for GIS tools: the viewer passes over them unsaid.
            if (!CourseShapeDataLoader::IsLayerName(base, split ? 9 : 18) && !IsImporterLayer(base))
                unknown.push_back((folder / name).string());
        }
    }
    return unknown;
}

// The box in pixels (left, top, right, bottom, from the top-left corner) of the active green's
// outline as the main camera shows it from where the hole starts, on a 1280 x 720 view; null
// when a point of it lies behind the camera.
Json GreenOnScreen(CourseTerrainLoader& loader) {
    // Both the shapes and the green record may be null; every pointer is tested before the outline
    // is walked. The loader must already have its hole built, since the terrain and the main
    // camera are read from it.
    const HoleShapeInfo* shapes = loader.ShownHoleShapes();
    const platform::Camera* camera = platform::Camera::Main(loader.GetEngine());
    const ShapeFileRecord* green = shapes ? loader.GetActiveGreenRecord(*shapes) : nullptr;
    if (camera == nullptr || green == nullptr || green->Parts.empty() || !loader.CourseShapes)
        return nullptr;
    // The limits start inside out, so the first point sets all four and each later point can only
    // widen the box.
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    // Only the first part of the green is measured; further parts do not widen the box.
    for (const ShapePoint& q : green->Parts.front().Points) {
        platform::Vector3 p = ProjectionHelper::GroundPosition(q, loader.CourseShapes->BasePoint);
        // The outline point is lifted onto the hole's terrain before it is projected; with another
        // height it would land elsewhere on the screen than the green that is drawn.
        p.y = loader.GetTerrainHeight(p, loader.HoleTerrain);
        // The size must be the one LabelsJson gives its HostPath, 1280 x 720, or the pixels would
        // belong to another view. Change both together, and the 720 in the flip below.
        const auto screen = camera->WorldToScreenPoint(p, 1280, 720);
        if (!screen) return nullptr;
        // The camera counts y from the bottom and the result counts it from the top: a screen y of
        // 700 becomes 720 - 700 = 20.
        const float y = 720.0f - screen->y;
        x0 = std::min(x0, screen->x), x1 = std::max(x1, screen->x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // Rounds to a tenth of a pixel, in double so that the printed number stays short: 123.456
    // becomes 1234.56, then 1235, then 123.5.
    auto pixel = [](float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0; };
    return Json::array({pixel(x0), pixel(y0), pixel(x1), pixel(y1)});
}

// The start view's screen boxes after the host path, on a headless screen of the asked size.
std::optional<Json> ScreenJson(const InspectOptions& options, const std::string& key,
                               const std::string& iv, std::string& error) {
    // The command line has already checked this text with the same parser; it is parsed again here
    // to get the two numbers, and the error covers a caller that did not check.
    const auto size = ParseScreenSize(options.Screen);
    if (!size) {
        error = "a screen size is WIDTHxHEIGHT, each 16 to 8192";
        return std::nullopt;
    }
    HoleViewOptions view;
    view.Course = options.Course;
    view.PrivateKeyXml = options.PrivateKeyXml;
    view.Hole = options.Hole;
    // The elevation aids are merged into the preferences first, so that both the view and the
    // preferences built from it below carry them.
    view.PreferencesJson = options.ElevationAids ? WithElevationAids(options.PreferencesJson)
                                                 : options.PreferencesJson;
    view.Width = size->first;
    view.Height = size->second;
    view.TrueShape = options.TrueShape;
    view.GolferView = options.GolferView;
    auto prefs =
        HostPath::Preferences(options.Course, options.Hole, view.PreferencesJson, key, iv, error);
    if (!prefs) return std::nullopt;
    // The preferences are moved into the load, so prefs must not be read after this call.
    // AfterFlyover chooses whether the boxes are taken at the start view or where the fly-over
    // ends.
    return SettledScreenBoxes(view, HoleLoad{std::move(*prefs), key, iv}, error,
                              options.AfterFlyover);
}

// The distance labels after the host path: a viewer without a renderer loads the course with
// the given preferences and builds the hole.
std::optional<Json> LabelsJson(const InspectOptions& options, const std::string& key,
                               const std::string& iv, const std::string& integrityMac,
                               std::string& error, Json& playsLike, Json& carries) {
    // Built before the host is created, so preferences that cannot be made end the step with error
    // set and no hole loaded.
    const auto prefs =
        HostPath::Preferences(options.Course, options.Hole,
                              options.ElevationAids ? WithElevationAids(options.PreferencesJson)
                                                    : options.PreferencesJson,
                              key, iv, error, integrityMac);
    if (!prefs) return std::nullopt;
    // The host stays in scope while the labels are read below. What leaves this function is Json
    // holding copies of texts and numbers, not pointers to labels. GreenOnScreen relies on the
    // size given here.
    HostPath host(options.PrivateKeyXml, 1280, 720, options.TrueShape, options.GolferView);
    if (!host.LoadHole(*prefs, 600, error)) return std::nullopt;
    CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    if (loader == nullptr) {
        error = "the hole view is missing";
        return std::nullopt;
    }
    // A label that does not exist gives null for its text and, in the next lambda, for its
    // position.
    auto text = [](const SceneLabel* label) { return label ? Json(label->Text()) : Json(nullptr); };
    auto point = [](const SceneLabel* label) {
        return label ? VectorJson(label->Owner().GetTransform().Position()) : Json(nullptr);
    };
    Json bunkers = Json::array();
    for (const SceneLabel* label : loader->BunkerLabels()) bunkers.push_back(label->Text());
    const platform::SceneObject* target = loader->TargetDistanceLabel.Get();
    // The target distance is a text component on a scene object, not a SceneLabel, so it is
    // fetched in two steps, either of which may yield null. An empty text also ends up as null in
    // the result.
    const auto* targetText = target ? target->GetComponent<platform::UiText>() : nullptr;
    // playsLike is written only when the loader holds such distances. Otherwise it keeps the null
    // it came in with, which Inspect takes as a sign to leave the key out.
    if (const auto& plays = loader->PlaysLikeNow) {
        // With a reason set, every distance turns null whatever its text says, and the reason
        // itself follows under "unavailable". Without a reason only an empty text gives null.
        auto value = [&](const std::string& shown) {
            return plays->Reason.empty() && !shown.empty() ? Json(shown) : Json(nullptr);
        };
        Json playsBunkers = Json::array();
        for (const std::string& t : plays->BunkerTexts) playsBunkers.push_back(value(t));
        // The plays-like front distance is given only while the front label is shown. The plain
        // greenFront text below is given even when hidden, with greenFrontHidden to tell the two
        // apart.
        const bool frontShown =
            loader->GreenFrontLabel() != nullptr && loader->GreenFrontLabel()->Shown();
        playsLike = Json{{"greenFront", frontShown ? value(plays->FrontText) : Json(nullptr)},
                         {"greenBack", value(plays->BackText)},
                         {"target", value(plays->TargetText)},
                         {"bunkers", std::move(playsBunkers)}};
        if (!plays->Reason.empty()) playsLike["unavailable"] = plays->Reason;
    }
    if (const auto& crossed = loader->CarriesNow) {
        // Starting from an array makes "worked out, nothing to carry" print as [], while carries
        // that were not worked out leave the value null and the key out of the output.
        carries = Json::array();
        // Needs both the number and its text; with either one absent the plays-like value is null,
        // though the plain reach and carry are still given.
        auto playsText = [](const std::optional<float>& n, const std::string& shown) {
            return n && !shown.empty() ? Json(shown) : Json(nullptr);
        };
        for (const HoleViewState::Carry& c : *crossed) {
            carries.push_back(
                Json{{"hazard", c.Water ? "water" : "bunker"},
                     {"reach", c.ReachText},
                     {"carry", c.OverText},
                     {"reachPlaysLike", playsText(c.ReachPlaysLike, c.ReachPlaysLikeText)},
                     {"carryPlaysLike", playsText(c.OverPlaysLike, c.OverPlaysLikeText)},
                     {"nearPoint", {c.Near.x, c.Near.y, c.Near.z}},
                     {"farPoint", {c.Far.x, c.Far.y, c.Far.z}}});
        }
    }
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

// A length to the centimetre, printed as such (a float's own digits would follow it).
double Centi(float metres) { return std::round(static_cast<double>(metres) * 100.0) / 100.0; }

// The hole's heights along its line of play, from the terrain of the hole built as a host would.
std::optional<Json> ProfileJson(const InspectOptions& options, const std::string& key,
                                const std::string& iv, const std::string& integrityMac,
                                std::string& error) {
    // Takes the preferences as given, without merging in the elevation aids that LabelsJson and
    // ScreenJson add.
    const auto prefs = HostPath::Preferences(options.Course, options.Hole, options.PreferencesJson,
                                             key, iv, error, integrityMac);
    if (!prefs) return std::nullopt;
    // A host is built here because the profile is read from the terrain of a built hole, which the
    // course load in Inspect does not provide. The host must stay in scope until the profile has
    // been taken.
    HostPath host(options.PrivateKeyXml, 1280, 720, options.TrueShape, options.GolferView);
    if (!host.LoadHole(*prefs, 600, error)) return std::nullopt;
    const CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    if (loader == nullptr) {
        error = "the hole view is missing";
        return std::nullopt;
    }
    const position::HoleProfile profile =
        position::ShownHoleProfile(*loader, position::kProfileStepMetres);
    Json points = Json::array();
    for (const auto& [along, height] : profile.Points) {
        points.push_back(Json::array(
            {std::round(along * 100.0f) / 100.0f, std::round(height * 100.0f) / 100.0f}));
    }
    // The rise goes through Centi: 2.3456 becomes 234.56, then 235, then 2.35.
    return Json{{"unit", "m"}, {"points", std::move(points)}, {"rise", Centi(profile.Rise)}};
}

// The slope of the hole's green (its first green record) from the course's fine heights.
Json GreenSlopeJson(const CourseShapeInfo& course, int hole) {
    const auto it = course.HoleItems.find(hole);
    const ShapeFileRecord* green = nullptr;
    // The tests run from left to right, each making the next one valid: the hole exists, it has a
    // green layer, and the layer has a record. If one fails, green stays null.
    if (it != course.HoleItems.end() && it->second.GreenShapeRecords &&
        !it->second.GreenShapeRecords->empty()) {
        green = it->second.GreenShapeRecords->front().get();
    }
    // Called even when green is null or the fine heights could not be read. GreenHeightsError goes
    // along, and whatever stands in the way comes back as Available false with a Reason.
    const GreenSlope slope =
        GreenSlopeOf(course.FineGreenHeights, course.GreenHeightsError, hole, green);
    // This return must stay ahead of the lines below: they dereference slope.Grid and
    // course.FineGreenHeights without a test of their own.
    if (!slope.Available) return Json{{"available", false}, {"reason", slope.Reason}};
    const GreenHeightGrid& grid = *slope.Grid;
    // The scale sets the decimals kept: with 100 a slope of 2.3456 becomes 2.35, with 10 a
    // direction of 187.64 becomes 187.6.
    auto round = [](double v, double scale) { return std::round(v * scale) / scale; };
    return Json{{"available", true},
                {"percent", round(slope.Percent, 100.0)},
                {"fallDirection", round(slope.FallDirection, 10.0)},
                {"grid",
                 {{"spacing", grid.Spacing},
                  {"origin", Json::array({grid.OriginLon, grid.OriginLat})},
                  {"columns", grid.Columns},
                  {"rows", grid.Rows},
                  {"nodesInGreen", slope.Nodes},
                  {"sourceCellMetres", course.FineGreenHeights->SourceCellMetres}}}};
}

// Numbers are printed with dump(), so the text form shows the same digits as the JSON. Null, or an
// array of fewer than three values, prints as "none".
std::string Point3(const Json& p) {
    if (!p.is_array() || p.size() < 3) return "none";
    return fmt::format("({}, {}, {})", p[0].dump(), p[1].dump(), p[2].dump());
}

// "none" means the value is null, "0" that the list is there but empty.
std::string Count(const Json& list) {
    return list.is_array() ? std::to_string(list.size()) : "none";
}

// The readable form of what inspect found: the layers, then what the options asked for.
void PrintSummary(std::ostream& os, const InspectOptions& options, const Json& out,
                  const platform::LogCapture& log) {
    // Needs a loaded course, since basePoint, layers and holes are written by AddCourseJson only
    // then. The object is const here, and reading an absent key from a const Json is undefined, so
    // the parts that depend on options are tested with contains() first.
    os << "course " << options.Course << ": " << out["holes"].size() << " holes, base point "
       << Point3(out["basePoint"]) << '\n';
    if (!out["heightPointCount"].is_null())
        os << "  elevation: " << out["heightPointCount"].dump() << " points, lowest "
           << out["minHeightValue"].dump() << " m\n";
    // Layers print in the order AddCourseJson added them, because ordered_json keeps insertion
    // order instead of sorting the keys.
    for (const auto& [name, layer] : out["layers"].items()) {
        os << "  " << name << ": "
           << (layer.is_null() ? std::string("none") : layer["recordCount"].dump() + " records")
           << '\n';
        // The "records" key exists only under this same option, so this test also guards the
        // lookup below.
        if (options.Records && !layer.is_null()) {
            for (const Json& r : layer["records"]) {
                // Adds the loose points to those of all parts: a record with no loose points and
                // parts of 5 and 4 points prints "9 points in 2 parts".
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
    if (out.contains("hole")) {
        const Json& h = out["hole"];
        os << "hole " << h["number"].dump() << ":\n"
           << "  tee centre " << Point3(h["teeCenterPoint"]) << '\n'
           << "  green centres " << Count(h["greenCenterPoints"]);
        // The size test keeps [0] off an empty list, which would be an invalid access; Count has
        // already printed "0" or "none" for that case.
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
        // get<std::string>() throws on null, so a distance without a text is turned into "none"
        // first.
        auto text = [](const Json& v) {
            return v.is_null() ? std::string("none") : v.get<std::string>();
        };
        os << "labels: target " << text(l["target"]) << ", front " << text(l["greenFront"])
           << (l["greenFrontHidden"].get<bool>() ? " (hidden)" : "") << ", back "
           << text(l["greenBack"]) << ", bunkers";
        if (l["bunkers"].empty()) os << " none";
        for (const Json& b : l["bunkers"]) os << ' ' << b.get<std::string>();
        os << '\n';
    }
    if (out.contains("greenSlope")) {
        const Json& g = out["greenSlope"];
        if (g["available"].get<bool>()) {
            os << "green slope: " << g["percent"].dump() << " %, falling towards "
               << g["fallDirection"].dump() << " degrees from north\n";
        } else {
            os << "green slope: not available, " << g["reason"].get<std::string>() << '\n';
        }
    }
    // Goes by index because Described() takes one. The JSON form carries the plain Lines()
    // instead.
    for (std::size_t i = 0; i < log.Lines().size(); ++i)
        os << "  log: " << log.Described(i) << '\n';
}

// The course as read: its base point, elevation, layers and holes.
void AddCourseJson(Json& out, const CourseShapeInfo& course, const InspectOptions& options) {
    out["basePoint"] = PointJson(course.BasePoint);
    out["minHeightValue"] = course.MinHeightValue;
    out["heightPointCount"] =
        course.HeightPoints ? Json(course.HeightPoints->size()) : Json(nullptr);
    // When asked for, the key is present even if no elevation was read; it is then [], and
    // heightPointCount is null. The elevation file itself is read only with --elevation.
    if (options.Heights) {
        Json heights = Json::array();
        if (course.HeightPoints) {
            for (const auto& p : *course.HeightPoints) heights.push_back(PointJson(p));
        }
        out["heightPoints"] = std::move(heights);
    }
    // Holds pointers, so the record lists are not copied. The size must equal the number of rows:
    // a larger one would leave null pointers at the end, which the loop below dereferences.
    const std::array<std::pair<std::string_view, const OptionalRecords*>, 11> layers = {{
        {CourseShapeName::Perimeter, &course.PerimeterShapeRecords},
        {CourseShapeName::Fairway, &course.FairwayShapeRecords},
        {CourseShapeName::Green, &course.GreenShapeRecords},
        {CourseShapeName::Bunker, &course.BunkerShapeRecords},
        {CourseShapeName::Teebox, &course.TeeboxShapeRecords},
        {CourseShapeName::Greencenter, &course.GreenCenterRecords},
        {CourseShapeName::Water, &course.WaterShapeRecords},
        {CourseShapeName::Path, &course.PathShapeRecords},
        {CourseShapeName::Bridge, &course.BridgeShapeRecords},
        {CourseShapeName::Sand, &course.SandShapeRecords},
        {CourseShapeName::TreePoints, &course.TreePointsRecords},
    }};
    Json layerJson = Json::object();
    for (const auto& [name, records] : layers) {
        // An absent layer is written as null rather than left out, so the output has the same
        // layer keys for every course.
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
    // JSON keys are strings, so hole 3 is found under "3". The counts are for this hole alone;
    // those under layers are for the whole course.
    for (const auto& [n, hole] : course.HoleItems) {
        const ShapeFile& h = *hole.HoleShape;
        holes[std::to_string(n)] = Json{
            {"holeShapeBounds", Json::array({h.XMin, h.YMin, h.XMax, h.YMax})},
            {"perimeter", CountOrNull(hole.PerimeterShapeRecords)},
            {"fairway", CountOrNull(hole.FairwayShapeRecords)},
            {"green", CountOrNull(hole.GreenShapeRecords)},
            {"bunker", CountOrNull(hole.BunkerShapeRecords)},
            {"teebox", CountOrNull(hole.TeeboxShapeRecords)},
            {"greencenter", CountOrNull(hole.GreenCenterShapeRecords)},
            {"3dtreepoint", CountOrNull(hole.TreePointShapeRecords)},
            {"heightPoints", hole.HeightPoints ? Json(hole.HeightPoints->size()) : Json(nullptr)},
            {"par", ParOf(options.Course, n)}};
    }
    out["holes"] = std::move(holes);
}

// The hole --hole names as the scene loader analyses it, drawn into --svg when one is named;
// false with the reason when the course has no such hole or the picture cannot be written.
bool AddHoleJson(Json& out, const std::shared_ptr<CourseShapeInfo>& course,
                 const InspectOptions& options, std::string& error) {
    // The scene loader is a component of the scene Inspect registers, so this works only after
    // that scene has been loaded.
    const auto scene = CourseSceneDataLoader::Instance()->LoadCourseSceneData(course);
    // A null scene gives a default iterator that belongs to no map and must not be compared. The
    // condition below therefore tests the scene first and stops there.
    const auto it =
        scene ? scene->HoleItems.find(options.Hole) : decltype(scene->HoleItems)::iterator{};
    if (!scene || it == scene->HoleItems.end()) {
        error = "the course has no hole " + std::to_string(options.Hole);
        return false;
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
                       {"par", ParOf(options.Course, options.Hole)}};
    // The picture is written at this point, before labels, profile or screen boxes are built, so
    // it stays on disk if one of those fails later. With Force false an existing file is not
    // replaced, and the reason comes back in error.
    if (!options.SvgFile.empty()) {
        if (!platform::WriteFileInPlace(options.SvgFile,
                                        HoleSvg(*course, course->HoleItems.at(options.Hole), hole),
                                        platform::NewFileMode(), options.Force, error)) {
            return false;
        }
    }
    return true;
}

int Inspect(InspectOptions& options) {
    // Must come first: the check for encrypted files and every load below use the key text this
    // puts into PrivateKeyXml.
    if (!TakePrivateKey(options.PrivateKeyFile, options.PrivateKeyXml)) return kFailed;
    std::string encryptedKey;
    std::string encryptedIV;
    std::string error;
    std::string integrityMac;
    if (!ReadWrappedKeys(options.WrappedFile, encryptedKey, encryptedIV, integrityMac, error))
        return Fail(error);
    if (!platform::IsDirectory(options.Course))
        return Fail(options.Course + " is not a course folder");
    // Done before any loading, so that a course needing a key ends with this message and not with
    // a failed load.
    if (const auto locked =
            EncryptedWithoutKey(options.Course, options.PrivateKeyXml, options.WrappedFile)) {
        return Fail(*locked);
    }
    const std::vector<std::string> unknown = UnknownLayerFiles(options.Course);
    // Warnings go to stderr so that the JSON on stdout can still be parsed. The same list is
    // repeated in the output as unknownLayerFiles.
    for (const std::string& file : unknown) {
        std::cerr << "golfview: warning: " << file
                  << " is not a layer the viewer reads; it is passed over\n";
    }

    // The order matters: the capture is attached before a scene exists, so it gets the loaders'
    // messages, and as locals are destroyed in reverse, the capture and the scope end before the
    // engine they refer to.
    platform::Engine engine;
    platform::Engine::Scope scope(engine);
    platform::LogCapture log(engine.GetLog());
    // Both loaders are created when this scene is loaded, so their Instance() may be used only
    // after LoadEntryScene(0).
    engine.RegisterScene(0, "Tools", [](platform::Scene& scene) {
        scene.CreateRoot("CourseShapeDataLoader").AddComponent<CourseShapeDataLoader>();
        scene.CreateRoot("CourseSceneDataLoader").AddComponent<CourseSceneDataLoader>();
    });
    engine.LoadEntryScene(0);
    CourseShapeDataLoader* loader = CourseShapeDataLoader::Instance();
    // The key, the green heights switch and the expected MAC must be set before
    // LoadCourseShapeData, which is the call that reads the files.
    loader->PrivateKey = platform::SecretString(options.PrivateKeyXml);
    loader->ReadGreenHeights = options.GreenSlope;
    // Without a MAC in the wrapped keys no expectation is set for this load.
    if (!integrityMac.empty())
        loader->ExpectIntegrityMac(options.Course, encryptedKey, encryptedIV, integrityMac);
    const auto course = loader->LoadCourseShapeData(options.Course, encryptedKey, encryptedIV,
                                                    options.Elevation, options.TrueShape);

    Json out = Json::object();
    // A null course does not return here: the JSON form still reports loaded false with the log,
    // and the failure is returned at the end.
    out["loaded"] = course != nullptr;
    if (course) {
        AddCourseJson(out, *course, options);
        // Hole 0 skips the analysis. A hole from 1 to 18 that the course does not have fails the
        // whole command.
        if (options.Hole != 0 && !AddHoleJson(out, course, options, error)) return Fail(error);
        if (options.Labels) {
            std::string labelError;
            // Both start as null, and LabelsJson fills them only when the hole has such values, so
            // the null tests below decide whether the keys appear.
            Json playsLike, carries;
            auto labels = LabelsJson(options, encryptedKey, encryptedIV, integrityMac, labelError,
                                     playsLike, carries);
            if (!labels) return Fail(labelError);
            out["labels"] = std::move(*labels);
            if (!playsLike.is_null()) out["playsLike"] = std::move(playsLike);
            if (!carries.is_null()) out["carries"] = std::move(carries);
        }
        if (options.Profile) {
            std::string profileError;
            auto profile =
                ProfileJson(options, encryptedKey, encryptedIV, integrityMac, profileError);
            if (!profile) return Fail(profileError);
            out["profile"] = std::move(*profile);
        }
        // Uses the course loaded above and builds no host. It has data only because
        // ReadGreenHeights was set from this same option before the load.
        if (options.GreenSlope) out["greenSlope"] = GreenSlopeJson(*course, options.Hole);
        if (!options.Screen.empty()) {
            std::string screenError;
            auto screen = ScreenJson(options, encryptedKey, encryptedIV, screenError);
            if (!screen) return Fail(screenError);
            out["screen"] = std::move(*screen);
        }
    }
    // Taken after all the steps above, so that messages captured while they ran are included.
    out["log"] = log.Lines();
    out["unknownLayerFiles"] = unknown;

    // JSON is printed even when the course did not load; the text form needs the course and is
    // skipped then.
    if (options.Json) {
        // Log lines and paths may hold any bytes: invalid UTF-8 prints as replacement characters.
        std::cout << out.dump(1, ' ', false, Json::error_handler_t::replace) << '\n';
    } else if (course) {
        PrintSummary(std::cout, options, out, log);
    }
    // Comes after the printing, so a caller gets the JSON as well as the failing exit code. The
    // first log line, if there is one, is added as the reason.
    if (!course) {
        return Fail("the course in " + options.Course + " could not be loaded" +
                    (log.Lines().empty() ? std::string() : ": " + log.Described(0)));
    }
    return 0;
}

}  // namespace

Command AddInspectCommand(CLI::App& app) {
    // CLI11 keeps references to these fields and fills them while parsing, after this function has
    // returned. The shared pointer captured by the returned lambda keeps the struct alive until
    // then.
    auto options = std::make_shared<InspectOptions>();
    CLI::App* command = app.add_subcommand("inspect", "Load a course and print what was read");
    command->add_option("COURSE", options->Course, "The course folder")->required();
    AddPrivateKeyOption(command, options->PrivateKeyFile);
    AddWrappedOption(command, options->WrappedFile);
    command->add_flag("--elevation", options->Elevation, "Read the elevation file");
    command->add_flag("--records", options->Records, "Print every record");
    command->add_flag("--heights", options->Heights, "Print the elevation grid");
    command->add_flag("--json", options->Json, "Print JSON");
    AddTrueShapeFlag(command, options->TrueShape);
    AddGolferViewFlag(command, options->GolferView);
    AddElevationAidsFlag(command, options->ElevationAids);
    command->add_option("--hole", options->Hole, "Analyse this hole and print it")
        ->check(CLI::Range(1, 18));
    // needs() looks the other option up by name, so that option must already be added: --hole
    // stands before this line, and likewise --labels before --prefs and --screen before
    // --after-flyover.
    command->add_option("--svg", options->SvgFile, "Draw the analysed hole into this SVG file")
        ->needs("--hole");
    command->add_flag("--force", options->Force,
                      "Let --svg replace an existing file (never through a link: a link is "
                      "replaced)");
    command
        ->add_flag("--labels", options->Labels,
                   "Build the hole as a host would and print its labels")
        ->needs("--hole");
    command
        ->add_flag("--profile", options->Profile,
                   "Build the hole as a host would and print its heights along the line of play")
        ->needs("--hole");
    command
        ->add_flag("--green-slope", options->GreenSlope,
                   "Print the slope of the hole's green from the course's fine heights "
                   "(green_heights.json); asked for, it needs no --elevation-aids")
        ->needs("--hole");
    // Requires --labels, but the text is stored in the shared options, so --profile and --screen
    // in the same command use it too.
    command
        ->add_option("--prefs", options->PreferencesJson,
                     "More preferences for --labels, as a JSON object")
        ->needs("--labels");
    // The validator returns an empty string for a valid size and the error text otherwise, as
    // CLI11 expects, so a bad size is refused before any file is read.
    command
        ->add_option("--screen", options->Screen,
                     "Build the hole on a WxH screen as a host would and print where the green, "
                     "flag, tee, labels and screen texts are drawn (pixel boxes from the top left)")
        ->needs("--hole")
        ->check(CLI::Validator(
            [](const std::string& text) {
                return ParseScreenSize(text) ? std::string()
                                             : std::string(
                                                   "a screen size is WIDTHxHEIGHT, each "
                                                   "16 to 8192");
            },
            "WxH"));
    command
        ->add_flag("--after-flyover", options->AfterFlyover,
                   "With --screen: fly over the hole first and measure where the fly-over ends")
        ->needs("--screen");
    Example(command,
            "golfview inspect packed --private-key viewer-key.xml --wrapped wrapped.json --hole 3");
    // The pointer is captured by value; a reference to the local would dangle once this function
    // returns.
    return {command, [options] { return Inspect(*options); }};
}

}  // namespace golfview::tools
