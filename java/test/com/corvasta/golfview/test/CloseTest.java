package com.corvasta.golfview.test;

import static com.corvasta.golfview.test.Checks.check;
import static com.corvasta.golfview.test.Checks.json;

import com.corvasta.golfview.GolfView;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.Consumer;

/**
 * A viewer's end. Mode "close": close() from inside each answer, of the listener and of the
 * host class, returns the call that ran it normally and frees the viewer, which hears nothing
 * more; every method of a closed viewer throws IllegalStateException. Mode "cleaner": viewers
 * nobody closed are freed once dropped, one that draws off screen and one whose listener holds
 * it included.
 * Usage: CloseTest COURSES close|cleaner
 */
public final class CloseTest {
    private static final Map<String, String> hostMethod = Map.of("holeLoaded", "orbelHoleLoaded",
        "holeUnloaded", "orbelHoleUnloaded", "settingsChanged", "orbelSettingsChanged",
        "layupPlanned", "orbelLayupPlanned");

    // One run: a viewer driven through its answers until `answer` closes it.
    private static final class Run {
        final List<String> heard = new ArrayList<>();
        GolfView view;
        boolean closed;
        int heardAtClose;
        boolean refusedInside;
        int lastStatus = GolfView.OK;

        void close() {
            view.close();
            closed = true;
            heardAtClose = heard.size() + CallbackLog.calls.size();
            try {
                view.holeInfo();
            } catch (IllegalStateException e) {
                refusedInside = true;
            }
            view.close();
        }

        void frames(int n) {
            for (int i = 0; i < n && !closed; i++) {
                lastStatus = view.tick(1.0 / 60.0);
            }
        }

        // Sends a message, then runs frames until `answer` is heard (at most 900).
        void send(Consumer<GolfView> message, String answer) {
            if (closed) {
                return;
            }
            message.accept(view);
            for (int i = 0; i < 900 && !closed && !heard.contains(answer); i++) {
                lastStatus = view.tick(1.0 / 60.0);
            }
        }
    }

    private static void closeInEachAnswer(String courses) {
        String load = "{\"FilesPath\": " + json(courses + "/plain")
                      + ", \"HoleNumber\": 1, \"LayupPlanningEnabled\": true}";
        List<String[]> cases = new ArrayList<>();
        for (String answer : List.of("holeLoaded", "holeUnloaded", "settingsChanged",
                                     "layupPlanned", "loadFailed")) {
            cases.add(new String[] {answer, "listener"});
            if (hostMethod.containsKey(answer)) {
                cases.add(new String[] {answer, "host class"});
            }
        }
        for (String[] c : cases) {
            String answer = c[0];
            boolean byHost = c[1].equals("host class");
            String what = "close() in " + answer + " of the " + c[1];
            int before = TestHooks.liveViewers();
            Run run = new Run();
            CallbackLog.calls.clear();
            CallbackLog.react = call -> {
                if (byHost && !run.closed && call.startsWith(hostMethod.get(answer))) {
                    run.close();
                }
            };
            run.view = new GolfView.Builder().listener(new GolfView.Listener() {
                private void heard(String name) {
                    run.heard.add(name);
                    if (!byHost && !run.closed && name.equals(answer)) {
                        run.close();
                    }
                }

                @Override
                public void holeLoaded(GolfView view, GolfView.HoleInfo info) {
                    heard("holeLoaded");
                }

                @Override
                public void holeUnloaded(GolfView view) {
                    heard("holeUnloaded");
                }

                @Override
                public void settingsChanged(GolfView view) {
                    heard("settingsChanged");
                }

                @Override
                public void layupPlanned(GolfView view, double latitude, double longitude) {
                    heard("layupPlanned");
                }

                @Override
                public void loadFailed(GolfView view, String reason) {
                    heard("loadFailed");
                }
            }).build();
            if (answer.equals("loadFailed")) {
                run.send(v -> v.loadCourse(courses + "/none", 1, null), "loadFailed");
            }
            run.send(v -> v.load3DView(load), "holeLoaded");
            run.send(v -> v.updateSettings("{\"LayupPlanningEnabled\": true}"), "settingsChanged");
            if (answer.equals("layupPlanned")) {
                run.frames(120);  // the camera settles behind the tee
                run.send(v -> {
                    v.mouse(640, 400, GolfView.MOUSE_RIGHT);
                    run.frames(1);
                    if (!run.closed) {
                        v.mouse(640, 400, 0);
                    }
                }, "layupPlanned");
            }
            run.send(v -> v.unload3DView(), "holeUnloaded");
            CallbackLog.react = null;

            check(run.closed, what + ": the answer came");
            check(run.lastStatus == GolfView.OK, what + ": the call that ran it returns normally");
            check(run.refusedInside, what + ": the closed viewer refuses calls inside the answer");
            check(run.heard.size() + CallbackLog.calls.size() == run.heardAtClose,
                  what + ": nothing is heard after: " + run.heard + " " + CallbackLog.calls);
            check(TestHooks.liveViewers() == before, what + ": the viewer is freed");
            boolean refused = false;
            try {
                run.view.tick(1.0 / 60.0);
            } catch (IllegalStateException e) {
                refused = true;
            }
            check(refused, what + ": the closed viewer refuses a tick");
        }
    }

