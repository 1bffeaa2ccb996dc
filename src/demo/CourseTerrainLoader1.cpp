/*
 * Loads a course folder's shapefiles and runs the build that turns one hole at a time into
 * terrain, objects and a fly-over path. LoadCourse fills the list of layers once, and later steps
 * look records up in it by layer name and current hole. Each control changes one setting and goes
 * through Rebuild, which starts the BuildHole routine. That routine spreads over several frames,
 * so two flags guard it: _courseTerrainCreated turns the controls back on after a build, and
 * _holeUnbuildable turns on just the hole buttons. Within a build the terrain is shaped first,
 * because objects placed later read their heights from it.
 */
#include "demo/CourseTerrainLoader1.h"

#include "camera/MovementController.h"
#include "coursedata/CourseShapeInfo.h"
#include "coursedata/ElevationGrid.h"
#include "coursedata/ShapeFileParser.h"
#include "geo/ProjectionHelper.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Terrain.h"
#include "platform/io/FileSystem.h"
#include "platform/ui/Ui.h"
#include "scene/CourseSceneDataLoader.h"
#include "scene/CourseSceneInfo.h"
#include "terrain/TerrainHeightMap.h"
#include "terrain/TerrainTexturing.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace golfview {

using platform::Routine;
using platform::Vector3;
namespace layers = CourseShapeName;

namespace {

// Gives null both when the referenced object is gone and when it has no terrain, so callers need a
// single test.
platform::Terrain* TerrainOf(const platform::ObjectRef& ref) {
    platform::SceneObject* o = ref.Get();
    return o ? o->GetComponent<platform::Terrain>() : nullptr;
}

TerrainLayerInfo* LayerSetOf(const platform::ObjectRef& ref) {
    platform::SceneObject* o = ref.Get();
    return o ? o->GetComponent<TerrainLayerInfo>() : nullptr;
}

}  // namespace

// ---- Controls -------------------------------------------------------------------------------

void CourseTerrainLoader1::NextHoleButtonClick() {
    // Holes run from 1 to 18 whatever the course holds; a number without records ends in
    // ReportUnbuildable. The second test lets the user leave a hole that could not be built, yet
    // still blocks clicks while a build is running.
    if (_holeNumber >= 18 || !(_courseTerrainCreated || _holeUnbuildable)) return;
    ++_holeNumber;
    SetText(HoleNoLabel, std::to_string(_holeNumber));
    // A change of hole leaves the heights of the course terrain alone, since they do not depend on
    // the hole; just the hole terrain is shaped again.
    Rebuild(false);
}

void CourseTerrainLoader1::PrevHoleButtonClick() {
    if (_holeNumber <= 1 || !(_courseTerrainCreated || _holeUnbuildable)) return;
    --_holeNumber;
    SetText(HoleNoLabel, std::to_string(_holeNumber));
    Rebuild(false);
}

void CourseTerrainLoader1::ElevationPlusButtonClick() {
    // The size is cast before the subtraction so that an empty list gives -1 and the click is
    // ignored, where an unsigned size would wrap to a huge number. With the steps {1, 2}, the
    // first click moves the index from 0 to 1 and the factor to 2; the next one stops here because
    // 1 >= 1.
    if (_smoothingValIndex >= static_cast<int>(SmoothingStepValues.size()) - 1 ||
        !_courseTerrainCreated)
        return;
    ++_smoothingValIndex;
    SmoothingStepFactor = SmoothingStepValues[static_cast<std::size_t>(_smoothingValIndex)];
    ShowIntervalLabel();
    Rebuild(true);
}

void CourseTerrainLoader1::ElevationMinusButtonClick() {
    // An index above 0 can come only from the plus button, so the list needs no test of its own
    // here.
    if (_smoothingValIndex <= 0 || !_courseTerrainCreated) return;
    --_smoothingValIndex;
    SmoothingStepFactor = SmoothingStepValues[static_cast<std::size_t>(_smoothingValIndex)];
    ShowIntervalLabel();
    Rebuild(true);
}

void CourseTerrainLoader1::HeightSourceToggleClick() {
    if (!_courseTerrainCreated) return;
    HeightFromShape = !HeightFromShape;
    SetText(SourceToggleText, HeightFromShape ? "COURSE" : "HOLE");
    // The course terrain is shaped only while the source is COURSE, so switching to it needs a
    // build that includes that terrain.
    Rebuild(true);
}

