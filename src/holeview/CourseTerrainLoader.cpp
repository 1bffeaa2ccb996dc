/*
 * Loads a course and builds its holes as coroutines that spread the work over frames. A load reads
 * the shape records, derives the scene records from them, shapes and paints the course terrain and
 * then waits for the first hole to be built on top. The flags for loading, building and finished
 * terrain, together with one pending hole number, keep two builds from overlapping, and a number
 * that is kept is taken up when the running work ends. The terrain reads, GPS and label methods
 * hand this object's state to free functions that do the work.
 */
#include "holeview/CourseTerrainLoader.h"

#include "position/LabelLayout.h"
#include "position/PlayerPositionController.h"
#include "position/PositionMarkerController.h"

#include "camera/MovementController.h"
#include "coursedata/CourseCard.h"
#include "coursedata/CourseFolder.h"
#include "coursedata/CourseShapeDataLoader.h"
#include "geo/ProjectionHelper.h"
#include "geo/Utilities.h"
#include "holeview/GreenSlopeView.h"
#include "platform/base/Log.h"
#include "platform/base/Memory.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"
#include "position/SceneLabel.h"
#include "scene/CourseSceneDataLoader.h"
#include "terrain/GolferGround.h"
#include "terrain/LineShapes.h"
#include "terrain/TerrainHeightMap.h"
#include "terrain/TerrainReads.h"
#include "terrain/TerrainTexturing.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace golfview {

using platform::Routine;
using platform::Vector3;
using platform::WaitForEndOfFrame;

using position::LabelOf;

// ---- State and entry operations ---------------------------------------------------------------

void CourseTerrainLoader::SetHoleNumber(int holeNumber) {
    ShownHoleNumber = holeNumber;
    // The stored text holds the bare digits, such as 7, while the label shows Hole 7. A scene
    // without the label object, or without a text on it, still gets its number.
    _holeNoLabelText = std::to_string(holeNumber);
    if (platform::SceneObject* label = HoleNoLabel.Get()) {
        if (auto* text = label->GetComponent<platform::UiText>())
            text->Text = "Hole " + _holeNoLabelText;
    }
    if (GolferView) ShowTopTexts();
}

void CourseTerrainLoader::LoadCourseDetails(std::shared_ptr<ViewPreferences> prefs) {
    // Null preferences are stored as well, which also stops the GPS step in Update, but start no
    // load. The routine takes its path, keys and hole number by value, so replacing Preferences
    // later does not alter a load that is under way.
    Preferences = std::move(prefs);
    if (!Preferences) return;
    StartRoutine(LoadCourseDetailsInternal(Preferences->FilesPath, Preferences->EncryptedKey,
                                           Preferences->EncryptedIV, Preferences->HoleNumber));
}

