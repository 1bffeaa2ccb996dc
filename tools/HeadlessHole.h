#pragma once

#include "HostPath.h"
#include "platform/render/GlRenderer.h"

#include <memory>
#include <optional>
#include <string>

// What the tools that draw a hole off screen share: the course loaded as a host would, on a
// headless renderer.
namespace golfview::tools {

struct HoleViewOptions {
    std::string Course;
    std::string PrivateKeyXml;
    std::string WrappedFile;
    int Hole = 1;
    std::string PreferencesJson;  // more preferences for the load, as a JSON object
    int Width = 1280;
    int Height = 720;
    std::string Out;
    bool TrueShape = false;      // holes in their true shapes
    bool GolferView = false;     // the golfer's view (implies true shapes)
    bool ElevationAids = false;  // plays-like distances beside the labels
    bool Force = false;          // the output replaces an existing file
};

// The load a host would send for the hole asked for, with the course's wrapped key and IV.
struct HoleLoad {
    std::string Preferences;
    std::string EncryptedKey;
    std::string EncryptedIV;
};

// Checks what can be checked before anything is drawn: none, with the reason in `error`, when the
// wrapped keys cannot be read, the extra preferences are no JSON object, the course is no folder
// or it is encrypted and the keys to open it are missing.
std::optional<HoleLoad> PrepareHoleLoad(const HoleViewOptions& options, std::string& error);

// A viewer driven as a host drives it, every frame of it drawn by a renderer of its own.
struct HeadlessHole {
    std::unique_ptr<platform::GlRenderer> Gl;
    std::unique_ptr<HostPath> Host;

    platform::Engine& GetEngine() { return Host->GetViewer().GetEngine(); }
    // Draws the cameras of the viewer's engine.
    void Draw() { Gl->RenderCameras(GetEngine()); }
};

// Makes the renderer and the viewer and loads the hole; false with the reason in `error`.
bool LoadHeadlessHole(const HoleViewOptions& options, const HoleLoad& load, HeadlessHole& hole,
                      std::string& error);

}  // namespace golfview::tools
