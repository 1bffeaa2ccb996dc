package com.corvasta.golfview.test;

import com.corvasta.golfview.GolfView;
import java.util.Arrays;
import java.util.List;

/**
 * A Java host driving the viewer through the JNI bridge. Mode "callbacks": the host class is on
 * the class path and every callback is checked; mode "missing-class": it is not, and every
 * callback must be logged and survived.
 */
public final class HostTest {
    private static int failures = 0;

    private static void check(boolean condition, String what) {
        if (!condition) {
            failures++;
            System.err.println("FAILED: " + what);
        } else {
            System.out.println("ok: " + what);
        }
    }

    private static void frames(GolfView view, int n) {
        for (int i = 0; i < n; i++) {
            check(view.tick(1.0 / 60.0) == GolfView.OK, "tick");
        }
    }

    private static boolean anyLine(String[] lines, String fragment) {
        for (String line : lines) {
            if (line.contains(fragment)) {
                return true;
            }
        }
        return false;
    }

    private static final String COURSE =
        "{\"FilesPath\": \"/courses/a\", \"HoleNumber\": 1, \"DistanceUnit\": 1}";

    private static void withCallbacks() {
        try (GolfView view = new GolfView(null)) {
            // Messages before any load only fill the record.
            check(view.showHole("{\"HoleNumber\": 3}") == GolfView.OK, "ShowHole before a load");
            check(view.load3DView("null") == GolfView.OK, "Load3DView with null");
            frames(view, 2);
            check(CallbackLog.calls.isEmpty(), "no callback before a load");

            check(view.load3DView(COURSE) == GolfView.OK, "Load3DView");
            frames(view, 3);
            check(view.showHole("{\"HoleNumber\": ") == GolfView.ERROR_INVALID_JSON,
                  "invalid JSON is refused");
            check(anyLine(view.takeLog(), "parse error"), "the reader's message is logged");

            check(view.unload3DView() == GolfView.OK, "Unload3DView");
            frames(view, 1);
            check(CallbackLog.calls.equals(List.of("orbelHoleUnloaded")), "orbelHoleUnloaded: "
                  + CallbackLog.calls);

            CallbackLog.calls.clear();
            TestHooks.markerPlaced(view.nativeHandle(), -122.25, 37.5);
            TestHooks.holeLoaded(view.nativeHandle());
            TestHooks.settingsChanged(view.nativeHandle());
            check(CallbackLog.calls.equals(List.of("orbelLayupPlanned 37.5 -122.25",
                      "orbelHoleLoaded", "orbelSettingsChanged")),
                  "callbacks with latitude before longitude: " + CallbackLog.calls);

            CallbackLog.calls.clear();
            CallbackLog.throwIn = "orbelHoleLoaded";
            view.takeLog();
            TestHooks.holeLoaded(view.nativeHandle());
            String[] log = view.takeLog();
            check(log.length == 1
                      && log[0].startsWith("java.lang.IllegalStateException: thrown by the test "
                                           + "host in orbelHoleLoaded")
                      && log[0].contains("at com.corvasta.golf.orbelcallback.OrbelPlayerCallback"
                                         + ".orbelHoleLoaded"),
                  "a failing callback is logged with its full text: " + Arrays.toString(log));
            TestHooks.settingsChanged(view.nativeHandle());
            check(CallbackLog.calls.equals(List.of("orbelSettingsChanged")),
                  "the viewer carries on after a failing callback");

            view.takeLog();
            check(view.unload3DView() == GolfView.ERROR_NOT_LOADED, "Unload3DView without a scene");
            frames(view, 1);
            check(Arrays.asList(view.takeLog())
                      .equals(List.of("Error on Unload3DView : Scene to unload is invalid")),
                  "an unload without a scene is logged");

            // Unload followed at once by load: answered once, and loaded again.
            view.load3DView(COURSE);
            frames(view, 1);
            CallbackLog.calls.clear();
            view.unload3DView();
            view.load3DView(COURSE);
            frames(view, 2);
            check(CallbackLog.calls.equals(List.of("orbelHoleUnloaded")),
                  "unload then load: one unload callback");
        }
        GolfView closed = new GolfView(null);
        closed.close();
        boolean threw = false;
        try {
            closed.tick(0.1);
        } catch (IllegalStateException e) {
            threw = true;
        }
        check(threw, "a closed viewer refuses calls");
    }

    private static void missingClass() {
        try (GolfView view = new GolfView(null)) {
            view.load3DView(COURSE);
            frames(view, 2);
            view.unload3DView();
            frames(view, 1);
            TestHooks.markerPlaced(view.nativeHandle(), 1.0, 2.0);
            String[] log = Arrays.stream(view.takeLog())
                               .filter(line -> line.contains("OrbelPlayerCallback"))
                               .toArray(String[]::new);
            check(log.length == 2, "both callbacks logged: " + Arrays.toString(log));
            for (String line : log) {
                check(line.startsWith("java.lang.NoClassDefFoundError: "
                                      + "com/corvasta/golf/orbelcallback/OrbelPlayerCallback"),
                      "missing class logged: " + line);
            }
            check(view.load3DView(COURSE) == GolfView.OK, "the viewer carries on");
            frames(view, 2);
        }
    }

    public static void main(String[] args) {
        String mode = args.length > 0 ? args[0] : "callbacks";
        if (mode.equals("missing-class")) {
            missingClass();
        } else {
            withCallbacks();
        }
        if (failures > 0) {
            System.err.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("all checks passed");
    }
}