Routine CourseTerrainLoader::LoadCourseDetailsInternal(std::optional<std::string> filePath,
                                                       std::optional<std::string> encryptedKey,
                                                       std::optional<std::string> encryptedIV,
                                                       int holeNumber) {
    // A load that arrives while another load or a hole build runs waits its turn: two builds
    // at once would paint one hole terrain from two courses.
    if (_loadingCourse || _building)
        co_await platform::WaitUntil{[this] { return !_loadingCourse && !_building; }};
    // A hole change that arrives while this load runs waits for it.
    _loadingCourse = true;
    // The number is set before the routine first waits for a frame, so next and previous presses
    // during the load count from the hole being loaded and not from the one shown before.
    SetHoleNumber(holeNumber);
    if (platform::SceneObject* view = LoadingView.Get()) view->SetActive(true);
    // Two frames end, so the loading view is on screen before the long synchronous load. From
    // the second on, the view holds that picture until the hole is built.
    co_await WaitForEndOfFrame{};
    // The hold is a local of this routine, so it also ends on the early returns below, not only
    // after a finished build.
    const platform::Engine::ViewHold hold(GetEngine());
    co_await WaitForEndOfFrame{};
    CourseShapeDataLoader* shapeLoader = CourseShapeDataLoader::Instance();
    CourseSceneDataLoader* sceneLoader = CourseSceneDataLoader::Instance();
    if (shapeLoader == nullptr || sceneLoader == nullptr) {
        // The flag goes down before the callback runs, so a load started from LoadFailed does not
        // wait for this one.
        _loadingCourse = false;
        if (LoadFailed) LoadFailed("The hole view has no course loaders");
        co_return;
    }
    // The layer meshes of an earlier course go: nothing reaches them once this course's scene
    // records replace theirs, and kept they would add a course's meshes to every load.
    if (CourseScenes) {
        // A reference whose object has already gone gives null and is passed over.
        auto drop = [this](const platform::ObjectRef& ref) {
            if (platform::SceneObject* parent = ref.Get()) {
                parent->SetActive(false);
                GetEngine().Destroy(*parent);
            }
        };
        drop(CourseScenes->ShapesParent);
        for (auto& [n, hole] : CourseScenes->HoleItems) drop(hole.ShapesParent);
    }
    {
        // The first line the load logs is the reason a failed one gives the host.
        const platform::LogCapture lines(GetEngine().GetLog());
        // A packed course's green heights are checked as they load: read them with the rest.
        shapeLoader->ReadGreenHeights = position::ElevationAidsOn(*this);
        CourseShapes =
            shapeLoader->LoadCourseShapeData(filePath.value_or(""), encryptedKey.value_or(""),
                                             encryptedIV.value_or(""), UseElevation, TrueShape);
        // The scene records are made from the shape records just read, so the two loads cannot
        // change places. A course without holes counts as failed just like one without scene
        // records, since the build below needs a hole to show.
        CourseScenes = sceneLoader->LoadCourseSceneData(CourseShapes);
        if (!CourseScenes || CourseScenes->HoleItems.empty()) {
            _loadingCourse = false;
            if (LoadFailed) {
                const std::string path = filePath.value_or("");
                const bool keyless =
                    encryptedKey.value_or("").empty() || encryptedIV.value_or("").empty();
                // The most specific reason wins. A file that looks encrypted while the key or the
                // IV is missing or empty is reported as such; otherwise the first captured log
                // line is given, and only when nothing was logged does the text say that the
                // course has no holes.
                LoadFailed(
                    keyless && LooksEncrypted(path)
                        ? fmt::format("The course in '{}' is encrypted, and no EncryptedKey and "
                                      "EncryptedIV were given",
                                      path)
                    : lines.Lines().empty() ? fmt::format("The course in '{}' has no holes", path)
                                            : lines.Described(0));
            }
            co_return;
        }
    }
    // The card is the golfer's view's alone: the loader reads it only with the setting on.
    Card = CourseShapes ? CourseShapes->Card : std::nullopt;
    // SetHoleNumber already drew these texts at the start of the load, when Card did not yet
    // belong to this course, so they are drawn again now.
    if (GolferView) ShowTopTexts();
    // Waiting here keeps this routine, and with it the view hold, alive until the first hole is
    // built. CreateCourseTerrain clears the loading flag itself when it is done.
    platform::RoutineHandle course = StartRoutine(CreateCourseTerrain());
    co_await course;
}

