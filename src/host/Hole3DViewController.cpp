/*
 * Turns the host's text messages into loads, hole changes, settings updates and unloads of the
 * hole view, and calls the host back with the outcome. ReceiveMessage picks the method, which
 * parses the JSON into the kept preferences and hands them to the course loader. A load runs as a
 * routine: it waits for the scene, hooks this object's callbacks to the loader and only then
 * starts the course. Those callbacks end in CallHost, for answers, or NotifyLoadFailed, for
 * failures.
 */
#include "host/Hole3DViewController.h"

#include "coursedata/CourseShapeDataLoader.h"
#include "holeview/CourseTerrainLoader.h"
#include "platform/base/ErrorText.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HostBridge.h"
#include "position/PositionMarkerController.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>

namespace golfview {

using platform::Routine;
using platform::WaitUntil;

void Hole3DViewController::Load3DView(std::string_view prefDataJson) {
    Load3DViewScene(prefDataJson, kHoleViewSceneIndex);
}

namespace {

// A unit the viewer does not know is refused, with a line, and the one in use stays.
void KeepKnownUnit(ViewPreferences& parsed, const ViewPreferences* current) {
    // As a number, since the message may carry a value that the enum does not name.
    const auto unit = static_cast<std::int32_t>(parsed.DistanceUnit);
    // 0 is the key's default: no unit asked for, which shows yards.
    if (unit == 0 || parsed.DistanceUnit == DistanceUnitType::Yard ||
        parsed.DistanceUnit == DistanceUnitType::Meter) {
        return;
    }
    // With metres in use, a message with unit 7 is logged and stays in metres. With no preferences
    // yet the unit falls back to 0, which shows yards.
    const DistanceUnitType kept = current ? current->DistanceUnit : DistanceUnitType{};
    platform::AppLog().Write(fmt::format(
        "DistanceUnit {} is no unit (1 for yards, 2 for metres); the distances stay in {}", unit,
        kept == DistanceUnitType::Meter ? "metres" : "yards"));
    parsed.DistanceUnit = kept;
}

}  // namespace

void Hole3DViewController::Load3DViewScene(std::string_view prefDataJson, int sceneIndex) {
    auto prefs = ParseViewPreferences(prefDataJson);
    // Has to run before the assignment below, as it reads the unit of the preferences being
    // replaced.
    if (prefs) KeepKnownUnit(*prefs, _preferences.get());
    // An empty parse result also clears the kept preferences and starts nothing, whereas ShowHole
    // and UpdateSettings leave them alone.
    _preferences = prefs;
    // The routine shares this object with `_preferences`. A ShowHole that comes while the scene
    // still loads writes into it, so the load then starts with the newer hole.
    if (prefs) StartRoutine(Load3DViewInternal(prefs, sceneIndex));
}

Routine Hole3DViewController::Load3DViewInternal(std::shared_ptr<ViewPreferences> prefs,
                                                 int sceneIndex) {
    if (!_sceneLoaded) {
        // Set before the wait: it means the scene was asked for, not that it is ready, and keeps a
        // second request from loading it twice.
        _sceneLoaded = true;
        auto operation = GetEngine().LoadSceneAsync(sceneIndex);
        // `operation` lives in the routine's frame across the wait, which keeps this plain pointer
        // valid.
        const platform::AsyncOperation* pending = operation.get();
        co_await WaitUntil{[pending] { return pending->IsDone(); }};
    }
    CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    if (loader == nullptr) co_return;
    // Hooked up before LoadCourseDetails, so that an outcome raised during that call is heard too.
    // Each load sets them anew, replacing the earlier ones.
    loader->HoleLoadCompleted = [this] { OnHoleLoadComplete(); };
    loader->HoleSettingsChangeCompleted = [this] { OnHoleSettingsChangeComplete(); };
    loader->LoadFailed = [this](const std::string& reason) { OnLoadFailed(reason); };
    if (PositionMarkerController* layup = PositionMarkerController::Instance())
        layup->MarkerPlaced = [this](double lon, double lat) { OnMarkerPlaced(lon, lat); };
    if (CourseShapeDataLoader* shapes = CourseShapeDataLoader::Instance()) {
        // Handed over before the course load starts, from the same preferences that the load gets.
        shapes->ExpectIntegrityMac(prefs->FilesPath.value_or(""), prefs->EncryptedKey.value_or(""),
                                   prefs->EncryptedIV.value_or(""), prefs->IntegrityMAC);
    }
    loader->LoadCourseDetails(prefs);
}

namespace {

// Copies the settings that a hole change or a settings update carries; the course stays.
void CopySettings(const ViewPreferences& from, ViewPreferences& to, bool withHoleNumber) {
    // Only ShowHole moves to another hole. With hole 5 on show, an UpdateSettings message that
    // says 7 stays on 5.
    if (withHoleNumber) to.HoleNumber = from.HoleNumber;
    // Copied whether or not the message named them. Parsing does not know the current values, so a
    // setting left out does not keep its old one. A new setting must be added here to reach a hole
    // already loaded.
    to.DistanceUnit = from.DistanceUnit;
    to.AutoZoomEnabled = from.AutoZoomEnabled;
    to.LayupPlanningEnabled = from.LayupPlanningEnabled;
    to.GPSEnabled = from.GPSEnabled;
    to.PinLatitude = from.PinLatitude;
    to.PinLongitude = from.PinLongitude;
}

}  // namespace

void Hole3DViewController::ShowHole(std::string_view prefDataJson) {
    auto parsed = ParseViewPreferences(prefDataJson);
    if (!parsed) return;
    KeepKnownUnit(*parsed, _preferences.get());
    // No load came first, so the settings start from defaults.
    if (!_preferences) _preferences = std::make_shared<ViewPreferences>();
    CopySettings(*parsed, *_preferences, true);
    // Without a loader the settings are just kept, and the host gets no call.
    if (CourseTerrainLoader* loader = CourseTerrainLoader::Instance())
        loader->ShowHole(_preferences);
}

void Hole3DViewController::UpdateSettings(std::string_view prefDataJson) {
    auto parsed = ParseViewPreferences(prefDataJson);
    if (!parsed) return;
    KeepKnownUnit(*parsed, _preferences.get());
    if (!_preferences) _preferences = std::make_shared<ViewPreferences>();
    CopySettings(*parsed, *_preferences, false);
    if (CourseTerrainLoader* loader = CourseTerrainLoader::Instance()) {
        loader->UpdateSettings(_preferences);
    }
}

void Hole3DViewController::Unload3DView() { Unload3DViewScene(kHoleViewSceneIndex); }

void Hole3DViewController::Unload3DViewScene(int sceneIndex) {
    try {
        StartRoutine(Unload3DViewInternal(sceneIndex));
    } catch (const std::exception& e) {
        platform::AppLog().Write(fmt::format("Error on Unload3DView : {0}", e.what()));
    }
}

Routine Hole3DViewController::Unload3DViewInternal(int sceneIndex) {
    // Cleared before the wait, so a load that comes during the unload asks for the scene again
    // instead of counting on the one going away.
    _sceneLoaded = false;
    auto operation = GetEngine().UnloadSceneAsync(sceneIndex);
    const platform::AsyncOperation* pending = operation.get();
    co_await WaitUntil{[pending] { return pending->IsDone(); }};
    // Sent only once the scene is gone.
    CallHost("orbelHoleUnloaded");
}

namespace {

// What the course lost that the hole on show would have used (only its outline file, with
// `outlineOnly`), as one text; empty for nothing.
std::string LostFilesOfShownHole(bool outlineOnly) {
    const CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    // Gives the same empty text as a course that lost nothing, so callers need no check of their
    // own.
    if (loader == nullptr || !loader->CourseShapeData()) return {};
    std::string text;
    for (const LostCourseFile* file :
         loader->CourseShapeData()->LostFilesOf(loader->HoleNumber())) {
        // Reasons "A" and "B" become "A; B".
        if (!outlineOnly || file->Outline) text += (text.empty() ? "" : "; ") + file->Why;
    }
    return text;
}

}  // namespace

void Hole3DViewController::OnHoleLoadComplete() {
    // A hole built without a layer it needs is not what was asked: the host hears why first.
    if (!_holeFailureTold) {
        const std::string lost = LostFilesOfShownHole(false);
        if (!lost.empty()) {
            // Not null here: a non-empty `lost` can only come from an existing loader.
            const CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
            NotifyLoadFailed(fmt::format("Hole {} is shown without files it needs: {}",
                                         loader->HoleNumber(), lost));
        }
    }
    // Cleared at the end of each build, so the next hole can report its own failure. The loaded
    // call below goes out after a failure as well.
    _holeFailureTold = false;
    CallHost("orbelHoleLoaded");
}

void Hole3DViewController::OnHoleSettingsChangeComplete() { CallHost("orbelSettingsChanged"); }

void Hole3DViewController::OnMarkerPlaced(double lon, double lat) {
    // The marker gives longitude first; the host method takes latitude first.
    const std::array<double, 2> arguments{lat, lon};
    CallHost("orbelLayupPlanned", arguments);
}

void Hole3DViewController::OnLoadFailed(const std::string& reason) {
    const CourseTerrainLoader* loader = CourseTerrainLoader::Instance();
    // A hole build's failure (the course lacks the hole) comes while the build runs; an outline
    // file of the hole that was there but refused is its cause, told with it.
    if (loader != nullptr && loader->Busy()) {
        // Keeps OnHoleLoadComplete from reporting the same build again. A failure outside a build
        // leaves the flag alone, as no build end would clear it.
        _holeFailureTold = true;
        const std::string lost = LostFilesOfShownHole(true);
        if (!lost.empty()) {
            NotifyLoadFailed(reason + ": " + lost);
            return;
        }
    }
    NotifyLoadFailed(reason);
}

void Hole3DViewController::NotifyLoadFailed(const std::string& reason) {
    try {
        // A missing host is passed over without a line, unlike in CallHost.
        if (platform::HostBridge* host = GetEngine().Host()) host->Notify("loadFailed", reason);
    } catch (...) {
        platform::AppLog().Write(platform::FullErrorText(std::current_exception()));
    }
}

void Hole3DViewController::ShowTestUI(bool show) {
    for (const auto& item : _testUIItems) {
        if (platform::SceneObject* object = item.Get()) object->SetActive(show);
    }
}

void Hole3DViewController::CallHost(std::string_view method, std::span<const double> arguments) {
    try {
        platform::HostBridge* host = GetEngine().Host();
        // Caught just below, so a missing host is logged in the same way as a failed call and does
        // not disturb the loader's callback or the routine that made it.
        if (host == nullptr) throw std::runtime_error("No host bridge is attached");
        host->CallStatic(kHostClass, method, arguments);
    } catch (...) {
        platform::AppLog().Write(platform::FullErrorText(std::current_exception()));
    }
}

// True means that the method is known, not that its work succeeded: loads finish later and answer
// through CallHost. Errors in the JSON pass through to the caller of Viewer::SendMessage.
bool Hole3DViewController::ReceiveMessage(std::string_view method, std::string_view text) {
    if (method == "Load3DView") {
        Load3DView(text);
    } else if (method == "ShowHole") {
        ShowHole(text);
    } else if (method == "UpdateSettings") {
        UpdateSettings(text);
    } else if (method == "Unload3DView") {
        Unload3DView();
    } else {
        return false;
    }
    return true;
}

}  // namespace golfview
