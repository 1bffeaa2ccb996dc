// Natives for the Java test host only: raise the viewer's internal notifications so that the
// host callbacks can be checked end to end before the parts that raise them exist on screen,
// and count the viewers alive.
#include "Bridge.h"

#include "host/CApiInternal.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"

#include <jni.h>

namespace {

// Raises a notification as one call into the viewer, as the C API's own calls are: an answer
// that closes the viewer frees it only once the notification is through.
template <class Raise>
void Notify(JNIEnv* env, jlong handle, Raise&& raise) {
    Bridge* bridge = Bridge::FromHandle(handle);
    golfview::Viewer* viewer = bridge ? golfview::ViewerOf(bridge->viewer) : nullptr;
    if (viewer == nullptr || bridge->closeAsked) return;
    const BridgeCall call(env, bridge);
    golfview::Hole3DViewController& controller = viewer->Controller();
    golfview::platform::Engine::Scope scope(controller.GetEngine());
    raise(controller);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_corvasta_golfview_test_TestHooks_markerPlaced(JNIEnv* env, jclass,
                                                                              jlong handle,
                                                                              jdouble lon,
                                                                              jdouble lat) {
    Notify(env, handle, [&](auto& controller) { controller.OnMarkerPlaced(lon, lat); });
}

JNIEXPORT void JNICALL Java_com_corvasta_golfview_test_TestHooks_holeLoaded(JNIEnv* env, jclass,
                                                                            jlong handle) {
    Notify(env, handle, [](auto& controller) { controller.OnHoleLoadComplete(); });
}

JNIEXPORT void JNICALL Java_com_corvasta_golfview_test_TestHooks_settingsChanged(JNIEnv* env,
                                                                                 jclass,
                                                                                 jlong handle) {
    Notify(env, handle, [](auto& controller) { controller.OnHoleSettingsChangeComplete(); });
}

JNIEXPORT jint JNICALL Java_com_corvasta_golfview_test_TestHooks_liveViewers(JNIEnv*, jclass) {
    return Bridge::live.load();
}

}  // extern "C"
