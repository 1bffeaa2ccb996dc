package com.corvasta.golfview.test;

/** Raises the viewer's internal notifications; only in the test library. */
public final class TestHooks {
    private TestHooks() {}

    public static native void markerPlaced(long handle, double longitude, double latitude);
    public static native void holeLoaded(long handle);
    public static native void settingsChanged(long handle);
}
