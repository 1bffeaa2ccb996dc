package com.corvasta.golf.orbelcallback;

import com.corvasta.golfview.test.CallbackLog;

/** The host's callback class, as the test host provides it: records every call. */
public final class OrbelPlayerCallback {
    private OrbelPlayerCallback() {}

    public static void orbelHoleLoaded() {
        CallbackLog.record("orbelHoleLoaded");
    }

    public static void orbelHoleUnloaded() {
        CallbackLog.record("orbelHoleUnloaded");
    }

    public static void orbelSettingsChanged() {
        CallbackLog.record("orbelSettingsChanged");
    }

    public static void orbelLayupPlanned(double latitude, double longitude) {
        CallbackLog.record("orbelLayupPlanned " + latitude + " " + longitude);
    }
}
