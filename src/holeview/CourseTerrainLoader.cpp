#include "holeview/CourseTerrainLoader.h"

#include "coursedata/CourseShapeDataLoader.h"
#include "scene/CourseSceneDataLoader.h"

#include <string>

namespace golfview {

using platform::Routine;
using platform::WaitForEndOfFrame;

void CourseTerrainLoader::SetHoleNumber(int holeNumber) {
    _holeNumber = holeNumber;
    _holeNoLabelText = std::to_string(holeNumber);
}

void CourseTerrainLoader::LoadCourseDetails(std::shared_ptr<ViewPreferences> prefs) {
    Preferences = std::move(prefs);
    if (!Preferences) return;
    SetHoleNumber(Preferences->HoleNumber);
    StartRoutine(LoadCourseDetailsInternal(Preferences->FilesPath, Preferences->EncryptedKey,
                                           Preferences->EncryptedIV));
}

Routine CourseTerrainLoader::LoadCourseDetailsInternal(std::optional<std::string> filePath,
                                                       std::optional<std::string> encryptedKey,
                                                       std::optional<std::string> encryptedIV) {
    if (platform::SceneObject* view = LoadingView.Get()) view->SetActive(true);
    // Two frames end, so the loading view is on screen before the long synchronous load.
    co_await WaitForEndOfFrame{};
    co_await WaitForEndOfFrame{};
    CourseShapeDataLoader* shapeLoader = CourseShapeDataLoader::Instance();
    if (shapeLoader == nullptr) co_return;
    _courseShapeData = shapeLoader->LoadCourseShapeData(
        filePath.value_or(""), encryptedKey.value_or(""), encryptedIV.value_or(""), UseElevation);
    CourseSceneDataLoader* sceneLoader = CourseSceneDataLoader::Instance();
    _courseSceneData = sceneLoader ? sceneLoader->LoadCourseSceneData(_courseShapeData) : nullptr;
    if (!_courseSceneData || _courseSceneData->HoleItems.empty()) co_return;
    // The course terrain and the hole build plug in here; until they do, the load ends with the
    // analysed course, the loading view stays and no hole-loaded notification is raised.
}

void CourseTerrainLoader::ShowHole(std::shared_ptr<ViewPreferences> prefs) {
    const bool created = _courseTerrainCreated;
    Preferences = std::move(prefs);
    if (!created || !Preferences) return;
    _courseTerrainCreated = false;
    SetHoleNumber(Preferences->HoleNumber);
    StartHoleBuild(_holeNumber);
}

void CourseTerrainLoader::NextHoleButtonClick() {
    if (!_courseTerrainCreated) return;
    _courseTerrainCreated = false;
    SetHoleNumber(_holeNumber < 18 ? _holeNumber + 1 : 1);
    StartHoleBuild(_holeNumber);
}

void CourseTerrainLoader::PrevHoleButtonClick() {
    if (!_courseTerrainCreated) return;
    _courseTerrainCreated = false;
    SetHoleNumber(_holeNumber < 2 ? 18 : _holeNumber - 1);
    StartHoleBuild(_holeNumber);
}

void CourseTerrainLoader::CloseButtonClick(int sceneIndex) {
    if (CloseRequested) CloseRequested(sceneIndex);
}

void CourseTerrainLoader::UpdateSettings(std::shared_ptr<ViewPreferences> prefs) {
    const bool created = _courseTerrainCreated;
    Preferences = std::move(prefs);
    if (!created) return;
    if (HoleSettingsChangeCompleted) HoleSettingsChangeCompleted();
}

void CourseTerrainLoader::StartHoleBuild(int holeNumber) {
    StartRoutine(CreateHoleTerrain(holeNumber));
}

Routine CourseTerrainLoader::CreateHoleTerrain(int holeNumber) {
    (void)holeNumber;
    co_await WaitForEndOfFrame{};
    if (platform::SceneObject* view = LoadingView.Get()) view->SetActive(false);
    _courseTerrainCreated = true;
    if (HoleLoadCompleted) HoleLoadCompleted();
}

}  // namespace golfview