Routine CourseTerrainLoader::CreateCourseTerrain() {
    // The shared copy keeps these records alive across the waits below, whatever happens to the
    // member meanwhile.
    const std::shared_ptr<CourseShapeInfo> shapes = CourseShapes;
    const std::shared_ptr<CourseSceneInfo> scene = CourseScenes;
    platform::Terrain* course = terrain::TerrainOf(CourseTerrain);
    if (course != nullptr) {
        // Without measured heights the terrain is made from the perimeter records, and from an
        // empty list when those are missing too.
        if (shapes->HeightPoints && !shapes->HeightPoints->empty()) {
            // The golfer's view keeps the hole terrain's border on the course terrain instead.
            terrain::UpdateTerrain(*shapes->HeightPoints, shapes->BasePoint, course->Owner(),
                                   *course->Data, GolferView ? -terrain::kGolferCourseDrop : -1.05f,
                                   SmoothingStepFactor);
        } else {
            terrain::UpdateTerrainNoH(shapes->PerimeterShapeRecords.value_or(RecordList{}),
                                      shapes->BasePoint, course->Owner(), *course->Data, -0.5f);
        }
        course->SetEnabled(true);
    }
    if (platform::SceneObject* ground = OuterGround.Get()) {
        Vector3 p = ground->GetTransform().Position();
        // The outer ground goes one unit below the lowest height of the course, so that it does
        // not show through: a minimum of 12.5 puts it at 11.5. Its x and z stay as they are.
        p.y = shapes->MinHeightValue - 1.0f;
        ground->GetTransform().SetPosition(p);
    }
    if (course != nullptr) {
        // The base texture goes on before the layers are painted over it. The paint is waited for,
        // so the course terrain is finished before the hole terrain's own paint starts.
        terrain::ApplyTerrainBaseTexture(*course->Data, false);
        platform::SceneObject* layerSet = TerrainLayerSet1.Get();
        TerrainLayerInfo* info = layerSet ? layerSet->GetComponent<TerrainLayerInfo>() : nullptr;
        if (info != nullptr) {
            platform::RoutineHandle paint =
                StartRoutine(terrain::ApplyTextureForLayer(*course, *info, 0, false));
            co_await paint;
        }
    }
    // This path starts the hole build directly and not through StartHoleBuild, so it must raise
    // the flag itself; CreateHoleTerrain lowers it. As the loading flag is still up, that build
    // leaves a pending hole for the end of this routine.
    _building = true;
    platform::RoutineHandle hole = StartRoutine(CreateHoleTerrain(ShownHoleNumber));
    co_await hole;
    // Paths and bridges belong to the course and stay over hole changes.
    for (const platform::ObjectRef& item : _courseItems) {
        if (platform::SceneObject* object = item.Get()) GetEngine().Destroy(*object);
    }
    _courseItems.clear();
    // Without a course terrain the reference carries null data and a zero origin, and paths and
    // bridges are still asked for.
    const terrain::TerrainRef courseGround{
        course ? course->Data.get() : nullptr,
        course ? course->Owner().GetTransform().Position() : Vector3(0.0f)};
    // They stand over the measured ground as high as the hole terrain is raised over it.
    const float lift = GolferView ? terrain::kGolferHoleLift : 0.0f;
    if (shapes->PathShapeRecords) {
        for (platform::SceneObject* o :
             terrain::CreateLineShape(*shapes->PathShapeRecords, shapes->BasePoint, 0.6f,
                                      PathTemplate, false, 0.2f + lift, courseGround, Owner())) {
            _courseItems.emplace_back(o);
        }
    }
    if (shapes->BridgeShapeRecords) {
        for (platform::SceneObject* o :
             terrain::DrawBridges(*shapes->BridgeShapeRecords, shapes->BasePoint, BridgeTemplate,
                                  courseGround, Owner(), 0.3f + lift)) {
            _courseItems.emplace_back(o);
        }
    }
    // The loading flag must be down and the pending number taken out before RequestHole is called,
    // because RequestHole would otherwise only store the number again. A pending number equal to
    // the hole shown needs no second build.
    _loadingCourse = false;
    if (_pendingHole) {
        const int next = *_pendingHole;
        _pendingHole.reset();
        if (next != ShownHoleNumber) RequestHole(next);
    }
}

// Starts a hole build when nothing runs; otherwise the number replaces the one kept, so only the
// latest request survives. Clearing the finished flag stops the GPS step in Update until the new
// hole stands. The number is not checked against the course here, as CreateHoleTerrain deals with
// a hole that does not exist.
void CourseTerrainLoader::RequestHole(int holeNumber) {
    if (_loadingCourse || _building) {
        _pendingHole = holeNumber;
        return;
    }
    _courseTerrainCreated = false;
    SetHoleNumber(holeNumber);
    StartHoleBuild(ShownHoleNumber);
}

