package com.corvasta.golfview.test;

import static com.corvasta.golfview.test.Checks.check;
import static com.corvasta.golfview.test.Checks.json;

import com.corvasta.golfview.GolfView;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Texts cross the bridge as UTF-8 both ways: a folder named in each UTF-8 length comes back in
 * the failure and the log as it was sent, and a course in a folder named beyond the BMP loads.
 * Usage: TextTest COURSES
 */
public final class TextTest {
    private static final String GOLFER = new String(Character.toChars(0x1F3CC));

    public static void main(String[] args) {
        String courses = args[0];
        List<String> reasons = new ArrayList<>();
        List<Integer> loaded = new ArrayList<>();
        GolfView view = new GolfView.Builder().listener(new GolfView.Listener() {
            @Override
            public void loadFailed(GolfView v, String reason) {
                reasons.add(reason);
            }

            @Override
            public void holeLoaded(GolfView v, GolfView.HoleInfo info) {
                loaded.add(info.hole);
            }
        }).build();

        // Sent, and as it comes back: a lone surrogate has no UTF-8 and becomes U+FFFD.
        String[][] names = {
            {"ascii", "ascii"},
            {"\u00e9t\u00e9", "\u00e9t\u00e9"},
            {"\u4e2d", "\u4e2d"},
            {GOLFER, GOLFER},
            {"a\uD83Cb", "a\uFFFDb"},
        };
        for (String[] name : names) {
            String sent = courses + "/none-" + name[0];
            String back = "'" + courses + "/none-" + name[1] + "'";
            for (boolean viaJson : new boolean[] {false, true}) {
                String how = (viaJson ? "Load3DView" : "loadCourse") + " of none-" + name[1];
                reasons.clear();
                view.takeLog();
                int status = viaJson ? view.load3DView("{\"FilesPath\": " + json(sent) + "}")
                                     : view.loadCourse(sent, 1, null);
                check(status == GolfView.OK, how + ": taken");
                Checks.framesUntil(view, () -> !reasons.isEmpty());
                check(reasons.size() == 1 && reasons.get(0).contains(back),
                      how + ": the failure names the folder: " + reasons);
                check(Arrays.stream(view.takeLog()).anyMatch(line -> line.contains(back)),
                      how + ": so does the log");
            }
        }

        String folder = courses + "/" + GOLFER + "-course";
        reasons.clear();
        check(view.load3DView("{\"FilesPath\": " + json(folder) + ", \"HoleNumber\": 2}")
                  == GolfView.OK,
              "Load3DView of a folder named beyond the BMP is taken");
        check(Checks.framesUntil(view, () -> loaded.contains(2)) && reasons.isEmpty(),
              "its course loads: " + reasons);
        check(view.loadCourse(folder, 1, null) == GolfView.OK
                  && Checks.framesUntil(view, () -> loaded.contains(1)) && reasons.isEmpty(),
              "so through loadCourse: " + reasons);
        view.close();
        Checks.finish();
    }
}
