// JNI bridge: the Java class com.corvasta.golfview.GolfView over the C API. Callbacks call the
// static methods of the host's OrbelPlayerCallback class by name, looking it up on every call; a
// Java failure is caught, logged with its full text, and the viewer carries on.
#include "golfview/golfview.h"

#include "Bridge.h"

#include <jni.h>

#include <dlfcn.h>

#ifdef __ANDROID__
#include <android/native_window.h>
#include <android/native_window_jni.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

void Bridge::Log(std::string line) {
    if (log.size() >= kMaxLogLines) log.pop_front();
    log.push_back(std::move(line));
}

Bridge* Bridge::FromHandle(jlong handle) {
    return reinterpret_cast<Bridge*>(static_cast<std::intptr_t>(handle));
}

namespace {

constexpr const char* kCallbackClass = "com/corvasta/golf/orbelcallback/OrbelPlayerCallback";
JavaVM* g_vm = nullptr;
// GolfView itself, found when the library loads (by the loader that loaded GolfView).
jclass g_golfView = nullptr;
jmethodID g_makeHoleInfo = nullptr;

JNIEnv* CurrentEnv() {
    JNIEnv* env = nullptr;
    if (g_vm == nullptr ||
        g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        return nullptr;
    }
    return env;
}

std::string ToUtf8(JNIEnv* env, jstring text) {
    if (text == nullptr) return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (chars == nullptr) return {};
    std::string out(chars);
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

// The throwable's type, message and stack trace, as printStackTrace writes them.
std::string ThrowableText(JNIEnv* env, jthrowable error) {
    std::string text = "unknown Java error";
    if (env->PushLocalFrame(16) != JNI_OK) return text;
    jclass writerClass = env->FindClass("java/io/StringWriter");
    jclass printClass = env->FindClass("java/io/PrintWriter");
    jclass throwableClass = env->FindClass("java/lang/Throwable");
    // Every call is checked: -Xcheck:jni holds a host to that, and a failure here only loses
    // the text, never the viewer.
    auto failed = [env] {
        if (!env->ExceptionCheck()) return false;
        env->ExceptionClear();
        return true;
    };
    if (writerClass && printClass && throwableClass && !failed()) {
        jobject writer =
            env->NewObject(writerClass, env->GetMethodID(writerClass, "<init>", "()V"));
        jobject printer =
            writer && !failed()
                ? env->NewObject(printClass,
                                 env->GetMethodID(printClass, "<init>", "(Ljava/io/Writer;)V"),
                                 writer)
                : nullptr;
        if (printer && !failed()) {
            env->CallVoidMethod(
                error,
                env->GetMethodID(throwableClass, "printStackTrace", "(Ljava/io/PrintWriter;)V"),
                printer);
            if (!failed())
                env->CallVoidMethod(printer, env->GetMethodID(printClass, "flush", "()V"));
            if (!failed()) {
                auto written = static_cast<jstring>(env->CallObjectMethod(
                    writer, env->GetMethodID(writerClass, "toString", "()Ljava/lang/String;")));
                if (!failed() && written) text = ToUtf8(env, written);
            }
        }
    }
    env->ExceptionClear();
    env->PopLocalFrame(nullptr);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

void CallHost(Bridge* bridge, const char* method, const char* signature, const double* args,
              int count) {
    JNIEnv* env = CurrentEnv();
    if (env == nullptr) {
        bridge->Log(std::string("Cannot call ") + method + ": this thread is not attached to Java");
        return;
    }
    if (env->PushLocalFrame(8) != JNI_OK) {
        env->ExceptionClear();
        return;
    }
    jclass host = env->FindClass(kCallbackClass);
    if (host != nullptr) {
        jmethodID id = env->GetStaticMethodID(host, method, signature);
        if (id != nullptr) {
            if (count == 2) {
                env->CallStaticVoidMethod(host, id, static_cast<jdouble>(args[0]),
                                          static_cast<jdouble>(args[1]));
            } else {
                env->CallStaticVoidMethod(host, id);
            }
        }
    }
    if (jthrowable error = env->ExceptionOccurred()) {
        env->ExceptionClear();
        bridge->Log(ThrowableText(env, error));
    }
    env->PopLocalFrame(nullptr);
}

Bridge* FromHandle(jlong handle) { return Bridge::FromHandle(handle); }

jstring ToJavaString(JNIEnv* env, const std::string& text);

// A Java failure inside a listener is logged with its full text; the viewer carries on.
void LogJavaFailure(JNIEnv* env, Bridge* bridge) {
    if (jthrowable error = env->ExceptionOccurred()) {
        env->ExceptionClear();
        bridge->Log(ThrowableText(env, error));
    }
}

// GolfView.HoleInfo of what the viewer shows, or null while nothing is loaded.
jobject HoleInfoObject(JNIEnv* env, gv_viewer* viewer) {
    gv_hole_data info;
    info.struct_size = sizeof info;
    if (gv_hole_info(viewer, &info) != GV_OK || g_golfView == nullptr) return nullptr;
    jintArray holes = env->NewIntArray(info.hole_count);
    if (holes == nullptr) return nullptr;
    env->SetIntArrayRegion(holes, 0, info.hole_count, info.holes);
    // Java's HoleInfo keeps NaN for a distance there is none of.
    auto distance = [](double d) { return d < 0.0 ? std::nan("") : d; };
    jobject object = env->CallStaticObjectMethod(
        g_golfView, g_makeHoleInfo, static_cast<jint>(info.hole), holes,
        static_cast<jboolean>(info.unit == GV_UNIT_METRES), distance(info.front),
        distance(info.centre), distance(info.back), distance(info.layup));
    env->DeleteLocalRef(holes);
    return object;
}

// Calls a method of the host's listener: "loadFailed" with a reason, or "holeLoaded" with what
// the hole shows.
void CallListener(Bridge* bridge, const char* method, const char* reason) {
    JNIEnv* env = CurrentEnv();
    if (env == nullptr || bridge->listener == nullptr) return;
    if (env->PushLocalFrame(8) != JNI_OK) {
        env->ExceptionClear();
        return;
    }
    jclass type = env->GetObjectClass(bridge->listener);
    if (reason != nullptr) {
        jmethodID id = env->GetMethodID(type, method, "(Ljava/lang/String;)V");
        jstring text = id ? ToJavaString(env, reason) : nullptr;
        if (id && text) env->CallVoidMethod(bridge->listener, id, text);
    } else {
        jmethodID id =
            env->GetMethodID(type, method, "(Lcom/corvasta/golfview/GolfView$HoleInfo;)V");
        jobject info = id ? HoleInfoObject(env, bridge->viewer) : nullptr;
        if (id && !env->ExceptionCheck()) env->CallVoidMethod(bridge->listener, id, info);
    }
    LogJavaFailure(env, bridge);
    env->PopLocalFrame(nullptr);
}

// The X11 window of a showing AWT component, through JAWT (loaded from the JDK's own library).
// Zero, with the reason, when it has none yet.
std::uintptr_t AwtWindow(JNIEnv* env, jobject component, const std::string& jawtLibrary,
                         std::string& error) {
    // jawt.h's types, kept to what is read: the JDK's jawt_md.h would pull in X11's headers.
    struct Jawt;
    struct DrawingSurfaceInfo {
        void* platformInfo;  // on X11: starts with the Drawable
    };
    struct DrawingSurface {
        JNIEnv* env;
        jobject target;
        jint(JNICALL* Lock)(DrawingSurface*);
        DrawingSurfaceInfo*(JNICALL* GetDrawingSurfaceInfo)(DrawingSurface*);
        void(JNICALL* FreeDrawingSurfaceInfo)(DrawingSurfaceInfo*);
        void(JNICALL* Unlock)(DrawingSurface*);
    };
    struct Jawt {
        jint version;
        DrawingSurface*(JNICALL* GetDrawingSurface)(JNIEnv*, jobject);
        void(JNICALL* FreeDrawingSurface)(DrawingSurface*);
        void(JNICALL* Lock)(JNIEnv*);
        void(JNICALL* Unlock)(JNIEnv*);
        jobject(JNICALL* GetComponent)(JNIEnv*, void*);
    };
    constexpr jint kJawtVersion14 = 0x00010004;
    constexpr jint kLockError = 0x00000001;
    void* library = ::dlopen(jawtLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    using GetAwt = jboolean(JNICALL*)(JNIEnv*, Jawt*);
    const auto getAwt =
        library ? reinterpret_cast<GetAwt>(::dlsym(library, "JAWT_GetAWT")) : nullptr;
    Jawt awt{};
    awt.version = kJawtVersion14;
    if (getAwt == nullptr || getAwt(env, &awt) == JNI_FALSE) {
        error = "no AWT native interface in " + jawtLibrary;
        return 0;
    }
    DrawingSurface* surface = awt.GetDrawingSurface(env, component);
    if (surface == nullptr) {
        error = "the component has no drawing surface";
        return 0;
    }
    std::uintptr_t window = 0;
    if ((surface->Lock(surface) & kLockError) == 0) {
        if (DrawingSurfaceInfo* info = surface->GetDrawingSurfaceInfo(surface)) {
            if (info->platformInfo != nullptr)
                window = *static_cast<unsigned long*>(info->platformInfo);
            surface->FreeDrawingSurfaceInfo(info);
        }
        surface->Unlock(surface);
    }
    awt.FreeDrawingSurface(surface);
    if (window == 0) error = "the component is not showing yet";
    return window;
}

void ReleaseAndroidWindow(Bridge* bridge) {
#ifdef __ANDROID__
    if (bridge->androidWindow != nullptr)
        ANativeWindow_release(static_cast<ANativeWindow*>(bridge->androidWindow));
#endif
    bridge->androidWindow = nullptr;
}

// A Java string from UTF-8 bytes; unlike NewStringUTF it accepts any byte sequence.
jstring ToJavaString(JNIEnv* env, const std::string& text) {
    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(text.size()));
    if (bytes == nullptr) return nullptr;
    env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()),
                            reinterpret_cast<const jbyte*>(text.data()));
    jclass stringClass = env->FindClass("java/lang/String");
    jstring charset = env->NewStringUTF("UTF-8");
    auto result = static_cast<jstring>(env->NewObject(
        stringClass, env->GetMethodID(stringClass, "<init>", "([BLjava/lang/String;)V"), bytes,
        charset));
    env->DeleteLocalRef(charset);
    env->DeleteLocalRef(stringClass);
    env->DeleteLocalRef(bytes);
    return result;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    g_vm = vm;
    JNIEnv* env = CurrentEnv();
    if (env != nullptr) {
        if (jclass local = env->FindClass("com/corvasta/golfview/GolfView")) {
            g_golfView = static_cast<jclass>(env->NewGlobalRef(local));
            g_makeHoleInfo = env->GetStaticMethodID(
                local, "makeHoleInfo", "(I[IZDDDD)Lcom/corvasta/golfview/GolfView$HoleInfo;");
            env->DeleteLocalRef(local);
        }
        env->ExceptionClear();
    }
    return JNI_VERSION_1_6;
}

JNIEXPORT jlong JNICALL Java_com_corvasta_golfview_GolfView_nativeCreate(
    JNIEnv* env, jclass, jstring privateKey, jint width, jint height, jboolean drawOffscreen,
    jstring fontPath, jboolean trueShape, jboolean presentNewPicturesOnly, jboolean golferView) {
    auto bridge = std::make_unique<Bridge>();
    std::string key = ToUtf8(env, privateKey);
    const std::string font = ToUtf8(env, fontPath);
    gv_config config{};
    config.struct_size = sizeof config;
    config.private_key_xml = privateKey ? key.c_str() : nullptr;
    config.font_path = fontPath ? font.c_str() : nullptr;
    config.width = width;
    config.height = height;
    config.draw_offscreen = drawOffscreen ? 1 : 0;
    config.true_shape = trueShape ? 1 : 0;
    config.present_new_pictures_only = presentNewPicturesOnly ? 1 : 0;
    config.golfer_view = golferView ? 1 : 0;
    config.callbacks.user_data = bridge.get();
    config.callbacks.hole_loaded = [](void* u) {
        CallHost(static_cast<Bridge*>(u), "orbelHoleLoaded", "()V", nullptr, 0);
        CallListener(static_cast<Bridge*>(u), "holeLoaded", nullptr);
    };
    config.callbacks.load_failed = [](void* u, const char* reason) {
        CallListener(static_cast<Bridge*>(u), "loadFailed", reason);
    };
    config.callbacks.hole_unloaded = [](void* u) {
        CallHost(static_cast<Bridge*>(u), "orbelHoleUnloaded", "()V", nullptr, 0);
    };
    config.callbacks.settings_changed = [](void* u) {
        CallHost(static_cast<Bridge*>(u), "orbelSettingsChanged", "()V", nullptr, 0);
    };
    config.callbacks.layup_planned = [](void* u, double latitude, double longitude) {
        const double args[2] = {latitude, longitude};
        CallHost(static_cast<Bridge*>(u), "orbelLayupPlanned", "(DD)V", args, 2);
    };
    config.callbacks.log = [](void* u, const char* line) { static_cast<Bridge*>(u)->Log(line); };
    const gv_status status = gv_create(&config, &bridge->viewer);
    // The viewer keeps its own copy of the key.
    std::fill(key.begin(), key.end(), '\0');
    if (status != GV_OK) return 0;
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(bridge.release()));
}

