// JNI bridge: the Java class com.corvasta.golfview.GolfView over the C API. Every answer calls
// the static method of the host's OrbelPlayerCallback class by name, looking the class up on
// every call, then the viewer's listener; a Java failure is caught, logged with its full text,
// and the viewer carries on.
#include "golfview/golfview.h"

#include "Bridge.h"
#include "JavaText.h"

#include <jni.h>

#include <dlfcn.h>

#ifdef __ANDROID__
#include <android/native_window.h>
#include <android/native_window_jni.h>
#endif

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Makes room before adding, so the log never holds more than kMaxLogLines: with 1000 lines in it,
// the next one pushes out the oldest and the count stays at 1000.
void Bridge::Log(std::string line) {
    if (log.size() >= kMaxLogLines) log.pop_front();
    log.push_back(std::move(line));
}

Bridge* Bridge::FromHandle(jlong handle) {
    // The handle is the bridge's address as nativeCreate returned it. Zero becomes null, which
    // callers test for; any other value is taken as it is, so a handle must not be used once its
    // bridge has been freed.
    return reinterpret_cast<Bridge*>(static_cast<std::intptr_t>(handle));
}

namespace {
// Declared ahead because Close needs it before its definition further down.
void ReleaseAndroidWindow(Bridge* bridge);
}  // namespace

void Bridge::Close(JNIEnv* env, Bridge* bridge) {
    // With one call under way, a close from its answer only sets the flag. When that call returns,
    // ~BridgeCall brings the count from 1 to 0 and calls Close again, which now gets past this
    // test. With nested calls the count goes 2, 1, 0 and only the outermost one destroys. Asking
    // twice sets the same flag again.
    if (bridge->calls > 0) {
        // From an answer: the C API and the answer's caller still hold the bridge.
        bridge->closeAsked = true;
        return;
    }
    // The viewer goes first: it was given the bridge as its user data and may have been attached
    // to the window, so both must outlive it.
    gv_destroy(bridge->viewer);
    ReleaseAndroidWindow(bridge);
    if (bridge->self != nullptr && env != nullptr) env->DeleteWeakGlobalRef(bridge->self);
    delete bridge;
}

