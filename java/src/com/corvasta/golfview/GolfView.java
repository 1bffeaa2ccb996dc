package com.corvasta.golfview;

/**
 * A golf-hole viewer for JVM hosts: everything the C API does. Takes the four host messages; the
 * viewer answers through the static methods of the host's class
 * {@code com.corvasta.golf.orbelcallback.OrbelPlayerCallback}: {@code orbelHoleLoaded()},
 * {@code orbelHoleUnloaded()}, {@code orbelSettingsChanged()} and
 * {@code orbelLayupPlanned(double latitude, double longitude)}. What is new beyond those (why a
 * load failed, what a loaded hole shows) reaches a {@link Listener} set with
 * {@link #setListener}. Use a viewer from one thread; the callbacks and the listener run on it,
 * inside {@link #tick} or a message call.
 */
public final class GolfView implements AutoCloseable {
    public static final int OK = 0;
    public static final int ERROR_INVALID_ARGUMENT = 1;
    public static final int ERROR_INVALID_JSON = 2;
    public static final int ERROR_NO_SUCH_OBJECT = 3;
    public static final int ERROR_NO_SUCH_METHOD = 4;
    public static final int ERROR_INTERNAL = 5;
    public static final int ERROR_NO_RENDERER = 6;
    public static final int ERROR_NOT_LOADED = 7;
    public static final int ERROR_VERSION_MISMATCH = 8;

    /** Touch phases for {@link #touch}. */
    public static final int TOUCH_DOWN = 0;
    public static final int TOUCH_MOVE = 1;
    public static final int TOUCH_UP = 2;
    public static final int TOUCH_CANCEL = 3;

    /** Mouse buttons for {@link #mouse}, as bits. */
    public static final int MOUSE_LEFT = 1;
    public static final int MOUSE_RIGHT = 2;
    public static final int MOUSE_MIDDLE = 4;

    static {
        System.loadLibrary(System.getProperty("golfview.jni.library", "golfview_jni"));
    }

    /** What a host hears beyond the four callbacks of its host class. */
    public interface Listener {
        /** A load or hole change that does not show what was asked, with the reason. */
        default void loadFailed(String reason) {}

        /** A hole has loaded (after orbelHoleLoaded): what it shows. */
        default void holeLoaded(HoleInfo info) {}
    }

    /** What the view shows; distances in the labels' unit, NaN where there is none. */
    public static final class HoleInfo {
        public final int hole;
        public final int[] holes;
        public final boolean metres;
        public final double front;
        public final double centre;
        public final double back;
        public final double layup;

        HoleInfo(int hole, int[] holes, boolean metres, double front, double centre, double back,
                 double layup) {
            this.hole = hole;
            this.holes = holes;
            this.metres = metres;
            this.front = front;
            this.centre = centre;
            this.back = back;
            this.layup = layup;
        }
    }

    /** A frame read back: ARGB pixels (as java.awt.image.BufferedImage.TYPE_INT_ARGB takes
     * them), rows from the top. */
    public static final class Snapshot {
        public final int width;
        public final int height;
        public final int[] argb;

        Snapshot(int width, int height, int[] argb) {
            this.width = width;
            this.height = height;
            this.argb = argb;
        }
    }

    private long handle;
    private Listener listener;

    /** @param privateKeyXml the viewer's RSA private key in XML key-value form, or null */
    public GolfView(String privateKeyXml) {
        this(privateKeyXml, 0, 0, false, null);
    }

    /**
     * @param width the drawing surface's width in pixels, 0 with height 0 for 1280 x 720
     * @param drawOffscreen draw every frame off screen, for {@link #snapshot} without a surface
     * @param fontPath a TrueType font for the labels, or null for the built-in one
     */
    public GolfView(String privateKeyXml, int width, int height, boolean drawOffscreen,
                    String fontPath) {
        this(privateKeyXml, width, height, drawOffscreen, fontPath, false);
    }

    /**
     * @param trueShape holes in their true shapes; by default the view's east-west axis is at the
     *     equator's scale, which stretches holes east-west by 1 / cos(latitude) (distances are
     *     right either way)
     */
    public GolfView(String privateKeyXml, int width, int height, boolean drawOffscreen,
                    String fontPath, boolean trueShape) {
        this(privateKeyXml, width, height, drawOffscreen, fontPath, trueShape, false);
    }

    /**
     * @param presentNewPicturesOnly a frame whose picture the surface already shows presents
     *     nothing (no copy, no buffer swap), for hosts that pace their frames with a display link
     *     (Choreographer) and whose surface keeps its picture, as Android's do; by default every
     *     frame presents
     */
    public GolfView(String privateKeyXml, int width, int height, boolean drawOffscreen,
                    String fontPath, boolean trueShape, boolean presentNewPicturesOnly) {
        this(privateKeyXml, width, height, drawOffscreen, fontPath, trueShape,
             presentNewPicturesOnly, false);
    }

