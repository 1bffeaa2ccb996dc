package com.corvasta.golfview.test;

import com.corvasta.golfview.GolfView;
import java.util.function.BooleanSupplier;

/** The checks of a test host: each one printed, the failures counted for the exit status. */
final class Checks {
    private static int failures = 0;

    private Checks() {}

    static void check(boolean condition, String what) {
        if (!condition) {
            failures++;
            System.err.println("FAILED: " + what);
        } else {
            System.out.println("ok: " + what);
        }
    }

    /** Ends the run: status 1 when a check failed. */
    static void finish() {
        if (failures > 0) {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
        System.exit(0);
    }

    static void frames(GolfView view, int n) {
        for (int i = 0; i < n; i++) {
            view.tick(1.0 / 60.0);
        }
    }

    /** Frames until `done` holds, at most 900; whether it does. */
    static boolean framesUntil(GolfView view, BooleanSupplier done) {
        for (int i = 0; i < 900 && !done.getAsBoolean(); i++) {
            view.tick(1.0 / 60.0);
        }
        return done.getAsBoolean();
    }

    /** A JSON string of `text`. */
    static String json(String text) {
        return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\"";
    }
}