namespace {

constexpr const char* kCallbackClass = "com/corvasta/golf/orbelcallback/OrbelPlayerCallback";
// Set once in JNI_OnLoad. The C API hands an answer only its user pointer, so CurrentEnv gets the
// JNIEnv from here.
JavaVM* g_vm = nullptr;
// GolfView itself, found when the library loads (by the loader that loaded GolfView).
jclass g_golfView = nullptr;
// This ID and the field ID below are valid only while the class stays loaded, which the global
// reference in g_golfView ensures.
jmethodID g_makeHoleInfo = nullptr;
jfieldID g_listenerField = nullptr;
// The methods of GolfView.Listener.
struct ListenerMethods {
    // An ID stays null when JNI_OnLoad does not find its method, and CallListener then skips that
    // answer.
    jmethodID holeLoaded = nullptr;
    jmethodID holeUnloaded = nullptr;
    jmethodID settingsChanged = nullptr;
    jmethodID layupPlanned = nullptr;
    jmethodID loadFailed = nullptr;
} g_listener;

// A JNIEnv belongs to one thread, so it is asked for at each answer instead of being stored.
// GetEnv does not attach a thread: one that Java does not know gets null here.
JNIEnv* CurrentEnv() {
    JNIEnv* env = nullptr;
    if (g_vm == nullptr ||
        g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        return nullptr;
    }
    return env;
}

// The throwable's type, message and stack trace, as printStackTrace writes them.
std::string ThrowableText(JNIEnv* env, jthrowable error) {
    // Returned as it stands when a step below fails, so the caller has a line to log either way.
    std::string text = "unknown Java error";
    if (env->PushLocalFrame(16) != JNI_OK) return text;
    jclass writerClass = env->FindClass("java/io/StringWriter");
    jclass printClass = env->FindClass("java/io/PrintWriter");
    jclass throwableClass = env->FindClass("java/lang/Throwable");
    // Every call is checked: -Xcheck:jni holds a host to that, and a failure here only loses
    // the text, never the viewer.
    auto failed = [env] {
        // Tells whether the last call threw and clears the exception, because most JNI functions
        // must not be called with one pending.
        if (!env->ExceptionCheck()) return false;
        env->ExceptionClear();
        return true;
    };
    if (writerClass && printClass && throwableClass && !failed()) {
        jobject writer =
            env->NewObject(writerClass, env->GetMethodID(writerClass, "<init>", "()V"));
        // With no writer the test stops before failed() runs, so its exception stays pending until
        // the final ExceptionClear.
        jobject printer =
            writer && !failed()
                ? env->NewObject(printClass,
                                 env->GetMethodID(printClass, "<init>", "(Ljava/io/Writer;)V"),
                                 writer)
                : nullptr;
        if (printer && !failed()) {
            // The caller must have cleared the throwable already: it is used here as a plain
            // object, and these calls could not be made while it was still pending.
            env->CallVoidMethod(
                error,
                env->GetMethodID(throwableClass, "printStackTrace", "(Ljava/io/PrintWriter;)V"),
                printer);
            // Flushed so that text still held by the PrintWriter reaches the StringWriter before
            // it is read.
            if (!failed())
                env->CallVoidMethod(printer, env->GetMethodID(printClass, "flush", "()V"));
            if (!failed()) {
                auto written = static_cast<jstring>(env->CallObjectMethod(
                    writer, env->GetMethodID(writerClass, "toString", "()Ljava/lang/String;")));
                // Copied into a std::string, so the text outlives the local frame that holds the
                // Java string.
                if (!failed() && written) text = ToUtf8(env, written);
            }
        }
    }
    // Clears what the short-circuited tests above left pending, such as a class that was not
    // found, in which case failed() was never reached.
    env->ExceptionClear();
    env->PopLocalFrame(nullptr);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Calls the host class's static method of an answer. A viewer closed by an earlier answer of the
// same call hears nothing more.
void CallHost(Bridge* bridge, const char* method, const char* signature, const double* args,
              int count) {
    if (bridge->closeAsked) return;
    JNIEnv* env = CurrentEnv();
    if (env == nullptr) {
        // Without a JNIEnv no Java call can be made, so the line in the bridge's log is the only
        // trace of this answer.
        bridge->Log(std::string("Cannot call ") + method + ": this thread is not attached to Java");
        return;
    }
    // The frame frees the class and throwable references at the end of each answer. Otherwise they
    // would stay until the thread returned to Java, and pile up if one native call gave many
    // answers.
    if (env->PushLocalFrame(8) != JNI_OK) {
        env->ExceptionClear();
        return;
    }
    // A host without this class gets a pending NoClassDefFoundError here, which is logged below
    // like an exception thrown by the method itself.
    jclass host = env->FindClass(kCallbackClass);
    if (host != nullptr) {
        jmethodID id = env->GetStaticMethodID(host, method, signature);
        if (id != nullptr) {
            // The count picks the form of the call and must agree with the signature: 2 goes with
            // "(DD)V", anything else is called without arguments. With a count of 0, args is not
            // read and may be null. An answer with another set of arguments needs a branch of its
            // own.
            if (count == 2) {
                env->CallStaticVoidMethod(host, id, static_cast<jdouble>(args[0]),
                                          static_cast<jdouble>(args[1]));
            } else {
                env->CallStaticVoidMethod(host, id);
            }
        }
    }
    // One place catches all three failures: class not found, method not found, or the method
    // threw. The local reference stays usable after the clear, which has to come before
    // ThrowableText makes its own JNI calls.
    if (jthrowable error = env->ExceptionOccurred()) {
        env->ExceptionClear();
        bridge->Log(ThrowableText(env, error));
    }
    env->PopLocalFrame(nullptr);
}

// A Java failure inside a listener is logged with its full text; the viewer carries on.
void LogJavaFailure(JNIEnv* env, Bridge* bridge) {
    // Also catches failures from preparing the arguments, such as an array that could not be
    // allocated, since CallListener runs it after the whole callback.
    if (jthrowable error = env->ExceptionOccurred()) {
        env->ExceptionClear();
        bridge->Log(ThrowableText(env, error));
    }
}

// GolfView.HoleInfo of what the viewer shows, or null while nothing is loaded.
jobject HoleInfoObject(JNIEnv* env, gv_viewer* viewer) {
    gv_hole_data info;
    // Set before the call because the C API takes the size of the struct from this field.
    info.struct_size = sizeof info;
    // Also null when GolfView was not found at load time, since there is then no class to call
    // makeHoleInfo on.
    if (gv_hole_info(viewer, &info) != GV_OK || g_golfView == nullptr) return nullptr;
    jintArray holes = env->NewIntArray(info.hole_count);
    if (holes == nullptr) return nullptr;
    env->SetIntArrayRegion(holes, 0, info.hole_count, info.holes);
    // Java's HoleInfo keeps NaN for a distance there is none of.
    auto distance = [](double d) { return d < 0.0 ? std::nan("") : d; };
    // Java receives a bare double[], so position alone says which distance is which: a change of
    // order or count here must be matched in makeHoleInfo. Only values below zero turn into NaN:
    // -1.0 becomes NaN, while 0.0 and 152.5 pass unchanged.
    const jdouble distances[] = {distance(info.front),
                                 distance(info.centre),
                                 distance(info.back),
                                 distance(info.layup),
                                 distance(info.plays_like_front),
                                 distance(info.plays_like_centre),
                                 distance(info.plays_like_back),
                                 distance(info.plays_like_layup)};
    constexpr jsize count = sizeof distances / sizeof distances[0];
    jdoubleArray numbers = env->NewDoubleArray(count);
    if (numbers == nullptr) {
        // An OutOfMemoryError is pending here, and DeleteLocalRef is among the few JNI functions
        // allowed in that state.
        env->DeleteLocalRef(holes);
        return nullptr;
    }
    env->SetDoubleArrayRegion(numbers, 0, count, distances);
    // If makeHoleInfo throws, the exception is left pending for the caller: HoleLoaded checks for
    // it before calling the listener, and nativeHoleInfo lets it reach Java.
    jobject object =
        env->CallStaticObjectMethod(g_golfView, g_makeHoleInfo, static_cast<jint>(info.hole), holes,
                                    static_cast<jboolean>(info.unit == GV_UNIT_METRES), numbers);
    env->DeleteLocalRef(numbers);
    env->DeleteLocalRef(holes);
    return object;
}

// Calls `method` of the viewer's listener, if it has one, through `call(env, listener, view)`
// inside a local frame of its own. A viewer closed by the host class's answer or an earlier one
// hears nothing more.
template <class Call>
void CallListener(Bridge* bridge, jmethodID method, Call&& call) {
    if (bridge->closeAsked || method == nullptr || g_listenerField == nullptr) return;
    JNIEnv* env = CurrentEnv();
    if (env == nullptr) return;
    if (env->PushLocalFrame(8) != JNI_OK) {
        env->ExceptionClear();
        return;
    }
    // Turns the weak reference into a strong one for the length of the call, so the GolfView
    // cannot be collected midway. It gives null when the view is already collected, and also
    // during gv_create, because nativeCreate sets self only afterwards; in both cases no listener
    // is called.
    jobject view = env->NewLocalRef(bridge->self);
    // The field is read at each answer, so a listener set or removed in Java counts from the next
    // answer on.
    jobject listener = view ? env->GetObjectField(view, g_listenerField) : nullptr;
    if (listener != nullptr) call(env, listener, view);
    // Has to run before control goes back to the C API, which may give another answer that makes
    // JNI calls of its own.
    LogJavaFailure(env, bridge);
    env->PopLocalFrame(nullptr);
}

// The five answers: the host class's method (where it has one), then the listener's.
void HoleLoaded(void* user) {
    auto* bridge = static_cast<Bridge*>(user);
    CallHost(bridge, "orbelHoleLoaded", "()V", nullptr, 0);
    CallListener(bridge, g_listener.holeLoaded, [bridge](JNIEnv* env, jobject l, jobject view) {
        // Without an exception a null info is still passed on, so the listener can be called with
        // null when gv_hole_info has nothing to give.
        jobject info = HoleInfoObject(env, bridge->viewer);
        if (!env->ExceptionCheck()) env->CallVoidMethod(l, g_listener.holeLoaded, view, info);
    });
}

void HoleUnloaded(void* user) {
    auto* bridge = static_cast<Bridge*>(user);
    CallHost(bridge, "orbelHoleUnloaded", "()V", nullptr, 0);
    CallListener(bridge, g_listener.holeUnloaded, [](JNIEnv* env, jobject l, jobject view) {
        env->CallVoidMethod(l, g_listener.holeUnloaded, view);
    });
}

void SettingsChanged(void* user) {
    auto* bridge = static_cast<Bridge*>(user);
    CallHost(bridge, "orbelSettingsChanged", "()V", nullptr, 0);
    CallListener(bridge, g_listener.settingsChanged, [](JNIEnv* env, jobject l, jobject view) {
        env->CallVoidMethod(l, g_listener.settingsChanged, view);
    });
}

void LayupPlanned(void* user, double latitude, double longitude) {
    auto* bridge = static_cast<Bridge*>(user);
    // CallHost takes its arguments as an array, while the listener's call below uses the two
    // values directly.
    const double args[2] = {latitude, longitude};
    CallHost(bridge, "orbelLayupPlanned", "(DD)V", args, 2);
    CallListener(bridge, g_listener.layupPlanned, [&](JNIEnv* env, jobject l, jobject view) {
        env->CallVoidMethod(l, g_listener.layupPlanned, view, static_cast<jdouble>(latitude),
                            static_cast<jdouble>(longitude));
    });
}

void LoadFailed(void* user, const char* reason) {
    auto* bridge = static_cast<Bridge*>(user);
    // There is no CallHost here, so a view without a listener does not pass the failure on to Java
    // through this answer.
    CallListener(bridge, g_listener.loadFailed, [reason](JNIEnv* env, jobject l, jobject view) {
        // A null reason reaches Java as an empty string. If the string cannot be made the listener
        // is not called, and any exception from that is logged by CallListener.
        jstring text = ToJavaString(env, reason ? reason : "");
        if (text != nullptr) env->CallVoidMethod(l, g_listener.loadFailed, view, text);
    });
}

// Runs `body` on the bridge of `handle` as one call into its viewer; `none` without a viewer.
template <class R, class Body>
R WithBridge(JNIEnv* env, jlong handle, R none, Body&& body) {
    Bridge* bridge = Bridge::FromHandle(handle);
    // A viewer marked for closing counts as gone, so Java code that closes it in an answer and
    // then calls it again gets `none`.
    if (bridge == nullptr || bridge->closeAsked) return none;
    // Lives until the result of `body` has been computed, so a deferred close runs after the last
    // use of the viewer. The counter and the flag are plain fields without a lock, so calls into
    // one viewer must not overlap on different threads.
    const BridgeCall call(env, bridge);
    return body(*bridge);
}

// The X11 window of a showing AWT component, through JAWT (loaded from the JDK's own library).
// Zero, with the reason, when it has none yet.
std::uintptr_t AwtWindow(JNIEnv* env, jobject component, const std::string& jawtLibrary,
                         std::string& error) {
    // jawt.h's types, kept to what is read: the JDK's jawt_md.h would pull in X11's headers.
    struct Jawt;
    // These structs are read by position, so the order and types of their members must match the
    // JDK's. Members past the last one used can be left out, because the JDK allocates this one.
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
    // This one is allocated here and filled by the JDK, so it needs all the members of the
    // requested version, including those this code does not call.
    struct Jawt {
        jint version;
        DrawingSurface*(JNICALL* GetDrawingSurface)(JNIEnv*, jobject);
        void(JNICALL* FreeDrawingSurface)(DrawingSurface*);
        void(JNICALL* Lock)(JNIEnv*);
        void(JNICALL* Unlock)(JNIEnv*);
        jobject(JNICALL* GetComponent)(JNIEnv*, void*);
    };
    // The major version is in the upper 16 bits and the minor in the lower: 0x0001 and 0x0004 make
    // 1.4.
    constexpr jint kJawtVersion14 = 0x00010004;
    constexpr jint kLockError = 0x00000001;
    void* library = ::dlopen(jawtLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    using GetAwt = jboolean(JNICALL*)(JNIEnv*, Jawt*);
    // A library that did not load and a missing symbol both end as null here, so the one test
    // below covers them.
    const auto getAwt =
        library ? reinterpret_cast<GetAwt>(::dlsym(library, "JAWT_GetAWT")) : nullptr;
    Jawt awt{};
    // Must be set before JAWT_GetAWT, which reads the requested version and fills in the function
    // pointers for it.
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
    // Lock returns a set of bits, and only the error bit means the lock was not taken. Other bits
    // may be set on a good lock, so comparing the whole result with zero would turn down usable
    // surfaces.
    if ((surface->Lock(surface) & kLockError) == 0) {
        // What is taken must be given back in reverse: the info first, then the lock, then the
        // surface. Unlock belongs inside the branch because a failed Lock leaves nothing to
        // unlock.
        if (DrawingSurfaceInfo* info = surface->GetDrawingSurfaceInfo(surface)) {
            // The Drawable is an unsigned long at the very start of the platform info. Its value
            // is copied out, as the info is freed on the next line.
            if (info->platformInfo != nullptr)
                window = *static_cast<unsigned long*>(info->platformInfo);
            surface->FreeDrawingSurfaceInfo(info);
        }
        surface->Unlock(surface);
    }
    awt.FreeDrawingSurface(surface);
    // A failed lock, a missing info and a zero Drawable all leave window at 0 and share this
    // message.
    if (window == 0) error = "the component is not showing yet";
    return window;
}

void ReleaseAndroidWindow(Bridge* bridge) {
#ifdef __ANDROID__
    if (bridge->androidWindow != nullptr)
        ANativeWindow_release(static_cast<ANativeWindow*>(bridge->androidWindow));
#endif
    // Set to null so that a second release does nothing: a detach followed by Close gives the
    // window back once.
    bridge->androidWindow = nullptr;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    // Must come first, because CurrentEnv reads g_vm and would return null without it.
    g_vm = vm;
    JNIEnv* env = CurrentEnv();
    if (env == nullptr) return JNI_VERSION_1_6;
    if (jclass local = env->FindClass("com/corvasta/golfview/GolfView")) {
        // FindClass returns a local reference that ends with this function, so a global one is
        // kept for later calls.
        g_golfView = static_cast<jclass>(env->NewGlobalRef(local));
        // The signature reads int, int[], boolean, double[], and has to match the arguments
        // HoleInfoObject passes: hole, holes, whether the unit is metres, and the distances.
        g_makeHoleInfo = env->GetStaticMethodID(
            local, "makeHoleInfo", "(I[IZ[D)Lcom/corvasta/golfview/GolfView$HoleInfo;");
        g_listenerField =
            env->GetFieldID(local, "listener", "Lcom/corvasta/golfview/GolfView$Listener;");
        env->DeleteLocalRef(local);
    }
    // A failed lookup leaves its exception pending, which would make the next FindClass illegal.
    // It is dropped here, and the library still loads with the ID left null.
    env->ExceptionClear();
    if (jclass type = env->FindClass("com/corvasta/golfview/GolfView$Listener")) {
        constexpr const char* kView = "(Lcom/corvasta/golfview/GolfView;";
        // Every listener method takes the GolfView first, so only the rest of the signature is
        // given: "DD)V" becomes "(Lcom/corvasta/golfview/GolfView;DD)V". The exception is cleared
        // for each name, so one missing method does not stop the lookups after it.
        const auto method = [&](const char* name, const std::string& rest) {
            jmethodID id = env->GetMethodID(type, name, (kView + rest).c_str());
            env->ExceptionClear();
            return id;
        };
        g_listener.holeLoaded = method("holeLoaded", "Lcom/corvasta/golfview/GolfView$HoleInfo;)V");
        g_listener.holeUnloaded = method("holeUnloaded", ")V");
        g_listener.settingsChanged = method("settingsChanged", ")V");
        g_listener.layupPlanned = method("layupPlanned", "DD)V");
        g_listener.loadFailed = method("loadFailed", "Ljava/lang/String;)V");
        env->DeleteLocalRef(type);
    }
    env->ExceptionClear();
    return JNI_VERSION_1_6;
}

JNIEXPORT jlong JNICALL Java_com_corvasta_golfview_GolfView_nativeCreate(
    JNIEnv* env, jobject self, jstring privateKey, jint width, jint height, jboolean drawOffscreen,
    jstring fontPath, jboolean trueShape, jboolean presentNewPicturesOnly, jboolean golferView,
    jboolean elevationAids) {
    // Owned here until the viewer exists, so the failure path below frees the bridge by itself.
    auto bridge = std::make_unique<Bridge>();
    std::string key = ToUtf8(env, privateKey);
    const std::string font = ToUtf8(env, fontPath);
    gv_config config{};
    config.struct_size = sizeof config;
    // A null Java string is passed as a null pointer, not as an empty string, so the C API can
    // tell "not given" from "empty". The same holds for the font path.
    config.private_key_xml = privateKey ? key.c_str() : nullptr;
    config.font_path = fontPath ? font.c_str() : nullptr;
    config.width = width;
    config.height = height;
    config.draw_offscreen = drawOffscreen ? 1 : 0;
    config.true_shape = trueShape ? 1 : 0;
    config.present_new_pictures_only = presentNewPicturesOnly ? 1 : 0;
    config.golfer_view = golferView ? 1 : 0;
    config.elevation_aids = elevationAids ? 1 : 0;
    // The bridge's address does not change when the unique_ptr lets go of it, so this pointer
    // serves for the viewer's whole life.
    config.callbacks.user_data = bridge.get();
    config.callbacks.hole_loaded = HoleLoaded;
    config.callbacks.hole_unloaded = HoleUnloaded;
    config.callbacks.settings_changed = SettingsChanged;
    config.callbacks.layup_planned = LayupPlanned;
    config.callbacks.load_failed = LoadFailed;
    config.callbacks.log = [](void* u, const char* line) { static_cast<Bridge*>(u)->Log(line); };
    // Lines logged during this call already go to bridge->log, which the failure message below
    // relies on. The wipe that follows comes before the status test, so it runs on success and on
    // failure alike, and writes through a volatile pointer so that the compiler keeps the stores.
    const gv_status status = gv_create(&config, &bridge->viewer);
    // The viewer keeps its own copy of the key.
    for (volatile char* c = key.data(); c != key.data() + key.size(); ++c) *c = '\0';
    if (status != GV_OK) {
        std::string reason =
            std::string("golfview: the viewer could not be made (") + gv_status_text(status) + ")";
        // The bridge and its log are freed on return and Java gets no handle to ask with, so the
        // lines go into the exception's message, each after ": ".
        for (const std::string& line : bridge->log) reason += ": " + line;
        if (jclass error = env->FindClass("java/lang/IllegalStateException"))
            env->ThrowNew(error, reason.c_str());
        // Java does not see this value: the pending exception is thrown as soon as the native
        // method returns.
        return 0;
    }
    // Made only after success, so the failure path has no weak reference to delete.
    bridge->self = env->NewWeakGlobalRef(self);
    // From here on the Java side owns the bridge through the handle, and it is freed only through
    // nativeDestroy.
    return static_cast<jlong>(reinterpret_cast<std::intptr_t>(bridge.release()));
}

JNIEXPORT void JNICALL Java_com_corvasta_golfview_GolfView_nativeDestroy(JNIEnv* env, jclass,
                                                                         jlong handle) {
    // Static in Java (it gets a jclass), so it needs no living GolfView. It goes straight to Close
    // without a BridgeCall: with no other call under way the viewer is gone when this returns. A
    // zero handle does nothing.
    if (Bridge* bridge = Bridge::FromHandle(handle)) Bridge::Close(env, bridge);
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeUnload(JNIEnv* env, jobject,
                                                                        jlong handle) {
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT},
                      [](Bridge& b) { return gv_unload_3d_view(b.viewer); });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeTouch(JNIEnv* env, jobject,
                                                                       jlong handle, jint finger,
                                                                       jint phase, jdouble x,
                                                                       jdouble y) {
    // Checked before the cast, so that only values between the first and last phase become a
    // gv_touch_phase.
    if (phase < GV_TOUCH_DOWN || phase > GV_TOUCH_CANCEL) return GV_ERROR_INVALID_ARGUMENT;
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT}, [&](Bridge& b) {
        return gv_touch(b.viewer, finger, static_cast<gv_touch_phase>(phase), x, y);
    });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeMouse(JNIEnv* env, jobject,
                                                                       jlong handle, jdouble x,
                                                                       jdouble y, jint buttons) {
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT},
                      [&](Bridge& b) { return gv_mouse(b.viewer, x, y, buttons); });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeSetTouchSupported(
    JNIEnv* env, jobject, jlong handle, jboolean supported) {
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT}, [&](Bridge& b) {
        return gv_set_touch_supported(b.viewer, supported ? 1 : 0);
    });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeSetLocationPermission(
    JNIEnv* env, jobject, jlong handle, jboolean granted) {
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT}, [&](Bridge& b) {
        return gv_set_location_permission(b.viewer, granted ? 1 : 0);
    });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativePushLocation(JNIEnv* env, jobject,
                                                                              jlong handle,
                                                                              jdouble latitude,
                                                                              jdouble longitude) {
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT},
                      [&](Bridge& b) { return gv_push_location(b.viewer, latitude, longitude); });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeFly(JNIEnv* env, jobject,
                                                                     jlong handle) {
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT},
                      [](Bridge& b) { return gv_fly(b.viewer); });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeToggleInputMode(JNIEnv* env,
                                                                                 jobject,
                                                                                 jlong handle) {
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT},
                      [](Bridge& b) { return gv_toggle_input_mode(b.viewer); });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeAttachSurface(
    JNIEnv* env, jobject, jlong handle, jobject surface, jint width, jint height,
    jstring jawtLibrary) {
    if (surface == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT}, [&](Bridge& b) -> jint {
        // The library name chooses the route: with one, the surface is an AWT component; without
        // one, it is taken as an android.view.Surface.
        void* window = nullptr;
        std::string error;
        if (jawtLibrary != nullptr) {
            // This is an X11 window number carried in a pointer, not an address, so it must not be
            // dereferenced.
            window =
                reinterpret_cast<void*>(AwtWindow(env, surface, ToUtf8(env, jawtLibrary), error));
        } else {
#ifdef __ANDROID__
            ReleaseAndroidWindow(&b);
            // ANativeWindow_fromSurface returns a window with a reference of its own. Keeping it
            // in the bridge lets ReleaseAndroidWindow give it back on detach or close.
            b.androidWindow = ANativeWindow_fromSurface(env, surface);
            window = b.androidWindow;
            if (window == nullptr) error = "the object is no android.view.Surface";
#else
            error = "the object is no surface this platform draws into (a java.awt.Canvas)";
#endif
        }
        // The reason goes to the log because the status alone cannot carry it. A component that is
        // not showing yet ends here too, and can be attached again later.
        if (window == nullptr) {
            b.Log("Cannot draw into the surface: " + error);
            return GV_ERROR_NO_RENDERER;
        }
        return gv_attach_native_window(b.viewer, window, width, height);
    });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeResize(JNIEnv* env, jobject,
                                                                        jlong handle, jint width,
                                                                        jint height) {
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT},
                      [&](Bridge& b) { return gv_resize(b.viewer, width, height); });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeDetachSurface(JNIEnv* env, jobject,
                                                                               jlong handle) {
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT}, [](Bridge& b) {
        // Detached before the release, so the viewer lets go of the window while the bridge's
        // reference still keeps it alive.
        const gv_status status = gv_detach_native_window(b.viewer);
        ReleaseAndroidWindow(&b);
        return status;
    });
}

