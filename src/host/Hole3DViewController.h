#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SingleInstance.h"
#include "viewstate/ViewPreferences.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace golfview {

// The viewer's entry object: the one object the host talks to. Lives in the always-loaded entry
// scene, keeps the preferences, loads and unloads the hole-view scene and calls the host back.
class Hole3DViewController : public platform::Component,
                             public platform::SingleInstance<Hole3DViewController> {
public:
    static constexpr std::string_view kHostClass =
        "com.corvasta.golf.orbelcallback.OrbelPlayerCallback";
    static constexpr int kHoleViewSceneIndex = 1;

    // Host messages. Invalid JSON throws platform::JsonError and leaves the preferences as
    // they were.
    void Load3DView(std::string_view prefDataJson);
    void Load3DViewScene(std::string_view prefDataJson, int sceneIndex);
    void ShowHole(std::string_view prefDataJson);
    void UpdateSettings(std::string_view prefDataJson);
    void Unload3DView();
    void Unload3DViewScene(int sceneIndex);

    // Calls from inside the viewer.
    void OnHoleLoadComplete();
    void OnHoleSettingsChangeComplete();
    void OnMarkerPlaced(double lon, double lat);
    // A load or hole change that does not show what was asked: told to the host once. A hole
    // built without files of the course that it needs (refused or unreadable) is such a hole
    // change too: OnHoleLoadComplete tells it before the answer.
    void OnLoadFailed(const std::string& reason);
    void ShowTestUI(bool show);

    void SetTestUIItems(std::vector<platform::ObjectRef> items) { _testUIItems = std::move(items); }
    const std::shared_ptr<ViewPreferences>& Preferences() const { return _preferences; }
    bool SceneLoaded() const { return _sceneLoaded; }

    bool ReceiveMessage(std::string_view method, std::string_view text) override;

private:
    platform::Routine Load3DViewInternal(std::shared_ptr<ViewPreferences> prefs, int sceneIndex);
    platform::Routine Unload3DViewInternal(int sceneIndex);
    // Calls a static method of the host class; a failure is logged with its full text.
    void CallHost(std::string_view method, std::span<const double> arguments = {});
    void NotifyLoadFailed(const std::string& reason);

    std::shared_ptr<ViewPreferences> _preferences;
    bool _sceneLoaded = false;
    // The hole build under way has told the host a failure already.
    bool _holeFailureTold = false;
    std::vector<platform::ObjectRef> _testUIItems;
};

}  // namespace golfview
