package com.corvasta.golfview;

import java.lang.ref.Cleaner;

/**
 * A golf-hole viewer for JVM hosts: everything the C API does.
 *
 * <p>The viewer takes the four host messages ({@link #load3DView}, {@link #showHole},
 * {@link #updateSettings}, {@link #unload3DView}) and answers in two ways, both for every
 * viewer:
 *
 * <ul>
 *   <li>through the static methods of the host's class
 *       {@code com.corvasta.golf.orbelcallback.OrbelPlayerCallback}: {@code orbelHoleLoaded()},
 *       {@code orbelHoleUnloaded()}, {@code orbelSettingsChanged()} and
 *       {@code orbelLayupPlanned(double latitude, double longitude)}, the class looked up by
 *       name on every call (a host without it loses nothing but a line in the log);
 *   <li>through the viewer's own {@link Listener}, which hears those four and why a load
 *       failed, each with the viewer that answers.
 * </ul>
 *
 * <p><b>Threads.</b> Use a viewer from one thread at a time. Its answers run on the thread that
 * is inside {@link #tick} or a message method ({@link #load3DView}, {@link #loadCourse},
 * {@link #showHole}, {@link #updateSettings}, {@link #unload3DView}, {@link #touch},
 * {@link #mouse}, ...) when they happen, before that call returns; the host class first, then
 * the listener. An answer may send messages, read {@link #holeInfo} and call {@link #close}
 * (the viewer is then freed when the call that ran the answer returns, and hears nothing more);
 * it must not call {@link #tick}, {@link #snapshot}, {@link #attachSurface}, {@link #resize} or
 * {@link #detachSurface}. A Java exception thrown by an answer is caught and written to the log
 * ({@link #takeLog}) with its full text; the viewer carries on.
 *
 * <p><b>Lifetime.</b> {@link #close} frees the native viewer at once; a closed viewer's
 * methods throw {@link IllegalStateException}. A viewer nobody closed is freed some time after
 * it can no longer be reached, on a thread of the JVM's own.
 *
 * <p>Make one with a {@link Builder} or one of the constructors.
 */
public final class GolfView implements AutoCloseable {
    /** Done. */
    public static final int OK = 0;
    /** A null text where one is needed, or a value out of its range. */
    public static final int ERROR_INVALID_ARGUMENT = 1;
    /** A JSON text could not be read; the reason is in the log and nothing changed. */
    public static final int ERROR_INVALID_JSON = 2;
    /** No scene object has that name. */
    public static final int ERROR_NO_SUCH_OBJECT = 3;
    /** The object does not take that message. */
    public static final int ERROR_NO_SUCH_METHOD = 4;
    /** Anything else; the error is in the log. */
    public static final int ERROR_INTERNAL = 5;
    /** The surface cannot be drawn into; the reason is in the log. */
    public static final int ERROR_NO_RENDERER = 6;
    /** There is no view (or no drawing) to act on. */
    public static final int ERROR_NOT_LOADED = 7;
    /** The bridge and the library were built from different headers. */
    public static final int ERROR_VERSION_MISMATCH = 8;

    /** Touch phase for {@link #touch}: a finger comes down. */
    public static final int TOUCH_DOWN = 0;
    /** Touch phase for {@link #touch}: a finger moves. */
    public static final int TOUCH_MOVE = 1;
    /** Touch phase for {@link #touch}: a finger lifts. */
    public static final int TOUCH_UP = 2;
    /** Touch phase for {@link #touch}: the system took the touch away. */
    public static final int TOUCH_CANCEL = 3;

    /** Mouse button bit for {@link #mouse}: the left button. */
    public static final int MOUSE_LEFT = 1;
    /** Mouse button bit for {@link #mouse}: the right button. */
    public static final int MOUSE_RIGHT = 2;
    /** Mouse button bit for {@link #mouse}: the middle button. */
    public static final int MOUSE_MIDDLE = 4;

    static {
        System.loadLibrary(System.getProperty("golfview.jni.library", "golfview_jni"));
    }

    /** Frees the viewers nobody closed. */
    private static final Cleaner CLEANER = Cleaner.create();