JNIEXPORT jintArray JNICALL Java_com_corvasta_golfview_GolfView_nativeSnapshot(JNIEnv* env, jobject,
                                                                               jlong handle,
                                                                               jintArray size) {
    // `size` is an output that receives width and height, so it needs room for two ints.
    if (size == nullptr || env->GetArrayLength(size) < 2) return nullptr;
    return WithBridge(env, handle, jintArray{}, [&](Bridge& b) -> jintArray {
        int width = 0, height = 0;
        // The first call passes no buffer and only asks for the size. Its status is not required
        // to be GV_OK, since no pixels could be written; the size itself is tested instead.
        if (gv_read_pixels(b.viewer, nullptr, 0, &width, &height) == GV_ERROR_NOT_LOADED ||
            width <= 0 || height <= 0) {
            return nullptr;
        }
        // Widened before multiplying, because a product of two ints can overflow. A 1920 by 1080
        // picture gives 2,073,600 pixels, and so 8,294,400 bytes below.
        const std::size_t count =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        std::vector<unsigned char> rgba(count * 4);
        if (gv_read_pixels(b.viewer, rgba.data(), rgba.size(), &width, &height) != GV_OK)
            return nullptr;
        std::vector<jint> argb(count);
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char* p = &rgba[i * 4];
            // Moves alpha from last to first: the bytes 11 22 33 FF (hex) become 0xFF112233. The
            // bytes are widened to unsigned 32 bits first, since an alpha of 128 or more shifted
            // by 24 would not fit a signed int.
            argb[i] = static_cast<jint>((std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                                        (std::uint32_t{p[1]} << 8) | std::uint32_t{p[2]});
        }
        jintArray out = env->NewIntArray(static_cast<jsize>(count));
        if (out == nullptr) return nullptr;
        env->SetIntArrayRegion(out, 0, static_cast<jsize>(count), argb.data());
        const jint dims[2] = {width, height};
        // Written only once the pixels are in place, so the caller's array is unchanged whenever
        // null is returned.
        env->SetIntArrayRegion(size, 0, 2, dims);
        return out;
    });
}

