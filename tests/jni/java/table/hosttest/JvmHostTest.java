// JvmHostTest.java - a Java host for the game library, run by a real JVM.
//
// It drives the library the way a device host does: load it, start the renderer with a surface
// size, call one frame at a time, send touches in surface pixels (origin top-left), pause and
// resume. The stub host classes (tests/jni/stubs) record what the game calls on them.
//
//   JvmHostTest check SCENARIO CLASSPATH
//       runs SCENARIO in a child JVM (with -Xcheck:jni) on CLASSPATH, then checks its exit
//       status and the library's log lines, which go to the child's standard error;
//   JvmHostTest with-host-classes | without-host-classes | touches-from-another-thread
//             | reload-in-one-process | exit-during-frames
//       the scenarios themselves.
//
// System properties: craps.lib (the library file), craps.assets (asset folder), craps.settings
// (settings file, removed first so the run is a first start), craps.rssToleranceKb (optional:
// the growth of resident memory the reload scenario allows); in the child also craps.output, the
// file its standard output and error go to.
package table.hosttest;

import java.io.IOException;
import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;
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
        } else if (args.length == 1 && args[0].equals("touches-from-another-thread")) {
            touchesFromAnotherThread();
        } else if (args.length == 1 && args[0].equals("reload-in-one-process")) {
            reloadInOneProcess();
        } else if (args.length == 1 && args[0].equals("wide-surface")) {
            surfaceOfAnotherShape(1280, 800);
        } else if (args.length == 1 && args[0].equals("upright-surface")) {
            surfaceOfAnotherShape(768, 1024);
        } else if (args.length == 1 && args[0].equals("accessible-controls")) {
            accessibleControls();
        } else if (args.length == 1 && args[0].equals("exit-during-frames")) {
            exitDuringFrames();
            return;  // the JVM ends with the main thread, the render thread still in its frames
        } else {
            System.err.println("usage: JvmHostTest check SCENARIO CLASSPATH | with-host-classes"
                    + " | without-host-classes | touches-from-another-thread | reload-in-one-process"
                    + " | exit-during-frames | wide-surface | upright-surface | accessible-controls");
            System.exit(2);
        }
        for (String f : failures) System.out.println("FAIL: " + f);
        System.out.println(failures.isEmpty() ? "scenario passed" : "scenario failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    // ---- the scenarios (child JVM) ----

    static void withHostClasses() throws IOException {
        // The settings file is named with a character outside the BMP and holds a stored game: the
        // game must read and write the very file Java names.
        Path settings = settingsWithADie();
        Files.writeString(settings, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                + "<key>Vantrelloquix8442</key>\n<true/>\n"
                + "<key>Vantrelloquix_Coins</key>\n<real>23456</real>\n"
                + "<key>Vantrelloquix_Music</key>\n<true/>\n"
                + "<key>Vantrelloquix_Sound</key>\n<true/>\n</dict>\n</plist>\n");
        launchToMenu(settings);
        expectCalls("at launch", List.of());

        tap(highScores());
        expectCalls("High Scores with the stored balance", List.of("sendScore(23456)", "showLeaderboard()"));
        tap(moreGames());
        expectCalls("More Games", List.of("showMoregame()"));

        // The surface is re-created: graphics are reloaded, the game is not launched again, so the
        // menu answers at once (a new launch would show the empty loading screen for 3 s).
        call(() -> NativeBridge.nativeInit(W, H));
        frames(1);
        tap(highScores());
        expectCalls("High Scores after the surface came back", List.of("sendScore(23456)", "showLeaderboard()"));

        // A surface re-created while in the background only reloads graphics: the frame loop (and
        // the music) stay stopped until the host resumes, and the touches wait for the next frame.
        call(NativeBridge::nativeOnPause);
        call(() -> NativeBridge.nativeInit(W, H));
        tap(highScores());
        expectCalls("High Scores while in the background", List.of());
        call(NativeBridge::nativeOnResume);
        frames(1);
        expectCalls("the waiting tap, once resumed", List.of("sendScore(23456)", "showLeaderboard()"));

        // Going to the background makes the stored settings durable at once.
        tap(musicSwitch());
        call(NativeBridge::nativeOnPause);
        expect("music switch stored before the background", storedBool(settings, "Vantrelloquix_Music"), "false");
        call(NativeBridge::nativeOnResume);
        tap(moreGames());
        expectCalls("More Games after resuming", List.of("showMoregame()"));

        // A host method that throws: the exception stays in the bridge, the leaderboard still opens.
        System.setProperty("craps.stub.throw", "sendScore");
        tap(highScores());
        expectCalls("High Scores when sendScore throws", List.of("sendScore(23456)", "showLeaderboard()"));
        System.clearProperty("craps.stub.throw");
        tap(moreGames());
        expectCalls("More Games after the exception", List.of("showMoregame()"));
    }

    /** A round played through the list of controls alone, as a Java host's accessibility tree
     *  would play it: each screen's list printed, the roll's announcement printed. */
    static void accessibleControls() throws IOException {
        // A first start every run: no table left by an earlier run.
        Path settings = firstStartFile();
        String stem = settings.getFileName().toString().replaceAll("\\.plist$", "");
        for (String suffix : new String[] {".plist", "-table.plist", "-stats.plist", "-scores.plist"})
            Files.deleteIfExists(settings.resolveSibling(stem + suffix));
        launchToMenu(settings);
        String menu = controls();
        System.out.println("controls: " + screenOf(menu));
        for (String name : new String[] {"Play", "Chip 25", "Pass Line, no coins", "Bet"}) {
            perform(name);
            frames(name.equals("Play") ? 120 : 40);
        }
        if (screenOf(controls()).equals("Bet")) {
            perform("Close");
            frames(10);
        }
        String table = controls();
        System.out.println("controls: " + screenOf(table));
        expect("the stake on the Pass Line", table.contains("\"Pass Line, 25 coins\""), true);
        perform("Pick up the dice");
        frames(20);
        perform("Throw");
        String said = "";
        for (int i = 0; i < 3000 && said.isEmpty(); ++i) {
            frames(1);
            said = NativeBridge.nativeTakeAnnouncements();
        }
        System.out.println("announced: " + said.trim());
        expect("an announcement of the roll", said.contains("Bankroll "), true);
    }

    static String controls() {
        String[] out = {""};
        call(() -> out[0] = NativeBridge.nativeControls());
        return out[0];
    }

    static String screenOf(String json) {
        Matcher m = Pattern.compile("\"screen\": \"([^\"]*)\"").matcher(json);
        return m.find() ? m.group(1) : "";
    }

    /** Presses the control named `name` of the screen shown through its action. */
    static void perform(String name) {
        String json = controls();
        Matcher m = Pattern.compile("\"name\": \"" + Pattern.quote(name)
                + "\", \"box\": \\[[^\\]]*\\], \"enabled\": true, \"checked\": (true|false), \"action\": (\\d+)")
                .matcher(json);
        if (!m.find()) {
            failures.add("no control " + name + " on " + json);
            return;
        }
        int action = Integer.parseInt(m.group(2));
        boolean[] done = {false};
        call(() -> done[0] = NativeBridge.nativePerformControl(action));
        expect("pressing " + name, done[0], true);
    }

    /** A surface that is not 4:3: the game is laid out for its largest 4:3 box, centred, and a
     *  finger on the surface is mapped into the box. High Scores stands at (512, 80) of the design
     *  screen, so at (left + 512 r, top + box height - 80 r) on the surface, r = box / design. */
    static void surfaceOfAnotherShape(int width, int height) throws IOException {
        System.load(property("craps.lib"));
        final String settings = firstStart().toString();
        call(() -> NativeBridge.nativeSetPaths(property("craps.assets"), settings));
        call(() -> NativeBridge.nativeInit(width, height));
        frames(FRAMES_TO_MENU);
        final float boxW = Math.min(width, height * 4f / 3f), boxH = boxW * 3f / 4f, r = boxW / 1024f;
        final float left = (width - boxW) / 2, top = (height - boxH) / 2;
        tapSurface(left + 512 * r, top + boxH - 80 * r);
        expectCalls("High Scores on a " + width + "x" + height + " surface",
                List.of("sendScore(20000)", "showLeaderboard()"));
        // The music switch, small and off the middle: where the box puts it, not where the
        // surface's own ratios would.
        tapSurface(left + 825 * r, top + 60 * r);
        call(NativeBridge::nativeOnPause);
        expect("the music switch pressed on a " + width + "x" + height + " surface",
                storedBool(firstStartFile(), "Vantrelloquix_Music"), "false");
    }

    static void tapSurface(float x, float y) {
        call(() -> NativeBridge.nativeTouchesBegin(7, x, y));
        frames(1);
        call(() -> NativeBridge.nativeTouchesEnd(7, x, y));
        frames(1);
    }

    static void withoutHostClasses() throws IOException {
        launchToMenu(firstStart());
        // Each look-up fails, is logged, and leaves no Java exception behind (call() checks).
        tap(highScores());
        tap(moreGames());
        // The menu still works: the music switch is stored.
        tap(musicSwitch());
        call(NativeBridge::nativeOnPause);
        expect("music switch stored", storedBool(firstStartFile(), "Vantrelloquix_Music"), "false");
        call(NativeBridge::nativeOnResume);
    }

    /** A host that posts its touches from its own UI thread while the render thread runs frames:
     *  the touch queue is the one thing the two threads share. Several rounds, each with fingers
     *  going down, moving, ending and being cancelled beside the menu's buttons. */
    static void touchesFromAnotherThread() throws IOException {
        launchToMenu(firstStart());
        final float x = 900, y = H - 400;  // scene (900, 400): bare background
        for (int round = 0; round < 5; ++round) {
            Thread ui = new Thread(() -> {
                int[] ids = {1, 2, 3};
                for (int i = 0; i < 40000; ++i) {
                    final int id = 1 + i % 3;
                    final float dx = i % 17;
                    call(() -> NativeBridge.nativeTouchesBegin(id, x + dx, y));
                    call(() -> NativeBridge.nativeTouchesMove(ids, new float[] {x, x + 1, x + dx}, new float[] {y, y, y}));
                    if (i % 5 == 0) {
                        call(() -> NativeBridge.nativeTouchesCancel(new int[] {id}, new float[] {x}, new float[] {y}));
                    } else {
                        call(() -> NativeBridge.nativeTouchesEnd(id, x + dx, y));
                    }
                }
            }, "host-ui");
            ui.start();
            int n = 0;
            while (ui.isAlive()) {
                call(NativeBridge::nativeRender);
                ++n;
            }
            join(ui);
            frames(1);
            System.out.println("round " + round + ": " + n + " frames while the UI thread posted");
        }
        // Every finger is up again and the menu answers as usual.
        tap(highScores());
        expectCalls("High Scores after the threaded touches", List.of("sendScore(20000)", "showLeaderboard()"));
    }

    /** The JVM exits (its main thread ends) while a daemon render thread runs frames back to back,
     *  with a finger held on a menu button: the process then destroys the library's statics on the
     *  exiting thread, and none may go while a frame uses it (a frame in progress is waited for;
     *  none starts after). */
    static void exitDuringFrames() throws IOException {
        launchToMenu(firstStart());
        float[] button = highScores();
        call(() -> NativeBridge.nativeTouchesBegin(4, button[0], H - button[1]));
        Thread render = new Thread(() -> {
            for (;;) NativeBridge.nativeRender();
        }, "host-render");
        render.setDaemon(true);
        render.start();
        try {
            Thread.sleep(300);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        System.out.println("exiting during frames");
        System.out.flush();
    }

    /** Rounds of the reload scenario; the first ones warm the JVM up (JIT, metaspace, heap). */
    static final int RELOAD_ROUNDS = 5;
    /** Resident memory the last round may add over the second, in kB (craps.rssToleranceKb). */
    static final long RSS_TOLERANCE_KB = Long.getLong("craps.rssToleranceKb", 4 * 1024);
    /** Longest wait for the VM to collect a class loader and unload its library. */
    static final long UNLOAD_WAIT_MS = 60_000;

    /** A host whose class loader goes away: each round loads the library through a new loader,
     *  plays up to the table screen, then drops the loader and collects until the library has
     *  unloaded (its last log line) and is no longer mapped. Resident memory must stay flat. */
    static void reloadInOneProcess() throws Exception {
        String library = Paths.get(property("craps.lib")).toRealPath().toString();
        Path output = Paths.get(property("craps.output"));
        long[] rss = new long[RELOAD_ROUNDS];
        for (int round = 0; round < RELOAD_ROUNDS; ++round) {
            List<String> roundFailures = playInNewLoader();
            for (String f : roundFailures) failures.add("round " + round + ": " + f);
            if (!awaitUnload(output, round + 1, library)) {
                failures.add("round " + round + ": the library was not unloaded within " + UNLOAD_WAIT_MS + " ms");
                return;
            }
            rss[round] = residentKb();
            System.out.println("round " + round + ": VmRSS " + rss[round] + " kB after the unload");
        }
        long growth = rss[RELOAD_ROUNDS - 1] - rss[1];
        if (growth > RSS_TOLERANCE_KB) {
            failures.add("resident memory grew by " + growth + " kB from round 1 to round " + (RELOAD_ROUNDS - 1)
                    + " (allowed " + RSS_TOLERANCE_KB + " kB)");
        }
    }

    /** One round in a class loader of its own, which sees the host and stub classes but not this
     *  JVM's class path: its copy of this class loads the library, so the library belongs to it. */
    static List<String> playInNewLoader() throws Exception {
        String[] entries = System.getProperty("java.class.path").split(java.io.File.pathSeparator);
        URL[] urls = new URL[entries.length];
        for (int i = 0; i < entries.length; ++i) urls[i] = Paths.get(entries[i]).toUri().toURL();
        try (URLClassLoader loader = new URLClassLoader("round", urls, ClassLoader.getPlatformClassLoader())) {
            Class<?> host = Class.forName(JvmHostTest.class.getName(), true, loader);
            if (host == JvmHostTest.class) throw new IllegalStateException("the round's loader shares this class");
            List<String> out = new ArrayList<>();
            try {
                for (Object f : (List<?>) host.getMethod("playOneRound").invoke(null)) out.add(String.valueOf(f));
                return out;
            } catch (InvocationTargetException e) {
                throw new IllegalStateException("the round threw", e.getCause());
            }
        }
    }

    /** Run in the round's own copy of this class: launch, the bridge, the table screen, touches. */
    public static List<String> playOneRound() throws IOException {
        launchToMenu(firstStart());
        tap(highScores());
        expectCalls("High Scores in this loader", List.of("sendScore(20000)", "showLeaderboard()"));
        tap(play());
        frames(300);
        // The table is up: the menu's High Scores no longer answers there.
        tap(highScores());
        expectCalls("High Scores on the table screen", List.of());
        for (int i = 0; i < 12; ++i) {
            tap(new float[] {80 + 75 * i, 150 + 40 * (i % 8)});
            frames(20);
        }
        call(NativeBridge::nativeOnPause);
        call(NativeBridge::nativeOnResume);
        frames(60);
        return failures;
    }

    /** Collects until `unloads` unload lines are in the output and the library is unmapped. */
    static boolean awaitUnload(Path output, int unloads, String library) throws Exception {
        long deadline = System.currentTimeMillis() + UNLOAD_WAIT_MS;
        while (System.currentTimeMillis() < deadline) {
            System.gc();
            if (count(readLines(output), "jni: unloaded; ") == unloads
                    && readLines(Paths.get("/proc/self/maps")).stream().noneMatch(l -> l.endsWith(library))) {
                return true;
            }
            Thread.sleep(20);
        }
        return false;
    }

    /** A text file's lines (ill-formed UTF-8 becomes U+FFFD). */
    static List<String> readLines(Path file) throws IOException {
        return Arrays.asList(new String(Files.readAllBytes(file), StandardCharsets.UTF_8).split("\\R"));
    }

    static long count(List<String> lines, String prefix) {
        return lines.stream().filter(l -> l.startsWith(prefix)).count();
    }

    /** This process's resident memory in kB. */
    static long residentKb() throws IOException {
        for (String line : Files.readAllLines(Paths.get("/proc/self/status"))) {
            if (line.startsWith("VmRSS:")) return Long.parseLong(line.replaceAll("[^0-9]", ""));
        }
        throw new IOException("no VmRSS in /proc/self/status");
    }

    static void join(Thread t) {
        try {
            t.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            failures.add("interrupted while waiting for " + t.getName());
        }
    }

    // ---- driving the library ----

    /** The settings file of a first start (removed, so the game seeds it). */
    static Path firstStart() throws IOException {
        Path settings = firstStartFile();
        Files.deleteIfExists(settings);
        return settings;
    }

    static Path firstStartFile() {
        return Paths.get(property("craps.settings"));
    }

    /** craps.settings with a die (U+1F3B2, a surrogate pair in Java) in its file name. */
    static Path settingsWithADie() {
        Path plain = firstStartFile();
        return plain.resolveSibling("\uD83C\uDFB2 " + plain.getFileName());
    }

    static void launchToMenu(Path settings) throws IOException {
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

    static float[] play() throws IOException {
        return new float[] {W / 3f - pictureWidth("Main_btn_play1-ipad.png") * 0.5f, 200};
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
    static String storedBool(Path file, String key) throws IOException {
        if (!Files.exists(file)) return "absent";
        String xml = Files.readString(file);
        Matcher m = Pattern.compile("<key>" + Pattern.quote(key) + "</key>\\s*<(true|false)\\s*/>").matcher(xml);
        return m.find() ? m.group(1) : "absent";
    }

    // ---- the checker (parent JVM) ----

    static int check(String scenario, String classpath) throws Exception {
        List<String> expectedInOrder;
        List<String> forbidden;
        long launchesExpected = 1;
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
        } else if (scenario.equals("touches-from-another-thread")) {
            expectedInOrder = List.of(
                    "jni: launching on a 1024x768 surface",
                    "round 4: ",
                    "D/game: Android : sendScore() start",
                    "D/game: Android : showLeaderboard() end");
            forbidden = List.of("failed find class");
        } else if (scenario.equals("reload-in-one-process")) {
            List<String> lines = new ArrayList<>();
            for (int round = 0; round < RELOAD_ROUNDS; ++round) {
                lines.add("jni: launching on a 1024x768 surface");
                lines.add("D/game: Android : sendScore() start");
                lines.add("D/game: Android : showLeaderboard() end");
                lines.add("jni: unloaded; 0 engine objects alive");
                lines.add("round " + round + ": VmRSS ");
            }
            expectedInOrder = lines;
            launchesExpected = RELOAD_ROUNDS;
            forbidden = List.of("failed find class");
        } else if (scenario.equals("wide-surface") || scenario.equals("upright-surface")) {
            expectedInOrder = List.of(
                    scenario.equals("wide-surface") ? "jni: launching on a 1280x800 surface"
                                                    : "jni: launching on a 768x1024 surface",
                    "D/game: Android : sendScore() start",
                    "D/game: Android : showLeaderboard() end");
            forbidden = List.of("failed find class");
        } else if (scenario.equals("accessible-controls")) {
            expectedInOrder = List.of("jni: launching on a 1024x768 surface", "controls: Main Menu", "controls: Table",
                    "announced: ");
            forbidden = List.of("failed find class");
        } else if (scenario.equals("exit-during-frames")) {
            expectedInOrder = List.of("jni: launching on a 1024x768 surface", "exiting during frames");
            forbidden = List.of("ERROR: AddressSanitizer", "runtime error");
        } else {
            System.err.println("unknown scenario " + scenario);
            return 2;
        }

        String java = Paths.get(System.getProperty("java.home"), "bin", "java").toString();
        List<String> command = new ArrayList<>(Arrays.asList(java, "-Xcheck:jni", "-cp", classpath));
        for (String p : new String[] {"craps.lib", "craps.assets", "craps.settings"}) {
            command.add("-D" + p + "=" + property(p));
        }
        if (System.getProperty("craps.rssToleranceKb") != null) {
            command.add("-Dcraps.rssToleranceKb=" + property("craps.rssToleranceKb"));
        }
        if (scenario.equals("reload-in-one-process")) {
            // A Java heap of fixed size, touched at start, one compiler thread: what the rounds add
            // to resident memory is then the library's, not the JVM growing its heap or compiling
            // at its own pace on a busy machine.
            command.addAll(Arrays.asList("-Xms96m", "-Xmx96m", "-XX:+AlwaysPreTouch", "-XX:CICompilerCount=2"));
        }
        // The child's output goes to a file, which the child may read too (the library logs there).
        Path outputFile = Paths.get(property("craps.settings") + ".out");
        command.add("-Dcraps.output=" + outputFile);
        command.add(JvmHostTest.class.getName());
        command.add(scenario);
        ProcessBuilder builder = new ProcessBuilder(command).redirectErrorStream(true).redirectOutput(outputFile.toFile());
        // Java names files in the locale's encoding: UTF-8, as on a device, whatever runs the tests.
        builder.environment().put("LC_ALL", "C.UTF-8");
        Process child = builder.start();
        child.getOutputStream().close();
        if (!child.waitFor(150, TimeUnit.SECONDS)) {
            child.destroyForcibly();
            child.waitFor();
        }
        String output = new String(Files.readAllBytes(outputFile), StandardCharsets.UTF_8);
        System.out.println("---- " + scenario + " ----");
        System.out.print(output);
        System.out.println("----");

        List<String> problems = new ArrayList<>();
        int status = child.exitValue();
        if (status != 0) problems.add("the scenario exited with status " + status);
        List<String> lines = Arrays.asList(output.split("\\R"));
        int at = 0;
        for (String want : expectedInOrder) {
            // A wanted line ending in a space is a prefix.
            while (at < lines.size() && !(want.endsWith(" ") ? lines.get(at).startsWith(want) : lines.get(at).equals(want))) ++at;
            if (at == lines.size()) {
                problems.add("log line missing or out of order: \"" + want + "\"");
                break;
            }
            ++at;
        }
        long launches = lines.stream().filter(l -> l.startsWith("jni: launching")).count();
        if (launches != launchesExpected) problems.add("the game launched " + launches + " times");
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
}