    /**
     * What one viewer answers, each answer with the viewer that gives it (so one listener can
     * serve several viewers). Every method does nothing by default. The answers run on the
     * thread inside {@link GolfView#tick} or the message call, after the host class's method of
     * the same answer; see {@link GolfView} for what they may call.
     */
    public interface Listener {
        /**
         * A hole has been built and is on show (after a load or a hole change, and after a
         * hole the course lacks).
         *
         * @param view the viewer
         * @param info what the hole shows
         */
        default void holeLoaded(GolfView view, HoleInfo info) {}

        /**
         * The view has been unloaded ({@link GolfView#unload3DView}).
         *
         * @param view the viewer
         */
        default void holeUnloaded(GolfView view) {}

        /**
         * New settings ({@link GolfView#updateSettings}) have been applied.
         *
         * @param view the viewer
         */
        default void settingsChanged(GolfView view) {}

        /**
         * The user placed the layup marker (with the LayupPlanningEnabled preference).
         *
         * @param view the viewer
         * @param latitude where, in degrees
         * @param longitude where, in degrees
         */
        default void layupPlanned(GolfView view, double latitude, double longitude) {}

        /**
         * A load or hole change that does not show what was asked. A course that did not
         * load: nothing follows. A hole the course lacks: {@link #holeLoaded} follows.
         *
         * @param view the viewer
         * @param reason why, naming the file where one is at fault
         */
        default void loadFailed(GolfView view, String reason) {}
    }

    /** What the view shows; distances in the labels' unit, NaN where there is none. */
    public static final class HoleInfo {
        /** The hole on show, counted from 1. */
        public final int hole;
        /** The holes of the course, in order. */
        public final int[] holes;
        /** True when the labels show metres, false for yards. */
        public final boolean metres;
        /** From the player to the front of the green. */
        public final double front;
        /** From the player to the green's centre. */
        public final double centre;
        /** From the player to the back of the green. */
        public final double back;
        /** From the player to the layup marker. */
        public final double layup;
        /**
         * What {@link #front} plays like with the elevation aids on: the distance plus the rise
         * to it; NaN with the aids off, without heights or with the player off the hole's ground.
         */
        public final double playsLikeFront;
        /** What {@link #centre} plays like, as {@link #playsLikeFront}. */
        public final double playsLikeCentre;
        /** What {@link #back} plays like, as {@link #playsLikeFront}. */
        public final double playsLikeBack;
        /** What {@link #layup} plays like, as {@link #playsLikeFront}. */
        public final double playsLikeLayup;

        HoleInfo(int hole, int[] holes, boolean metres, double[] distances) {
            this.hole = hole;
            this.holes = holes;
            this.metres = metres;
            this.front = distances[0];
            this.centre = distances[1];
            this.back = distances[2];
            this.layup = distances[3];
            this.playsLikeFront = distances[4];
            this.playsLikeCentre = distances[5];
            this.playsLikeBack = distances[6];
            this.playsLikeLayup = distances[7];
        }
    }

    /**
     * A frame read back: ARGB pixels (as java.awt.image.BufferedImage.TYPE_INT_ARGB takes them),
     * rows from the top.
     */
    public static final class Snapshot {
        /** Width in pixels. */
        public final int width;
        /** Height in pixels. */
        public final int height;
        /** {@code width * height} pixels, row by row from the top-left corner. */
        public final int[] argb;

        Snapshot(int width, int height, int[] argb) {
            this.width = width;
            this.height = height;
            this.argb = argb;
        }
    }

    /**
     * How a viewer is made: every setting has its default until set.
     *
     * <pre>{@code
     * GolfView view = new GolfView.Builder().size(640, 360).drawOffscreen(true)
     *                     .listener(myListener).build();
     * }</pre>
     */
    public static final class Builder extends ViewerSettings<Builder> {
        /** A builder with every default: 1280 x 720, no key, the built-in font, no listener. */
        public Builder() {}

        @Override
        Builder self() {
            return this;
        }

        /**
         * @return a new viewer with these settings
         * @throws IllegalStateException when the viewer cannot be made (a size out of range, a
         *     font that cannot be read, no off-screen drawing on this machine), with the reason
         */
        public GolfView build() {
            return new GolfView(this);
        }
    }

    private long handle;
    private final Cleaner.Cleanable cleanable;
    // Read by the native side for every answer.
    private volatile Listener listener;

