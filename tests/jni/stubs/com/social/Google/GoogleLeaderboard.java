// GoogleLeaderboard.java - stand-in for the host's leaderboard: records what the game sends.
// With -Dcraps.stub.throw=METHOD (or the property set at run time) that method throws after
// recording, as a host that is not signed in might.
package com.social.Google;

import table.hosttest.Calls;

public final class GoogleLeaderboard {
    private GoogleLeaderboard() {}

    public static void showLeaderboard() {
        Calls.record("showLeaderboard()");
        Calls.throwIfAsked("showLeaderboard");
    }

    public static void sendScore(long score) {
        Calls.record("sendScore(" + score + ")");
        Calls.throwIfAsked("sendScore");
    }

    public static void sendScores(int board, long score) {
        Calls.record("sendScores(" + board + ", " + score + ")");
    }
}
