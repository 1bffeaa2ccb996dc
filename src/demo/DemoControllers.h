#pragma once

#include "coursedata/ShapeFile.h"
#include "platform/base/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/SceneObject.h"
#include "viewstate/ViewPreferences.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace golfview {

// The names of the demo courses: the course viewer scenes are named after them, capitalised,
// and each views the folder of that name.
inline constexpr std::array<std::string_view, 6> kDemoCourseNames = {
    "parkland", "links", "heathland", "lakeside", "desert", "highland"};
// "links" -> "Links".
std::string SceneNameOf(std::string_view courseName);

// The menu's buttons open course viewer scenes by name.
class MenuSceneController : public platform::Component {
public:
    // Opens a scene by name; set by the app.
    std::function<void(const std::string&)> LoadScene;
    void LoadCourseButtonClick(std::string_view name);
};

// Drives the host-facing entry object as a host would, with preferences of its own.
class Hole3DViewControllerTester : public platform::Component {
public:
    std::string FolderName;
    // The app's packaged read-only assets folder.
    std::string AssetsPath;
    ViewPreferences Preferences;
    // Calls Load when the scene starts (a course given to the program).
    bool LoadOnStart = false;

    void Load();
    void LoadCourse(std::string_view courseFolder);
    void ShowHole();
    void ChangeSettings();
    void Unload(int sceneIndex);
    // The harness's table of demo course folders and their hole-view scenes (others: 1).
    static int SceneIndexFor(std::string_view courseFolder);
    int LoadedSceneIndex() const { return _sceneIndex; }

protected:
    void Start() override;

private:
    int _sceneIndex = 1;
};

// A preview of a course from a folder of plain shapefiles: a terrain shaped from the "Point"
// file, flat layer meshes laid onto it, flags and trees, with a spherical-Mercator projection
// and a scale factor of its own.
class DelaunayTerrain : public platform::Component {
public:
    std::string FolderName;
    // The app's read-only data folder.
    std::string DataPath;
    platform::ObjectRef GroundTerrain;
    platform::ObjectTemplate chunkTemplate;
    std::shared_ptr<const platform::Material> GreenMat, FairwayMat, BunkerMat, TeeBoxMat, WaterMat,
        RoughMat;
    std::vector<platform::ObjectTemplate> TreeTemplates;
    platform::ObjectTemplate FlagTemplate;
    float ScaleFactor = 1.0f;
    // The tree model of the last press, for those who look.
    std::optional<std::size_t> LastTreeModel;

    void HandleRenderButtonClick();
    void LoadShape(const ShapeFile& shapeFile, double referenceX, double referenceY);
    platform::Vector2 ConvertTo(double lon, double lat) const;
    void CreateMeshForPoints(const ShapeFile& shapeFile, platform::SceneObject& parentObj);
    void CreateMeshForParts(const ShapeFile& shapeFile, platform::SceneObject& parentObj,
                            const std::shared_ptr<const platform::Material>& itemMaterial,
                            float heightOffset);
    void PlaceObjectsForPoints(const ShapeFile& shapeFile, platform::SceneObject& parentObj,
                               const platform::ObjectTemplate& itemTemplate, float heightOffset);
    void MakeMesh(const std::vector<platform::Vector2>& points,
                  const std::vector<float>& elevations, const std::string& name,
                  platform::SceneObject& parent);
    float GetTerrainHeight(const platform::Vector3& worldPos) const;
};

}  // namespace golfview