    /**
     * A viewer of 1280 x 720 that draws only into a surface it is given.
     *
     * @param privateKeyXml the viewer's RSA private key in XML key-value form, or null
     */
    public GolfView(String privateKeyXml) {
        this(privateKeyXml, 0, 0, false, null);
    }

    /**
     * @param privateKeyXml the viewer's RSA private key in XML key-value form, or null
     * @param width the drawing surface's width in pixels, 0 with height 0 for 1280 x 720
     * @param height the drawing surface's height in pixels
     * @param drawOffscreen draw every frame off screen, for {@link #snapshot} without a surface
     * @param fontPath a TrueType font for the labels, or null for the built-in one
     */
    public GolfView(String privateKeyXml, int width, int height, boolean drawOffscreen,
                    String fontPath) {
        this(privateKeyXml, width, height, drawOffscreen, fontPath, false);
    }

    /**
     * @param privateKeyXml the viewer's RSA private key in XML key-value form, or null
     * @param width the drawing surface's width in pixels, 0 with height 0 for 1280 x 720
     * @param height the drawing surface's height in pixels
     * @param drawOffscreen draw every frame off screen, for {@link #snapshot} without a surface
     * @param fontPath a TrueType font for the labels, or null for the built-in one
     * @param trueShape holes in their true shapes (see {@link Builder#trueShape Builder.trueShape})
     */
    public GolfView(String privateKeyXml, int width, int height, boolean drawOffscreen,
                    String fontPath, boolean trueShape) {
        this(privateKeyXml, width, height, drawOffscreen, fontPath, trueShape, false);
    }

    /**
     * @param privateKeyXml the viewer's RSA private key in XML key-value form, or null
     * @param width the drawing surface's width in pixels, 0 with height 0 for 1280 x 720
     * @param height the drawing surface's height in pixels
     * @param drawOffscreen draw every frame off screen, for {@link #snapshot} without a surface
     * @param fontPath a TrueType font for the labels, or null for the built-in one
     * @param trueShape holes in their true shapes (see {@link Builder#trueShape Builder.trueShape})
     * @param presentNewPicturesOnly present only new pictures (see
     *     {@link Builder#presentNewPicturesOnly Builder.presentNewPicturesOnly})
     */
    public GolfView(String privateKeyXml, int width, int height, boolean drawOffscreen,
                    String fontPath, boolean trueShape, boolean presentNewPicturesOnly) {
        this(privateKeyXml, width, height, drawOffscreen, fontPath, trueShape,
             presentNewPicturesOnly, false);
    }

    /**
     * @param privateKeyXml the viewer's RSA private key in XML key-value form, or null
     * @param width the drawing surface's width in pixels, 0 with height 0 for 1280 x 720
     * @param height the drawing surface's height in pixels
     * @param drawOffscreen draw every frame off screen, for {@link #snapshot} without a surface
     * @param fontPath a TrueType font for the labels, or null for the built-in one
     * @param trueShape holes in their true shapes (see {@link Builder#trueShape Builder.trueShape})
     * @param presentNewPicturesOnly present only new pictures (see
     *     {@link Builder#presentNewPicturesOnly Builder.presentNewPicturesOnly})
     * @param golferView the golfer's view (see {@link Builder#golferView Builder.golferView});
     *     implies trueShape
     * @throws IllegalStateException when the viewer cannot be made, with the reason
     */
    public GolfView(String privateKeyXml, int width, int height, boolean drawOffscreen,
                    String fontPath, boolean trueShape, boolean presentNewPicturesOnly,
                    boolean golferView) {
        this(new Builder()
                 .privateKeyXml(privateKeyXml)
                 .size(width, height)
                 .drawOffscreen(drawOffscreen)
                 .fontPath(fontPath)
                 .trueShape(trueShape)
                 .presentNewPicturesOnly(presentNewPicturesOnly)
                 .golferView(golferView));
    }

    private GolfView(Builder b) {
        listener = b.listener;
        // Throws with the reason when no viewer is made.
        handle = nativeCreate(b.privateKeyXml, b.width, b.height, b.drawOffscreen, b.fontPath,
                              b.trueShape, b.presentNewPicturesOnly, b.golferView,
                              b.elevationAids);
        cleanable = CLEANER.register(this, new NativeViewer(handle));
    }

    /**
     * Sets the listener that hears this viewer's answers from now on.
     *
     * @param listener the listener, or null for none
     */
    public void setListener(Listener listener) {
        live();
        this.listener = listener;
    }

