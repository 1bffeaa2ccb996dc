#pragma once

#include "platform/crypto/Secret.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/render/SdfFont.h"

#include <functional>
#include <memory>

namespace golfview {

// What the hole-view scene needs from the viewer that builds it, and the hooks through which it
// reaches the layers above it.
struct HoleViewSceneConfig {
    platform::SecretString PrivateKeyXml;
    // The distance labels' font; null for the built-in one.
    std::shared_ptr<const platform::SdfFont> LabelFont;
    // The close button: asks the entry object to unload the given scene.
    std::function<void(int sceneIndex)> CloseRequested;
    // A test seam, handed to the loader: +1 when a hole build starts, -1 when it ends.
    std::function<void(int change)> HoleBuildRunning;
    // Holes in their true shapes rather than at equator scale.
    bool TrueShape = false;
    // The golfer's view: framing, flag, labels and ground looks for reading a hole at a glance.
    bool GolferView = false;
    // Plays-like distances beside the labels' (the preferences can turn them on too).
    bool ElevationAids = false;
};

// Render layers of the two terrains, which ray casts and cameras filter by.
inline constexpr int kHoleTerrainLayer = 11;
inline constexpr int kCourseTerrainLayer = 12;

// Names the terrain layers on an engine, once before any hole-view scene is built.
void NameHoleViewLayers(platform::Engine& engine);

// Builds the hole view: data loaders, both terrains, the layer camera, the camera rig, position
// and layup controllers and the CourseTerrainLoader wired to them.
void BuildHoleViewScene(platform::Scene& scene, const HoleViewSceneConfig& config);

}  // namespace golfview
