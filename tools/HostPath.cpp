/*
 * Drives a viewer the way a host would and turns its callback into a plain result. A load or a
 * hole change is sent to the controller, then the viewer is ticked until CallStatic sets _loaded
 * or the frames run out. LoadHole comes first: HoleNumbers and CheckHole read the course data it
 * leaves in the loader, and failures take their cause from the log captured here.
 */
#include "HostPath.h"

#include <algorithm>

#include "holeview/CourseTerrainLoader.h"
#include "host/Hole3DViewController.h"
#include "platform/io/Json.h"

#include <nlohmann/json.hpp>

namespace golfview::tools {

HostPath::HostPath(const std::string& privateKeyXml, int width, int height, bool trueShape,
                   bool golferView) {
    ViewerConfig config;
    config.TrueShape = trueShape || golferView;
    config.GolferView = golferView;
    config.PrivateKeyXml = platform::SecretString(privateKeyXml);
    config.Width = width;
    config.Height = height;
    // The viewer comes first: the scope and the log capture take its engine, and as members
    // declared after it they are destroyed before it.
    _viewer = std::make_unique<Viewer>(std::move(config), this);
    _scope = std::make_unique<platform::Engine::Scope>(_viewer->GetEngine());
    _log = std::make_unique<platform::LogCapture>(_viewer->GetEngine().GetLog());
}

std::optional<std::string> HostPath::Preferences(const std::string& course, int hole,
                                                 const std::string& extraJson,
                                                 const std::string& encryptedKey,
                                                 const std::string& encryptedIV, std::string& error,
                                                 const std::string& integrityMac) {
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    if (!extraJson.empty()) {
        try {
            prefs = platform::ParseJson(extraJson);
        } catch (const platform::JsonError& e) {
            error = std::string("--prefs: ") + e.what();
            return std::nullopt;
        }
        if (!prefs.is_object()) {
            error = "--prefs must be a JSON object";
            return std::nullopt;
        }
    }
    // Set after the extra text is parsed, so the course and hole given here win over the same
    // names in it.
    prefs["FilesPath"] = course;
    prefs["HoleNumber"] = hole;
    // Without a key, an EncryptedKey or EncryptedIV from the extra text stays as it was.
    if (!encryptedKey.empty()) {
        prefs["EncryptedKey"] = encryptedKey;
        prefs["EncryptedIV"] = encryptedIV;
    }
    if (!integrityMac.empty()) prefs["IntegrityMAC"] = integrityMac;
    return prefs.dump();
}

std::string HostPath::FirstCause() const {
    return _log->Lines().empty() ? std::string() : ": " + _log->Described(0);
}

bool HostPath::LoadHole(const std::string& preferencesJson, int maxFrames, std::string& error) {
    _loaded = false;
    _log->Clear();
    _viewer->Controller().Load3DView(preferencesJson);
    bool started = false;
    for (int frame = 0; frame < maxFrames && !_loaded; ++frame) {
        _viewer->Tick(1.0 / 60.0);
        // A load that ended without a hole has failed: no need to wait for more frames.
        const CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
        if (loader == nullptr) continue;
        if (loader->Busy()) {
            // Until the loader has been busy once, an idle loader may only mean that the load has
            // not begun; without this flag the first frame could pass for a failure.
            started = true;
        } else if (started && !_loaded) {
            error = "the course could not be loaded" + FirstCause();
            return false;
        }
    }
    if (!_loaded) {
        error = "the hole did not load in " + std::to_string(maxFrames) + " frames" + FirstCause();
    }
    return _loaded;
}

std::vector<int> HostPath::HoleNumbers() const {
    std::vector<int> holes;
    const CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    if (loader == nullptr || !loader->CourseShapeData()) return holes;
    for (const auto& [number, hole] : loader->CourseShapeData()->HoleItems) holes.push_back(number);
    return holes;
}

bool HostPath::CheckHole(int hole, std::string& error) const {
    const std::vector<int> holes = HoleNumbers();
    if (std::find(holes.begin(), holes.end(), hole) != holes.end()) return true;
    std::string list;
    for (int n : holes) list += (list.empty() ? "" : ", ") + std::to_string(n);
    error = "the course has no hole " + std::to_string(hole) +
            (list.empty() ? std::string(" (it has none)") : " (its holes: " + list + ")");
    return false;
}

bool HostPath::ShowHole(const std::string& preferencesJson, int maxFrames, std::string& error) {
    _loaded = false;
    _viewer->Controller().ShowHole(preferencesJson);
    // There is no early end here: a change that fails uses up all of maxFrames, and 600 of them
    // are 10 seconds of viewer time.
    for (int frame = 0; frame < maxFrames && !_loaded; ++frame) _viewer->Tick(1.0 / 60.0);
    if (!_loaded) {
        error = "the hole did not load in " + std::to_string(maxFrames) + " frames" + FirstCause();
    }
    return _loaded;
}

// For n = 120, 118 frames run without the hook and 2 with it; for n = 1 just one runs, with it.
// The hook stays set afterwards, so later frames draw too.
void HostPath::Settle(int n, std::function<void()> render) {
    platform::Engine& engine = _viewer->GetEngine();
    engine.SetRenderHook(nullptr);
    Frames(std::max(0, n - 2));
    engine.SetRenderHook(std::move(render));
    Frames(std::min(n, 2));
}

void HostPath::Frames(int n, double seconds) {
    for (int i = 0; i < n; ++i) _viewer->Tick(seconds);
}

void HostPath::CallStatic(std::string_view, std::string_view method, std::span<const double>) {
    // The one place where _loaded turns true, which ends the frame loops; other callbacks are
    // ignored.
    if (method == "orbelHoleLoaded") _loaded = true;
}

}  // namespace golfview::tools
