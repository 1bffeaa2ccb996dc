#pragma once

#include "coursedata/CourseShapeInfo.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SingleInstance.h"
#include "platform/engine/Terrain.h"
#include "position/DistanceLabels.h"
#include "position/PlayerGpsStep.h"
#include "scene/CourseSceneInfo.h"
#include "viewstate/HoleViewState.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace golfview {

class SceneLabel;

// The hole-view controller: owns what is shown for a course (its state record, which the labels
// and the GPS step below work on) and sequences its loading and the building of holes. Lives in
// the hole-view scene.
class CourseTerrainLoader : public platform::Component,
                            public platform::SingleInstance<CourseTerrainLoader>,
                            public HoleViewState {
public:
    static constexpr float kHoleBoundaryOffset = position::kHoleBoundaryOffset;
    static constexpr float kMaxPlayerDistanceFromGreen = position::kMaxPlayerDistanceFromGreen;

    // Completion notifications, attached by the entry object.
    std::function<void()> HoleLoadCompleted;
    std::function<void()> HoleSettingsChangeCompleted;
    // A load or hole change that does not show what was asked, with the reason (a course that
    // did not load, then nothing else follows; a hole the course lacks, then HoleLoadCompleted).
    std::function<void(const std::string& reason)> LoadFailed;
    // Set by the scene set-up: asks the entry object to unload the given scene.
    std::function<void(int sceneIndex)> CloseRequested;
    // A test seam: told +1 when a hole build starts and -1 when it ends or is cancelled.
    std::function<void(int change)> HoleBuildRunning;

    // Scene set-up (the terrains, target label and label templates are in the state record).
    platform::ObjectRef OuterGround;
    platform::ObjectRef TerrainLayerSet1;
    platform::ObjectRef LoadingView;
    platform::ObjectRef HoleNoLabel;  // an object with a UiText
    // The golfer's view's top row: the hole's length beside the target distance, and the layout
    // that keeps the row's texts apart (both unset with the setting off).
    platform::ObjectRef HoleLengthLabel;
    platform::ObjectRef TopTexts;
    std::vector<platform::ObjectTemplate> TreeTemplates;
    platform::ObjectTemplate BorderTemplate, PathTemplate, BridgeTemplate, PointTemplate;
    // The golfer's view: the edges of water, and of lateral water (its stakes red, not yellow).
    platform::ObjectTemplate WaterEdgeTemplate, LateralWaterEdgeTemplate;
    platform::ObjectRef SideCollider1, SideCollider2, SideCollider3, SideCollider4;
    platform::ObjectRef SideCollidersParent;
    // The green's slope while the elevation aids are on (holeview/GreenSlopeView).
    platform::ObjectRef GreenSlopeShown;
    int SmoothingStepFactor = 1;
    bool UseElevation = true;
    // Courses loaded from now on keep their true east-west lengths (see GeoFrame).
    bool TrueShape = false;
    // The golfer's view (the viewer's setting): off, every hole is built as it always was.
    bool GolferView = false;

    void LoadCourseDetails(std::shared_ptr<ViewPreferences> prefs);
    void ShowHole(std::shared_ptr<ViewPreferences> prefs);
    void UpdateSettings(std::shared_ptr<ViewPreferences> prefs);
    void NextHoleButtonClick();
    void PrevHoleButtonClick();
    void CloseButtonClick(int sceneIndex);

    // Terrain reads.
    float GetTerrainHeight(const platform::Vector3& worldPos,
                           const platform::ObjectRef& terrain) const;
    static bool IsPointInsideShape(const std::vector<ShapePoint>& shapePoints, const ShapePoint& p);

    // Props.
    void PlaceHoleProps(const HoleSceneInfo& holeSceneData, const GeoFrame& referencePoint);
    void FreeUsedTrees();
    // Destroys the props and labels of the hole shown, returning its trees to the pool.
    void ClearHoleItems();
    platform::SceneObject* GetTreeInstance();
    // A diagnostic: a "Points" object at the points' south-west corner with one PointTemplate
    // marker per elevation point at its height, to show where the measured heights lie against
    // the painted terrain. Not a hole item: it stays until the scene goes.
    platform::SceneObject* PlaceObjectsForPoints(const std::vector<ShapePoint>& heightPoints,
                                                 const GeoFrame& referencePoint);
    void PlacePlayerPositionMarker(const platform::Vector3& pos);
    // The golfer's view: frames the camera on the hole from behind the tee, or (given) from
    // behind the player; and on the green where a fly-over stopped.
    void FrameGolferView(const std::optional<platform::Vector3>& player);
    // Frames the golfer's view again, as last framed, when the screen's size has changed since.
    void RefitGolferViewToScreen();
    bool FrameGreenAfterFlight();
    // The golfer's view's top texts: "Hole N" with the par the course's card gives, and the
    // hole's length in the labels' unit.
    void ShowTopTexts();
    // The active green's outline at terrain height; empty without one.
    std::vector<platform::Vector3> GreenOutline() const;

    // GPS: the per-frame step from the player's fix, and whether a point lies over the hole
    // terrain or within kHoleBoundaryOffset of it.
    void HandlePlayerPositionChange();
    bool CheckInHoleArea(const platform::Vector3& pos) const;

    // Distance labels.
    platform::Vector3 GetActiveGreenCenter(const HoleSceneInfo& holeSceneData,
                                           const GeoFrame& referencePoint) const;
    const ShapeFileRecord* GetActiveGreenRecord(const HoleShapeInfo& holeShapeData) const;
    void PlaceSceneDistanceLabels(const HoleSceneInfo& holeSceneData,
                                  const std::optional<platform::Vector3>& greenFront,
                                  const std::optional<platform::Vector3>& greenBack,
                                  const GeoFrame& referencePoint);
    void PlaceBunkerDistanceLabels(const CourseSceneInfo& courseSceneData);
    void UpdateGreenLabelsPosition(const platform::Vector3& greenCenterPos,
                                   const platform::Vector3& greenFrontPos,
                                   const platform::Vector3& greenBackPos);
    void UpdateSceneLabelDistance(const platform::Vector3& startPos, const GeoFrame& basePoint);

    // Layup measuring: from the current hole's tee in the display unit, and back to degrees.
    std::optional<float> DistanceToPosition(const platform::Vector3& pos) const;
    std::optional<std::pair<double, double>> GetPositionLonLat(const platform::Vector3& pos) const;
    // The unit labels measure in: metres only for Meter; unset or unknown values read as yards,
    // the unit their "y" suffix names.
    static DistanceUnitType DisplayUnit(const ViewPreferences* prefs) {
        return position::DisplayUnit(prefs);
    }

    // The label text of a distance in the display unit: rounded half to even.
    static std::string DistanceText(float distance, DistanceUnitType unit) {
        return position::DistanceText(distance, unit);
    }
    static std::string FeetText(float distance, DistanceUnitType unit) {
        return position::FeetText(distance, unit);
    }

    int HoleNumber() const { return ShownHoleNumber; }
    bool CourseTerrainCreated() const { return _courseTerrainCreated; }
    // A course load or a hole build is under way.
    bool Busy() const { return _loadingCourse || _building; }
    const std::string& HoleNoLabelText() const { return _holeNoLabelText; }
    const std::shared_ptr<CourseShapeInfo>& CourseShapeData() const { return CourseShapes; }
    const std::shared_ptr<CourseSceneInfo>& CourseSceneData() const { return CourseScenes; }
    const std::vector<platform::ObjectRef>& HoleItems() const { return HoleItemRefs; }
    std::size_t TreesUsed() const { return _treesUsed.size(); }
    std::size_t TreesNotUsed() const { return _treesNotUsed.size(); }
    SceneLabel* GreenFrontLabel() const;
    SceneLabel* GreenBackLabel() const;
    SceneLabel* GreenCenterLabel() const;
    std::vector<SceneLabel*> BunkerLabels() const;
    platform::SceneObject* Flag() const { return FlagRef.Get(); }
    platform::SceneObject* PlayerPositionMarker() const { return PlayerPositionMarkerRef.Get(); }

protected:
    void Update() override;

private:
    platform::Routine LoadCourseDetailsInternal(std::optional<std::string> filePath,
                                                std::optional<std::string> encryptedKey,
                                                std::optional<std::string> encryptedIV,
                                                int holeNumber);
    platform::Routine CreateCourseTerrain();
    platform::Routine CreateHoleTerrain(int holeNumber);
    void ShapeHoleTerrain(platform::Terrain& hole, const HoleShapeInfo& hs, const GeoFrame& base);
    void PlaceHoleItems(const HoleShapeInfo& hs, const HoleSceneInfo& hsc,
                        const CourseSceneInfo& scenes, const GeoFrame& base);
    void PlaceSideColliders();
    void OutlineHole(const platform::Terrain& hole, const HoleShapeInfo& hs,
                     const CourseShapeInfo& shapes);
    // The golfer's view's ground (CourseTerrainLoaderGround.cpp): the hole terrain's border laid
    // on the course terrain and its tees built up, once it is shaped; first cut and dished bunkers
    // once it is painted; the water's edges, in the colour of its stakes.
    void ShapeGolferGround(platform::Terrain& hole, const HoleShapeInfo& hs, const GeoFrame& base);
    void PaintGolferGround(platform::Terrain& hole);
    void EdgeWater(const platform::Terrain& hole, const CourseShapeInfo& shapes);
    void StartHoleBuild(int holeNumber);
    void SetHoleNumber(int holeNumber);
    void RequestHole(int holeNumber);

    bool _courseTerrainCreated = false;
    bool _loadingCourse = false;
    bool _building = false;
    std::optional<int> _pendingHole;
    std::string _holeNoLabelText;
    std::vector<platform::ObjectRef> _treesNotUsed, _treesUsed;
    std::vector<platform::ObjectRef> _courseItems;  // paths and bridges of the course
    unsigned _treeSeed = 12345;
    bool _stepLogged = false;
    // The screen the golfer's view was last framed for, and from whom: a phone turned from
    // landscape to portrait is framed again. None once a fly-over has framed the green.
    std::optional<std::pair<int, int>> _framedScreen;
    std::optional<platform::Vector3> _framedPlayer;
};

}  // namespace golfview