void CourseTerrainLoader1::HandleElevationToggleClick() {
    if (!_courseTerrainCreated) return;
    UseElevation = !UseElevation;
    SetText(ElevationToggleText, UseElevation ? "WITH ELEVATION" : "WITHOUT ELEVATION");
    Rebuild(true);
}

void CourseTerrainLoader1::CloseButtonClick() {
    if (MenuRequested) MenuRequested();
}

void CourseTerrainLoader1::FlyButtonClick() {
    if (!_courseTerrainCreated) return;
    if (MovementController* rig = MovementController::Instance()) rig->Fly();
}

void CourseTerrainLoader1::ShowIntervalLabel() {
    // The label shows ten metres for each unit of the factor: 1 reads "10 m" and 2 reads "20 m".
    SetText(ElevationIntervalLabel, fmt::format("{0} m", SmoothingStepFactor * 10));
}

// A label the scene does not have is skipped without an error, so callers need not check their
// references.
void CourseTerrainLoader1::SetText(const platform::ObjectRef& label,
                                   const std::string& text) const {
    platform::SceneObject* o = label.Get();
    if (o == nullptr) return;
    // A toggle's text may be the label of its button.
    if (auto* ui = o->GetComponent<platform::UiText>()) ui->Text = text;
    if (auto* button = o->GetComponent<platform::UiButton>()) button->Label = text;
}

void CourseTerrainLoader1::Rebuild(bool withCourseTerrain) {
    // Every control is ignored until this build is done.
    _courseTerrainCreated = false;
    // This must be cleared as well: left set from the hole before, it would let the hole buttons
    // start a second build while this one is waiting for a frame.
    _holeUnbuildable = false;
    StartRoutine(BuildHole(withCourseTerrain));
}

// ---- Start and course load --------------------------------------------------------------------

void CourseTerrainLoader1::Start() {
    _holeNumber = 1;
    SetText(HoleNoLabel, "1");
    // The first step matches _smoothingValIndex, which starts at 0; the two must agree, or the
    // first click on plus or minus would jump.
    SmoothingStepFactor = SmoothingStepValues.empty() ? 1 : SmoothingStepValues.front();
    ShowIntervalLabel();
    SetText(SourceToggleText, HeightFromShape ? "COURSE" : "HOLE");
    SetText(ElevationToggleText, UseElevation ? "WITH ELEVATION" : "WITHOUT ELEVATION");
    LoadCourse();
}

// Reads the layers and starts the first build. If no shapefile can be read it returns before
// Rebuild, so both flags stay false and the controls that need a build do nothing.
void CourseTerrainLoader1::LoadCourse() {
    const std::string folder = PersistentDataPath + "/" + FolderName;
    const std::vector<std::string> files = platform::ListFiles(folder);
    SetText(MessageLabel, fmt::format("Path : {0} Count : {1}", folder, files.size()));
    const ShapeFileParser parser;
    _shapeFiles.clear();
    for (const std::string& name : files) {
        // The length test comes first because the subtraction below it would wrap for a name
        // shorter than four characters. The match is case-sensitive, so "green.SHP" is passed
        // over.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".shp") continue;
        auto file = parser.Read(platform::JoinPath(folder, name), {}, {});
        if (!file) continue;
        std::string stem = name.substr(0, name.size() - 4);
        // Marsh vegetation takes the name of the sand layer, so lookups for sand find it.
        file->Name = stem == "marshvegetation" ? std::string(layers::Sand) : stem;
        file->UpdateMinValues();
        _shapeFiles.push_back(std::shared_ptr<ShapeFile>(std::move(file)));
    }
    if (_shapeFiles.empty()) return;
    _elevationPoints.clear();
    if (HeightFromShape && File("Point") == nullptr) {
        if (GolferView) {
            ReadElevationFile(folder);
        } else {
            platform::AppLog().Write(fmt::format(
                "{} has no Point layer: the course viewer has no heights to shape its ground "
                "from, so it shows none (the golfer's view reads its elevation_data.json)",
                folder));
        }
    }
    // The view is switched on for this first build; BuildHole or ReportUnbuildable switches it off
    // again.
    if (platform::SceneObject* view = LoadingView.Get()) view->SetActive(true);
    Rebuild(true);
}

void CourseTerrainLoader1::ReadElevationFile(const std::string& folder) {
    const std::string file = platform::JoinPath(folder, "elevation_data.json");
    const RecordList perimeter = AllRecords("perimeter");
    try {
        if (!perimeter.empty()) _elevationPoints = Elevation::GetCourseHPoints(perimeter, file);
    } catch (const std::exception& e) {
        platform::AppLog().Write(fmt::format("{}: {}", file, e.what()));
        // Returning here keeps the failure to one log entry; the message below is for a read that
        // gave no heights without throwing.
        return;
    }
    if (_elevationPoints.empty()) {
        platform::AppLog().Write(fmt::format(
            "{} has no Point layer and no heights in {}: its holes are shown flat", folder, file));
    }
}

