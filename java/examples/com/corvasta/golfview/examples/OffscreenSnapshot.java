package com.corvasta.golfview.examples;

import com.corvasta.golfview.GolfView;
import java.awt.image.BufferedImage;
import java.io.File;
import javax.imageio.ImageIO;

/**
 * The smallest Java host: a viewer that draws off screen loads a course, runs frames until its
 * listener hears the hole loaded (or why it failed), lets the view settle and writes the frame
 * as a PNG.
 *
 * <pre>
 * java -Djava.library.path=PREFIX/lib -cp PREFIX/share/java/golfview.jar:. \
 *     com.corvasta.golfview.examples.OffscreenSnapshot COURSE_FOLDER HOLE OUT.png [WRAPPED_KEY.json KEY.xml]
 * </pre>
 */
public final class OffscreenSnapshot {
    private OffscreenSnapshot() {}

    public static void main(String[] args) throws Exception {
        if (args.length != 3 && args.length != 5) {
            System.err.println("usage: OffscreenSnapshot COURSE_FOLDER HOLE OUT.png "
                               + "[WRAPPED_KEY.json PRIVATE_KEY.xml]");
            System.exit(2);
        }
        String folder = args[0];
        int hole = Integer.parseInt(args[1]);
        String wrappedKey = args.length == 5 ? readText(args[3]) : null;
        String privateKey = args.length == 5 ? readText(args[4]) : null;

        // The answers come on this thread, inside tick(): plain fields will do.
        final GolfView.HoleInfo[] loaded = {null};
        final String[] failed = {null};
        GolfView.Listener listener = new GolfView.Listener() {
            @Override
            public void holeLoaded(GolfView view, GolfView.HoleInfo info) {
                loaded[0] = info;
            }

            @Override
            public void loadFailed(GolfView view, String reason) {
                failed[0] = reason;
            }
        };

        try (GolfView view = new GolfView.Builder()
                                 .privateKeyXml(privateKey)
                                 .size(1280, 720)
                                 .drawOffscreen(true)
                                 .listener(listener)
                                 .build()) {
            if (view.loadCourse(folder, hole, wrappedKey) != GolfView.OK) {
                System.err.println("the course was refused: " + String.join("\n", view.takeLog()));
                System.exit(1);
            }
            for (int i = 0; i < 900 && loaded[0] == null && failed[0] == null; i++) {
                view.tick(1.0 / 60.0);
            }
            if (loaded[0] == null) {
                System.err.println("the hole did not load: "
                                   + (failed[0] != null ? failed[0] : "no answer"));
                System.exit(1);
            }
            for (int i = 0; i < 90; i++) {
                view.tick(1.0 / 60.0);  // the camera settles behind the tee
            }
            GolfView.Snapshot frame = view.snapshot();
            BufferedImage image =
                new BufferedImage(frame.width, frame.height, BufferedImage.TYPE_INT_ARGB);
            image.setRGB(0, 0, frame.width, frame.height, frame.argb, 0, frame.width);
            ImageIO.write(image, "png", new File(args[2]));
            GolfView.HoleInfo info = loaded[0];
            System.out.printf("wrote %s (%d x %d): hole %d, %.0f%s to the green's centre%n",
                              args[2], frame.width, frame.height, info.hole, info.centre,
                              info.metres ? "m" : "y");
        }
    }

    private static String readText(String path) throws java.io.IOException {
        return java.nio.file.Files.readString(java.nio.file.Path.of(path));
    }
}
