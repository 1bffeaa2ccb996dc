/*
 * Runs a course viewer that loads the shapefiles of one folder and builds a single hole at a time.
 * The controls change a setting and call Rebuild, which starts the BuildHole coroutine; until that
 * sets _courseTerrainCreated or _holeUnbuildable, the controls that rebuild or fly do nothing,
 * which keeps two builds from overlapping. BuildHole shapes the terrain, makes temporary layer
 * meshes, has the terrain painted, and then lays the fly path and the green labels. Flag, labels
 * and trees stay in _holeItems until the next build removes them.
 */
#include "demo/CourseTerrainLoader1.h"

#include "camera/MovementController.h"
#include "coursedata/ElevationGrid.h"
#include "coursedata/ShapeFileParser.h"
#include "geo/ProjectionHelper.h"
#include "holeview/CourseTerrainLoader.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Terrain.h"
#include "platform/io/FileSystem.h"
#include "platform/ui/Ui.h"
#include "position/SceneLabel.h"
#include "scene/CourseSceneDataLoader.h"
#include "scene/CourseSceneInfo.h"
#include "terrain/LineShapes.h"
#include "terrain/TerrainHeightMap.h"
#include "terrain/TerrainTexturing.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace golfview {

using platform::Routine;
using platform::Vector2;
using platform::Vector3;

namespace {

constexpr int kLayer1 = CourseSceneDataLoader::kLayerIndex;  // hole layers, painted by set 1
constexpr int kLayer2 = 10;                                  // course layers, painted by set 2

platform::Terrain* TerrainOf(const platform::ObjectRef& ref) {
    platform::SceneObject* o = ref.Get();
    return o ? o->GetComponent<platform::Terrain>() : nullptr;
}

TerrainLayerInfo* LayerSetOf(const platform::ObjectRef& ref) {
    platform::SceneObject* o = ref.Get();
    return o ? o->GetComponent<TerrainLayerInfo>() : nullptr;
}

void SetLayerRecursively(platform::SceneObject& object, int layer) {
    object.SetLayer(layer);
    for (const auto& child : object.Children()) SetLayerRecursively(*child, layer);
}

float BorderWidth(std::string_view layer) {
    if (layer == "fairway") return 1.5f;
    if (layer == "bunker") return 0.75f;
    return 1.0f;
}

}  // namespace

// ---- Controls -------------------------------------------------------------------------------

void CourseTerrainLoader1::NextHoleButtonClick() {
    // The second test lets the user leave a hole that could not be built but ignores clicks while
    // a build runs. The course terrain does not depend on the hole number, so Rebuild gets false
    // and leaves it alone.
    if (_holeNumber >= 18 || !(_courseTerrainCreated || _holeUnbuildable)) return;
    ++_holeNumber;
    SetText(HoleNoLabel, std::to_string(_holeNumber));
    Rebuild(false);
}

void CourseTerrainLoader1::PrevHoleButtonClick() {
    if (_holeNumber <= 1 || !(_courseTerrainCreated || _holeUnbuildable)) return;
    --_holeNumber;
    SetText(HoleNoLabel, std::to_string(_holeNumber));
    Rebuild(false);
}

void CourseTerrainLoader1::ElevationPlusButtonClick() {
    // Cast before subtracting: an empty value list then gives -1 and the button does nothing,
    // where the unsigned size would wrap to a huge number. An unbuildable hole leaves this control
    // off as well.
    if (_smoothingValIndex >= static_cast<int>(SmoothingStepValues.size()) - 1 ||
        !_courseTerrainCreated)
        return;
    ++_smoothingValIndex;
    SmoothingStepFactor = SmoothingStepValues[static_cast<std::size_t>(_smoothingValIndex)];
    ShowIntervalLabel();
    Rebuild(true);
}

void CourseTerrainLoader1::ElevationMinusButtonClick() {
    if (_smoothingValIndex <= 0 || !_courseTerrainCreated) return;
    --_smoothingValIndex;
    SmoothingStepFactor = SmoothingStepValues[static_cast<std::size_t>(_smoothingValIndex)];
    ShowIntervalLabel();
    Rebuild(true);
}

