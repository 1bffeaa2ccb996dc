#pragma once

#include "coursedata/CourseShapeInfo.h"
#include "host/ViewPreferences.h"
#include "scene/CourseSceneInfo.h"
#include "platform/Component.h"
#include "platform/SceneObject.h"
#include "platform/SingleInstance.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace golfview {

// The hole-view controller: owns what is shown for a course and sequences its loading and the
// building of holes. Lives in the hole-view scene.
class CourseTerrainLoader : public platform::Component,
                            public platform::SingleInstance<CourseTerrainLoader> {
public:
    // The shared preferences record, replaced by every entry operation.
    std::shared_ptr<ViewPreferences> Preferences;

    // Completion notifications, attached by the entry object.
    std::function<void()> HoleLoadCompleted;
    std::function<void()> HoleSettingsChangeCompleted;
    // Set by the scene set-up: asks the entry object to unload the given scene.
    std::function<void(int sceneIndex)> CloseRequested;

    // Scene set-up.
    platform::ObjectRef LoadingView;
    int SmoothingStepFactor = 1;
    bool UseElevation = true;

    void LoadCourseDetails(std::shared_ptr<ViewPreferences> prefs);
    void ShowHole(std::shared_ptr<ViewPreferences> prefs);
    void UpdateSettings(std::shared_ptr<ViewPreferences> prefs);
    void NextHoleButtonClick();
    void PrevHoleButtonClick();
    void CloseButtonClick(int sceneIndex);

    int HoleNumber() const { return _holeNumber; }
    bool CourseTerrainCreated() const { return _courseTerrainCreated; }
    // The text the hole-number label shows.
    const std::string& HoleNoLabelText() const { return _holeNoLabelText; }
    const std::shared_ptr<CourseShapeInfo>& CourseShapeData() const { return _courseShapeData; }
    const std::shared_ptr<CourseSceneInfo>& CourseSceneData() const { return _courseSceneData; }

private:
    platform::Routine LoadCourseDetailsInternal(std::optional<std::string> filePath,
                                                std::optional<std::string> encryptedKey,
                                                std::optional<std::string> encryptedIV);
    platform::Routine CreateHoleTerrain(int holeNumber);
    void StartHoleBuild(int holeNumber);
    void SetHoleNumber(int holeNumber);

    int _holeNumber = 1;
    bool _courseTerrainCreated = false;
    std::string _holeNoLabelText;
    std::shared_ptr<CourseShapeInfo> _courseShapeData;
    std::shared_ptr<CourseSceneInfo> _courseSceneData;
};

}  // namespace golfview
