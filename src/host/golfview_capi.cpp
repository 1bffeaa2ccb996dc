#include "golfview/golfview.h"
#include "platform/render/GlRenderer.h"

#include "camera/MovementController.h"
#include "host/CApiInternal.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"
#include "platform/base/ErrorText.h"
#include "platform/engine/HostBridge.h"
#include "platform/io/Json.h"

#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using golfview::Viewer;

// Turns the host-class calls of the viewer into the host's C callbacks.
class CallbackBridge final : public golfview::platform::HostBridge {
public:
    explicit CallbackBridge(const gv_callbacks& callbacks) : _callbacks(callbacks) {}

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

private:
    gv_callbacks _callbacks;
};

}  // namespace

struct gv_viewer {
    explicit gv_viewer(const gv_config& config)
        : bridge(config.callbacks), viewer(MakeConfig(config), &bridge) {
        if (config.callbacks.log) {
            auto log = config.callbacks.log;
            void* user = config.callbacks.user_data;
            viewer.GetEngine().GetLog().AddSink(
                [log, user](std::string_view line) { log(user, std::string(line).c_str()); });
        }
    }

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
        return out;
    }

    CallbackBridge bridge;
    Viewer viewer;
    // Declared last: the drawing goes before the viewer it draws.
    std::unique_ptr<golfview::platform::GlRenderer> renderer;
};

namespace {

// Runs a call into the viewer so that no exception leaves the C API.
template <class F>
gv_status Guarded(gv_viewer* viewer, F&& body) {
    if (viewer == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    auto& engine = viewer->viewer.GetEngine();
    golfview::platform::Engine::Scope scope(engine);
    try {
        return body();
    } catch (const golfview::platform::JsonError& e) {
        engine.GetLog().Write(e.what());
        return GV_ERROR_INVALID_JSON;
    } catch (...) {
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
        switch (viewer->viewer.SendMessage(object, method, text ? text : "")) {
            case Viewer::MessageResult::Delivered:
                return GV_OK;
            case Viewer::MessageResult::NoSuchObject:
                return GV_ERROR_NO_SUCH_OBJECT;
            case Viewer::MessageResult::NoSuchMethod:
                return GV_ERROR_NO_SUCH_METHOD;
        }
        return GV_ERROR_INTERNAL;
    });
}

gv_status DeliverJson(gv_viewer* viewer, const char* method, const char* json) {
    if (json == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    return Deliver(viewer, GV_ENTRY_OBJECT, method, json);
}

}  // namespace

golfview::Viewer* golfview::ViewerOf(gv_viewer* viewer) {
    return viewer ? &viewer->viewer : nullptr;
}

extern "C" {

const char* gv_version(void) { return "0.1.0"; }

const char* gv_status_text(gv_status status) {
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
    }
    return "unknown status";
}

gv_status gv_create(const gv_config* config, gv_viewer** out_viewer) {
    if (out_viewer == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    *out_viewer = nullptr;
    try {
        const gv_config empty{};
        *out_viewer = new gv_viewer(config ? *config : empty);
        return GV_OK;
    } catch (...) {
        golfview::platform::AppLog().Write(
            golfview::platform::FullErrorText(std::current_exception()));
        return GV_ERROR_INTERNAL;
    }
}

void gv_destroy(gv_viewer* viewer) {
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

gv_status gv_show_hole(gv_viewer* viewer, const char* preferences_json) {
    return DeliverJson(viewer, "ShowHole", preferences_json);
}

gv_status gv_update_settings(gv_viewer* viewer, const char* preferences_json) {
    return DeliverJson(viewer, "UpdateSettings", preferences_json);
}

gv_status gv_unload_3d_view(gv_viewer* viewer) {
    return Deliver(viewer, GV_ENTRY_OBJECT, "Unload3DView", "");
}

gv_status gv_tick(gv_viewer* viewer, double delta_seconds) {
    return Guarded(viewer, [&] {
        viewer->viewer.Tick(delta_seconds);
        if (viewer->renderer) viewer->renderer->Present();
        return GV_OK;
    });
}

gv_status gv_attach_native_window(gv_viewer* viewer, void* native_window, int width, int height) {
    if (viewer == nullptr || native_window == nullptr || width <= 0 || height <= 0)
        return GV_ERROR_INVALID_ARGUMENT;
    return Guarded(viewer, [&] {
        auto& engine = viewer->viewer.GetEngine();
        engine.SetRenderHook(nullptr);
        viewer->renderer.reset();
        std::string error;
        auto renderer = golfview::platform::GlRenderer::CreateForNativeWindow(native_window, width,
                                                                              height, error);
        if (!renderer) {
            engine.GetLog().Write("Cannot draw into the window: " + error);
            return GV_ERROR_NO_RENDERER;
        }
        viewer->renderer = std::move(renderer);
        engine.GetInput().SetScreenSize(width, height);
        golfview::platform::GlRenderer* gl = viewer->renderer.get();
        engine.SetRenderHook([gl, &engine] { gl->RenderCameras(engine); });
        return GV_OK;
    });
}

gv_status gv_resize(gv_viewer* viewer, int width, int height) {
    if (viewer == nullptr || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return GV_ERROR_INVALID_ARGUMENT;
    }
    return Guarded(viewer, [&] {
        viewer->viewer.GetEngine().GetInput().SetScreenSize(width, height);
        if (viewer->renderer) viewer->renderer->Resize(width, height);
        return GV_OK;
    });
}

gv_status gv_detach_native_window(gv_viewer* viewer) {
    return Guarded(viewer, [&] {
        viewer->viewer.GetEngine().SetRenderHook(nullptr);
        viewer->renderer.reset();
        return GV_OK;
    });
}

gv_status gv_touch(gv_viewer* viewer, int finger, gv_touch_phase phase, double x, double y) {
    if (viewer == nullptr || !std::isfinite(x) || !std::isfinite(y))
        return GV_ERROR_INVALID_ARGUMENT;
    golfview::platform::Input& input = viewer->viewer.GetEngine().GetInput();
    const golfview::platform::Vector2 position(static_cast<float>(x), static_cast<float>(y));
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
    return GV_ERROR_INVALID_ARGUMENT;
}

gv_status gv_mouse(gv_viewer* viewer, double x, double y, int buttons) {
    if (viewer == nullptr || !std::isfinite(x) || !std::isfinite(y))
        return GV_ERROR_INVALID_ARGUMENT;
    golfview::platform::Input& input = viewer->viewer.GetEngine().GetInput();
    input.MouseMove({static_cast<float>(x), static_cast<float>(y)});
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
    if (viewer == nullptr || !std::isfinite(latitude) || !std::isfinite(longitude) ||
        std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0) {
        return GV_ERROR_INVALID_ARGUMENT;
    }
    viewer->viewer.GetEngine().GetPushedLocation().Push(static_cast<float>(latitude),
                                                        static_cast<float>(longitude));
    return GV_OK;
}

long long gv_frame_count(const gv_viewer* viewer) {
    return viewer ? viewer->viewer.GetEngine().FrameCount() : 0;
}

}  // extern "C"