void CourseTerrainLoader1::HeightSourceToggleClick() {
    if (!_courseTerrainCreated) return;
    // True takes heights from the Point layer and shows the course terrain; false takes the hole's
    // heights from the elevation file and hides the course terrain.
    HeightFromShape = !HeightFromShape;
    SetText(SourceToggleText, HeightFromShape ? "COURSE" : "HOLE");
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
    // The rig flies the path BuildHole gave it last, so it must not start while a new one is being
    // made.
    if (!_courseTerrainCreated) return;
    if (MovementController* rig = MovementController::Instance()) rig->Fly();
}

void CourseTerrainLoader1::ShowIntervalLabel() {
    SetText(ElevationIntervalLabel, fmt::format("{0} m", SmoothingStepFactor * 10));
}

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
    // Cleared as well, or the hole buttons would still work during the build and could start a
    // second one.
    _holeUnbuildable = false;
    StartRoutine(BuildHole(withCourseTerrain));
}

// ---- Start and course load --------------------------------------------------------------------

void CourseTerrainLoader1::Start() {
    _holeNumber = 1;
    SetText(HoleNoLabel, "1");
    SmoothingStepFactor = SmoothingStepValues.empty() ? 1 : SmoothingStepValues.front();
    ShowIntervalLabel();
    SetText(SourceToggleText, HeightFromShape ? "COURSE" : "HOLE");
    SetText(ElevationToggleText, UseElevation ? "WITH ELEVATION" : "WITHOUT ELEVATION");
    LoadCourse();
}

// Reads the shapefiles from PersistentDataPath, while BuildHole takes the elevation file from
// AssetsPath. With no readable shapefile it returns without starting a build.
void CourseTerrainLoader1::LoadCourse() {
    const std::string folder = PersistentDataPath + "/" + FolderName;
    const std::vector<std::string> files = platform::ListFiles(folder);
    SetText(MessageLabel, fmt::format("Path : {0} Count : {1}", folder, files.size()));
    const ShapeFileParser parser;
    _shapeFiles.clear();
    for (const std::string& name : files) {
        // The length test must come first: for a shorter name size() - 4 wraps and substr throws.
        // The match is case-sensitive, so .SHP is passed over.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".shp") continue;
        // Empty key and IV, for plain files. The parser logs a failure itself, so a file that
        // gives none is just skipped.
        auto file = parser.Read(platform::JoinPath(folder, name), {}, {});
        if (!file) continue;
        std::string stem = name.substr(0, name.size() - 4);
        // This name is what layers are looked up by, so marshvegetation is drawn as sand from here
        // on.
        file->Name = stem == "marshvegetation" ? "sand" : stem;
        file->UpdateMinValues();
        _shapeFiles.push_back(std::shared_ptr<ShapeFile>(std::move(file)));
    }
    if (_shapeFiles.empty()) return;
    if (platform::SceneObject* view = LoadingView.Get()) view->SetActive(true);
    Rebuild(true);
}

const ShapeFile* CourseTerrainLoader1::File(std::string_view name) const {
    for (const auto& file : _shapeFiles) {
        if (file->Name == name) return file.get();
    }
    return nullptr;
}

RecordList CourseTerrainLoader1::AllRecords(std::string_view name) const {
    const ShapeFile* file = File(name);
    return file ? file->Records : RecordList{};
}

// Filters by _holeNumber at the moment of the call. BuildHole calls this both before and after its
// waits, which works because the buttons cannot change the number during a build.
RecordList CourseTerrainLoader1::HoleRecords(std::string_view name) const {
    RecordList records;
    for (const RecordPtr& record : AllRecords(name)) {
        if (record->HoleNumber == _holeNumber) records.push_back(record);
    }
    return records;
}

// Takes the smallest x, y and z separately, so the base need not be an existing point: (8.50,
// 47.31, 45) and (8.51, 47.30, 40) give (8.50, 47.30, 40). It is taken over the files of the whole
// course, so the frame does not shift from hole to hole.
GeoFrame CourseTerrainLoader1::BaseReference(const std::vector<std::shared_ptr<ShapeFile>>& files) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    ShapePoint base{inf, inf, inf};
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
    return GeoFrame::At(base.x == inf ? ShapePoint{0.0, 0.0, 0.0} : base, false);
}

float CourseTerrainLoader1::TerrainHeight(const Vector3& worldPos) const {
    platform::Terrain* t = TerrainOf(HoleTerrain);
    if (t == nullptr || !t->Data) return 0.0f;
    return terrain::GetTerrainHeight(worldPos, t->Owner().GetTransform().Position(), *t->Data);
}