    private static void closedViewerRefusesEveryCall() {
        Map<String, Consumer<GolfView>> calls = new LinkedHashMap<>();
        calls.put("setListener", v -> v.setListener(null));
        calls.put("load3DView", v -> v.load3DView("{}"));
        calls.put("loadCourse", v -> v.loadCourse("/none", 1, null));
        calls.put("showHole", v -> v.showHole("{}"));
        calls.put("updateSettings", v -> v.updateSettings("{}"));
        calls.put("unload3DView", v -> v.unload3DView());
        calls.put("tick", v -> v.tick(0.1));
        calls.put("frameCount", v -> v.frameCount());
        calls.put("touch", v -> v.touch(0, GolfView.TOUCH_DOWN, 1, 1));
        calls.put("mouse", v -> v.mouse(1, 1, 0));
        calls.put("setTouchSupported", v -> v.setTouchSupported(true));
        calls.put("setLocationPermission", v -> v.setLocationPermission(true));
        calls.put("pushLocation", v -> v.pushLocation(1, 1));
        calls.put("fly", v -> v.fly());
        calls.put("toggleInputMode", v -> v.toggleInputMode());
        calls.put("attachSurface", v -> v.attachSurface(new Object(), 1, 1));
        calls.put("resize", v -> v.resize(1, 1));
        calls.put("detachSurface", v -> v.detachSurface());
        calls.put("snapshot", v -> v.snapshot());
        calls.put("holeInfo", v -> v.holeInfo());
        calls.put("takeLog", v -> v.takeLog());
        calls.put("nativeHandle", v -> v.nativeHandle());
        int before = TestHooks.liveViewers();
        GolfView view = new GolfView(null);
        view.close();
        view.close();
        check(TestHooks.liveViewers() == before, "close() frees the viewer, twice does no harm");
        for (Map.Entry<String, Consumer<GolfView>> call : calls.entrySet()) {
            boolean refused = false;
            try {
                call.getValue().accept(view);
            } catch (IllegalStateException e) {
                refused = true;
            }
            check(refused, "a closed viewer's " + call.getKey() + " throws IllegalStateException");
        }
    }

    // Collects until the viewers alive are `count` again, for at most 500 collections.
    private static boolean freedDownTo(int count) throws InterruptedException {
        for (int i = 0; i < 500 && TestHooks.liveViewers() != count; i++) {
            System.gc();
            Thread.sleep(10);
        }
        return TestHooks.liveViewers() == count;
    }

    private static void droppedViewersAreFreed(String courses) throws InterruptedException {
        int before = TestHooks.liveViewers();
        for (int round = 0; round < 8; round++) {
            for (int i = 0; i < 25; i++) {
                // One a round draws off screen: its drawing is freed on the cleaner's thread.
                GolfView view = i == 2 ? new GolfView.Builder().size(320, 180).drawOffscreen(true)
                                             .build()
                                       : new GolfView(null);
                if (i == 2) {
                    Checks.frames(view, 2);
                }
                if (i % 2 == 0) {
                    // A listener that holds its viewer keeps it no longer than the host does.
                    GolfView[] own = {view};
                    view.setListener(new GolfView.Listener() {
                        @Override
                        public void holeLoaded(GolfView v, GolfView.HoleInfo info) {
                            own[0].frameCount();
                        }
                    });
                }
                if (i == 0) {
                    check(TestHooks.liveViewers() == before + 1, "round " + round
                          + ": a new viewer is counted");
                    view.loadCourse(courses + "/plain", 1, null);
                    Checks.framesUntil(view, () -> view.holeInfo() != null);
                }
                if (i == 1) {
                    // Closed and then dropped: freed once.
                    view.close();
                }
            }
            check(freedDownTo(before), "round " + round + ": the dropped viewers are freed");
        }
    }

    public static void main(String[] args) throws InterruptedException {
        if (args[1].equals("cleaner")) {
            droppedViewersAreFreed(args[0]);
        } else {
            closeInEachAnswer(args[0]);
            closedViewerRefusesEveryCall();
        }
        Checks.finish();
    }
}
