// JNI bridge: the Java class com.corvasta.golfview.GolfView over the C API. Callbacks call the
// static methods of the host's OrbelPlayerCallback class by name, looking it up on every call; a
// Java failure is caught, logged with its full text, and the viewer carries on.
#include "golfview/golfview.h"

#include "Bridge.h"

#include <jni.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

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
    if (writerClass && printClass && throwableClass) {
        jobject writer =
            env->NewObject(writerClass, env->GetMethodID(writerClass, "<init>", "()V"));
        jobject printer =
            writer ? env->NewObject(printClass,
                                    env->GetMethodID(printClass, "<init>", "(Ljava/io/Writer;)V"),
                                    writer)
                   : nullptr;
        if (printer) {
            env->CallVoidMethod(
                error,
                env->GetMethodID(throwableClass, "printStackTrace", "(Ljava/io/PrintWriter;)V"),
                printer);
            env->CallVoidMethod(printer, env->GetMethodID(printClass, "flush", "()V"));
            auto written = static_cast<jstring>(env->CallObjectMethod(
                writer, env->GetMethodID(writerClass, "toString", "()Ljava/lang/String;")));
            if (!env->ExceptionCheck() && written) text = ToUtf8(env, written);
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
    return JNI_VERSION_1_6;
}

JNIEXPORT jlong JNICALL Java_com_corvasta_golfview_GolfView_nativeCreate(JNIEnv* env, jclass,
                                                                         jstring privateKey) {
    auto bridge = std::make_unique<Bridge>();
    std::string key = ToUtf8(env, privateKey);
    gv_config config{};
    config.private_key_xml = privateKey ? key.c_str() : nullptr;
    config.callbacks.user_data = bridge.get();
    config.callbacks.hole_loaded = [](void* u) {
        CallHost(static_cast<Bridge*>(u), "orbelHoleLoaded", "()V", nullptr, 0);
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
    delete bridge;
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
