package com.corvasta.golfview.test;

import java.util.ArrayList;
import java.util.List;
import java.util.function.Consumer;

/** What the test host's callback class was called with; can make a callback fail. */
public final class CallbackLog {
    public static final List<String> calls = new ArrayList<>();
    /** The callback that throws next, or null. */
    public static String throwIn;
    /** Run with each call once it is recorded, or null. */
    public static Consumer<String> react;

    private CallbackLog() {}

    public static void record(String call) {
        String method = call.split(" ")[0];
        if (method.equals(throwIn)) {
            throwIn = null;
            throw new IllegalStateException("thrown by the test host in " + method);
        }
        calls.add(call);
        if (react != null) {
            react.accept(call);
        }
    }
}
