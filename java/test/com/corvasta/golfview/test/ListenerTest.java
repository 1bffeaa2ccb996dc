package com.corvasta.golfview.test;

import static com.corvasta.golfview.test.Checks.check;
import static com.corvasta.golfview.test.Checks.json;

import com.corvasta.golfview.GolfView;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Consumer;

/**
 * Two viewers on one listener, driven through all five answers at once: the listener hears each
 * answer of each viewer, told apart by the viewer it is given, right after the host class's
 * method of the same answer. Usage: ListenerTest COURSES with-host-class|without-host-class
 * (the host class on the class path or not: without it the listener loses nothing).
 */
public final class ListenerTest {
    private static final Map<GolfView, String> names = new IdentityHashMap<>();

    // Records into the host class's list, so that the order of the two is seen.
    private static final GolfView.Listener listener = new GolfView.Listener() {
        @Override
        public void holeLoaded(GolfView view, GolfView.HoleInfo info) {
            CallbackLog.calls.add(names.get(view) + " holeLoaded "
                                  + (info == null ? "none" : Integer.toString(info.hole)));
        }

        @Override
        public void holeUnloaded(GolfView view) {
            CallbackLog.calls.add(names.get(view) + " holeUnloaded");
        }

        @Override
        public void settingsChanged(GolfView view) {
            CallbackLog.calls.add(names.get(view) + " settingsChanged");
        }

        @Override
        public void layupPlanned(GolfView view, double latitude, double longitude) {
            CallbackLog.calls.add(names.get(view) + " layupPlanned " + latitude + " " + longitude);
        }

        @Override
        public void loadFailed(GolfView view, String reason) {
            CallbackLog.calls.add(names.get(view) + " loadFailed " + reason);
        }
    };

    private static boolean heardFrom(String name, String answer) {
        return CallbackLog.calls.stream().anyMatch(c -> c.startsWith(name + " " + answer));
    }

    // Sends a message to both viewers, then runs frames of each in turn until both answered.
    private static void step(GolfView a, GolfView b, String answer, Consumer<GolfView> send) {
        send.accept(a);
        send.accept(b);
        for (int i = 0; i < 900 && !(heardFrom("A", answer) && heardFrom("B", answer)); i++) {
            a.tick(1.0 / 60.0);
            b.tick(1.0 / 60.0);
        }
        check(heardFrom("A", answer) && heardFrom("B", answer), "both viewers answer " + answer);
    }

    private static final Map<String, String> hostMethod = Map.of("holeLoaded", "orbelHoleLoaded",
        "holeUnloaded", "orbelHoleUnloaded", "settingsChanged", "orbelSettingsChanged",
        "layupPlanned", "orbelLayupPlanned");

    public static void main(String[] args) {
        String courses = args[0];
        boolean hostClass = args[1].equals("with-host-class");
        String plain = courses + "/plain";
        GolfView a = new GolfView.Builder().listener(listener).build();
        GolfView b = new GolfView(null);
        b.setListener(listener);
        names.put(a, "A");
        names.put(b, "B");

        step(a, b, "loadFailed", v -> v.loadCourse(courses + "/none-" + names.get(v), 1, null));
        step(a, b, "holeLoaded", v -> v.load3DView("{\"FilesPath\": " + json(plain)
                                    + ", \"HoleNumber\": " + (v == a ? 1 : 2)
                                    + ", \"LayupPlanningEnabled\": true}"));
        step(a, b, "settingsChanged",
             v -> v.updateSettings("{\"DistanceUnit\": 2, \"LayupPlanningEnabled\": true}"));
        check(a.holeInfo().metres && b.holeInfo().metres, "the settings are applied");
        Checks.frames(a, 120);
        Checks.frames(b, 120);
        step(a, b, "layupPlanned", v -> {
            v.mouse(640, 400, GolfView.MOUSE_RIGHT);
            v.tick(1.0 / 60.0);
            v.mouse(640, 400, 0);
        });
        step(a, b, "holeUnloaded", v -> v.unload3DView());

        List<String> calls = new ArrayList<>(CallbackLog.calls);
        for (String name : List.of("A", "B")) {
            List<String> own = calls.stream().filter(c -> c.startsWith(name + " ")).toList();
            List<String> kinds = own.stream().map(c -> c.split(" ")[1]).toList();
            check(kinds.equals(List.of("loadFailed", "holeLoaded", "settingsChanged",
                                       "layupPlanned", "holeUnloaded")),
                  name + " hears its five answers once each, in order: " + own);
            check(own.size() == 5 && own.get(0).contains("none-" + name)
                      && own.get(0).contains("does not exist"),
                  name + " hears why its own load failed: " + own);
            check(own.size() == 5
                      && own.get(1).equals(name + " holeLoaded " + (name.equals("A") ? 1 : 2)),
                  name + " hears its own hole: " + own);
        }
        if (hostClass) {
            // Each listener answer but loadFailed (which the host class has no method for)
            // comes right after the host class's own, with the same arguments.
            boolean paired = true;
            for (int i = 0; i < calls.size(); i++) {
                String[] words = calls.get(i).split(" ");
                if (words[0].startsWith("orbel")) {
                    continue;
                }
                String host = hostMethod.get(words[1]);
                if (host == null) {
                    continue;
                }
                String expected = host + (words[1].equals("layupPlanned")
                                              ? " " + words[2] + " " + words[3] : "");
                paired &= i > 0 && calls.get(i - 1).equals(expected);
            }
            check(paired, "the host class answers first, the listener the same: " + calls);
            check(calls.stream().filter(c -> c.startsWith("orbel")).count() == 8,
                  "the host class hears its four answers of each viewer: " + calls);
        } else {
            for (GolfView v : List.of(a, b)) {
                String[] log = v.takeLog();
                long missing = Arrays.stream(log)
                                   .filter(l -> l.startsWith("java.lang.NoClassDefFoundError: "
                                                             + "com/corvasta/golf/orbelcallback"))
                                   .count();
                check(missing == 4, names.get(v) + " logs the missing host class for each of its "
                                        + "four answers: " + missing);
            }
        }

        // A listener that throws is logged with its full text; the viewer carries on, and a
        // viewer without a listener still answers the host class.
        CallbackLog.calls.clear();
        a.takeLog();
        a.setListener(new GolfView.Listener() {
            @Override
            public void settingsChanged(GolfView view) {
                throw new IllegalStateException("thrown by the listener");
            }
        });
        TestHooks.settingsChanged(a.nativeHandle());
        String[] log = a.takeLog();
        check(Arrays.stream(log).anyMatch(l -> l.startsWith("java.lang.IllegalStateException: "
                                                            + "thrown by the listener")
                                               && l.contains("at com.corvasta.golfview.test"
                                                             + ".ListenerTest")),
              "a failing listener is logged with its full text: " + Arrays.toString(log));
        a.setListener(listener);
        TestHooks.holeLoaded(a.nativeHandle());
        b.setListener(null);
        TestHooks.holeLoaded(b.nativeHandle());
        // Raised after the unload: no hole to tell of.
        List<String> expected = hostClass ? List.of("orbelSettingsChanged", "orbelHoleLoaded",
                                                    "A holeLoaded none", "orbelHoleLoaded")
                                          : List.of("A holeLoaded none");
        check(CallbackLog.calls.equals(expected),
              "after a failing listener the viewer answers on: " + CallbackLog.calls);
        a.close();
        b.close();
        Checks.finish();
    }
}
