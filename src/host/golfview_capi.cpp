/*
 * Lets a C host create and drive viewers through handles, and carries their events back through
 * the host's callbacks. Text commands go through Deliver to the viewer's SendMessage. These, and
 * the other calls that run inside Guarded, are counted, get the engine's scope and have exceptions
 * turned into status codes. Touch, mouse and location values go straight to the engine's input and
 * location objects. A handle owns the viewer, the callback bridge and an optional renderer that
 * the engine's render hook draws with. gv_create comes first, and a gv_destroy made inside a
 * guarded call waits until the outermost one ends.
 */
#include "golfview/golfview.h"
#include "platform/render/GlRenderer.h"

#include "camera/MovementController.h"
#include "holeview/CourseTerrainLoader.h"
#include "host/CApiInternal.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/base/ErrorText.h"
#include "platform/engine/HostBridge.h"
#include "platform/io/Json.h"
#include "position/DistanceLabels.h"
#include "position/PositionMarkerController.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using golfview::Viewer;

// Turns the host-class calls of the viewer into the host's C callbacks.
class CallbackBridge final : public golfview::platform::HostBridge {
public:
    // The struct is copied, so the host's gv_config may go away after gv_create; whatever
    // user_data points to must stay valid as long as callbacks can run.
    explicit CallbackBridge(const gv_callbacks& callbacks) : _callbacks(callbacks) {}

    // The class name is ignored; the method name alone picks the callback. A callback the host
    // left null drops the event quietly, but an unknown method throws, and so does
    // orbelLayupPlanned with a number of arguments other than two.
    void CallStatic(std::string_view, std::string_view method,
                    std::span<const double> arguments) override {
        void* user = _callbacks.user_data;
        if (method == "orbelHoleLoaded") {
            if (_callbacks.hole_loaded) _callbacks.hole_loaded(user);
        } else if (method == "orbelHoleUnloaded") {
            if (_callbacks.hole_unloaded) _callbacks.hole_unloaded(user);
        } else if (method == "orbelSettingsChanged") {
            if (_callbacks.settings_changed) _callbacks.settings_changed(user);
        } else if (method == "orbelLayupPlanned" && arguments.size() == 2) {
            if (_callbacks.layup_planned)
                _callbacks.layup_planned(user, arguments[0], arguments[1]);
        } else {
            throw std::runtime_error("The host has no method " + std::string(method));
        }
    }

    void Notify(std::string_view event, std::string_view text) override {
        // Other events are ignored here, where CallStatic would throw. A string_view need not end
        // in a zero byte, so the text is copied into a string first; the pointer the host gets is
        // valid only until its callback returns.
        if (event == "loadFailed" && _callbacks.load_failed) {
            _callbacks.load_failed(_callbacks.user_data, std::string(text).c_str());
        }
    }

private:
    gv_callbacks _callbacks;
};

}  // namespace

struct gv_viewer {
    explicit gv_viewer(const gv_config& config)
        : bridge(config.callbacks),
          viewer(MakeConfig(config), &bridge),
          presentNewPicturesOnly(config.present_new_pictures_only != 0) {
        // The sink joins once the viewer is built, so it gets no lines from the construction
        // itself. While it is attached, Log::Write no longer falls back to stderr. Callback and
        // user pointer are captured by value, so the sink does not depend on the config.
        if (config.callbacks.log) {
            auto log = config.callbacks.log;
            void* user = config.callbacks.user_data;
            viewer.GetEngine().GetLog().AddSink(
                [log, user](std::string_view line) { log(user, std::string(line).c_str()); });
        }
    }

    // Static because it runs in the initialiser list, before the viewer exists. A null key or font
    // path, or a size without two positive sides, leaves ViewerConfig's own default in place.
    static golfview::ViewerConfig MakeConfig(const gv_config& config) {
        golfview::ViewerConfig out;
        if (config.private_key_xml) {
            out.PrivateKeyXml = golfview::platform::SecretString(config.private_key_xml);
        }
        if (config.font_path) out.FontPath = config.font_path;
        if (config.width > 0 && config.height > 0) {
            out.Width = config.width;
            out.Height = config.height;
        }
        out.TerrainFullDetail = config.terrain_full_detail != 0;
        out.GolferView = config.golfer_view != 0;
        out.ElevationAids = config.elevation_aids != 0;
        // The golfer view turns the true shape on even when the host passed 0 for it. This reads
        // out.GolferView, so that field must be set first.
        out.TrueShape = config.true_shape != 0 || out.GolferView;
        return out;
    }

