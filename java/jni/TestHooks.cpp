// Natives for the Java test host only: raise the viewer's internal notifications so that the
// host callbacks can be checked end to end before the parts that raise them exist on screen.
#include "Bridge.h"

#include "host/CApiInternal.h"
#include "host/Hole3DViewController.h"
#include "host/Viewer.h"

#include <jni.h>

namespace {

golfview::Hole3DViewController* Controller(jlong handle) {
    Bridge* bridge = Bridge::FromHandle(handle);
    golfview::Viewer* viewer = bridge ? golfview::ViewerOf(bridge->viewer) : nullptr;
    return viewer ? &viewer->Controller() : nullptr;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_corvasta_golfview_test_TestHooks_markerPlaced(JNIEnv*, jclass,
                                                                              jlong handle,
                                                                              jdouble lon,
                                                                              jdouble lat) {
    if (auto* controller = Controller(handle)) {
        golfview::platform::Engine::Scope scope(controller->GetEngine());
        controller->OnMarkerPlaced(lon, lat);
    }
}

JNIEXPORT void JNICALL Java_com_corvasta_golfview_test_TestHooks_holeLoaded(JNIEnv*, jclass,
                                                                            jlong handle) {
    if (auto* controller = Controller(handle)) {
        golfview::platform::Engine::Scope scope(controller->GetEngine());
        controller->OnHoleLoadComplete();
    }
}

JNIEXPORT void JNICALL Java_com_corvasta_golfview_test_TestHooks_settingsChanged(JNIEnv*, jclass,
                                                                                 jlong handle) {
    if (auto* controller = Controller(handle)) {
        golfview::platform::Engine::Scope scope(controller->GetEngine());
        controller->OnHoleSettingsChangeComplete();
    }
}

}  // extern "C"