    /**
     * The Load3DView message: loads the course the preferences name and shows its hole;
     * holeLoaded follows once it is built, or loadFailed with the reason.
     *
     * @param preferencesJson the JSON preferences record ({@code FilesPath}, {@code HoleNumber},
     *     {@code EncryptedKey}, {@code EncryptedIV}, ...)
     * @return {@link #OK}, or {@link #ERROR_INVALID_JSON} for text that is no record
     */
    public int load3DView(String preferencesJson) {
        return nativeSendMessage(live(), "Load3DView", preferencesJson);
    }

    /**
     * Load3DView of a course folder, built from its parts; the other preferences take their
     * defaults ({@link #updateSettings} changes them afterwards).
     *
     * @param folder the course folder
     * @param hole the hole to show, counted from 1
     * @param wrappedKeyJson the course's wrapped key as {@code golfview pack} prints it
     *     ({@code {"EncryptedKey": "...", "EncryptedIV": "..."}}), or null for a plain course
     * @return {@link #OK}; {@link #ERROR_INVALID_JSON} for a wrapped key that is no JSON or
     *     lacks either text; {@link #ERROR_INVALID_ARGUMENT} for a null folder
     */
    public int loadCourse(String folder, int hole, String wrappedKeyJson) {
        return nativeLoadCourse(live(), folder, hole, wrappedKeyJson);
    }

    /**
     * The ShowHole message: shows another hole of the course loaded.
     *
     * @param preferencesJson the JSON preferences record; its course and key are not read
     * @return {@link #OK}, or {@link #ERROR_INVALID_JSON}
     */
    public int showHole(String preferencesJson) {
        return nativeSendMessage(live(), "ShowHole", preferencesJson);
    }

    /**
     * The UpdateSettings message: as {@link #showHole} without the hole number; settingsChanged
     * follows once applied.
     *
     * @param preferencesJson the JSON preferences record
     * @return {@link #OK}, or {@link #ERROR_INVALID_JSON}
     */
    public int updateSettings(String preferencesJson) {
        return nativeSendMessage(live(), "UpdateSettings", preferencesJson);
    }

    /**
     * The Unload3DView message: unloads the view; holeUnloaded follows.
     *
     * @return {@link #OK}; {@link #ERROR_NOT_LOADED} (and a log line) when no view is loaded
     */
    public int unload3DView() {
        return nativeUnload(live());
    }

    /**
     * Runs one frame. Not from an answer.
     *
     * @param deltaSeconds the frame's time step, finite and 0 or more
     * @return {@link #OK}, or {@link #ERROR_INVALID_ARGUMENT} for another step
     */
    public int tick(double deltaSeconds) {
        return nativeTick(live(), deltaSeconds);
    }

    /**
     * @return the frames run so far
     */
    public long frameCount() {
        return nativeFrameCount(live());
    }

    /**
     * A finger's touch, in surface pixels from the top-left corner.
     *
     * @param finger which finger, from 0
     * @param phase one of the TOUCH_* phases
     * @param x pixels from the left
     * @param y pixels from the top
     * @return {@link #OK}, or {@link #ERROR_INVALID_ARGUMENT} for another phase
     */
    public int touch(int finger, int phase, double x, double y) {
        return nativeTouch(live(), finger, phase, x, y);
    }

    /**
     * The mouse, in surface pixels from the top-left corner, and its buttons.
     *
     * @param x pixels from the left
     * @param y pixels from the top
     * @param buttons the MOUSE_* bits of the buttons held
     * @return {@link #OK}
     */
    public int mouse(double x, double y, int buttons) {
        return nativeMouse(live(), x, y, buttons);
    }

    /**
     * @param supported taps come from touches (true) or from the mouse (false)
     * @return {@link #OK}
     */
    public int setTouchSupported(boolean supported) {
        return nativeSetTouchSupported(live(), supported);
    }

    /**
     * @param granted whether the host may use the device's location
     * @return {@link #OK}
     */
    public int setLocationPermission(boolean granted) {
        return nativeSetLocationPermission(live(), granted);
    }

    /**
     * A location fix of the device.
     *
     * @param latitude degrees, -90 to 90
     * @param longitude degrees, -180 to 180
     * @return {@link #OK}, or {@link #ERROR_INVALID_ARGUMENT} out of range
     */
    public int pushLocation(double latitude, double longitude) {
        return nativePushLocation(live(), latitude, longitude);
    }

