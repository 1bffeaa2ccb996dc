/*
 * Sets up one viewer and passes the host's messages on to its objects. The constructor prepares
 * the font and the engine's settings, registers the entry and hole-view scenes, and loads only the
 * entry scene; its controller loads the hole view when the host asks. The hole view's
 * configuration is put together each time that scene is built.
 */
#include "host/Viewer.h"

#include "holeview/HoleViewScene.h"
#include "host/Hole3DViewController.h"
#include "platform/io/FontFile.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace golfview {
namespace {

void BuildEntryScene(platform::Scene& scene) {
    // SendMessage finds the object by this name, so the host's messages depend on it.
    scene.CreateRoot("Hole3DViewController").AddComponent<Hole3DViewController>();
}

}  // namespace

Viewer::Viewer(ViewerConfig config, platform::HostBridge* host) : _config(std::move(config)) {
    if (!_config.FontPath.empty()) {
        // Every text uses it: the labels' distance fields and the screen's atlas.
        std::string error;
        auto file = platform::FontFile::Read(_config.FontPath, error);
        if (file) _labelFont = platform::SdfFont::Load(*file, error);
        // One test covers both steps: if the file could not be read, the font was never loaded,
        // and `error` comes from the step that failed.
        if (!_labelFont)
            throw std::runtime_error("Cannot read the font " + _config.FontPath + ": " + error);
        _engine.TextFont = std::move(file);
    } else {
        // Baked once a process, with the first viewer rather than in its first load's wait.
        _labelFont = platform::SdfFont::BuiltIn();
    }
    _engine.SetHost(host);
    // Read once here: a frame never changes how it draws behind the host's back.
    const char* lod = std::getenv("GOLFVIEW_TERRAIN_LOD");
    // The variable can only switch full detail on. The result is written back, so Config() tells
    // what is in force.
    _config.TerrainFullDetail =
        _config.TerrainFullDetail || (lod && std::string_view(lod) == "off");
    _engine.TerrainFullDetail = _config.TerrainFullDetail;
    _engine.GetInput().SetScreenSize(_config.Width, _config.Height);
    NameHoleViewLayers(_engine);
    _engine.RegisterScene(0, "Entry", BuildEntryScene);
    RegisterHoleViewScene(Hole3DViewController::kHoleViewSceneIndex, "HoleView");
    // Comes last, as it needs the scene registered and the engine set up.
    _engine.LoadEntryScene(0);
}

void Viewer::RegisterHoleViewScene(int buildIndex, std::string name) {
    // SceneConfig() runs at each build, not here, so an observer set later still reaches the next
    // hole view. The captured `this` holds because a Viewer cannot be copied or moved.
    _engine.RegisterScene(buildIndex, std::move(name), [this](platform::Scene& scene) {
        BuildHoleViewScene(scene, SceneConfig());
    });
}

Viewer::~Viewer() = default;

HoleViewSceneConfig Viewer::SceneConfig() const {
    HoleViewSceneConfig scene;
    scene.PrivateKeyXml = _config.PrivateKeyXml;
    scene.LabelFont = _labelFont;
    scene.CloseRequested = [](int sceneIndex) {
        // Looked up when the close is asked for, so the callback holds no pointer to the
        // controller.
        if (Hole3DViewController* controller = Hole3DViewController::Instance()) {
            controller->Unload3DViewScene(sceneIndex);
            controller->ShowTestUI(true);
        }
    };
    scene.HoleBuildRunning = _holeBuildObserver;
    scene.TrueShape = _config.TrueShape || _config.GolferView;
    scene.GolferView = _config.GolferView;
    scene.ElevationAids = _config.ElevationAids;
    return scene;
}

Hole3DViewController& Viewer::Controller() {
    // Instance() is given no engine, so it is called within the scope of this viewer's.
    platform::Engine::Scope scope(_engine);
    Hole3DViewController* controller = Hole3DViewController::Instance();
    if (controller == nullptr) throw std::logic_error("The entry object is missing");
    return *controller;
}

Viewer::MessageResult Viewer::SendMessage(std::string_view objectName, std::string_view method,
                                          std::string_view text) {
    platform::Engine::Scope scope(_engine);
    platform::SceneObject* object = _engine.Find(objectName);
    if (object == nullptr) return MessageResult::NoSuchObject;
    // Components may be added while a message runs; iterate by index.
    bool delivered = false;
    // The size is read anew each round, so a component added by the message is offered it too.
    for (std::size_t i = 0; i < object->Components().size(); ++i) {
        platform::Component* component = object->Components()[i].get();
        // Every enabled component gets the message, even after one took it. A method known only to
        // a disabled one counts as NoSuchMethod.
        if (component->Enabled() && component->ReceiveMessage(method, text)) delivered = true;
    }
    return delivered ? MessageResult::Delivered : MessageResult::NoSuchMethod;
}

}  // namespace golfview
