#include "CourseTools.h"
#include "HostPath.h"

#include "platform/GlRenderer.h"

#include <filesystem>
#include <iostream>

namespace golfview::tools {
namespace {

int Fail(const std::string& message) {
    std::cerr << "golfview: " << message << '\n';
    return 1;
}

}  // namespace

int Render(const RenderOptions& options) {
    std::string key;
    std::string iv;
    std::string error;
    if (!ReadWrappedKeys(options.WrappedFile, key, iv, error)) return Fail(error);
    const auto prefs = HostPath::Preferences(options.Course, options.Hole, options.PreferencesJson, key, iv, error);
    if (!prefs) return Fail(error);
    if (!std::filesystem::is_directory(options.Course)) return Fail(options.Course + " is not a course folder");

    auto gl = platform::GlRenderer::CreateHeadless(options.Width, options.Height, error);
    if (!gl) return Fail("no OpenGL ES: " + error);
    HostPath host(options.PrivateKeyXml, options.Width, options.Height);
    platform::Engine& engine = host.GetViewer().GetEngine();
    engine.SetRenderHook([&] { gl->RenderCameras(engine); });
    if (!host.LoadHole(*prefs, 600, error)) return Fail(error);
    // Two frames: the screen texts size themselves on their first.
    host.Frames(2);
    if (!gl->WritePng(options.Out, error)) return Fail(error);
    return 0;
}

}  // namespace golfview::tools
