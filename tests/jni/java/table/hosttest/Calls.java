// Calls.java - what the stub host classes were asked to do, in order.
package table.hosttest;

import java.util.ArrayList;
import java.util.List;

public final class Calls {
    private static final List<String> calls = new ArrayList<>();

    private Calls() {}

    public static synchronized void record(String call) {
        calls.add(call);
    }

    /** Throws if the property craps.stub.throw names `method`. */
    public static void throwIfAsked(String method) {
        if (method.equals(System.getProperty("craps.stub.throw"))) {
            throw new IllegalStateException(method + ": not signed in");
        }
    }

    /** The calls recorded since the last take, which are then forgotten. */
    public static synchronized List<String> take() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }
}
