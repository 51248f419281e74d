// GoogleSocial.java - stand-in for the host's game catalogue.
package com.social.Google;

import table.hosttest.Calls;

public final class GoogleSocial {
    private GoogleSocial() {}

    public static void showMoregame() {
        Calls.record("showMoregame()");
    }
}
