package com.corvasta.golfview.test;

import static com.corvasta.golfview.test.Checks.check;

import com.corvasta.golfview.GolfView;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Supplier;

/**
 * The builder: each setting reaches the viewer as the constructor's argument does, a viewer that
 * cannot be made says why, and loadCourse takes the wrapped key `golfview pack` printed.
 * Usage: BuilderTest COURSES
 */
public final class BuilderTest {
    private static String plain;

    // Hole 1 of the plain course after it settles, off screen.
    private static GolfView.Snapshot picture(GolfView view) {
        try (view) {
            view.loadCourse(plain, 1, null);
            Checks.framesUntil(view, () -> view.holeInfo() != null);
            Checks.frames(view, 60);
            return view.snapshot();
        }
    }

    private static GolfView.Builder small() {
        return new GolfView.Builder().size(320, 180).drawOffscreen(true);
    }

    private static void settings() {
        GolfView.Snapshot plainPicture = picture(small().build());
        check(plainPicture != null && plainPicture.width == 320 && plainPicture.height == 180,
              "size and drawOffscreen: a picture of 320 x 180");
        Object[][] cases = {
            {"size and drawOffscreen", (Supplier<GolfView>) () -> small().build(),
             (Supplier<GolfView>) () -> new GolfView(null, 320, 180, true, null)},
            {"trueShape", (Supplier<GolfView>) () -> small().trueShape(true).build(),
             (Supplier<GolfView>) () -> new GolfView(null, 320, 180, true, null, true)},
            {"golferView", (Supplier<GolfView>) () -> small().golferView(true).build(),
             (Supplier<GolfView>) () -> new GolfView(null, 320, 180, true, null, false, false,
                                                     true)},
        };
        for (Object[] c : cases) {
            @SuppressWarnings("unchecked")
            GolfView.Snapshot built = picture(((Supplier<GolfView>) c[1]).get());
            @SuppressWarnings("unchecked")
            GolfView.Snapshot constructed = picture(((Supplier<GolfView>) c[2]).get());
            check(Arrays.equals(built.argb, constructed.argb),
                  c[0] + ": the builder's picture is the constructor's");
            if (!c[0].equals("size and drawOffscreen")) {
                check(!Arrays.equals(built.argb, plainPicture.argb),
                      c[0] + ": another picture than the default's");
            }
        }
    }

    // Off, HoleInfo has no plays-like number (NaN); on, front, centre and back play like a
    // number near their distances, and one differs from it (the plain course is not level);
    // the layup has none without a marker.
    private static void elevationAids() {
        for (boolean on : new boolean[] {false, true}) {
            try (GolfView view = small().elevationAids(on).build()) {
                view.loadCourse(plain, 1, null);
                Checks.framesUntil(view, () -> view.holeInfo() != null
                                               && !Double.isNaN(view.holeInfo().centre));
                GolfView.HoleInfo info = view.holeInfo();
                double[] distances = {info.front, info.centre, info.back};
                double[] plays = {info.playsLikeFront, info.playsLikeCentre, info.playsLikeBack};
                boolean differs = false;
                for (int i = 0; i < plays.length; ++i) {
                    if (on) {
                        check(Math.abs(plays[i] - distances[i]) < 60.0,
                              "elevationAids: plays like " + plays[i] + " for " + distances[i]);
                    } else {
                        check(Double.isNaN(plays[i]), "elevationAids off: plays like " + plays[i]);
                    }
                    differs |= Math.abs(plays[i] - distances[i]) >= 0.5;
                }
                check(!on || differs, "elevationAids: every plays-like equals its distance");
                check(Double.isNaN(info.playsLikeLayup), "elevationAids: a layup plays like "
                                                             + info.playsLikeLayup);
            }
        }
    }

    private static void refusals() {
        Object[][] cases = {
            {"a font that is none", new GolfView.Builder().fontPath("/no/such/font.ttf"),
             "/no/such/font.ttf"},
            {"a size out of range", new GolfView.Builder().size(-1, 5), "invalid argument"},
        };
        for (Object[] c : cases) {
            String message = null;
            try {
                ((GolfView.Builder) c[1]).build().close();
            } catch (IllegalStateException e) {
                message = e.getMessage();
            }
            check(message != null && message.contains((String) c[2]),
                  c[0] + " fails build() with the reason: " + message);
        }
    }

    private static void keys(String courses) throws Exception {
        String key = Files.readString(Path.of(courses, "viewer-key.xml"));
        String wrapped = Files.readString(Path.of(courses, "wrapped.json"));
        String packed = courses + "/packed";
        // Key, folder, wrapped key; the status and what the listener hears.
        Object[][] cases = {
            {key, packed, wrapped, GolfView.OK, "loaded 2"},
            {null, packed, wrapped, GolfView.OK, "failed"},
            {key, packed, null, GolfView.OK, "failed: The course in '" + packed + "' is encrypted"},
            {key, packed, "{\"EncryptedKey\": ", GolfView.ERROR_INVALID_JSON, null},
            {key, packed, "{}", GolfView.ERROR_INVALID_JSON, null},
            {key, null, wrapped, GolfView.ERROR_INVALID_ARGUMENT, null},
        };
        for (Object[] c : cases) {
            String what = "loadCourse(" + (c[1] == null ? "null" : "packed") + ", 2, "
                          + (c[2] == wrapped ? "the wrapped key" : String.valueOf(c[2]))
                          + (c[0] == null ? ") without a key" : ")");
            List<String> heard = new ArrayList<>();
            GolfView view = new GolfView.Builder().privateKeyXml((String) c[0]).listener(
                new GolfView.Listener() {
                    @Override
                    public void holeLoaded(GolfView v, GolfView.HoleInfo info) {
                        heard.add("loaded " + info.hole);
                    }

                    @Override
                    public void loadFailed(GolfView v, String reason) {
                        heard.add("failed: " + reason);
                    }
                }).build();
            int status = view.loadCourse((String) c[1], 2, (String) c[2]);
            check(status == (Integer) c[3], what + ": status " + status);
            if (c[4] == null) {
                Checks.frames(view, 30);
                check(heard.isEmpty(), what + ": nothing loads: " + heard);
            } else {
                Checks.framesUntil(view, () -> !heard.isEmpty());
                check(heard.size() == 1 && heard.get(0).startsWith((String) c[4]),
                      what + ": " + heard);
            }
            view.close();
        }
    }

    public static void main(String[] args) throws Exception {
        plain = args[0] + "/plain";
        settings();
        elevationAids();
        refusals();
        keys(args[0]);
        Checks.finish();
    }
}