    // Draws every frame with `gl` from now on (none: stops drawing).
    void DrawWith(std::unique_ptr<golfview::platform::GlRenderer> gl) {
        auto& engine = viewer.GetEngine();
        // The hook holds a bare pointer to the current renderer, so it is cleared before the
        // assignment below destroys that renderer. In the other order the engine would keep a hook
        // to a freed object.
        engine.SetRenderHook(nullptr);
        renderer = std::move(gl);
        if (!renderer) return;
        golfview::platform::GlRenderer* drawing = renderer.get();
        engine.SetRenderHook([drawing, &engine] { drawing->RenderCameras(engine); });
    }

    // The viewer takes the bridge's address in the initialiser list, so the bridge must stay
    // declared before it: it is then built first and destroyed last.
    CallbackBridge bridge;
    Viewer viewer;
    const bool presentNewPicturesOnly;
    // Declared last: the drawing goes before the viewer it draws.
    std::unique_ptr<golfview::platform::GlRenderer> renderer;
    // Calls into this viewer under way, and a gv_destroy that came from inside one of them.
    int calls = 0;
    // Set by gv_destroy while `calls` is above 0 and acted on when the count falls back to 0.
    bool destroyAsked = false;
};

namespace {

// Counts a call into the viewer; the last one out carries out a gv_destroy asked for inside it
// (by a callback), after everything else of the call has let go of the viewer.
struct CallInProgress {
    gv_viewer* viewer;
    explicit CallInProgress(gv_viewer* v) : viewer(v) { ++viewer->calls; }
    ~CallInProgress() {
        // Example: gv_tick raises the count to 1, and a callback inside it calls gv_show_hole,
        // making it 2. If a callback of that call asks for gv_destroy, only the flag is set; the
        // inner call goes down to 1 and keeps the viewer, the outer one reaches 0 and deletes it.
        if (--viewer->calls == 0 && viewer->destroyAsked) delete viewer;
    }
    // A copy would lower the count a second time for one increase, and the viewer could be deleted
    // while a call still runs.
    CallInProgress(const CallInProgress&) = delete;
    CallInProgress& operator=(const CallInProgress&) = delete;
};

// Runs a call into the viewer so that no exception leaves the C API.
template <class F>
gv_status Guarded(gv_viewer* viewer, F&& body) {
    // Null is turned away before the guard objects are made, since they dereference the viewer.
    // Callers can therefore pass the handle on unchecked.
    if (viewer == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    const CallInProgress call(viewer);  // outlives the scope below
    auto& engine = viewer->viewer.GetEngine();
    // Locals are destroyed in reverse order, so the scope lets go of the engine before `call` may
    // delete the viewer the engine was reached through.
    golfview::platform::Engine::Scope scope(engine);
    try {
        return body();
    } catch (const golfview::platform::JsonError& e) {
        engine.GetLog().Write(e.what());
        return GV_ERROR_INVALID_JSON;
    } catch (...) {
        // Logging can throw as well, for instance when building the text runs out of memory. That
        // second failure is swallowed and the host still gets GV_ERROR_INTERNAL.
        try {
            engine.GetLog().Write(golfview::platform::FullErrorText(std::current_exception()));
        } catch (...) {
        }
        return GV_ERROR_INTERNAL;
    }
}

gv_status Deliver(gv_viewer* viewer, const char* object, const char* method, const char* text) {
    if (object == nullptr || method == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    return Guarded(viewer, [&] {
        // A null text is sent as an empty one, so methods without an argument need none from the
        // host.
        switch (viewer->viewer.SendMessage(object, method, text ? text : "")) {
            case Viewer::MessageResult::Delivered:
                return GV_OK;
            case Viewer::MessageResult::NoSuchObject:
                return GV_ERROR_NO_SUCH_OBJECT;
            case Viewer::MessageResult::NoSuchMethod:
                return GV_ERROR_NO_SUCH_METHOD;
        }
        // The switch has no default; this answers a result outside the three named ones.
        return GV_ERROR_INTERNAL;
    });
}

gv_status DeliverJson(gv_viewer* viewer, const char* method, const char* json) {
    // Unlike Deliver, which turns a null text into an empty one, the JSON calls refuse null.
    if (json == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    return Deliver(viewer, GV_ENTRY_OBJECT, method, json);
}

// The Load3DView record of a course folder and hole, with the wrapped key and IV of `wrapped`
// (what `golfview pack` prints) when there is one; none for a folder that is no UTF-8, which
// JSON cannot carry. Throws JsonError for a wrapped text that does not hold them.
std::optional<std::string> LoadCourseMessage(const char* folder, int hole, const char* wrapped) {
    // The folder's bytes go in unchecked; its encoding is first tested by dump() at the end.
    nlohmann::ordered_json message = {{"FilesPath", folder}, {"HoleNumber", hole}};
    if (wrapped != nullptr) {
        using golfview::platform::JsonError;
        nlohmann::ordered_json keys;
        try {
            // A parse error is thrown again as JsonError with a prefix, so Guarded still answers
            // GV_ERROR_INVALID_JSON and the log tells that the wrapped key was at fault.
            keys = golfview::platform::ParseJson(wrapped, 16);
        } catch (const JsonError& e) {
            throw JsonError(std::string("The wrapped key is no JSON: ") + e.what());
        }
        // Members are looked up only in an object. Other valid JSON, such as [] or 5, leaves both
        // pointers null and ends in the same error as a missing member.
        const auto* key =
            keys.is_object() ? golfview::platform::FindMember(keys, "EncryptedKey") : nullptr;
        const auto* iv =
            keys.is_object() ? golfview::platform::FindMember(keys, "EncryptedIV") : nullptr;
        if (key == nullptr || iv == nullptr || !key->is_string() || !iv->is_string()) {
            throw JsonError("The wrapped key holds no EncryptedKey and EncryptedIV texts");
        }
        message["EncryptedKey"] = *key;
        message["EncryptedIV"] = *iv;
        // Pack prints the MAC of the course's integrity record beside them: the course then
        // loads only with that record.
        if (const auto* mac = golfview::platform::FindMember(keys, "IntegrityMAC")) {
            // The MAC is optional: without one the message simply lacks the member, but a MAC that
            // is not a string refuses the whole key.
            if (!mac->is_string()) throw JsonError("The wrapped key's IntegrityMAC is no text");
            message["IntegrityMAC"] = *mac;
        }
    }
    try {
        // dump() throws type_error for a string that is not valid UTF-8, which becomes the empty
        // result.
        return message.dump();
    } catch (const nlohmann::json::type_error&) {
        return std::nullopt;
    }
}

}  // namespace

namespace {

// Hosts count from the top-left corner, y down; the view's input from the bottom-left, y up.
golfview::platform::Vector2 FromTopLeft(const golfview::platform::Input& input, double x,
                                        double y) {
    // With a screen height of 800, a host y of 100 becomes 700 and 0 becomes 800. The result
    // depends on the height last given to the input, so a resize must reach it before later
    // positions are converted.
    return {static_cast<float>(x), static_cast<float>(input.ScreenHeight() - y)};
}

}  // namespace

golfview::Viewer* golfview::ViewerOf(gv_viewer* viewer) {
    // The pointer is borrowed: it points into the handle and ends with it. Null gives null.
    return viewer ? &viewer->viewer : nullptr;
}

extern "C" {

const char* gv_version(void) { return GV_VERSION_STRING; }

const char* gv_status_text(gv_status status) {
    // The texts are string literals, so the host must not free them and may keep the pointer. A
    // number outside the enum falls through to the last return.
    switch (status) {
        case GV_OK:
            return "ok";
        case GV_ERROR_INVALID_ARGUMENT:
            return "invalid argument";
        case GV_ERROR_INVALID_JSON:
            return "invalid JSON";
        case GV_ERROR_NO_SUCH_OBJECT:
            return "no such object";
        case GV_ERROR_NO_SUCH_METHOD:
            return "no such method";
        case GV_ERROR_INTERNAL:
            return "internal error";
        case GV_ERROR_NO_RENDERER:
            return "cannot draw into the window";
        case GV_ERROR_NOT_LOADED:
            return "nothing loaded";
        case GV_ERROR_VERSION_MISMATCH:
            return "built against another golfview.h";
    }
    return "unknown status";
}

namespace {

bool SizeInRange(int width, int height) {
    // 0 by 0 passes and stands for no size given, which MakeConfig answers with the defaults. 0 by
    // 600 fails, 16384 by 16384 passes and 16385 by 600 fails.
    return (width == 0 && height == 0) ||
           (width > 0 && height > 0 && width <= 16384 && height <= 16384);
}

// The refusal of a struct whose layout is not this library's (see golfview.h), or empty when
// the size is right.
std::string LayoutMismatch(const char* type, std::size_t given, std::size_t own) {
    if (given == own) return {};
    return std::string("golfview ") + GV_VERSION_STRING + " refuses a " + type +
           " whose struct_size is " + std::to_string(given) + " bytes: its own is " +
           std::to_string(own) +
           " (the host was built against another golfview.h; rebuild it with this one)";
}

// Before a viewer exists its log cannot take the line: the host's log callback, else stderr.
// Only for a config whose layout is known to be this library's.
void LogBeforeViewer(const gv_config* config, const std::string& line) {
    if (config != nullptr && config->callbacks.log) {
        config->callbacks.log(config->callbacks.user_data, line.c_str());
    } else {
        // Outside an engine's scope AppLog() is the process-wide log, which writes to stderr as
        // long as it has no sink.
        golfview::platform::AppLog().Write(line);
    }
}

}  // namespace

gv_status gv_create(const gv_config* config, gv_viewer** out_viewer) {
    if (out_viewer == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    *out_viewer = nullptr;
    if (config != nullptr) {
        // struct_size is compared before another field is read, because with a different layout
        // the other fields could lie at other offsets.
        const std::string mismatch =
            LayoutMismatch("gv_config", config->struct_size, sizeof(gv_config));
        if (!mismatch.empty()) {
            // Its callbacks are not where this layout has them: stderr, never the host's log.
            golfview::platform::AppLog().Write(mismatch);
            return GV_ERROR_VERSION_MISMATCH;
        }
    }
    if (config != nullptr && !SizeInRange(config->width, config->height)) {
        return GV_ERROR_INVALID_ARGUMENT;
    }
    try {
        // A null config means all defaults: the zeroed struct has no callbacks, no paths and no
        // size.
        gv_config empty{};
        empty.struct_size = sizeof empty;
        auto viewer = std::make_unique<gv_viewer>(config ? *config : empty);
        if (config != nullptr && config->draw_offscreen) {
            const golfview::ViewerConfig& size = viewer->viewer.Config();
            std::string error;
            auto gl =
                golfview::platform::GlRenderer::CreateHeadless(size.Width, size.Height, error);
            if (!gl) {
                // On this return the unique_ptr destroys the viewer just built, and the host's
                // pointer stays null.
                LogBeforeViewer(config, "Cannot draw off screen: " + error);
                return GV_ERROR_INTERNAL;
            }
            viewer->DrawWith(std::move(gl));
        }
        *out_viewer = viewer.release();
        return GV_OK;
    } catch (...) {
        // Reached when building the viewer or its renderer throws. The host's callback is usable
        // here, since a config that got this far has passed the layout check.
        LogBeforeViewer(config, golfview::platform::FullErrorText(std::current_exception()));
        return GV_ERROR_INTERNAL;
    }
}

void gv_destroy(gv_viewer* viewer) {
    if (viewer == nullptr) return;
    if (viewer->calls > 0) {
        // From inside a callback: the call that ran it finishes first.
        viewer->destroyAsked = true;
        return;
    }
    try {
        delete viewer;
    } catch (...) {
    }
}

gv_status gv_send_message(gv_viewer* viewer, const char* object_name, const char* method,
                          const char* text) {
    return Deliver(viewer, object_name, method, text);
}

gv_status gv_load_3d_view(gv_viewer* viewer, const char* preferences_json) {
    return DeliverJson(viewer, "Load3DView", preferences_json);
}

gv_status gv_load_course(gv_viewer* viewer, const char* folder, int hole,
                         const char* wrapped_key_json) {
    if (viewer == nullptr || folder == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    std::optional<std::string> message;
    // The message is built in a guarded call of its own, so a bad wrapped key becomes
    // GV_ERROR_INVALID_JSON and nothing is sent. Delivery below is a second guarded call.
    const gv_status made = Guarded(viewer, [&] {
        message = LoadCourseMessage(folder, hole, wrapped_key_json);
        if (message) return GV_OK;
        viewer->viewer.GetEngine().GetLog().Write("The course folder's name is no UTF-8 text");
        return GV_ERROR_INVALID_ARGUMENT;
    });
    return made == GV_OK ? DeliverJson(viewer, "Load3DView", message->c_str()) : made;
}

gv_status gv_show_hole(gv_viewer* viewer, const char* preferences_json) {
    return DeliverJson(viewer, "ShowHole", preferences_json);
}

gv_status gv_update_settings(gv_viewer* viewer, const char* preferences_json) {
    return DeliverJson(viewer, "UpdateSettings", preferences_json);
}

gv_status gv_unload_3d_view(gv_viewer* viewer) {
    if (viewer == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    bool loaded = false;
    const gv_status status = Guarded(viewer, [&] {
        // Read before the message goes out, because afterwards the scene's state could no longer
        // tell whether there had been something to unload.
        loaded = viewer->viewer.Controller().SceneLoaded();
        return GV_OK;
    });
    if (status != GV_OK) return status;
    // The message goes in either way: without a view it logs why, as the host path does.
    const gv_status delivered = Deliver(viewer, GV_ENTRY_OBJECT, "Unload3DView", "");
    // A delivery error wins over the missing view: only a delivered message with nothing loaded
    // before gives GV_ERROR_NOT_LOADED.
    return delivered == GV_OK && !loaded ? GV_ERROR_NOT_LOADED : delivered;
}

gv_status gv_tick(gv_viewer* viewer, double delta_seconds) {
    // NaN, infinite and negative steps are refused before they reach the engine's clock; a step of
    // 0 is allowed.
    if (!std::isfinite(delta_seconds) || delta_seconds < 0.0) return GV_ERROR_INVALID_ARGUMENT;
    return Guarded(viewer, [&] {
        // The tick runs before Present, so that what is presented follows this step. Without a
        // renderer the viewer still ticks.
        viewer->viewer.Tick(delta_seconds);
        if (viewer->renderer) viewer->renderer->Present(viewer->presentNewPicturesOnly);
        return GV_OK;
    });
}

gv_status gv_attach_native_window(gv_viewer* viewer, void* native_window, int width, int height) {
    if (viewer == nullptr || native_window == nullptr || width <= 0 || height <= 0)
        return GV_ERROR_INVALID_ARGUMENT;
    return Guarded(viewer, [&] {
        auto& engine = viewer->viewer.GetEngine();
        // The old renderer is released before a new one is made, so the two never exist together.
        // If making the new one fails, the viewer is left without a renderer.
        viewer->DrawWith(nullptr);
        std::string error;
        auto renderer = golfview::platform::GlRenderer::CreateForNativeWindow(native_window, width,
                                                                              height, error);
        if (!renderer) {
            engine.GetLog().Write("Cannot draw into the window: " + error);
            return GV_ERROR_NO_RENDERER;
        }
        // Set only after the renderer exists, so a failed attach leaves the input's screen size as
        // it was.
        engine.GetInput().SetScreenSize(width, height);
        viewer->DrawWith(std::move(renderer));
        return GV_OK;
    });
}

gv_status gv_resize(gv_viewer* viewer, int width, int height) {
    if (viewer == nullptr || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return GV_ERROR_INVALID_ARGUMENT;
    }
    return Guarded(viewer, [&] {
        // The input is resized even without a renderer, because touch and mouse positions are
        // flipped by its height.
        viewer->viewer.GetEngine().GetInput().SetScreenSize(width, height);
        if (viewer->renderer) viewer->renderer->Resize(width, height);
        return GV_OK;
    });
}

gv_status gv_detach_native_window(gv_viewer* viewer) {
    return Guarded(viewer, [&] {
        // This drops an off-screen renderer too, and succeeds when there is none.
        viewer->DrawWith(nullptr);
        return GV_OK;
    });
}

gv_status gv_touch(gv_viewer* viewer, int finger, gv_touch_phase phase, double x, double y) {
    if (viewer == nullptr || !std::isfinite(x) || !std::isfinite(y))
        return GV_ERROR_INVALID_ARGUMENT;
    golfview::platform::Input& input = viewer->viewer.GetEngine().GetInput();
    const golfview::platform::Vector2 position = FromTopLeft(input, x, y);
    switch (phase) {
        case GV_TOUCH_DOWN:
            input.TouchDown(finger, position);
            return GV_OK;
        case GV_TOUCH_MOVE:
            input.TouchMove(finger, position);
            return GV_OK;
        case GV_TOUCH_UP:
            input.TouchUp(finger, position);
            return GV_OK;
        case GV_TOUCH_CANCEL:
            input.TouchCancel(finger);
            return GV_OK;
    }
    // A phase outside the enum changes nothing and is refused.
    return GV_ERROR_INVALID_ARGUMENT;
}

gv_status gv_mouse(gv_viewer* viewer, double x, double y, int buttons) {
    if (viewer == nullptr || !std::isfinite(x) || !std::isfinite(y))
        return GV_ERROR_INVALID_ARGUMENT;
    golfview::platform::Input& input = viewer->viewer.GetEngine().GetInput();
    // The position goes in before the buttons, so a press counts at the new place.
    input.MouseMove(FromTopLeft(input, x, y));
    // Bit n of `buttons` is button n, and each of the three is reported on every call: 5 (binary
    // 101) presses 0 and 2 and releases 1. Higher bits are ignored.
    for (int button = 0; button < 3; ++button)
        input.MouseButton(button, (buttons & (1 << button)) != 0);
    return GV_OK;
}

gv_status gv_set_touch_supported(gv_viewer* viewer, int supported) {
    if (viewer == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    viewer->viewer.GetEngine().GetInput().SetTouchSupported(supported != 0);
    return GV_OK;
}

gv_status gv_fly(gv_viewer* viewer) {
    return Guarded(viewer, [] {
        // The rig is looked up anew on each call and not kept; without one the host gets
        // GV_ERROR_NO_SUCH_OBJECT.
        golfview::MovementController* rig = golfview::MovementController::Instance();
        if (rig == nullptr) return GV_ERROR_NO_SUCH_OBJECT;
        rig->Fly();
        return GV_OK;
    });
}

gv_status gv_toggle_input_mode(gv_viewer* viewer) {
    return Guarded(viewer, [] {
        golfview::MovementController* rig = golfview::MovementController::Instance();
        if (rig == nullptr) return GV_ERROR_NO_SUCH_OBJECT;
        rig->HandleInputModeToggle();
        return GV_OK;
    });
}

gv_status gv_set_location_permission(gv_viewer* viewer, int granted) {
    if (viewer == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    viewer->viewer.GetEngine().GetPushedLocation().SetPermission(granted != 0);
    return GV_OK;
}

gv_status gv_push_location(gv_viewer* viewer, double latitude, double longitude) {
    // The limits themselves are valid: latitude 90 and longitude -180 pass, 90.1 does not. NaN is
    // refused by isfinite, since it would slip through the comparisons.
    if (viewer == nullptr || !std::isfinite(latitude) || !std::isfinite(longitude) ||
        std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0) {
        return GV_ERROR_INVALID_ARGUMENT;
    }
    viewer->viewer.GetEngine().GetPushedLocation().Push(static_cast<float>(latitude),
                                                        static_cast<float>(longitude));
    return GV_OK;
}

gv_status gv_hole_info(gv_viewer* viewer, gv_hole_data* info) {
    if (viewer == nullptr || info == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    return Guarded(viewer, [&] {
        // On a mismatch the host's struct is left untouched, because writing this layout into a
        // smaller one would run past its end.
        const std::string mismatch =
            LayoutMismatch("gv_hole_data", info->struct_size, sizeof(gv_hole_data));
        if (!mismatch.empty()) {
            viewer->viewer.GetEngine().GetLog().Write(mismatch);
            return GV_ERROR_VERSION_MISMATCH;
        }
        const double none = GV_DISTANCE_NONE;
        *info = gv_hole_data{};
        // The reset above cleared the size as well; it is put back so that the host can pass the
        // same struct again.
        info->struct_size = sizeof(gv_hole_data);
        info->front = info->centre = info->back = info->layup = none;
        info->plays_like_front = info->plays_like_centre = info->plays_like_back =
            info->plays_like_layup = none;
        const golfview::CourseTerrainLoader* loader = golfview::CourseTerrainLoader::Instance();
        // The host's struct already holds zeros and GV_DISTANCE_NONE here, so no values of an
        // earlier call survive this error.
        if (loader == nullptr || !loader->CourseShapeData()) return GV_ERROR_NOT_LOADED;
        for (const auto& [number, hole] : loader->CourseShapeData()->HoleItems) {
            // Holes beyond GV_MAX_HOLES are left out, so hole_count never exceeds the array.
            if (info->hole_count < GV_MAX_HOLES) info->holes[info->hole_count++] = number;
        }
        // The number asked for is on show only when the course has that hole and it was built
        // (a hole it lacks leaves none on show, whatever number was asked for).
        const int asked = loader->HoleNumber();
        const bool shown = loader->CourseTerrainCreated() &&
                           loader->CourseShapeData()->HoleItems.count(asked) != 0 &&
                           loader->CourseSceneData() &&
                           loader->CourseSceneData()->HoleItems.count(asked) != 0;
        info->hole = shown ? asked : 0;
        info->unit = golfview::position::DisplayUnit(loader->Preferences.get()) ==
                             golfview::DistanceUnitType::Meter
                         ? GV_UNIT_METRES
                         : GV_UNIT_YARDS;
        // A course without a hole on show is still a success: the hole list and unit are filled,
        // hole is 0 and the distances stay at GV_DISTANCE_NONE.
        if (!shown) return GV_OK;
        auto number = [none](const std::optional<float>& d) {
            // A missing, infinite, NaN or negative distance becomes GV_DISTANCE_NONE, while 0 is
            // kept as a real distance.
            return d && std::isfinite(*d) && *d >= 0.0f ? double{*d} : none;
        };
        info->front = number(loader->FrontDistance);
        info->centre = number(loader->CenterDistance);
        info->back = number(loader->BackDistance);
        if (const auto* layup = golfview::PositionMarkerController::Instance()) {
            info->layup = number(layup->Distance());
            info->plays_like_layup = number(layup->PlaysLike());
        }
        if (const auto& plays = loader->PlaysLikeNow) {
            info->plays_like_front = number(plays->Front);
            info->plays_like_centre = number(plays->Center);
            info->plays_like_back = number(plays->Back);
        }
        return GV_OK;
    });
}

gv_status gv_read_pixels(gv_viewer* viewer, unsigned char* rgba, size_t capacity, int* width,
                         int* height) {
    if (viewer == nullptr || width == nullptr || height == nullptr)
        return GV_ERROR_INVALID_ARGUMENT;
    *width = *height = 0;
    return Guarded(viewer, [&] {
        if (!viewer->renderer) return GV_ERROR_NOT_LOADED;
        *width = viewer->renderer->Width();
        *height = viewer->renderer->Height();
        // Four bytes a pixel: 1920 by 1080 needs 8294400. The sides are widened before multiplying
        // so that the product is not computed in int.
        const std::size_t size =
            static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height) * 4;
        // Width and height are already written, so a host can call with a null buffer to learn the
        // size, get GV_ERROR_INVALID_ARGUMENT, and call again with enough room.
        if (rgba == nullptr || capacity < size) return GV_ERROR_INVALID_ARGUMENT;
        viewer->renderer->ReadMainView(rgba);
        return GV_OK;
    });
}

long long gv_frame_count(const gv_viewer* viewer) {
    return viewer ? viewer->viewer.GetEngine().FrameCount() : 0;
}

}  // extern "C"
