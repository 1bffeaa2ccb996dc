#pragma once

#include "coursedata/CourseShapeInfo.h"
#include "host/ViewPreferences.h"
#include "platform/Component.h"
#include "platform/SceneObject.h"
#include "platform/SingleInstance.h"
#include "platform/Terrain.h"
#include "scene/CourseSceneInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace golfview {

class SceneLabel;

// The hole-view controller: owns what is shown for a course and sequences its loading and the
// building of holes. Lives in the hole-view scene.
class CourseTerrainLoader : public platform::Component,
                            public platform::SingleInstance<CourseTerrainLoader> {
public:
    static constexpr float kHoleBoundaryOffset = 30.0f;
    static constexpr float kMaxPlayerDistanceFromGreen = 999.0f;

    // The shared preferences record, replaced by every entry operation.
    std::shared_ptr<ViewPreferences> Preferences;

    // Completion notifications, attached by the entry object.
    std::function<void()> HoleLoadCompleted;
    std::function<void()> HoleSettingsChangeCompleted;
    // Set by the scene set-up: asks the entry object to unload the given scene.
    std::function<void(int sceneIndex)> CloseRequested;

    // Scene set-up.
    platform::ObjectRef HoleTerrain;
    platform::ObjectRef CourseTerrain;
    platform::ObjectRef OuterGround;
    platform::ObjectRef TerrainLayerSet1;
    platform::ObjectRef LoadingView;
    platform::ObjectRef HoleNoLabel;           // an object with a UiText
    platform::ObjectRef _targetDistanceLabel;  // an object with a UiText
    std::vector<platform::ObjectTemplate> TreeTemplates;
    platform::ObjectTemplate FlagTemplate, DistanceTemplate, PlayerPositionMarkerTemplate;
    platform::ObjectTemplate BorderTemplate, PathTemplate, BridgeTemplate, PointTemplate;
    platform::ObjectRef SideCollider1, SideCollider2, SideCollider3, SideCollider4;
    platform::ObjectRef SideCollidersParent;
    int SmoothingStepFactor = 1;
    bool UseElevation = true;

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
    void PlaceHoleProps(const HoleSceneInfo& holeSceneData, const ShapePoint& referencePoint);
    void FreeUsedTrees();
    // Destroys the props and labels of the hole shown, returning its trees to the pool.
    void ClearHoleItems();
    platform::SceneObject* GetTreeInstance();
    void PlacePlayerPositionMarker(const platform::Vector3& pos);

    // GPS: the per-frame step from the player's fix, and whether a point lies over the hole
    // terrain or within kHoleBoundaryOffset of it.
    void HandlePlayerPositionChange();
    bool CheckInHoleArea(const platform::Vector3& pos) const;

    // Distance labels.
    platform::Vector3 GetActiveGreenCenter(const HoleSceneInfo& holeSceneData,
                                           const ShapePoint& referencePoint) const;
    const ShapeFileRecord* GetActiveGreenRecord(const HoleShapeInfo& holeShapeData) const;
    void PlaceSceneDistanceLabels(const HoleSceneInfo& holeSceneData,
                                  const std::optional<platform::Vector3>& greenFront,
                                  const std::optional<platform::Vector3>& greenBack,
                                  const ShapePoint& referencePoint);
    void PlaceBunkerDistanceLabels(const CourseSceneInfo& courseSceneData);
    void UpdateGreenLabelsPosition(const platform::Vector3& greenCenterPos,
                                   const platform::Vector3& greenFrontPos,
                                   const platform::Vector3& greenBackPos);
    void UpdateSceneLabelDistance(const platform::Vector3& startPos, const ShapePoint& basePoint);

    // Layup measuring: from the current hole's tee in the display unit, and back to degrees.
    std::optional<float> DistanceToPosition(const platform::Vector3& pos) const;
    std::optional<std::pair<double, double>> GetPositionLonLat(const platform::Vector3& pos) const;
    // The unit labels measure in: metres only for Meter; unset or unknown values read as yards,
    // the unit their "y" suffix names.
    static DistanceUnitType DisplayUnit(const ViewPreferences* prefs);

    // The label text of a distance in the display unit: rounded half to even.
    static std::string DistanceText(float distance, DistanceUnitType unit);
    static std::string FeetText(float distance, DistanceUnitType unit);

    int HoleNumber() const { return _holeNumber; }
    // Hole builds running now and started so far, in every loader of the process.
    static int HoleBuildsRunning() { return s_holeBuildsRunning; }
    static long long HoleBuildsStarted() { return s_holeBuildsStarted; }
    bool CourseTerrainCreated() const { return _courseTerrainCreated; }
    const std::string& HoleNoLabelText() const { return _holeNoLabelText; }
    const std::shared_ptr<CourseShapeInfo>& CourseShapeData() const { return _courseShapeData; }
    const std::shared_ptr<CourseSceneInfo>& CourseSceneData() const { return _courseSceneData; }
    const std::vector<platform::ObjectRef>& HoleItems() const { return _holeItems; }
    std::size_t TreesUsed() const { return _treesUsed.size(); }
    std::size_t TreesNotUsed() const { return _treesNotUsed.size(); }
    SceneLabel* GreenFrontLabel() const;
    SceneLabel* GreenBackLabel() const;
    SceneLabel* GreenCenterLabel() const;
    std::vector<SceneLabel*> BunkerLabels() const;
    platform::SceneObject* Flag() const { return _flag.Get(); }
    platform::SceneObject* PlayerPositionMarker() const { return _playerPositionMarker.Get(); }
    std::optional<platform::Vector3> _lastPlayerPos;

protected:
    void Update() override;

private:
    platform::Routine LoadCourseDetailsInternal(std::optional<std::string> filePath,
                                                std::optional<std::string> encryptedKey,
                                                std::optional<std::string> encryptedIV,
                                                int holeNumber);
    platform::Routine CreateCourseTerrain();
    platform::Routine CreateHoleTerrain(int holeNumber);
    void StartHoleBuild(int holeNumber);
    void SetHoleNumber(int holeNumber);
    platform::Terrain* TerrainOf(const platform::ObjectRef& object) const;
    SceneLabel* MakeLabel(const platform::Vector3& at);
    void SetTargetText(const std::string& text);
    void RequestHole(int holeNumber);

    int _holeNumber = 1;
    bool _courseTerrainCreated = false;
    bool _loadingCourse = false;
    inline static int s_holeBuildsRunning = 0;
    inline static long long s_holeBuildsStarted = 0;
    bool _building = false;
    std::optional<int> _pendingHole;
    std::string _holeNoLabelText;
    std::shared_ptr<CourseShapeInfo> _courseShapeData;
    std::shared_ptr<CourseSceneInfo> _courseSceneData;
    std::vector<platform::ObjectRef> _holeItems;
    std::vector<platform::ObjectRef> _treesNotUsed, _treesUsed;
    std::vector<platform::ObjectRef> _bunkerLabels;
    platform::ObjectRef _greenFrontLabel, _greenBackLabel, _greenCenterLabel, _flag;
    platform::ObjectRef _playerPositionMarker;
    std::vector<platform::ObjectRef> _courseItems;  // paths and bridges of the course
    unsigned _treeSeed = 12345;
    bool _stepLogged = false;
};

}  // namespace golfview
