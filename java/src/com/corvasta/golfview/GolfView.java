package com.corvasta.golfview;

/**
 * A golf-hole viewer for JVM hosts. Takes the four host messages; the viewer answers through the
 * static methods of the host's class {@code com.corvasta.golf.orbelcallback.OrbelPlayerCallback}:
 * {@code orbelHoleLoaded()}, {@code orbelHoleUnloaded()}, {@code orbelSettingsChanged()} and
 * {@code orbelLayupPlanned(double latitude, double longitude)}. Use a viewer from one thread.
 */
public final class GolfView implements AutoCloseable {
    public static final int OK = 0;
    public static final int ERROR_INVALID_ARGUMENT = 1;
    public static final int ERROR_INVALID_JSON = 2;
    public static final int ERROR_NO_SUCH_OBJECT = 3;
    public static final int ERROR_NO_SUCH_METHOD = 4;
    public static final int ERROR_INTERNAL = 5;

    static {
        System.loadLibrary(System.getProperty("golfview.jni.library", "golfview_jni"));
    }

    private long handle;

    /** @param privateKeyXml the viewer's RSA private key in XML key-value form, or null */
    public GolfView(String privateKeyXml) {
        handle = nativeCreate(privateKeyXml);
        if (handle == 0) {
            throw new IllegalStateException("golfview: the viewer could not be created");
        }
    }

    public int load3DView(String preferencesJson) {
        return nativeSendMessage(live(), "Load3DView", preferencesJson);
    }

    public int showHole(String preferencesJson) {
        return nativeSendMessage(live(), "ShowHole", preferencesJson);
    }

    public int updateSettings(String preferencesJson) {
        return nativeSendMessage(live(), "UpdateSettings", preferencesJson);
    }

    public int unload3DView() {
        return nativeSendMessage(live(), "Unload3DView", "");
    }

    /** Runs one frame. */
    public int tick(double deltaSeconds) {
        return nativeTick(live(), deltaSeconds);
    }

    public long frameCount() {
        return nativeFrameCount(live());
    }

    /** The log lines written since the last call, oldest first. */
    public String[] takeLog() {
        return nativeTakeLog(live());
    }

    /** The native viewer, for native extensions of the host. */
    public long nativeHandle() {
        return live();
    }

    @Override
    public void close() {
        if (handle != 0) {
            nativeDestroy(handle);
            handle = 0;
        }
    }

    private long live() {
        if (handle == 0) {
            throw new IllegalStateException("golfview: the viewer is closed");
        }
        return handle;
    }

    private static native long nativeCreate(String privateKeyXml);
    private static native void nativeDestroy(long handle);
    private static native int nativeSendMessage(long handle, String method, String text);
    private static native int nativeTick(long handle, double deltaSeconds);
    private static native long nativeFrameCount(long handle);
    private static native String[] nativeTakeLog(long handle);
}