JNIEXPORT jobject JNICALL Java_com_corvasta_golfview_GolfView_nativeHoleInfo(JNIEnv* env, jobject,
                                                                             jlong handle) {
    return WithBridge(env, handle, jobject{},
                      [&](Bridge& b) { return HoleInfoObject(env, b.viewer); });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeSendMessage(JNIEnv* env, jobject,
                                                                             jlong handle,
                                                                             jstring method,
                                                                             jstring text) {
    if (method == nullptr || text == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    const std::string methodName = ToUtf8(env, method);
    const std::string body = ToUtf8(env, text);
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT}, [&](Bridge& b) {
        // The receiving object is fixed to GV_ENTRY_OBJECT; Java chooses only the method and the
        // text.
        return gv_send_message(b.viewer, GV_ENTRY_OBJECT, methodName.c_str(), body.c_str());
    });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeLoadCourse(
    JNIEnv* env, jobject, jlong handle, jstring folder, jint hole, jstring wrapped) {
    if (folder == nullptr) return GV_ERROR_INVALID_ARGUMENT;
    const std::string path = ToUtf8(env, folder);
    const std::string keys = ToUtf8(env, wrapped);
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT}, [&](Bridge& b) {
        // `keys` is a string even when Java passed null, so the test is on the Java reference, and
        // the C API gets a null pointer for "none".
        return gv_load_course(b.viewer, path.c_str(), hole, wrapped ? keys.c_str() : nullptr);
    });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_GolfView_nativeTick(JNIEnv* env, jobject,
                                                                      jlong handle, jdouble delta) {
    return WithBridge(env, handle, jint{GV_ERROR_INVALID_ARGUMENT},
                      [&](Bridge& b) { return gv_tick(b.viewer, delta); });
}