    /**
     * @param golferView the golfer's view: each hole's start view shows the whole hole from
     *     behind its tee, fitted to the surface in landscape and portrait, with a flag that stands
     *     out, only the hole's own hazards labelled and no label over another; implies trueShape
     */
    public GolfView(String privateKeyXml, int width, int height, boolean drawOffscreen,
                    String fontPath, boolean trueShape, boolean presentNewPicturesOnly,
                    boolean golferView) {
        handle = nativeCreate(privateKeyXml, width, height, drawOffscreen, fontPath, trueShape,
                              presentNewPicturesOnly, golferView);
        if (handle == 0) {
            throw new IllegalStateException("golfview: the viewer could not be created");
        }
    }

    public void setListener(Listener listener) {
        this.listener = listener;
        nativeSetListener(live(), listener);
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

    /** ERROR_NOT_LOADED (and a log line) when no view is loaded. */
    public int unload3DView() {
        return nativeUnload(live());
    }

    /** Runs one frame; a step that is not finite or below 0 is refused. */
    public int tick(double deltaSeconds) {
        return nativeTick(live(), deltaSeconds);
    }

    public long frameCount() {
        return nativeFrameCount(live());
    }

    /** A finger's touch, in surface pixels from the top-left corner. */
    public int touch(int finger, int phase, double x, double y) {
        return nativeTouch(live(), finger, phase, x, y);
    }

    /** The mouse, in surface pixels from the top-left corner, and its buttons (MOUSE_*). */
    public int mouse(double x, double y, int buttons) {
        return nativeMouse(live(), x, y, buttons);
    }

    public int setTouchSupported(boolean supported) {
        return nativeSetTouchSupported(live(), supported);
    }

    public int setLocationPermission(boolean granted) {
        return nativeSetLocationPermission(live(), granted);
    }

    public int pushLocation(double latitude, double longitude) {
        return nativePushLocation(live(), latitude, longitude);
    }

    /** Starts a fly-over of the hole on show, or stops a running one. */
    public int fly() {
        return nativeFly(live());
    }

    /** Switches swipes between moving over the hole and turning the view. */
    public int toggleInputMode() {
        return nativeToggleInputMode(live());
    }

    /**
     * Draws into a surface from now on: a java.awt.Canvas that is showing (desktop JVM), or an
     * android.view.Surface. The host keeps it alive until {@link #detachSurface} or close.
     */
    public int attachSurface(Object surface, int width, int height) {
        String jawt = null;
        if (isAwtComponent(surface)) {
            jawt = System.getProperty("java.home") + "/lib/libjawt.so";
        }
        return nativeAttachSurface(live(), surface, width, height, jawt);
    }

    public int resize(int width, int height) {
        return nativeResize(live(), width, height);
    }

    public int detachSurface() {
        return nativeDetachSurface(live());
    }

    /** The last frame drawn; null when nothing draws (no surface, not off screen). */
    public Snapshot snapshot() {
        int[] size = new int[2];
        int[] argb = nativeSnapshot(live(), size);
        return argb == null ? null : new Snapshot(size[0], size[1], argb);
    }

    /** What the view shows now; null while no course is loaded. */
    public HoleInfo holeInfo() {
        return nativeHoleInfo(live());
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

    private static boolean isAwtComponent(Object surface) {
        for (Class<?> c = surface == null ? null : surface.getClass(); c != null;
             c = c.getSuperclass()) {
            if (c.getName().equals("java.awt.Component")) {
                return true;
            }
        }
        return false;
    }

    // Called by the native side.
    static HoleInfo makeHoleInfo(int hole, int[] holes, boolean metres, double front,
                                 double centre, double back, double layup) {
        return new HoleInfo(hole, holes, metres, front, centre, back, layup);
    }

    private static native long nativeCreate(String privateKeyXml, int width, int height,
                                            boolean drawOffscreen, String fontPath,
                                            boolean trueShape, boolean presentNewPicturesOnly,
                                            boolean golferView);
    private static native void nativeDestroy(long handle);
    private static native void nativeSetListener(long handle, Listener listener);
    private static native int nativeSendMessage(long handle, String method, String text);
    private static native int nativeUnload(long handle);
    private static native int nativeTick(long handle, double deltaSeconds);
    private static native long nativeFrameCount(long handle);
    private static native int nativeTouch(long handle, int finger, int phase, double x, double y);
    private static native int nativeMouse(long handle, double x, double y, int buttons);
    private static native int nativeSetTouchSupported(long handle, boolean supported);
    private static native int nativeSetLocationPermission(long handle, boolean granted);
    private static native int nativePushLocation(long handle, double latitude, double longitude);
    private static native int nativeFly(long handle);
    private static native int nativeToggleInputMode(long handle);
    private static native int nativeAttachSurface(long handle, Object surface, int width,
                                                  int height, String jawtLibrary);
    private static native int nativeResize(long handle, int width, int height);
    private static native int nativeDetachSurface(long handle);
    private static native int[] nativeSnapshot(long handle, int[] size);
    private static native HoleInfo nativeHoleInfo(long handle);
    private static native String[] nativeTakeLog(long handle);
}
