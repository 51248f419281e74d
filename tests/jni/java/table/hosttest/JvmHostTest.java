// JvmHostTest.java - a Java host for the game library, run by a real JVM.
//
// It drives the library the way a device host does: load it, start the renderer with a surface
// size, call one frame at a time, send touches in surface pixels (origin top-left), pause and
// resume. The stub host classes (tests/jni/stubs) record what the game calls on them.
//
//   JvmHostTest check SCENARIO CLASSPATH
//       runs SCENARIO in a child JVM (with -Xcheck:jni) on CLASSPATH, then checks its exit
//       status and the library's log lines, which go to the child's standard error;
//   JvmHostTest with-host-classes | without-host-classes
//       the scenarios themselves.
//
// System properties: craps.lib (the library file), craps.assets (asset folder), craps.settings
// (settings file, removed first so the run is a first start).
package table.hosttest;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import table.host.NativeBridge;

public final class JvmHostTest {
    static final int W = 1024, H = 768;
    /** Launch to a fully shown main menu: splash at 1 s, fade at 3 s, menu at 4 s. */
    static final int FRAMES_TO_MENU = 240;

    private static final List<String> failures = new ArrayList<>();

    private JvmHostTest() {}

    public static void main(String[] args) throws Exception {
        if (args.length == 3 && args[0].equals("check")) {
            System.exit(check(args[1], args[2]));
        }
        if (args.length == 1 && args[0].equals("with-host-classes")) {
            withHostClasses();
        } else if (args.length == 1 && args[0].equals("without-host-classes")) {
            withoutHostClasses();
        } else {
            System.err.println("usage: JvmHostTest check SCENARIO CLASSPATH | with-host-classes | without-host-classes");
            System.exit(2);
        }
        for (String f : failures) System.out.println("FAIL: " + f);
        System.out.println(failures.isEmpty() ? "scenario passed" : "scenario failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    // ---- the scenarios (child JVM) ----

    static void withHostClasses() throws IOException {
        launchToMenu();
        expectCalls("at launch", List.of());

        tap(highScores());
        expectCalls("High Scores", List.of("sendScore(20000)", "showLeaderboard()"));
        tap(moreGames());
        expectCalls("More Games", List.of("showMoregame()"));

        // The surface is re-created: graphics are reloaded, the game is not launched again, so the
        // menu answers at once (a new launch would show the empty loading screen for 3 s).
        call(() -> NativeBridge.nativeInit(W, H));
        frames(1);
        tap(highScores());
        expectCalls("High Scores after the surface came back", List.of("sendScore(20000)", "showLeaderboard()"));

        // Going to the background makes the stored settings durable at once.
        tap(musicSwitch());
        call(NativeBridge::nativeOnPause);
        expect("music switch stored before the background", storedBool("Vantrelloquix_Music"), "false");
        call(NativeBridge::nativeOnResume);
        tap(moreGames());
        expectCalls("More Games after resuming", List.of("showMoregame()"));

        // A host method that throws: the exception stays in the bridge, the leaderboard still opens.
        System.setProperty("craps.stub.throw", "sendScore");
        tap(highScores());
        expectCalls("High Scores when sendScore throws", List.of("sendScore(20000)", "showLeaderboard()"));
        System.clearProperty("craps.stub.throw");
        tap(moreGames());
        expectCalls("More Games after the exception", List.of("showMoregame()"));
    }

    static void withoutHostClasses() throws IOException {
        launchToMenu();
        // Each look-up fails, is logged, and leaves no Java exception behind (call() checks).
        tap(highScores());
        tap(moreGames());
        // The menu still works: the music switch is stored.
        tap(musicSwitch());
        call(NativeBridge::nativeOnPause);
        expect("music switch stored", storedBool("Vantrelloquix_Music"), "false");
        call(NativeBridge::nativeOnResume);
    }

    // ---- driving the library ----

    static void launchToMenu() throws IOException {
        Path settings = Paths.get(property("craps.settings"));
        Files.deleteIfExists(settings);
        System.load(property("craps.lib"));
        // Nothing runs before the renderer has started.
        call(NativeBridge::nativeRender);
        call(() -> NativeBridge.nativeTouchesBegin(1, W / 2f, H / 2f));
        call(() -> NativeBridge.nativeSetPaths(property("craps.assets"), settings.toString()));
        call(() -> NativeBridge.nativeInit(W, H));
        frames(FRAMES_TO_MENU);
    }

    static void frames(int n) {
        for (int i = 0; i < n; ++i) call(NativeBridge::nativeRender);
    }

    /** Taps a point given in scene points (origin bottom-left), as a finger on the surface. */
    static void tap(float[] scene) {
        final float x = scene[0], y = H - scene[1];
        call(() -> NativeBridge.nativeTouchesBegin(7, x, y));
        frames(1);
        call(() -> NativeBridge.nativeTouchesMove(new int[] {7}, new float[] {x}, new float[] {y}));
        call(() -> NativeBridge.nativeTouchesEnd(7, x, y));
        frames(1);
    }

    // Where the menu's buttons stand on a 1024 x 768 window (the metrics are all 1 there).
    static float[] highScores() {
        return new float[] {W / 2f, 80};
    }

    static float[] moreGames() throws IOException {
        return new float[] {2 * W / 3f + pictureWidth("Main_btn_MORE GAMES1-ipad.png") * 0.5f, 80};
    }

    static float[] musicSwitch() {
        return new float[] {825, H - 60};
    }

    /** Runs one native call; a Java exception coming back out of the library is a failure. */
    static void call(Runnable nativeCall) {
        try {
            nativeCall.run();
        } catch (Throwable t) {
            failures.add("a Java exception came back from the library: " + t);
        }
    }

    // ---- checks ----

    static void expectCalls(String when, List<String> expected) {
        expect(when, Calls.take(), expected);
    }

    static void expect(String what, Object got, Object expected) {
        if (!expected.equals(got)) failures.add(what + ": expected " + expected + ", got " + got);
    }

    static String property(String name) {
        String value = System.getProperty(name);
        if (value == null) throw new IllegalStateException("missing -D" + name);
        return value;
    }

    /** Width of a PNG picture in the asset folder (from its header). */
    static int pictureWidth(String file) throws IOException {
        byte[] b = Files.readAllBytes(Paths.get(property("craps.assets"), file));
        return ((b[16] & 0xff) << 24) | ((b[17] & 0xff) << 16) | ((b[18] & 0xff) << 8) | (b[19] & 0xff);
    }

    /** A bool as the settings file on disk holds it: "true", "false" or "absent". */
    static String storedBool(String key) throws IOException {
        Path file = Paths.get(property("craps.settings"));
        if (!Files.exists(file)) return "absent";
        String xml = Files.readString(file);
        Matcher m = Pattern.compile("<key>" + Pattern.quote(key) + "</key>\\s*<(true|false)\\s*/>").matcher(xml);
        return m.find() ? m.group(1) : "absent";
    }

    // ---- the checker (parent JVM) ----

    static int check(String scenario, String classpath) throws Exception {
        List<String> expectedInOrder;
        List<String> forbidden;
        if (scenario.equals("with-host-classes")) {
            expectedInOrder = List.of(
                    "jni: launching on a 1024x768 surface",
                    "D/game: Android : sendScore() start",
                    "D/game: Android : sendScore() end",
                    "D/game: Android : showLeaderboard() start",
                    "D/game: Android : showLeaderboard() end",
                    "D/game: Android : showMoregame() start",
                    "D/game: Android : showMoregame() end",
                    "jni: surface re-created; reloading graphics",
                    "D/game: Android : sendScore() start",
                    "D/game: Android : sendScore() end",
                    "D/game: Android : sendScore() start",
                    "D/game: Android : sendScore() raised a Java exception",
                    "D/game: Android : sendScore() end",
                    "D/game: Android : showLeaderboard() start",
                    "D/game: Android : showLeaderboard() end");
            forbidden = List.of("failed find class");
        } else if (scenario.equals("without-host-classes")) {
            expectedInOrder = List.of(
                    "jni: launching on a 1024x768 surface",
                    "D/game: Android : sendScore() failed find class",
                    "D/game: Android : showLeaderboard() failed find class",
                    "D/game: Android : showMoregame() failed find class");
            forbidden = List.of("() start", "() end");
        } else {
            System.err.println("unknown scenario " + scenario);
            return 2;
        }

        String java = Paths.get(System.getProperty("java.home"), "bin", "java").toString();
        List<String> command = new ArrayList<>(Arrays.asList(java, "-Xcheck:jni", "-cp", classpath));
        for (String p : new String[] {"craps.lib", "craps.assets", "craps.settings"}) {
            command.add("-D" + p + "=" + property(p));
        }
        command.add(JvmHostTest.class.getName());
        command.add(scenario);
        Process child = new ProcessBuilder(command).redirectErrorStream(true).start();
        child.getOutputStream().close();
        String output = readAll(child.getInputStream(), child);
        System.out.println("---- " + scenario + " ----");
        System.out.print(output);
        System.out.println("----");

        List<String> problems = new ArrayList<>();
        int status = child.exitValue();
        if (status != 0) problems.add("the scenario exited with status " + status);
        List<String> lines = Arrays.asList(output.split("\\R"));
        int at = 0;
        for (String want : expectedInOrder) {
            while (at < lines.size() && !lines.get(at).equals(want)) ++at;
            if (at == lines.size()) {
                problems.add("log line missing or out of order: \"" + want + "\"");
                break;
            }
            ++at;
        }
        long launches = lines.stream().filter(l -> l.startsWith("jni: launching")).count();
        if (launches != 1) problems.add("the game launched " + launches + " times");
        for (String line : lines) {
            for (String bad : forbidden) {
                if (line.contains(bad)) problems.add("unexpected log line: \"" + line + "\"");
            }
            if (line.contains("FATAL ERROR in native method") || line.contains("WARNING in native method")) {
                problems.add("the JVM's JNI checks complained: \"" + line + "\"");
            }
        }
        for (String p : problems) System.out.println("FAIL: " + p);
        System.out.println(problems.isEmpty() ? "PASS: " + scenario : "FAIL: " + scenario);
        return problems.isEmpty() ? 0 : 1;
    }

    static String readAll(InputStream in, Process child) throws Exception {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        Thread reader = new Thread(() -> {
            try {
                in.transferTo(out);
            } catch (IOException e) {
                // the child went away; what was read is kept
            }
        });
        reader.start();
        if (!child.waitFor(120, TimeUnit.SECONDS)) {
            child.destroyForcibly();
            child.waitFor();
        }
        reader.join();
        return out.toString(StandardCharsets.UTF_8);
    }
}
