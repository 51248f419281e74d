// NativeBridge.java - the natives of the game library, as the Java host calls them.
//
// Load the library (System.load or System.loadLibrary("craps_jni")) before the first call. Every
// call belongs on the host's render thread, except the touch natives, which any thread may call.
// Touch coordinates are surface pixels, origin top-left.
package table.host;

public final class NativeBridge {
    private NativeBridge() {}

    /** Asset folder and settings file; only read by the first nativeInit. Null or "" keeps the default. */
    public static native void nativeSetPaths(String assetRoot, String settingsPath);

    /** The renderer started with a surface of width x height pixels: launches the game the first
     *  time; afterwards only reloads graphics state (resuming is nativeOnResume's). */
    public static native void nativeInit(int width, int height);

    /** Runs one frame. */
    public static native void nativeRender();

    /** The application left the screen: the frame loop, music and effects pause; settings are written. */
    public static native void nativeOnPause();

    /** The application is back on the screen. */
    public static native void nativeOnResume();

    /** The screen shown and what can be done on it, as JSON: {"screen", "width", "height",
     *  "controls": [{"role", "name", "box": [x, y, w, h] (scene points, origin bottom-left),
     *  "enabled", "checked", "action"}]}; for the host's accessibility tree. */
    public static native String nativeControls();

    /** Does what a finger does on the control with this action; false when the screen changed since. */
    public static native boolean nativePerformControl(int action);

    /** What the game announced since the last call (a roll's result, a notice), one a line. */
    public static native String nativeTakeAnnouncements();

    public static native void nativeTouchesBegin(int id, float x, float y);
    public static native void nativeTouchesEnd(int id, float x, float y);
    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);
    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);
}