void CourseTerrainLoader::ShowHole(std::shared_ptr<ViewPreferences> prefs) {
    const bool created = _courseTerrainCreated;
    Preferences = std::move(prefs);
    if (!Preferences) return;
    // During a load the number is kept and the load first finishes its own hole. If hole 1 is
    // loading and 4 and then 6 are asked for, 1 is built, then 6, and 4 never.
    if (_loadingCourse) {
        _pendingHole = Preferences->HoleNumber;
        return;
    }
    if (!created) return;
    RequestHole(Preferences->HoleNumber);
}

void CourseTerrainLoader::NextHoleButtonClick() {
    // Presses during a load add up because each one steps from the number already kept. With hole
    // 17 loading, two presses give 18 and then 1. The wrap is fixed at 18, whatever holes the
    // course has.
    if (_loadingCourse) {
        _pendingHole = (_pendingHole.value_or(ShownHoleNumber) < 18)
                           ? _pendingHole.value_or(ShownHoleNumber) + 1
                           : 1;
        return;
    }
    if (!_courseTerrainCreated) return;
    RequestHole(ShownHoleNumber < 18 ? ShownHoleNumber + 1 : 1);
}

void CourseTerrainLoader::PrevHoleButtonClick() {
    // The mirror of the next button: with hole 2 loading, two presses give 1 and then 18.
    if (_loadingCourse) {
        _pendingHole = (_pendingHole.value_or(ShownHoleNumber) < 2)
                           ? 18
                           : _pendingHole.value_or(ShownHoleNumber) - 1;
        return;
    }
    if (!_courseTerrainCreated) return;
    RequestHole(ShownHoleNumber < 2 ? 18 : ShownHoleNumber - 1);
}

void CourseTerrainLoader::CloseButtonClick(int sceneIndex) {
    if (CloseRequested) CloseRequested(sceneIndex);
}

// Applies new preferences to the hole shown without building it again: the active green, its
// labels, the distances and the slope are worked out anew. Before a hole stands, the preferences
// are only stored and HoleSettingsChangeCompleted is not called.
void CourseTerrainLoader::UpdateSettings(std::shared_ptr<ViewPreferences> prefs) {
    const bool created = _courseTerrainCreated;
    Preferences = std::move(prefs);
    // The distances below are measured from the tee again, so the last player position no longer
    // matches what the labels show.
    LastPlayerPos.reset();
    if (!created) return;
    const HoleShapeInfo* shapes = nullptr;
    const HoleSceneInfo* scene = nullptr;
    if (CourseShapes) {
        auto it = CourseShapes->HoleItems.find(ShownHoleNumber);
        if (it != CourseShapes->HoleItems.end()) shapes = &it->second;
    }
    if (CourseScenes) {
        auto it = CourseScenes->HoleItems.find(ShownHoleNumber);
        if (it != CourseScenes->HoleItems.end()) scene = &it->second;
    }
    if (shapes != nullptr && scene != nullptr) {
        const GeoFrame& base = CourseShapes->BasePoint;
        Vector3 start = scene->TeeCenterPoint;
        // The tee's height is read from the built terrain, as PlaceHoleItems does, so both measure
        // from the same start point.
        start.y = GetTerrainHeight(scene->TeeCenterPoint, HoleTerrain);
        const Vector3 green = GetActiveGreenCenter(*scene, base);
        const ShapeFileRecord* record = GetActiveGreenRecord(*shapes);
        const auto [front, back] =
            CourseSceneDataLoader::GetGreenFrontBackPoints(green, record, start, base);
        // The labels move only when both edges of the green were found; otherwise they stay where
        // they were.
        if (front && back) UpdateGreenLabelsPosition(green, *front, *back);
        UpdateSceneLabelDistance(start, base);
        ShowGreenSlope(*this, *shapes, base);
    }
    // The unit may have changed.
    if (GolferView) ShowTopTexts();
    if (HoleSettingsChangeCompleted) HoleSettingsChangeCompleted();
}