std::vector<ShapePoint> CourseTerrainLoader1::ElevationOfHole() const {
    // The course's points over the box of the hole's perimeter, as the host path takes them.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // The box is taken over all parts of all the hole's perimeter records. Without a perimeter it
    // stays inverted, from +infinity to -infinity, so no point passes the test below and the
    // result is empty. Points on the edge count, and so do points of a neighbouring hole that fall
    // inside the box.
    for (const RecordPtr& record : HoleRecords("perimeter")) {
        for (const ShapePart& part : record->Parts) {
            for (const ShapePoint& p : part.Points) {
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
        }
    }
    std::vector<ShapePoint> points;
    for (const ShapePoint& p : _elevationPoints) {
        if (x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1) points.push_back(p);
    }
    return points;
}

// The pointer belongs to _shapeFiles and is good until LoadCourse clears that list. If two files
// carry the same name, the one read first is returned.
const ShapeFile* CourseTerrainLoader1::File(std::string_view name) const {
    for (const auto& file : _shapeFiles) {
        if (file->Name == name) return file.get();
    }
    return nullptr;
}

// A layer that is absent looks the same as one without records, so callers test just for an empty
// list.
RecordList CourseTerrainLoader1::AllRecords(std::string_view name) const {
    const ShapeFile* file = File(name);
    return file ? file->Records : RecordList{};
}

// Filters by the current _holeNumber. The hole buttons are off during a build, so BuildHole gets
// records of the same hole before and after its waits.
RecordList CourseTerrainLoader1::HoleRecords(std::string_view name) const {
    RecordList records;
    for (const RecordPtr& record : AllRecords(name)) {
        if (record->HoleNumber == _holeNumber) records.push_back(record);
    }
    return records;
}

// Takes the minimum of each axis on its own, so the base may be a corner where no point lies:
// (8.50, 47.31, 400) and (8.52, 47.30, 390) give (8.50, 47.30, 390). All layers count, not just
// the current hole's, which keeps the frame the same from hole to hole. With no points x is still
// infinite, and the origin is used instead.
GeoFrame CourseTerrainLoader1::BaseReference(const std::vector<std::shared_ptr<ShapeFile>>& files) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    ShapePoint base{kInf, kInf, kInf};
    auto take = [&base](const ShapePoint& p) {
        base.x = std::min(base.x, p.x);
        base.y = std::min(base.y, p.y);
        base.z = std::min(base.z, p.z);
    };
    for (const auto& file : files) {
        for (const RecordPtr& record : file->Records) {
            for (const ShapePoint& p : record->Points) take(p);
            for (const ShapePart& part : record->Parts) {
                for (const ShapePoint& p : part.Points) take(p);
            }
        }
    }
    // The experiment keeps the equator-scale frame.
    return GeoFrame::At(base.x == kInf ? ShapePoint{0.0, 0.0, 0.0} : base, false);
}

// Reads the hole terrain, never the course terrain, and gives 0 when there is none. The answer
// depends on when it is asked: before ShapeTerrains has run it would reflect the hole built
// before.
float CourseTerrainLoader1::TerrainHeight(const Vector3& worldPos) const {
    platform::Terrain* t = TerrainOf(HoleTerrain);
    if (t == nullptr || !t->Data) return 0.0f;
    return terrain::GetTerrainHeight(worldPos, t->Owner().GetTransform().Position(), *t->Data);
}

// ---- The build --------------------------------------------------------------------------------