    /**
     * Starts a fly-over of the hole on show, or stops a running one.
     *
     * @return {@link #OK}
     */
    public int fly() {
        return nativeFly(live());
    }

    /**
     * Switches swipes between moving over the hole and turning the view.
     *
     * @return {@link #OK}
     */
    public int toggleInputMode() {
        return nativeToggleInputMode(live());
    }

    /**
     * Draws into a surface from now on: a java.awt.Canvas that is showing (desktop JVM), or an
     * android.view.Surface. The host keeps it alive until {@link #detachSurface} or close.
     *
     * @param surface the canvas or surface
     * @param width its width in pixels
     * @param height its height in pixels
     * @return {@link #OK}, or {@link #ERROR_NO_RENDERER} with the reason in the log
     */
    public int attachSurface(Object surface, int width, int height) {
        String jawt = null;
        if (isAwtComponent(surface)) {
            jawt = System.getProperty("java.home") + "/lib/libjawt.so";
        }
        return nativeAttachSurface(live(), surface, width, height, jawt);
    }

    /**
     * Follows a resize of the surface.
     *
     * @param width the new width in pixels
     * @param height the new height in pixels
     * @return {@link #OK}
     */
    public int resize(int width, int height) {
        return nativeResize(live(), width, height);
    }

    /**
     * Stops drawing into the surface.
     *
     * @return {@link #OK}
     */
    public int detachSurface() {
        return nativeDetachSurface(live());
    }

    /**
     * @return the last frame drawn; null when nothing draws (no surface, not off screen)
     */
    public Snapshot snapshot() {
        int[] size = new int[2];
        int[] argb = nativeSnapshot(live(), size);
        return argb == null ? null : new Snapshot(size[0], size[1], argb);
    }

    /**
     * @return what the view shows now; null while no course is loaded
     */
    public HoleInfo holeInfo() {
        return nativeHoleInfo(live());
    }

    /**
     * @return the log lines written since the last call, oldest first
     */
    public String[] takeLog() {
        return nativeTakeLog(live());
    }

    /**
     * @return the native viewer, for native extensions of the host
     */
    public long nativeHandle() {
        return live();
    }

    /**
     * Frees the native viewer; again does nothing. From inside an answer the viewer is freed
     * when the call that ran the answer returns, and hears nothing more.
     */
    @Override
    public void close() {
        if (handle != 0) {
            handle = 0;
            cleanable.clean();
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

    // Called by the native side: front, centre, back, layup, then what each plays like.
    static HoleInfo makeHoleInfo(int hole, int[] holes, boolean metres, double[] distances) {
        return new HoleInfo(hole, holes, metres, distances);
    }

    // Instance methods: the GolfView stays reachable, and so is not cleaned, while the native
    // side runs.
    private native long nativeCreate(String privateKeyXml, int width, int height,
                                     boolean drawOffscreen, String fontPath, boolean trueShape,
                                     boolean presentNewPicturesOnly, boolean golferView,
                                     boolean elevationAids);
    static native void nativeDestroy(long handle);
    private native int nativeSendMessage(long handle, String method, String text);
    private native int nativeLoadCourse(long handle, String folder, int hole, String wrapped);
    private native int nativeUnload(long handle);
    private native int nativeTick(long handle, double deltaSeconds);
    private native long nativeFrameCount(long handle);
    private native int nativeTouch(long handle, int finger, int phase, double x, double y);
    private native int nativeMouse(long handle, double x, double y, int buttons);
    private native int nativeSetTouchSupported(long handle, boolean supported);
    private native int nativeSetLocationPermission(long handle, boolean granted);
    private native int nativePushLocation(long handle, double latitude, double longitude);
    private native int nativeFly(long handle);
    private native int nativeToggleInputMode(long handle);
    private native int nativeAttachSurface(long handle, Object surface, int width, int height,
                                           String jawtLibrary);
    private native int nativeResize(long handle, int width, int height);
    private native int nativeDetachSurface(long handle);
    private native int[] nativeSnapshot(long handle, int[] size);
    private native HoleInfo nativeHoleInfo(long handle);
    private native String[] nativeTakeLog(long handle);
}
