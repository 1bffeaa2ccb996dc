package com.corvasta.golfview.test;

/** Raises the viewer's internal notifications and counts viewers; only in the test library. */
public final class TestHooks {
    private TestHooks() {}

    static {
        // The natives are in the library GolfView loads.
        try {
            Class.forName("com.corvasta.golfview.GolfView");
        } catch (ClassNotFoundException e) {
            throw new ExceptionInInitializerError(e);
        }
    }

    public static native void markerPlaced(long handle, double longitude, double latitude);
    public static native void holeLoaded(long handle);
    public static native void settingsChanged(long handle);
    /** The native viewers alive in the process (made and not yet freed). */
    public static native int liveViewers();
}
