#include "CourseTools.h"

#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/GlRenderer.h"
#include "platform/HostBridge.h"
#include "platform/Json.h"
#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <iostream>

namespace golfview::tools {
namespace {

class LoadWatcher : public platform::HostBridge {
public:
    void CallStatic(std::string_view, std::string_view method, std::span<const double>) override {
        if (method == "orbelHoleLoaded") ++HolesLoaded;
    }
    int HolesLoaded = 0;
};

int Fail(const std::string& message) {
    std::cerr << "golfview: " << message << '\n';
    return 1;
}

}  // namespace

int Render(const RenderOptions& options) {
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    if (!options.PreferencesJson.empty()) {
        try {
            prefs = platform::ParseJson(options.PreferencesJson);
        } catch (const platform::JsonError& e) {
            return Fail(std::string("--prefs: ") + e.what());
        }
        if (!prefs.is_object()) return Fail("--prefs must be a JSON object");
    }
    std::string key;
    std::string iv;
    std::string error;
    if (!ReadWrappedKeys(options.WrappedFile, key, iv, error)) return Fail(error);
    prefs["FilesPath"] = options.Course;
    prefs["HoleNumber"] = options.Hole;
    if (!key.empty()) {
        prefs["EncryptedKey"] = key;
        prefs["EncryptedIV"] = iv;
    }

    if (!std::filesystem::is_directory(options.Course)) return Fail(options.Course + " is not a course folder");

    auto gl = platform::GlRenderer::CreateHeadless(options.Width, options.Height, error);
    if (!gl) return Fail("no OpenGL ES: " + error);
    LoadWatcher host;
    ViewerConfig config;
    config.PrivateKeyXml = platform::SecretString(options.PrivateKeyXml);
    config.Width = options.Width;
    config.Height = options.Height;
    Viewer viewer(std::move(config), &host);
    platform::Engine& engine = viewer.GetEngine();
    platform::Engine::Scope scope(engine);
    platform::LogCapture log(engine.GetLog());
    engine.SetRenderHook([&] { gl->RenderCameras(engine); });

    viewer.Controller().Load3DView(prefs.dump());
    constexpr int kMaxFrames = 600;
    int frame = 0;
    for (; frame < kMaxFrames && host.HolesLoaded == 0; ++frame) viewer.Tick(1.0 / 60.0);
    if (host.HolesLoaded == 0) {
        for (const std::string& line : log.Lines()) std::cerr << line << '\n';
        return Fail("the hole did not load in " + std::to_string(kMaxFrames) + " frames");
    }
    // Two frames: the screen texts size themselves on their first.
    for (int i = 0; i < 2; ++i) viewer.Tick(1.0 / 60.0);
    if (!gl->WritePng(options.Out, error)) return Fail(error);
    return 0;
}

}  // namespace golfview::tools