// ---- Geometry ---------------------------------------------------------------------------------

std::vector<Vector2> CourseTerrainLoader1::BorderRing(const std::vector<Vector2>& points,
                                                      float width) {
    // Moves a vertex at right angles to the edge arriving from the previous vertex; the edge
    // leaving it is not considered. The cross product with up gives (-dz, 0, dx), which points
    // outwards on a clockwise ring and inwards on a counter-clockwise one. With width 1.5, the
    // edge from (0, 0) to (0, 10) moves its end to (-1.5, 10).
    std::vector<Vector2> ring;
    ring.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector2 prev = points[i == 0 ? points.size() - 1 : i - 1];
        const Vector3 d(points[i].x - prev.x, 0.0f, points[i].y - prev.y);
        const Vector3 side = glm::cross(d, Vector3(0.0f, 1.0f, 0.0f));
        const float length = glm::length(side);
        // A vertex equal to the one before it has no edge direction. It stays in place, which
        // avoids dividing by zero.
        const Vector3 n = length > 0.0f ? side / length : Vector3(0.0f);
        ring.push_back({points[i].x + width * n.x, points[i].y + width * n.z});
    }
    return ring;
}

// Front is the outline point nearest, seen from above, to where the path ends. Back is found by
// angle, standing at the front and looking at the centre: among points to the clockwise side the
// one closest to that line is taken, so signed angles of -3, 0, 4 and 45 degrees give the point at
// 4. An empty outline gives the centre twice.
std::pair<Vector3, Vector3> CourseTerrainLoader1::GreenFrontBack(
    const std::vector<Vector3>& outline, const Vector3& lastPathPoint, const Vector3& greenCenter) {
    if (outline.empty()) return {greenCenter, greenCenter};
    Vector3 front = outline.front();
    float best = std::numeric_limits<float>::infinity();
    for (const Vector3& p : outline) {
        const float d = glm::length(Vector2(p.x - lastPathPoint.x, p.z - lastPathPoint.z));
        if (d < best) best = d, front = p;
    }
    // The back point: the smallest positive signed angle (about up) from the way to the centre.
    const Vector2 toCenter(greenCenter.x - front.x, greenCenter.z - front.z);
    // Stays the front point if no point lies on the clockwise side or the front coincides with the
    // centre.
    Vector3 back = front;
    float smallest = std::numeric_limits<float>::infinity();
    for (const Vector3& p : outline) {
        const Vector2 toPoint(p.x - front.x, p.z - front.z);
        if (glm::length(toPoint) <= 0.0f || glm::length(toCenter) <= 0.0f) continue;
        // Signed angle from the centre direction to the point direction, clockwise seen from above.
        const float angle = glm::degrees(std::atan2(toCenter.x * toPoint.y - toCenter.y * toPoint.x,
                                                    glm::dot(toCenter, toPoint)));
        const float signedAngle = -angle;
        if (signedAngle > 0.0f && signedAngle < smallest) smallest = signedAngle, back = p;
    }
    return {front, back};
}

// Gives a part a second, offset outline mesh with BorderMat, 2 units below the layer's height
// offset. The holder takes the parent's layer number, so the border belongs to the same paint pass
// as the shape it surrounds.
void CourseTerrainLoader1::MakeBorders(const RecordList& records, const std::string& layer,
                                       const GeoFrame& base, platform::SceneObject& parent) {
    CourseSceneDataLoader* meshes = CourseSceneDataLoader::Instance();
    if (meshes == nullptr) return;
    const float width = BorderWidth(layer);
    const float height = CourseSceneDataLoader::GetHeightOffsetForLayer(layer) - 2.0f;
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (std::size_t q = 0; q < records[r]->Parts.size(); ++q) {
            const ShapePart& part = records[r]->Parts[q];
            if (part.Points.size() < 3) continue;
            std::vector<Vector2> points;
            for (const ShapePoint& p : part.Points) {
                points.push_back(ProjectionHelper::ConvertTo(p.x - base.x, p.y - base.y, base));
            }
            platform::SceneObject& holder =
                parent.CreateChild(fmt::format("Record_{0}_Part{1}_Border", r + 1, q + 1));
            holder.GetTransform().SetLocalPosition({0.0f, height, 0.0f});
            holder.SetLayer(parent.Layer());
            const std::vector<Vector2> ring = BorderRing(points, width);
            meshes->MakeMesh(ring, std::vector<float>(ring.size(), 0.0f), layer + "_Border",
                             holder);
            std::vector<platform::Renderer*> renderers;
            holder.GetComponentsInChildren(renderers);
            for (platform::Renderer* renderer : renderers) {
                renderer->SharedMaterial = BorderMat;
                renderer->CastShadows = false;
                renderer->ReceiveShadows = false;
            }
        }
    }
}

