package com.corvasta.golfview.test;

import java.util.ArrayList;
import java.util.List;

/** What the test host's callback class was called with; can make a callback fail. */
public final class CallbackLog {
    public static final List<String> calls = new ArrayList<>();
    /** The callback that throws next, or null. */
    public static String throwIn;

    private CallbackLog() {}

    public static void record(String call) {
        String method = call.split(" ")[0];
        if (method.equals(throwIn)) {
            throwIn = null;
            throw new IllegalStateException("thrown by the test host in " + method);
        }
        calls.add(call);
    }
}
