#pragma once

#include "coursedata/ShapeFile.h"
#include "geo/ProjectionHelper.h"
#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SingleInstance.h"
#include "scene/CourseSceneInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace golfview {

namespace platform {
class Terrain;
}
class CourseSceneDataLoader;

// The standalone course viewer: reads every plain shapefile of one course folder, builds one
// hole at a time with the course around it, and offers buttons for the hole, the elevation grid
// step, the height source and elevation on or off.
class CourseTerrainLoader1 : public platform::Component,
                             public platform::SingleInstance<CourseTerrainLoader1> {
public:
    // Scene set-up.
    std::shared_ptr<const platform::Material> BorderMat;
    std::vector<platform::ObjectTemplate> TreeTemplates;
    platform::ObjectTemplate FlagTemplate;
    platform::ObjectTemplate DistanceTemplate;
    platform::ObjectTemplate PathTemplate;
    std::string FolderName;
    // The app's persistent-data folder (courses to view) and packaged assets folder (elevation
    // files for the hole-only height source).
    std::string PersistentDataPath;
    std::string AssetsPath;
    platform::ObjectRef HoleTerrain, CourseTerrain, OuterPlane;
    platform::ObjectRef TerrainLayerSet1, TerrainLayerSet2;
    platform::ObjectRef HoleNoLabel, ElevationIntervalLabel, MessageLabel, SourceToggleText,
        ElevationToggleText;
    platform::ObjectRef HoleSelectionUI, LoadingView;
    bool RenderAllHoles = false;
    bool HeightFromShape = true;
    bool UseElevation = true;
    // The golfer's view: a course without a "Point" layer takes its heights from the
    // "elevation_data.json" in its folder, and a hole without a fairway is built as the host
    // path builds one, flown straight from the tee to the green.
    bool GolferView = false;
    // Called when the scene's close button asks for the menu.
    std::function<void()> MenuRequested;
    // Called after each hole is built, with its number.
    std::function<void(int)> HoleBuilt;

    int SmoothingStepFactor = 1;
    std::vector<int> SmoothingStepValues{1, 2};

    void NextHoleButtonClick();
    void PrevHoleButtonClick();
    void ElevationPlusButtonClick();
    void ElevationMinusButtonClick();
    void HeightSourceToggleClick();
    void HandleElevationToggleClick();
    void CloseButtonClick();
    void FlyButtonClick();

    int HoleNumber() const { return _holeNumber; }
    bool CourseTerrainCreated() const { return _courseTerrainCreated; }
    int SmoothingValIndex() const { return _smoothingValIndex; }
    const std::vector<std::shared_ptr<ShapeFile>>& ShapeFiles() const { return _shapeFiles; }
    const std::vector<platform::ObjectRef>& HoleItems() const { return _holeItems; }
    // The fly-over path handed to the camera rig for the hole built last.
    const std::vector<platform::Vector3>& FlyPath() const { return _flyPath; }
    // The distance labels of the hole built last: green front, green back, then the bunkers.
    std::vector<std::string> LabelTexts() const;

    // The course's base reference point: the smallest x, y and z over every point.
    static GeoFrame BaseReference(const std::vector<std::shared_ptr<ShapeFile>>& files);
    // The ring of a border: each point moved `width` to the left of the way from the point before.
    static std::vector<platform::Vector2> BorderRing(const std::vector<platform::Vector2>& points,
                                                     float width);
    // Green front and back points on the green's outline (see the viewer's own rule).
    static std::pair<platform::Vector3, platform::Vector3> GreenFrontBack(
        const std::vector<platform::Vector3>& outline, const platform::Vector3& lastPathPoint,
        const platform::Vector3& greenCenter);

protected:
    void Start() override;

private:
    void LoadCourse();
    void ReadElevationFile(const std::string& folder);
    std::vector<ShapePoint> ElevationOfHole() const;
    void Rebuild(bool withCourseTerrain);
    platform::Routine BuildHole(bool withCourseTerrain);

    // The steps of BuildHole, in the order it takes them.
    struct HoleBoxes {
        BoxList Fairway, Tee, Green;
    };
    struct HoleFlight {
        PointList Path;
        platform::Vector3 Start, End;  // where the fairway's part of the path starts and ends
    };
    void ShapeTerrains(bool withCourseTerrain, const GeoFrame& base, platform::Terrain* course,
                       platform::Terrain* hole);
    // `sceneComplete`: the scene has its mesh builder and hole terrain, so the hole lacks a layer.
    void ReportUnbuildable(bool sceneComplete, const RecordList& fairway, const RecordList& green);
    // The hole's layer meshes with their borders, under a parent of their own; their boxes.
    platform::SceneObject& MakeHoleLayers(CourseSceneDataLoader& meshes, const RecordList& fairway,
                                          const RecordList& green, const GeoFrame& base,
                                          HoleBoxes& boxes);
    void PlaceFlag(const ShapeFileRecord& pin, const GeoFrame& base);
    // The centre of the tee box farthest from the green, on the terrain.
    platform::Vector3 FarthestTee(const BoxList& teeBoxes,
                                  const platform::Vector3& greenCenter) const;
    void LabelBunkers(const platform::Vector3& tee, const GeoFrame& base);
    // The course's water, bridges and paths, under a parent of their own.
    platform::SceneObject& MakeCourseLayers(CourseSceneDataLoader& meshes, platform::Terrain& hole,
                                            const GeoFrame& base);
    void PlaceTrees(const GeoFrame& base);
    HoleFlight PlanFlight(const platform::Vector3& tee, const platform::Vector3& greenCenter,
                          const RecordList& fairway, const HoleBoxes& boxes,
                          const GeoFrame& base) const;
    void LabelGreen(const ShapeFileRecord& green, const platform::Vector3& lastPathPoint,
                    const platform::Vector3& greenCenter, const platform::Vector3& tee,
                    const GeoFrame& base);
    const ShapeFile* File(std::string_view name) const;
    RecordList HoleRecords(std::string_view name) const;
    RecordList AllRecords(std::string_view name) const;
    float TerrainHeight(const platform::Vector3& worldPos) const;
    void SetText(const platform::ObjectRef& label, const std::string& text) const;
    void MakeBorders(const RecordList& records, std::string_view layer, const GeoFrame& base,
                     platform::SceneObject& parent);
    platform::SceneObject* MakeLabel(const platform::Vector3& at, float distance);
    void ShowIntervalLabel();

    int _holeNumber = 1;
    int _smoothingValIndex = 0;
    std::vector<platform::ObjectRef> _holeItems;
    std::vector<platform::ObjectRef> _labels;
    float _camPathDistanceStep = 20.0f;
    float _scaleFactor = 1.0f;
    bool _courseTerrainCreated = false;
    bool _holeUnbuildable = false;
    std::vector<std::shared_ptr<ShapeFile>> _shapeFiles;
    std::vector<platform::Vector3> _flyPath;
    // The golfer's view's heights of a course without a "Point" layer, from its elevation file.
    std::vector<ShapePoint> _elevationPoints;
    platform::Vector3 _teeCenter{0.0f};
};

}  // namespace golfview