// Uses only x and z of the position and takes the height from the hole terrain. The object goes
// into two lists, _holeItems for removal at the next build and _labels for LabelTexts. When the
// template gives no object, the result is null and nothing is listed.
platform::SceneObject* CourseTerrainLoader1::MakeLabel(const Vector3& at, float distance) {
    platform::SceneObject* object = platform::Instantiate(DistanceTemplate, Owner());
    if (object == nullptr) return nullptr;
    object->GetTransform().SetPosition({at.x, TerrainHeight(at), at.z});
    if (auto* label = object->GetComponent<SceneLabel>()) {
        label->SetText(CourseTerrainLoader::DistanceText(distance, DistanceUnitType::Meter));
    }
    _holeItems.emplace_back(object);
    _labels.emplace_back(object);
    return object;
}

std::vector<std::string> CourseTerrainLoader1::LabelTexts() const {
    std::vector<std::string> texts;
    for (const platform::ObjectRef& ref : _labels) {
        platform::SceneObject* o = ref.Get();
        const SceneLabel* label = o ? o->GetComponent<SceneLabel>() : nullptr;
        if (label != nullptr) texts.push_back(label->Text());
    }
    return texts;
}

// ---- The build --------------------------------------------------------------------------------

Routine CourseTerrainLoader1::BuildHole(bool withCourseTerrain) {
    if (MovementController* rig = MovementController::Instance()) rig->StopFlyAnim();
    GeoFrame base = BaseReference(_shapeFiles);

    platform::Terrain* course = TerrainOf(CourseTerrain);
    platform::Terrain* hole = TerrainOf(HoleTerrain);
    if (course != nullptr) course->Owner().SetActive(HeightFromShape);
    if (platform::SceneObject* plane = OuterPlane.Get()) plane->SetActive(!HeightFromShape);

    auto pointsOf = [](const RecordList& records) {
        std::vector<ShapePoint> points;
        for (const RecordPtr& record : records)
            points.insert(points.end(), record->Points.begin(), record->Points.end());
        return points;
    };
    // The course terrain is reshaped on request and while it is the height source. A change of
    // hole skips this and leaves it as an earlier build made it.
    if (withCourseTerrain && HeightFromShape && course != nullptr) {
        const std::vector<ShapePoint> points = pointsOf(AllRecords("Point"));
        // Having no points leaves the terrain as it was, in the mode without elevation too. The
        // same holds for the hole terrain below.
        if (!points.empty()) {
            if (UseElevation) {
                terrain::UpdateTerrain(points, base, course->Owner(), *course->Data, -2.0f,
                                       SmoothingStepFactor);
            } else {
                terrain::UpdateTerrainNoH(AllRecords("perimeter"), base, course->Owner(),
                                          *course->Data, -2.0f);
            }
            terrain::ApplyTerrainBaseTexture(*course->Data, false);
        }
    }
    if (hole != nullptr) {
        std::vector<ShapePoint> points;
        if (HeightFromShape) {
            points = pointsOf(HoleRecords("Point"));
        } else {
            const RecordList perimeter = HoleRecords("perimeter");
            const std::string file = AssetsPath + "/" + FolderName + "/elevation_data.json";
            // If reading throws, the error is logged and points stays empty, so the hole is built
            // on the terrain as it stands.
            try {
                if (!perimeter.empty()) points = Elevation::GetCourseHPoints(perimeter, file);
            } catch (const std::exception& e) {
                platform::AppLog().Write(fmt::format("{}: {}", file, e.what()));
            }
        }
        if (!points.empty()) {
            if (UseElevation) {
                terrain::UpdateTerrain(points, base, hole->Owner(), *hole->Data, 0.0f,
                                       SmoothingStepFactor);
            } else {
                terrain::UpdateTerrainNoH(HoleRecords("perimeter"), base, hole->Owner(),
                                          *hole->Data, 0.0f);
            }
            terrain::ApplyTerrainBaseTexture(*hole->Data, false);
        }
    }

    for (const platform::ObjectRef& item : _holeItems) {
        if (platform::SceneObject* o = item.Get()) GetEngine().Destroy(*o);
    }
    _holeItems.clear();
    _labels.clear();
    // The build spans several frames from here. It relies on the hole number and the settings
    // staying put, which is why Rebuild clears both flags before starting it.
    co_await platform::WaitForNextFrame{};
    base = BaseReference(_shapeFiles);
    co_await platform::WaitForNextFrame{};

    CourseSceneDataLoader* meshes = CourseSceneDataLoader::Instance();
    const RecordList fairway = HoleRecords("fairway");
    const RecordList green = HoleRecords("green");
    const RecordList greenCenters = HoleRecords("greencenter");
    if (meshes == nullptr || hole == nullptr || fairway.empty() || green.empty() ||
        greenCenters.empty()) {
        // A hole without its fairway, green or pin cannot be built and its controls stay off,
        // but the hole buttons still lead away from it: par 3s often have no fairway.
        const char* missing = fairway.empty() ? "fairway"
                              : green.empty() ? "green"
                                              : "green centre";
        const std::string message =
            fmt::format("Hole {} cannot be built: it has no {}", _holeNumber, missing);
        // A missing mesh builder or terrain goes to the log alone. Missing course data is also
        // shown on screen, naming the first gap in the order fairway, green, centre.
        if (meshes == nullptr || hole == nullptr) {
            platform::AppLog().Write("The course viewer scene has no mesh builder or hole terrain");
        } else {
            platform::AppLog().Write(message);
            SetText(MessageLabel, message);
        }
        _holeUnbuildable = true;
        if (platform::SceneObject* view = LoadingView.Get()) view->SetActive(false);
        co_return;
    }

    // Holds the meshes of this hole's own layers for painting. It must live until its layer set
    // has been applied and is destroyed at the end of the build.
    platform::SceneObject& rt1 = Owner().CreateChild("RT1Parent");
    rt1.SetLayer(kLayer1);
    const BoxList fairwayBoxes = meshes->CreateMeshForParts(fairway, "fairway", base, kLayer1, rt1);
    MakeBorders(fairway, "fairway", base, rt1);
    const RecordList bunkers = HoleRecords("bunker");
    meshes->CreateMeshForParts(bunkers, "bunker", base, kLayer1, rt1);
    MakeBorders(bunkers, "bunker", base, rt1);
    const RecordList teeboxes = HoleRecords("teebox");
    const BoxList teeBoxes = meshes->CreateMeshForParts(teeboxes, "teebox", base, kLayer1, rt1);
    MakeBorders(teeboxes, "teebox", base, rt1);
    const BoxList greenBoxes = meshes->CreateMeshForParts(green, "green", base, kLayer1, rt1);
    if (const RecordList sand = HoleRecords("sand"); !sand.empty()) {
        meshes->CreateMeshForParts(sand, "sand", base, kLayer1, rt1);
    }

    // The path aims at the centre of the first green's box; the greencenter record is used below
    // to place the flag.
    Vector3 greenCenter = greenBoxes.empty() ? Vector3(0.0f) : greenBoxes.front().Center;
    greenCenter.y = TerrainHeight(greenCenter);
    const RecordPtr& pin = greenCenters.front();
    const std::vector<ShapePoint>& pinPoints =
        pin->Points.empty() && !pin->Parts.empty() ? pin->Parts.front().Points : pin->Points;
    if (!pinPoints.empty()) {
        const Vector2 en = ProjectionHelper::ConvertTo(pinPoints.front().x - base.x,
                                                       pinPoints.front().y - base.y, base);
        if (platform::SceneObject* flag = platform::Instantiate(FlagTemplate, Owner())) {
            const Vector3 at(en.x, 0.0f, en.y);
            // Sunk by half the scale: at ScaleFactor 2 the flag's origin is 1 unit under the
            // ground.
            flag->GetTransform().SetPosition({at.x, TerrainHeight(at) - 0.5f * ScaleFactor, at.z});
            flag->GetTransform().SetLocalScale(Vector3(ScaleFactor));
            _holeItems.emplace_back(flag);
        }
    }
    // Of several tee boxes the one farthest from the green counts: 310, 340 and 365 m give the
    // last. With none, the tee falls on the green centre and distances are measured from there.
    Vector3 tee = teeBoxes.empty() ? greenCenter : teeBoxes.front().Center;
    if (teeBoxes.size() >= 2) {
        float farthest = -1.0f;
        for (const Box& box : teeBoxes) {
            const float d = glm::distance(box.Center, greenCenter);
            if (d > farthest) farthest = d, tee = box.Center;
        }
    }
    tee.y = TerrainHeight(tee);
    _teeCenter = tee;
    // Callers pass the tee's own height in p, so a difference in ground height adds nothing to the
    // distance.
    auto metresFromTee = [&](const Vector3& p) {
        return ProjectionHelper::DistanceBetweenPoints(tee, p, base, DistanceUnitType::Meter);
    };
    // One label per bunker part, at the outline vertex nearest the tee as seen from above; a part
    // without points gets none.
    for (const RecordPtr& record : bunkers) {
        for (const ShapePart& part : record->Parts) {
            std::optional<Vector3> nearest;
            float best = std::numeric_limits<float>::infinity();
            for (const ShapePoint& p : part.Points) {
                const Vector2 en = ProjectionHelper::ConvertTo(p.x - base.x, p.y - base.y, base);
                const Vector3 at(en.x, 0.0f, en.y);
                const float d = glm::length(Vector2(at.x - tee.x, at.z - tee.z));
                if (d < best) best = d, nearest = at;
            }
            if (nearest) MakeLabel(*nearest, metresFromTee({nearest->x, tee.y, nearest->z}));
        }
    }

    // Water, bridges and paths are taken from the whole course, not just this hole, and the course
    // terrain is painted with this set too when it is shown.
    platform::SceneObject& rt2 = Owner().CreateChild("RT2Parent");
    rt2.SetLayer(kLayer2);
    meshes->CreateMeshForParts(AllRecords("water"), "water", base, kLayer2, rt2);
    meshes->CreateMeshForParts(AllRecords("bridge"), "bridge", base, kLayer2, rt2);
    {
        std::vector<ShapePart> paths;
        for (const RecordPtr& record : AllRecords("path")) {
            for (const ShapePart& part : record->Parts) {
                if (part.Points.size() >= 3) paths.push_back(part);
            }
        }
        const terrain::TerrainRef ground{hole->Data.get(), hole->Owner().GetTransform().Position()};
        for (platform::SceneObject* line :
             terrain::CreateLineShape(paths, base, 2.0f, PathTemplate, false, 0.2f, ground, rt2)) {
            SetLayerRecursively(*line, kLayer2);
        }
    }

    // Awaited, so set 1 is on the terrain before set 2 follows and before the bunker heights are
    // changed.
    if (TerrainLayerInfo* set1 = LayerSetOf(TerrainLayerSet1)) {
        platform::RoutineHandle paint =
            StartRoutine(terrain::ApplyTextureForLayer(*hole, *set1, 0, false));
        co_await paint;
    }
    {
        // Seeded with the hole number, so rebuilding a hole with the same data picks the same tree
        // models. The draw comes before Instantiate, so a tree that fails does not shift the picks
        // after it.
        std::mt19937 random(static_cast<std::uint32_t>(_holeNumber));
        const RecordList trees =
            RenderAllHoles ? AllRecords("3dtreepoint") : HoleRecords("3dtreepoint");
        for (const RecordPtr& record : trees) {
            for (const ShapePoint& p : record->Points) {
                // Also keeps the modulo below from dividing by zero.
                if (TreeTemplates.empty()) break;
                const Vector2 en = ProjectionHelper::ConvertTo(p.x - base.x, p.y - base.y, base);
                const auto& model = TreeTemplates[random() % TreeTemplates.size()];
                if (platform::SceneObject* tree = platform::Instantiate(model, Owner())) {
                    const Vector3 at(en.x, 0.0f, en.y);
                    tree->GetTransform().SetPosition({at.x, TerrainHeight(at) + 0.1f, at.z});
                    _holeItems.emplace_back(tree);
                }
            }
        }
    }
    if (TerrainLayerInfo* set2 = LayerSetOf(TerrainLayerSet2)) {
        platform::RoutineHandle paintHole =
            StartRoutine(terrain::ApplyTextureForLayer(*hole, *set2, 1, false));
        co_await paintHole;
        // Active when heights come from the course; a hidden course terrain is not painted.
        if (course != nullptr && course->Owner().ActiveSelf()) {
            platform::RoutineHandle paintCourse =
                StartRoutine(terrain::ApplyTextureForLayer(*course, *set2, 1, false));
            co_await paintCourse;
        }
    }
    // Takes the bunkers' splat map index, so the painting above must be finished. The flag, bunker
    // labels and trees have read their ground heights before this step; the fairway path and green
    // labels read theirs after it.
    terrain::SetTerrainBunkerHeight(*hole->Data, terrain::SplatMapIndexBunker);
    _courseTerrainCreated = true;

    // The fly path: the fairway's midpoints 20 m apart on the terrain, run out to tee and green.
    const std::optional<Box> greenBox =
        greenBoxes.empty() ? std::nullopt : std::optional<Box>(greenBoxes.front());
    auto midpoints = fairwaypath::Midpoints(tee, fairway, base, fairwayBoxes);
    std::stable_sort(
        midpoints.begin(), midpoints.end(),
        [](const PointDistance& a, const PointDistance& b) { return a.Distance < b.Distance; });
    PointList path = fairwaypath::ResamplePath(fairwaypath::ChoosePathPoints(midpoints, greenBox),
                                               _camPathDistanceStep);
    for (Vector3& p : path) p.y = TerrainHeight(p);
    // Without path points both ends fall on the centre of the first fairway box, or on the tee if
    // there is no box.
    const Vector3 start =
        path.empty() ? (fairwayBoxes.empty() ? tee : fairwayBoxes.front().Center) : path.front();
    const Vector3 end = path.empty() ? start : path.back();
    const float step = _camPathDistanceStep;
    const float toTee = glm::distance(start, tee);
    // Inserts at the front, so points farther from start come earlier and the path begins at the
    // tee end. With 50 m to the tee and a step of 20 it adds points at 0, 20 and 40 m, the first
    // of the path then being 10 m short of the tee. Their heights follow the straight line from
    // start to tee, not the ground. The step must be above zero for the loop to end.
    for (float s = 0.0f; s <= toTee; s += step) {
        path.insert(path.begin(), start + (tee - start) * (toTee > 0.0f ? s / toTee : 0.0f));
    }
    const float toGreen = glm::distance(end, greenCenter);
    // The same towards the green, in forward order: 30 m adds points at 0 and 20 m.
    for (float s = 0.0f; s <= toGreen; s += step) {
        path.push_back(end + (greenCenter - end) * (toGreen > 0.0f ? s / toGreen : 0.0f));
    }

    // Green labels on the first green's outline.
    std::vector<Vector3> outline;
    if (!green.front()->Parts.empty()) {
        for (const ShapePoint& p : green.front()->Parts.front().Points) {
            const Vector2 en = ProjectionHelper::ConvertTo(p.x - base.x, p.y - base.y, base);
            outline.push_back({en.x, 0.0f, en.y});
        }
    }
    // Uses end, saved before the path was run on to the green. The extended path can finish close
    // to the centre, which would no longer tell from which side the green is approached.
    const auto [front, back] = GreenFrontBack(outline, end, greenCenter);
    // These two calls must come last and in this order, as the rotation below moves the final two
    // labels to the front: three bunkers, front, back becomes front, back, three bunkers.
    MakeLabel(front, metresFromTee({front.x, tee.y, front.z}));
    MakeLabel(back, metresFromTee({back.x, tee.y, back.z}));
    // Front and back first, then the bunkers, as LabelTexts promises.
    std::rotate(_labels.begin(), _labels.end() - 2, _labels.end());

    if (MovementController* rig = MovementController::Instance()) {
        // Both loops add at least one point, so a length of 2 means there were no fairway points
        // and less than one step to the tee and to the green. Three points from tee to green then
        // serve as the path.
        if (path.size() > 2) {
            _flyPath = path;
            rig->PlaceAt(path, greenCenter, start);
        } else {
            _flyPath = {tee, (tee + greenCenter) * 0.5f, greenCenter};
            rig->PlaceAt(_flyPath, greenCenter, tee);
        }
    }
    GetEngine().Destroy(rt1);
    GetEngine().Destroy(rt2);
    if (platform::SceneObject* view = LoadingView.Get()) view->SetActive(false);
    // Reported last, when the hole is in place; a hole that cannot be built returns earlier and is
    // not reported.
    if (HoleBuilt) HoleBuilt(_holeNumber);
}

}  // namespace golfview