JNIEXPORT jlong JNICALL Java_com_corvasta_golfview_GolfView_nativeFrameCount(JNIEnv* env, jobject,
                                                                             jlong handle) {
    // Zero is also the answer without a viewer, so it does not by itself show that a viewer
    // exists.
    return WithBridge(env, handle, jlong{0},
                      [](Bridge& b) { return static_cast<jlong>(gv_frame_count(b.viewer)); });
}

JNIEXPORT jobjectArray JNICALL Java_com_corvasta_golfview_GolfView_nativeTakeLog(JNIEnv* env,
                                                                                 jobject,
                                                                                 jlong handle) {
    // Does not go through WithBridge, so the lines can still be taken after an answer has asked
    // for the close and until the bridge is freed. A zero handle gives an empty array, not null.
    Bridge* bridge = Bridge::FromHandle(handle);
    jclass stringClass = env->FindClass("java/lang/String");
    if (stringClass == nullptr) return nullptr;
    const jsize count = bridge ? static_cast<jsize>(bridge->log.size()) : 0;
    jobjectArray lines = env->NewObjectArray(count, stringClass, nullptr);
    if (lines == nullptr) return nullptr;
    for (jsize i = 0; i < count; ++i) {
        jstring line = ToJavaString(env, bridge->log[static_cast<std::size_t>(i)]);
        // Returns before the clear below, so after a failure the lines stay in the log for the
        // next try.
        if (line == nullptr) return nullptr;
        env->SetObjectArrayElement(lines, i, line);
        // Freed at each step because the log can hold 1000 lines, and as many local references
        // could overrun the table of this one native call.
        env->DeleteLocalRef(line);
    }
    // Cleared only after every line is in the Java array, so each line is handed over once.
    if (bridge) bridge->log.clear();
    return lines;
}

}  // extern "C"