void CourseTerrainLoader::StartHoleBuild(int holeNumber) {
    // The flag goes up before the routine is started, so there is no moment in which a second
    // build could slip in.
    _building = true;
    StartRoutine(CreateHoleTerrain(holeNumber));
}

// ---- The hole build ---------------------------------------------------------------------------

Routine CourseTerrainLoader::CreateHoleTerrain(int holeNumber) {
    // The hook is copied into the build, so a build cancelled with its loader still counts
    // itself out.
    struct Running {
        std::function<void(int)> observer;
        explicit Running(std::function<void(int)> o) : observer(std::move(o)) {
            if (observer) observer(+1);
        }
        ~Running() {
            if (observer) observer(-1);
        }
        // A copy would report the end of the same build twice and upset the observer's count.
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(HoleBuildRunning);
    // The last whole picture stays up until the hole is built.
    const platform::Engine::ViewHold hold(GetEngine());
    if (MovementController* rig = MovementController::Instance()) rig->StopFlyAnim();
    if (PositionMarkerController* layup = PositionMarkerController::Instance()) layup->Hide();
    LastPlayerPos.reset();
    // hs and hsc below point into these records, and the paint is waited for while they are in
    // use. The shared copies keep them valid even if the members are replaced in the meantime.
    const std::shared_ptr<CourseShapeInfo> shapes = CourseShapes;
    const std::shared_ptr<CourseSceneInfo> scenes = CourseScenes;
    const HoleShapeInfo* hs = nullptr;
    const HoleSceneInfo* hsc = nullptr;
    if (shapes) {
        auto it = shapes->HoleItems.find(holeNumber);
        if (it != shapes->HoleItems.end()) hs = &it->second;
    }
    if (scenes) {
        auto it = scenes->HoleItems.find(holeNumber);
        if (it != scenes->HoleItems.end()) hsc = &it->second;
    }
    platform::Terrain* hole = terrain::TerrainOf(HoleTerrain);
    if (hs != nullptr && hsc != nullptr && hole != nullptr) {
        const GeoFrame& base = shapes->BasePoint;
        // Shaping must come first, because PlaceHoleItems reads the tee's height from this
        // terrain.
        ShapeHoleTerrain(*hole, *hs, base);
        PlaceHoleItems(*hs, *hsc, *scenes, base);
        // The layer meshes show to the layer camera only while it paints.
        if (platform::SceneObject* p = scenes->ShapesParent.Get()) p->SetActive(true);
        if (platform::SceneObject* p = hsc->ShapesParent.Get()) p->SetActive(true);
        platform::SceneObject* layerSet = TerrainLayerSet1.Get();
        if (TerrainLayerInfo* info =
                layerSet ? layerSet->GetComponent<TerrainLayerInfo>() : nullptr) {
            platform::RoutineHandle paint =
                StartRoutine(terrain::ApplyTextureForLayer(*hole, *info, 0, false));
            co_await paint;
        }
        // Bunkers are picked by their painted layer, so this has to follow the paint. The outline
        // and the water's edges come after it, when the ground has its final heights.
        terrain::SetTerrainBunkerHeight(*hole->Data, terrain::SplatMapIndexBunker);
        if (GolferView) PaintGolferGround(*hole);
        OutlineHole(*hole, *hs, *shapes);
        if (GolferView) EdgeWater(*hole, *shapes);
        if (platform::SceneObject* p = hsc->ShapesParent.Get()) p->SetActive(false);
        if (platform::SceneObject* p = scenes->ShapesParent.Get()) p->SetActive(false);
    } else {
        // A hole the course lacks shows no props or distances of the hole before it.
        ClearHoleItems();
        HideGreenSlope(*this);
        position::SetTargetText(*this, "");
        if (GolferView) ShowTopTexts();
        const std::string reason = fmt::format("The course has no hole {}", holeNumber);
        GetEngine().GetLog().Write(reason);
        if (LoadFailed) LoadFailed(reason);
    }
    if (platform::SceneObject* view = LoadingView.Get()) view->SetActive(false);
    // A build leaves its working copies (parsed layers, paint read-backs) freed but in the
    // heap: hand them back, so the host's resident memory is what the view holds.
    platform::ReleaseFreeMemory();
    // Both flags are settled before HoleLoadCompleted is called, so a hole change made from that
    // callback is started at once, or kept if a course load is still running.
    _building = false;
    _courseTerrainCreated = true;
    if (HoleLoadCompleted) HoleLoadCompleted();
    // While a course is loading, the pending number is left alone, as CreateCourseTerrain takes it
    // up once paths and bridges are placed.
    if (_pendingHole && !_loadingCourse) {
        const int next = *_pendingHole;
        _pendingHole.reset();
        if (next != ShownHoleNumber) RequestHole(next);
    }
}

void CourseTerrainLoader::ShapeHoleTerrain(platform::Terrain& hole, const HoleShapeInfo& hs,
                                           const GeoFrame& base) {
    // A hole without measured heights is made from its own outline records, or from an empty list
    // when it has no outline.
    if (hs.HeightPoints && !hs.HeightPoints->empty()) {
        terrain::UpdateTerrain(*hs.HeightPoints, base, hole.Owner(), *hole.Data, 0.0f,
                               SmoothingStepFactor);
    } else {
        terrain::UpdateTerrainNoH(hs.HoleShape ? hs.HoleShape->Records : RecordList{}, base,
                                  hole.Owner(), *hole.Data, 0.0f);
    }
    // This step works on the shaped ground, so it has to follow the update above, which would
    // otherwise overwrite it.
    if (GolferView) ShapeGolferGround(hole, hs, base);
    hole.SetEnabled(true);
    terrain::ApplyTerrainBaseTexture(*hole.Data, false);
}

void CourseTerrainLoader::PlaceHoleItems(const HoleShapeInfo& hs, const HoleSceneInfo& hsc,
                                         const CourseSceneInfo& scenes, const GeoFrame& base) {
    Vector3 start = hsc.TeeCenterPoint;
    start.y = GetTerrainHeight(hsc.TeeCenterPoint, HoleTerrain);
    const Vector3 green = GetActiveGreenCenter(hsc, base);
    const ShapeFileRecord* record = GetActiveGreenRecord(hs);
    // The front and back of the green are worked out with the tee as start point, and either may
    // be missing, so they are passed on as optionals.
    const auto [front, back] =
        CourseSceneDataLoader::GetGreenFrontBackPoints(green, record, start, base);
    PlacePlayerPositionMarker(start);
    // The top row is laid out before the view is framed below it.
    if (GolferView) ShowTopTexts();
    ShowGreenSlope(*this, hs, base);
    PlaceHoleProps(hsc, base);
    PlaceSceneDistanceLabels(hsc, front, back, base);
    // The golfer's view labels only the hole's own hazards along its line of play.
    if (GolferView) {
        position::PlaceHazardLabels(*this, Owner(), hsc, green);
    } else {
        PlaceBunkerDistanceLabels(scenes);
    }
    // The distances are filled in last, once the labels placed above exist.
    UpdateSceneLabelDistance(start, base);
}

// ---- Terrain reads ----------------------------------------------------------------------------

float CourseTerrainLoader::GetTerrainHeight(const Vector3& worldPos,
                                            const platform::ObjectRef& terrainObject) const {
    return terrain::GetTerrainHeight(worldPos, terrainObject);
}

bool CourseTerrainLoader::IsPointInsideShape(const std::vector<ShapePoint>& shapePoints,
                                             const ShapePoint& p) {
    // The namespace must be spelled out: inside the class the plain name finds this method, which
    // would call itself without end. The forwards to the position and terrain functions of the
    // same name depend on it too.
    return golfview::IsPointInsideShape(shapePoints, p);
}

// ---- GPS ---------------------------------------------------------------------------------------

void CourseTerrainLoader::Update() {
    // Runs ahead of the GPS checks, so a turned screen is framed again with GPS off as well.
    if (_courseTerrainCreated) RefitGolferViewToScreen();
    if (!_courseTerrainCreated || !Preferences || !Preferences->GPSEnabled) return;
    const PlayerPositionController* player = PlayerPositionController::Instance();
    // A fix counts only with both coordinates; until then the labels keep their last distances.
    if (player == nullptr || !player->Latitude() || !player->Longitude()) return;
    HandlePlayerPositionChange();
}

void CourseTerrainLoader::HandlePlayerPositionChange() {
    position::HandlePlayerPositionChange(*this, Owner());
}

bool CourseTerrainLoader::CheckInHoleArea(const Vector3& pos) const {
    return position::CheckInHoleArea(*this, pos);
}

std::optional<float> CourseTerrainLoader::DistanceToPosition(const Vector3& pos) const {
    return position::DistanceToPosition(*this, pos);
}

std::optional<std::pair<double, double>> CourseTerrainLoader::GetPositionLonLat(
    const Vector3& pos) const {
    return position::GetPositionLonLat(*this, pos);
}

// ---- Distance labels --------------------------------------------------------------------------

Vector3 CourseTerrainLoader::GetActiveGreenCenter(const HoleSceneInfo& holeSceneData,
                                                  const GeoFrame& referencePoint) const {
    return position::GetActiveGreenCenter(*this, holeSceneData, referencePoint);
}

const ShapeFileRecord* CourseTerrainLoader::GetActiveGreenRecord(
    const HoleShapeInfo& holeShapeData) const {
    return position::GetActiveGreenRecord(*this, holeShapeData);
}

void CourseTerrainLoader::PlaceSceneDistanceLabels(const HoleSceneInfo& holeSceneData,
                                                   const std::optional<Vector3>& greenFront,
                                                   const std::optional<Vector3>& greenBack,
                                                   const GeoFrame& referencePoint) {
    position::PlaceSceneDistanceLabels(*this, Owner(), holeSceneData, greenFront, greenBack,
                                       referencePoint);
}

void CourseTerrainLoader::PlaceBunkerDistanceLabels(const CourseSceneInfo& courseSceneData) {
    position::PlaceBunkerDistanceLabels(*this, Owner(), courseSceneData);
}

void CourseTerrainLoader::UpdateGreenLabelsPosition(const Vector3& greenCenterPos,
                                                    const Vector3& greenFrontPos,
                                                    const Vector3& greenBackPos) {
    position::UpdateGreenLabelsPosition(*this, greenCenterPos, greenFrontPos, greenBackPos);
}

void CourseTerrainLoader::UpdateSceneLabelDistance(const Vector3& startPos,
                                                   const GeoFrame& basePoint) {
    position::UpdateSceneLabelDistance(*this, startPos, basePoint);
}

SceneLabel* CourseTerrainLoader::GreenFrontLabel() const { return LabelOf(GreenFrontLabelRef); }
SceneLabel* CourseTerrainLoader::GreenBackLabel() const { return LabelOf(GreenBackLabelRef); }
SceneLabel* CourseTerrainLoader::GreenCenterLabel() const { return LabelOf(GreenCenterLabelRef); }

std::vector<SceneLabel*> CourseTerrainLoader::BunkerLabels() const {
    std::vector<SceneLabel*> labels;
    for (const platform::ObjectRef& ref : BunkerLabelRefs) {
        // References without a label are left out, so the result can be shorter than
        // BunkerLabelRefs and its indexes need not match.
        if (SceneLabel* label = LabelOf(ref)) labels.push_back(label);
    }
    return labels;
}

}  // namespace golfview
