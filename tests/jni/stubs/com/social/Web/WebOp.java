// WebOp.java - stand-in for the host's web-page opener.
package com.social.Web;

import table.hosttest.Calls;

public final class WebOp {
    private WebOp() {}

    public static void openPage(String url) {
        Calls.record("openPage(" + url + ")");
    }
}