JNIEXPORT void JNICALL Java_com_corvasta_golfview_GolfView_nativeDestroy(JNIEnv*, jclass,
                                                                         jlong handle) {
    Bridge* bridge = FromHandle(handle);
    if (bridge == nullptr) return;
    gv_destroy(bridge->viewer);
    ReleaseAndroidWindow(bridge);
    if (bridge->listener != nullptr) {
        if (JNIEnv* env = CurrentEnv()) env->DeleteGlobalRef(bridge->listener);
    }
    delete bridge;
}

JNIEXPORT void JNICALL Java_com_corvasta_golfview_GolfView_nativeSetListener(JNIEnv* env, jclass,
                                                                             jlong handle,
                                                                             jobject listener) {
    Bridge* bridge = FromHandle(handle);
    if (bridge == nullptr) return;
    if (bridge->listener != nullptr) env->DeleteGlobalRef(bridge->listener);
    bridge->listener = listener ? env->NewGlobalRef(listener) : nullptr;
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeUnload(JNIEnv*, jclass,
                                                                        jlong handle) {
    Bridge* bridge = FromHandle(handle);
    return bridge ? gv_unload_3d_view(bridge->viewer) : GV_ERROR_INVALID_ARGUMENT;
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeTouch(JNIEnv*, jclass,
                                                                       jlong handle, jint finger,
                                                                       jint phase, jdouble x,
                                                                       jdouble y) {
    Bridge* bridge = FromHandle(handle);
    if (bridge == nullptr || phase < GV_TOUCH_DOWN || phase > GV_TOUCH_CANCEL)
        return GV_ERROR_INVALID_ARGUMENT;
    return gv_touch(bridge->viewer, finger, static_cast<gv_touch_phase>(phase), x, y);
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeMouse(JNIEnv*, jclass,
                                                                       jlong handle, jdouble x,
                                                                       jdouble y, jint buttons) {
    Bridge* bridge = FromHandle(handle);
    return bridge ? gv_mouse(bridge->viewer, x, y, buttons) : GV_ERROR_INVALID_ARGUMENT;
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeSetTouchSupported(
    JNIEnv*, jclass, jlong handle, jboolean supported) {
    Bridge* bridge = FromHandle(handle);
    return bridge ? gv_set_touch_supported(bridge->viewer, supported ? 1 : 0)
                  : GV_ERROR_INVALID_ARGUMENT;
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeSetLocationPermission(
    JNIEnv*, jclass, jlong handle, jboolean granted) {
    Bridge* bridge = FromHandle(handle);
    return bridge ? gv_set_location_permission(bridge->viewer, granted ? 1 : 0)
                  : GV_ERROR_INVALID_ARGUMENT;
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativePushLocation(JNIEnv*, jclass,
                                                                              jlong handle,
                                                                              jdouble latitude,
                                                                              jdouble longitude) {
    Bridge* bridge = FromHandle(handle);
    return bridge ? gv_push_location(bridge->viewer, latitude, longitude)
                  : GV_ERROR_INVALID_ARGUMENT;
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeFly(JNIEnv*, jclass,
                                                                     jlong handle) {
    Bridge* bridge = FromHandle(handle);
    return bridge ? gv_fly(bridge->viewer) : GV_ERROR_INVALID_ARGUMENT;
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeToggleInputMode(JNIEnv*, jclass,
                                                                                 jlong handle) {
    Bridge* bridge = FromHandle(handle);
    return bridge ? gv_toggle_input_mode(bridge->viewer) : GV_ERROR_INVALID_ARGUMENT;
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeAttachSurface(
    JNIEnv* env, jclass, jlong handle, jobject surface, jint width, jint height,
    jstring jawtLibrary) {
    Bridge* bridge = FromHandle(handle);
    if (bridge == nullptr || surface == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    void* window = nullptr;
    std::string error;
    if (jawtLibrary != nullptr) {
        window = reinterpret_cast<void*>(AwtWindow(env, surface, ToUtf8(env, jawtLibrary), error));
    } else {
#ifdef __ANDROID__
        ReleaseAndroidWindow(bridge);
        bridge->androidWindow = ANativeWindow_fromSurface(env, surface);
        window = bridge->androidWindow;
        if (window == nullptr) error = "the object is no android.view.Surface";
#else
        error = "the object is no surface this platform draws into (a java.awt.Canvas)";
#endif
    }
    if (window == nullptr) {
        bridge->Log("Cannot draw into the surface: " + error);
        return GV_ERROR_NO_RENDERER;
    }
    return gv_attach_native_window(bridge->viewer, window, width, height);
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeResize(JNIEnv*, jclass,
                                                                        jlong handle, jint width,
                                                                        jint height) {
    Bridge* bridge = FromHandle(handle);
    return bridge ? gv_resize(bridge->viewer, width, height) : GV_ERROR_INVALID_ARGUMENT;
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeDetachSurface(JNIEnv*, jclass,
                                                                               jlong handle) {
    Bridge* bridge = FromHandle(handle);
    if (bridge == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    const gv_status status = gv_detach_native_window(bridge->viewer);
    ReleaseAndroidWindow(bridge);
    return status;
}

JNIEXPORT jintArray JNICALL Java_com_corvasta_golfview_GolfView_nativeSnapshot(JNIEnv* env, jclass,
                                                                               jlong handle,
                                                                               jintArray size) {
    Bridge* bridge = FromHandle(handle);
    if (bridge == nullptr || size == nullptr || env->GetArrayLength(size) < 2) return nullptr;
    int width = 0, height = 0;
    if (gv_read_pixels(bridge->viewer, nullptr, 0, &width, &height) == GV_ERROR_NOT_LOADED ||
        width <= 0 || height <= 0) {
        return nullptr;
    }
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<unsigned char> rgba(count * 4);
    if (gv_read_pixels(bridge->viewer, rgba.data(), rgba.size(), &width, &height) != GV_OK)
        return nullptr;
    std::vector<jint> argb(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* p = &rgba[i * 4];
        argb[i] = static_cast<jint>((std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                                    (std::uint32_t{p[1]} << 8) | std::uint32_t{p[2]});
    }
    jintArray out = env->NewIntArray(static_cast<jsize>(count));
    if (out == nullptr) return nullptr;
    env->SetIntArrayRegion(out, 0, static_cast<jsize>(count), argb.data());
    const jint dims[2] = {width, height};
    env->SetIntArrayRegion(size, 0, 2, dims);
    return out;
}

JNIEXPORT jobject JNICALL Java_com_corvasta_golfview_GolfView_nativeHoleInfo(JNIEnv* env, jclass,
                                                                             jlong handle) {
    Bridge* bridge = FromHandle(handle);
    return bridge ? HoleInfoObject(env, bridge->viewer) : nullptr;
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeSendMessage(JNIEnv* env, jclass,
                                                                             jlong handle,
                                                                             jstring method,
                                                                             jstring text) {
    Bridge* bridge = FromHandle(handle);
    if (bridge == nullptr || method == nullptr || text == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    const std::string methodName = ToUtf8(env, method);
    const std::string body = ToUtf8(env, text);
    return gv_send_message(bridge->viewer, GV_ENTRY_OBJECT, methodName.c_str(), body.c_str());
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeTick(JNIEnv*, jclass, jlong handle,
                                                                      jdouble delta) {
    Bridge* bridge = FromHandle(handle);
    return bridge ? gv_tick(bridge->viewer, delta) : GV_ERROR_INVALID_ARGUMENT;
}

JNIEXPORT jlong JNICALL Java_com_corvasta_golfview_GolfView_nativeFrameCount(JNIEnv*, jclass,
                                                                             jlong handle) {
    Bridge* bridge = FromHandle(handle);
    return bridge ? gv_frame_count(bridge->viewer) : 0;
}

JNIEXPORT jobjectArray JNICALL Java_com_corvasta_golfview_GolfView_nativeTakeLog(JNIEnv* env,
                                                                                 jclass,
                                                                                 jlong handle) {
    Bridge* bridge = FromHandle(handle);
    jclass stringClass = env->FindClass("java/lang/String");
    const jsize count = bridge ? static_cast<jsize>(bridge->log.size()) : 0;
    jobjectArray lines = env->NewObjectArray(count, stringClass, nullptr);
    if (lines == nullptr) return nullptr;
    for (jsize i = 0; i < count; ++i) {
        jstring line = ToJavaString(env, bridge->log[static_cast<std::size_t>(i)]);
        if (line == nullptr) return nullptr;
        env->SetObjectArrayElement(lines, i, line);
        env->DeleteLocalRef(line);
    }
    if (bridge) bridge->log.clear();
    return lines;
}

}  // extern "C"