void CourseTerrainLoader1::ShapeTerrains(bool withCourseTerrain, const GeoFrame& base,
                                         platform::Terrain* course, platform::Terrain* hole) {
    auto pointsOf = [](const RecordList& records) {
        std::vector<ShapePoint> points;
        for (const RecordPtr& record : records)
            points.insert(points.end(), record->Points.begin(), record->Points.end());
        return points;
    };
    // The golfer's view shapes a course without a "Point" layer from its elevation file, and
    // without heights at all flat from its perimeters, so a hole always shows.
    const bool fromFile = GolferView && File("Point") == nullptr;
    // Skipped on a change of hole and while heights come from the hole's own file; the course
    // terrain then keeps the shape it had.
    if (withCourseTerrain && HeightFromShape && course != nullptr) {
        const std::vector<ShapePoint> points =
            fromFile ? _elevationPoints : pointsOf(AllRecords("Point"));
        if (!points.empty()) {
            // With elevation off the points serve only to show that heights exist; the ground
            // itself is then made from the perimeters.
            if (UseElevation) {
                terrain::UpdateTerrain(points, base, course->Owner(), *course->Data, -2.0f,
                                       SmoothingStepFactor);
            } else {
                terrain::UpdateTerrainNoH(AllRecords(layers::Perimeter), base, course->Owner(),
                                          *course->Data, -2.0f);
            }
            terrain::ApplyTerrainBaseTexture(*course->Data, false);
        } else if (fromFile) {
            terrain::UpdateTerrainNoH(AllRecords("perimeter"), base, course->Owner(), *course->Data,
                                      -2.0f);
            terrain::ApplyTerrainBaseTexture(*course->Data, false);
        }
    }
    // The course terrain is already shaped by now; BuildHole reports the absent hole terrain
    // later.
    if (hole == nullptr) return;
    std::vector<ShapePoint> points;
    if (HeightFromShape) {
        points = fromFile ? ElevationOfHole() : pointsOf(HoleRecords("Point"));
    } else {
        const RecordList perimeter = HoleRecords(layers::Perimeter);
        // This source reads from the packaged assets folder, not from the persistent-data folder
        // the shapefiles came from.
        const std::string file = AssetsPath + "/" + FolderName + "/elevation_data.json";
        try {
            if (!perimeter.empty()) points = Elevation::GetCourseHPoints(perimeter, file);
        } catch (const std::exception& e) {
            // A failed read is logged and leaves the points empty. The hole is then made flat from
            // its perimeter if the golfer's view has no "Point" layer; otherwise its terrain is
            // not touched.
            platform::AppLog().Write(fmt::format("{}: {}", file, e.what()));
        }
    }
    if (!points.empty()) {
        if (UseElevation) {
            terrain::UpdateTerrain(points, base, hole->Owner(), *hole->Data, 0.0f,
                                   SmoothingStepFactor);
        } else {
            terrain::UpdateTerrainNoH(HoleRecords(layers::Perimeter), base, hole->Owner(),
                                      *hole->Data, 0.0f);
        }
        terrain::ApplyTerrainBaseTexture(*hole->Data, false);
    } else if (fromFile) {
        terrain::UpdateTerrainNoH(HoleRecords(layers::Perimeter), base, hole->Owner(), *hole->Data,
                                  0.0f);
        terrain::ApplyTerrainBaseTexture(*hole->Data, false);
    }
}

// Expects that something is in fact missing: the green centre is named by elimination, when
// fairway and green both have records.
void CourseTerrainLoader1::ReportUnbuildable(bool sceneComplete, const RecordList& fairway,
                                             const RecordList& green) {
    // A hole without its fairway, green or pin cannot be built and its controls stay off, but the
    // hole buttons still lead away from it: par 3s often have no fairway.
    const char* missing = fairway.empty() ? "fairway" : green.empty() ? "green" : "green centre";
    const std::string message =
        fmt::format("Hole {} cannot be built: it has no {}", _holeNumber, missing);
    if (!sceneComplete) {
        platform::AppLog().Write("The course viewer scene has no mesh builder or hole terrain");
    } else {
        platform::AppLog().Write(message);
        SetText(MessageLabel, message);
    }
    // Set for an incomplete scene too, so the hole buttons work after either kind of failure.
    _holeUnbuildable = true;
    if (platform::SceneObject* view = LoadingView.Get()) view->SetActive(false);
}

