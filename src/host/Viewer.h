#pragma once

#include "holeview/HoleViewScene.h"
#include "platform/crypto/Secret.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HostBridge.h"

#include <functional>
#include <string>
#include <string_view>

namespace golfview {

class Hole3DViewController;

struct ViewerConfig {
    platform::SecretString PrivateKeyXml;
    // The TrueType font of every text (labels and screen); empty for the built-in one.
    std::string FontPath;
    int Width = 1280;
    int Height = 720;
    // Terrains at full detail; GOLFVIEW_TERRAIN_LOD=off in the environment when the viewer is
    // made does the same.
    bool TerrainFullDetail = false;
    // Holes in their true shapes: the world frame's east axis scaled by cos(latitude), where
    // the default frame stretches east-west lengths by 1 / cos(latitude).
    bool TrueShape = false;
    // The golfer's view (see gv_config); implies TrueShape.
    bool GolferView = false;
    // Plays-like distances beside the labels' (see gv_config).
    bool ElevationAids = false;
};

// One viewer: an engine with the entry scene loaded and the hole-view scene registered.
class Viewer {
public:
    enum class MessageResult { Delivered, NoSuchObject, NoSuchMethod };

    // Throws std::runtime_error, naming the file, when the configured font cannot be read.
    Viewer(ViewerConfig config, platform::HostBridge* host);
    ~Viewer();
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    platform::Engine& GetEngine() { return _engine; }
    const platform::Engine& GetEngine() const { return _engine; }
    const ViewerConfig& Config() const { return _config; }
    Hole3DViewController& Controller();

    // Delivers a text message to an active object by name. Errors of the method reach the
    // caller as exceptions.
    MessageResult SendMessage(std::string_view objectName, std::string_view method,
                              std::string_view text);
    void Tick(double deltaSeconds) { _engine.Tick(deltaSeconds); }
    // Another build index that loads the hole view (the demo harness's course scenes).
    void RegisterHoleViewScene(int buildIndex, std::string name);
    // A test seam for hole views built from now on: +1 when a hole build starts, -1 when it
    // ends or is cancelled.
    void ObserveHoleBuilds(std::function<void(int change)> observer) {
        _holeBuildObserver = std::move(observer);
    }

private:
    HoleViewSceneConfig SceneConfig() const;

    ViewerConfig _config;
    std::shared_ptr<const platform::SdfFont> _labelFont;
    std::function<void(int)> _holeBuildObserver;
    platform::Engine _engine;
};

}  // namespace golfview
