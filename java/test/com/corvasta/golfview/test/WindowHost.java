package com.corvasta.golfview.test;

import com.corvasta.golfview.GolfView;
import java.awt.Canvas;
import java.awt.Frame;
import java.awt.image.BufferedImage;
import java.util.ArrayList;
import java.util.List;

/**
 * A desktop Java host with a window of its own: an AWT Canvas the viewer draws into, a course
 * loaded, the frame read back as an image, the layup point clicked, and what the listener hears.
 * Usage: WindowHost COURSE_FOLDER
 */
public final class WindowHost {
    private static int failures = 0;

    private static void check(boolean condition, String what) {
        if (!condition) {
            failures++;
            System.err.println("FAILED: " + what);
        } else {
            System.out.println("ok: " + what);
        }
    }

    private static final List<String> heard = new ArrayList<>();
    private static GolfView.HoleInfo lastLoaded;

    private static void frames(GolfView view, int n) {
        for (int i = 0; i < n; i++) {
            view.tick(1.0 / 60.0);
        }
    }

    private static boolean framesUntil(GolfView view, java.util.function.BooleanSupplier done) {
        for (int i = 0; i < 900 && !done.getAsBoolean(); i++) {
            view.tick(1.0 / 60.0);
        }
        return done.getAsBoolean();
    }

    // Near-white pixels (text) of the left 160 columns of rows y0 to y1.
    private static int white(BufferedImage image, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++) {
            for (int x = 0; x < 160; x++) {
                int[] c = rgb(image, x, y);
                n += c[0] > 220 && c[1] > 220 && c[2] > 220 ? 1 : 0;
            }
        }
        return n;
    }

    private static int[] rgb(BufferedImage image, int x, int y) {
        int p = image.getRGB(x, y);
        return new int[] {(p >> 16) & 255, (p >> 8) & 255, p & 255};
    }

    public static void main(String[] args) throws Exception {
        final int width = 640, height = 360;
        Frame frame = new Frame("golfview");
        Canvas canvas = new Canvas();
        canvas.setSize(width, height);
        frame.add(canvas);
        frame.pack();
        frame.setVisible(true);
        for (int i = 0; i < 100 && !canvas.isShowing(); i++) {
            Thread.sleep(50);
        }
        java.awt.Toolkit.getDefaultToolkit().sync();
        Thread.sleep(300);
        check(canvas.isShowing(), "the window is showing");

        try (GolfView view = new GolfView(null, width, height, false, null)) {
            view.setListener(new GolfView.Listener() {
                @Override
                public void loadFailed(GolfView source, String reason) {
                    heard.add("failed: " + reason);
                }

                @Override
                public void holeLoaded(GolfView source, GolfView.HoleInfo info) {
                    heard.add("loaded " + info.hole);
                    lastLoaded = info;
                }
            });
            check(view.attachSurface(canvas, width, height) == GolfView.OK, "the canvas is attached");

            view.load3DView("{\"FilesPath\": \"/no/such/course\", \"HoleNumber\": 1}");
            check(framesUntil(view, () -> !heard.isEmpty()) && heard.get(0).contains("does not exist"),
                  "the listener hears why a load failed: " + heard);

            heard.clear();
            String course = args[0].replace("\\", "\\\\").replace("\"", "\\\"");
            view.load3DView("{\"FilesPath\": \"" + course
                            + "\", \"HoleNumber\": 2, \"LayupPlanningEnabled\": true}");
            check(framesUntil(view, () -> CallbackLog.calls.contains("orbelHoleLoaded")),
                  "orbelHoleLoaded on the host class");
            check(heard.equals(List.of("loaded 2")) && lastLoaded != null && lastLoaded.holes.length == 2
                      && lastLoaded.centre > 0 && lastLoaded.front <= lastLoaded.back
                      && Double.isNaN(lastLoaded.layup),
                  "the listener hears what hole 2 shows: " + heard);
            frames(view, 90);

            GolfView.Snapshot snapshot = view.snapshot();
            check(snapshot != null && snapshot.width == width && snapshot.height == height,
                  "a snapshot of the window's view");
            BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_ARGB);
            image.setRGB(0, 0, width, height, snapshot.argb, 0, width);
            int[] ground = rgb(image, width / 2, height - 20);
            check(white(image, 0, 50) > 100 && white(image, height - 50, height) == 0,
                  "the hole's number at the top of the image");
            check(ground[1] > ground[0] && ground[1] > ground[2], "ground at the bottom of the image");

            CallbackLog.calls.clear();
            view.mouse(width / 2.0, height * 0.55, GolfView.MOUSE_RIGHT);
            frames(view, 1);
            view.mouse(width / 2.0, height * 0.55, 0);
            frames(view, 2);
            check(CallbackLog.calls.size() == 1 && CallbackLog.calls.get(0).startsWith("orbelLayupPlanned"),
                  "a right-click plans a layup: " + CallbackLog.calls);
            GolfView.HoleInfo info = view.holeInfo();
            check(info != null && info.hole == 2 && info.layup > 0, "the layup distance is answered");

            check(view.resize(480, 270) == GolfView.OK, "resize");
            frames(view, 2);
            check(view.snapshot().width == 480, "the view follows the resize");
            check(view.fly() == GolfView.OK && view.toggleInputMode() == GolfView.OK, "fly and input mode");
            check(view.setLocationPermission(true) == GolfView.OK && view.pushLocation(47.3, 8.5) == GolfView.OK,
                  "location permission and a fix");
            check(view.pushLocation(91.0, 0.0) == GolfView.ERROR_INVALID_ARGUMENT, "a latitude beyond 90");
            check(view.tick(Double.NaN) == GolfView.ERROR_INVALID_ARGUMENT, "a NaN step is refused");
            check(view.detachSurface() == GolfView.OK && view.snapshot() == null, "detached, nothing draws");
        }
        frame.dispose();

        // Off screen, the same hole at the equator's scale and in its true shape: the same
        // distance to the green's centre, another picture (the hole narrower east-west).
        String course = args[0].replace("\\", "\\\\").replace("\"", "\\\"");
        String load = "{\"FilesPath\": \"" + course + "\", \"HoleNumber\": 2}";
        double[] centre = new double[2];
        int[][] pixels = new int[2][];
        for (int k = 0; k < 2; k++) {
            try (GolfView view = new GolfView(null, width, height, true, null, k == 1)) {
                CallbackLog.calls.clear();
                view.load3DView(load);
                check(framesUntil(view, () -> CallbackLog.calls.contains("orbelHoleLoaded")),
                      "hole 2 loads off screen, true shape " + (k == 1));
                frames(view, 60);
                centre[k] = view.holeInfo().centre;
                pixels[k] = view.snapshot().argb;
            }
        }
        int differ = 0;
        for (int i = 0; i < pixels[0].length; i++) {
            differ += pixels[0][i] != pixels[1][i] ? 1 : 0;
        }
        check(Math.abs(centre[0] - centre[1]) <= 1.0,
              "the centre distance in both frames: " + centre[0] + ", " + centre[1]);
        check(differ > pixels[0].length / 20, "the true shape shows another picture: " + differ);
        if (failures > 0) {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
        System.exit(0);
    }
}