Routine CourseTerrainLoader1::BuildHole(bool withCourseTerrain) {
    // The flight under way follows the path of the hole about to be replaced.
    if (MovementController* rig = MovementController::Instance()) rig->StopFlyAnim();
    GeoFrame base = BaseReference(_shapeFiles);

    platform::Terrain* course = TerrainOf(CourseTerrain);
    platform::Terrain* hole = TerrainOf(HoleTerrain);
    // The course terrain and the outer plane take turns as the surroundings: one is active exactly
    // when the other is not.
    if (course != nullptr) course->Owner().SetActive(HeightFromShape);
    if (platform::SceneObject* plane = OuterPlane.Get()) plane->SetActive(!HeightFromShape);
    ShapeTerrains(withCourseTerrain, base, course, hole);

    // The old objects go before the new hole is checked, so a hole that cannot be built does not
    // show the flag or trees of the one before. Get gives null for an object that is already gone.
    for (const platform::ObjectRef& item : _holeItems) {
        if (platform::SceneObject* o = item.Get()) GetEngine().Destroy(*o);
    }
    _holeItems.clear();
    _labels.clear();
    co_await platform::WaitForNextFrame{};
    base = BaseReference(_shapeFiles);
    co_await platform::WaitForNextFrame{};

    CourseSceneDataLoader* meshes = CourseSceneDataLoader::Instance();
    const RecordList fairway = HoleRecords(layers::Fairway);
    const RecordList green = HoleRecords(layers::Green);
    const RecordList greenCenters = HoleRecords(layers::Greencenter);
    // The golfer's view builds a hole without a fairway, as the host path does.
    if (meshes == nullptr || hole == nullptr || (fairway.empty() && !GolferView) || green.empty() ||
        greenCenters.empty()) {
        ReportUnbuildable(meshes != nullptr && hole != nullptr, fairway, green);
        co_return;
    }

    HoleBoxes boxes;
    platform::SceneObject& rt1 = MakeHoleLayers(*meshes, fairway, green, base, boxes);
    // Having green records does not ensure a box, so an empty list falls back to the origin. The
    // height is then replaced by that of the terrain.
    Vector3 greenCenter = boxes.Green.empty() ? Vector3(0.0f) : boxes.Green.front().Center;
    greenCenter.y = TerrainHeight(greenCenter);
    PlaceFlag(*greenCenters.front(), base);
    // The tee depends on the green centre, and the bunker labels depend on the tee, which fixes
    // the order of these steps.
    const Vector3 tee = FarthestTee(boxes.Tee, greenCenter);
    _teeCenter = tee;
    LabelBunkers(tee, base);
    platform::SceneObject& rt2 = MakeCourseLayers(*meshes, *hole, base);

    if (TerrainLayerInfo* set1 = LayerSetOf(TerrainLayerSet1)) {
        // The routine is awaited, so painting has finished before the trees and the second layer
        // set follow.
        platform::RoutineHandle paint =
            StartRoutine(terrain::ApplyTextureForLayer(*hole, *set1, 0, false));
        co_await paint;
    }
    PlaceTrees(base);
    if (TerrainLayerInfo* set2 = LayerSetOf(TerrainLayerSet2)) {
        platform::RoutineHandle paintHole =
            StartRoutine(terrain::ApplyTextureForLayer(*hole, *set2, 1, false));
        co_await paintHole;
        // An inactive course terrain, as when heights come from the hole's file, is not painted.
        if (course != nullptr && course->Owner().ActiveSelf()) {
            platform::RoutineHandle paintCourse =
                StartRoutine(terrain::ApplyTextureForLayer(*course, *set2, 1, false));
            co_await paintCourse;
        }
    }
    // Comes after the paint passes, as it works by the bunker's index in the splat map. The height
    // of the green centre was read before this change.
    terrain::SetTerrainBunkerHeight(*hole->Data, terrain::SplatMapIndexBunker);
    // The controls accept clicks from here on. No wait follows, so the rest of the build runs
    // through without giving up control in between.
    _courseTerrainCreated = true;

    const HoleFlight flight = PlanFlight(tee, greenCenter, fairway, boxes, base);
    LabelGreen(*green.front(), flight.End, greenCenter, tee, base);
    if (MovementController* rig = MovementController::Instance()) {
        // A path of two points or fewer, or a hole without a fairway, is flown straight through
        // three points instead. The middle one is a plain average, height included: a tee at (0,
        // 10, 0) and a green at (200, 20, 100) give (100, 15, 50), whatever the ground does there.
        if (flight.Path.size() > 2 && !fairway.empty()) {
            _flyPath = flight.Path;
            rig->PlaceAt(flight.Path, greenCenter, flight.Start);
        } else {
            _flyPath = {tee, (tee + greenCenter) * 0.5f, greenCenter};
            rig->PlaceAt(_flyPath, greenCenter, tee);
        }
    }
    // The parents of the layer meshes last just for the build; painting, bunker heights and the
    // flight plan are done by now.
    GetEngine().Destroy(rt1);
    GetEngine().Destroy(rt2);
    if (platform::SceneObject* view = LoadingView.Get()) view->SetActive(false);
    // Called last, when the controls are on again and the loading view is off. A hole that cannot
    // be built returns earlier and does not reach this call.
    if (HoleBuilt) HoleBuilt(_holeNumber);
}

}  // namespace golfview
