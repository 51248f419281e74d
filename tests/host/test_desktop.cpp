// The desktop host: its window under a virtual X server, its refusal to run without a display,
// the translation of SDL mouse and finger events into touches, and its frame pacing.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DesktopServices.h"
#include "FramePacer.h"
#include "GLFixture.h"
#include "NoticeScript.h"
#include "Process.h"
#include "TouchInput.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Touch.h"

namespace {
using host_tests::readFile;

// The environment of a scripted run: no sound device, and a configuration folder of the test's own,
// so that a run that ignored --settings could not reach the user's real settings.
std::string desktopEnv(const std::string& dir) {
  return "XDG_CONFIG_HOME=" + host_tests::shellQuote(dir + "/config") + " SDL_AUDIODRIVER=dummy";
}

// Runs the game under a virtual X server of `screen` ("WxH") on the script `dir`/`script`, with
// its settings in `dir` and `dir` as the working folder (where the script's dumps and shots go).
// The game starts at the table, and its frames follow each other without waiting for the clock:
// the game steps the same 1/60 s a frame either way (the pacer has a test of its own, and the
// first test below runs at the clock from the loading screen on).
// `start` "splash" for a script about the loading screen or the menu.
host_tests::RunResult runScript(const std::string& dir, const std::string& script, const std::string& screen,
                                const std::string& start = "table") {
  return host_tests::run({"xvfb-run", "-a", "-s", "-screen 0 " + screen + "x24", CRAPS_DESKTOP_BIN, "--start", start,
                          "--pace", "fixed", "--settings", dir + "/settings.plist", "--script", dir + "/" + script},
                         "cd " + host_tests::shellQuote(dir) + " && " + desktopEnv(dir));
}

}  // namespace

TEST(DesktopHost, OpensItsWindowTakesAScriptedTapAndExitsCleanly) {
  const std::string dir = host_tests::scratchFolder("desktop");
  std::ofstream(dir + "/tap.txt") << "seconds 4.5   # loading screen, then the main menu\n"
                                     "tap 220 201   # Play\n"
                                     "background\n"
                                     "wait 5\n"
                                     "foreground\n"
                                     "wait 20\n";
  const host_tests::RunResult r = host_tests::run(
      {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", CRAPS_DESKTOP_BIN, "--settings", dir + "/settings.plist",
       "--script", dir + "/tap.txt", "--dump-scene", dir + "/scene.json", "--screenshot", dir + "/shot.png"},
      desktopEnv(dir));
  ASSERT_EQ(r.status, 0) << r.output;
  // 270 + 2 frames for the tap + 20; none while in the background.
  EXPECT_NE(r.output.find("craps: 292 frames, 2 touch events, 1 background, 1 foreground"), std::string::npos)
      << r.output;
  EXPECT_NE(readFile(dir + "/scene.json").find("\"class\": \"PlayLayer\""), std::string::npos)
      << "the tap on Play did not reach the game";
  EXPECT_TRUE(std::filesystem::exists(dir + "/settings.plist")) << "settings not written at exit";
  EXPECT_FALSE(std::filesystem::exists(dir + "/config/craps-table")) << "the configuration folder was used";

  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load((dir + "/shot.png").c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(px) << "no screenshot from the window";
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  long lit = 0;
  for (int i = 0; i < w * h; ++i) lit += px[i * 4] + px[i * 4 + 1] + px[i * 4 + 2] > 60;
  stbi_image_free(px);
  EXPECT_GT(lit, w * h / 2) << "the window showed almost nothing";
  std::filesystem::remove_all(dir);
}

TEST(DesktopHost, SaysSoAndFailsWithoutADisplay) {
  const host_tests::RunResult r =
      host_tests::run({CRAPS_DESKTOP_BIN, "--frames", "1"}, "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy");
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(r.output.rfind("craps: no display", 0), 0u) << r.output;
  EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "the game's line alone: " << r.output;
  // Nor without a runtime folder, where the Wayland library would have its own say first.
  const host_tests::RunResult bare =
      host_tests::run({CRAPS_DESKTOP_BIN, "--frames", "1"},
                      "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR SDL_AUDIODRIVER=dummy");
  EXPECT_NE(bare.status, 0);
  EXPECT_EQ(bare.output.rfind("craps: no display", 0), 0u) << bare.output;
  EXPECT_EQ(bare.output.find('\n'), bare.output.size() - 1) << "the game's line alone: " << bare.output;
}

// The command line is read, and the settings file checked, before any window opens: these need no
// display.
TEST(DesktopHost, RefusesBadCommandLinesAndSettingsFilesBeforeOpeningAWindow) {
  const std::string dir = host_tests::scratchFolder("desktop-args");
  std::ofstream(dir + "/file") << "";
  std::filesystem::create_directories(dir + "/folder");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--settings", dir + "/folder"}, 1, "craps: cannot write the settings file " + dir + "/folder: it is a folder"},
      {{"--settings", dir + "/file/settings.plist"},
       1,
       "craps: cannot write the settings file " + dir + "/file/settings.plist: Not a directory"},
      {{"--settings"}, 2, "craps: missing value after --settings"},
      {{"--size", "9000x768"},
       2,
       "craps: --size wants WxH with each side from 16 to 8192, for example 1280x800; got '9000x768'"},
      {{"--frames", "-1"}, 2, "craps: --frames wants a whole number from 0 to 100000000; got '-1'"},
      // The driver's options that have no meaning for a window.
      {{"--seconds", "1"}, 2, "craps: unknown option --seconds"},
      {{"--assets", dir}, 2, "craps: unknown option --assets"},
      {{"--script", dir + "/folder"}, 2, "craps: " + dir + "/folder: cannot read the script: it is a folder"},
      {{"--pace", "slow"}, 2, "craps: --pace wants 'clock' or 'fixed'; got 'slow'"},
      {{"--start", "menu"}, 2, "craps: --start wants 'splash' or 'table'; got 'menu'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{CRAPS_DESKTOP_BIN};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const host_tests::RunResult r = host_tests::run(argv, "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.output;
    EXPECT_EQ(r.output.substr(0, r.output.find('\n')), c.message) << r.output;
  }
  // An asset folder without the game's pictures: one line, before the display is looked for.
  const host_tests::RunResult r = host_tests::run(
      {CRAPS_DESKTOP_BIN}, "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy CRAPS_ASSETS=" + dir + "/folder");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_EQ(r.output, "craps: no pictures of the game in the asset folder " + dir + "/folder\n");
  std::filesystem::remove_all(dir);
}

namespace {

// Records every touch set the layer receives as "phase id x,y" lines.
class RecordingLayer : public engine::Layer {
 public:
  static RecordingLayer* create() {
    auto* l = new RecordingLayer();
    l->init();
    l->setTouchEnabled(true);
    l->autorelease();
    return l;
  }
  void touchesBegan(const engine::TouchSet& t) override { note("began", t); }
  void touchesMoved(const engine::TouchSet& t) override { note("moved", t); }
  void touchesEnded(const engine::TouchSet& t) override { note("ended", t); }
  void touchesCancelled(const engine::TouchSet& t) override { note("cancelled", t); }
  std::vector<std::string> log;
  std::vector<engine::Point> at;  // each touch's scene point, unrounded

 private:
  void note(const char* phase, const engine::TouchSet& touches) {
    for (engine::Touch* t : touches) {
      const engine::Point p = t->getLocation();
      at.push_back(p);
      log.push_back(std::string(phase) + " " + std::to_string(t->getId()) + " " +
                    std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
    }
  }
};

SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

}  // namespace

TEST(DesktopInput, MouseAndFingersBecomeTouchesWithoutDuplicates) {
  const struct {
    const char* name;
    int windowW, windowH;
    std::vector<SDL_Event> events;
    std::vector<std::string> touches;  // scene points, origin bottom-left, of a 400 x 300 view
  } cases[] = {
      {"mouse press, drag, release",
       400,
       300,
       {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), mouseMotion(30, 40), mouseButton(SDL_MOUSEBUTTONUP, 50, 60)},
       {"began 1 10,280", "moved 1 30,260", "ended 1 50,240"}},
      {"motion without a press and other buttons are not touches",
       400,
       300,
       {mouseMotion(5, 5), mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, 0, SDL_BUTTON_RIGHT)},
       {}},
      {"SDL's mouse copies of fingers are dropped",
       400,
       300,
       {finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), mouseButton(SDL_MOUSEBUTTONDOWN, 200, 150, SDL_TOUCH_MOUSEID),
        mouseMotion(210, 150, SDL_TOUCH_MOUSEID), finger(SDL_FINGERUP, 3, 0.5f, 0.5f),
        mouseButton(SDL_MOUSEBUTTONUP, 200, 150, SDL_TOUCH_MOUSEID)},
       {"began 2 200,150", "ended 2 200,150"}},
      {"SDL's finger copies of the mouse are dropped",
       400,
       300,
       {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100), finger(SDL_FINGERDOWN, 0, 0.25f, 0.33f, SDL_MOUSE_TOUCHID),
        mouseButton(SDL_MOUSEBUTTONUP, 100, 100), finger(SDL_FINGERUP, 0, 0.25f, 0.33f, SDL_MOUSE_TOUCHID)},
       {"began 1 100,200", "ended 1 100,200"}},
      {"two fingers are two touches",
       400,
       300,
       {finger(SDL_FINGERDOWN, 11, 0.1f, 0.1f), finger(SDL_FINGERDOWN, 12, 0.9f, 0.9f),
        finger(SDL_FINGERMOTION, 12, 0.8f, 0.9f), finger(SDL_FINGERUP, 11, 0.1f, 0.1f),
        finger(SDL_FINGERUP, 12, 0.8f, 0.9f)},
       {"began 2 40,270", "began 3 360,30", "moved 3 320,30", "ended 2 40,270", "ended 3 320,30"}},
      {"a window twice the view",
       800,
       600,
       {mouseButton(SDL_MOUSEBUTTONDOWN, 400, 300), mouseButton(SDL_MOUSEBUTTONUP, 400, 300)},
       {"began 1 200,150", "ended 1 200,150"}},
      // 400 x 300 drawn at 1.5 times, 300 px wide bars left and right.
      {"a wider window: the view letterboxed",
       1200,
       450,
       {mouseButton(SDL_MOUSEBUTTONDOWN, 300, 0), mouseMotion(900, 450), mouseButton(SDL_MOUSEBUTTONUP, 600, 225),
        finger(SDL_FINGERDOWN, 4, 0.25f, 0.5f), finger(SDL_FINGERUP, 4, 0.5f, 0.f)},
       {"began 1 0,300", "moved 1 400,0", "ended 1 200,150", "began 2 0,150", "ended 2 200,300"}},
      // Bars above and below: 400 x 300 at 1 time in a 400 x 500 window, 100 px bars.
      {"a taller window: bars above and below",
       400,
       500,
       {mouseButton(SDL_MOUSEBUTTONDOWN, 10, 110), mouseButton(SDL_MOUSEBUTTONUP, 10, 50)},
       {"began 1 10,290", "ended 1 10,350"}},
  };
  for (const auto& c : cases) {
    headless::Options o;
    o.size = engine::Size(400, 300);
    headless::HeadlessHost host(o);
    engine::Scene* scene = engine::Scene::create();
    RecordingLayer* layer = RecordingLayer::create();
    scene->addChild(layer);
    engine::Director::shared().runWithScene(scene);
    sdlhost::TouchInput input;
    input.setWindow(c.windowW, c.windowH, o.size);
    // One frame per event, so that each arrives as a set of its own.
    for (const SDL_Event& e : c.events) {
      input.handle(e);
      host.frame();
    }
    EXPECT_EQ(layer->log, c.touches) << c.name;
  }
}

// A window of any shape: the game's view is the window's 4:3 layout box, and a click at a window
// point lands on the box point the shared table gives (the page's test reads the same table).
TEST(DesktopInput, WindowPointsLandOnTheLayoutBoxPointsThePageGivesToo) {
  std::ifstream table(std::filesystem::path(__FILE__).parent_path() / "window_points.txt");
  ASSERT_TRUE(table) << "window_points.txt";
  std::string line;
  int cases = 0;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int w = 0, h = 0, x = 0, y = 0;
    float bx = 0, by = 0;
    ASSERT_TRUE(fields >> w >> h >> x >> y >> bx >> by) << line;
    SCOPED_TRACE(line);
    headless::Options o;
    o.size = engine::Size(static_cast<float>(w), static_cast<float>(h));
    headless::HeadlessHost host(o);
    engine::Scene* scene = engine::Scene::create();
    RecordingLayer* layer = RecordingLayer::create();
    scene->addChild(layer);
    engine::Director::shared().runWithScene(scene);
    sdlhost::TouchInput input;
    input.setWindow(w, h, host.viewSize());
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, x, y));
    host.frame();
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, x, y));
    host.frame();
    ASSERT_EQ(layer->at.size(), 2u);
    EXPECT_NEAR(layer->at[0].x, bx, 1e-2);
    EXPECT_NEAR(layer->at[0].y, by, 1e-2);
    const engine::Point same = host.windowToScene(engine::Point(static_cast<float>(x), static_cast<float>(y)));
    EXPECT_NEAR(same.x, bx, 1e-2) << "the headless host's window mapping";
    EXPECT_NEAR(same.y, by, 1e-2);
    ++cases;
  }
  EXPECT_GT(cases, 0);
}

TEST(DesktopInput, LosingFocusCancelsTouchesInProgress) {
  headless::HeadlessHost host;
  engine::Scene* scene = engine::Scene::create();
  RecordingLayer* layer = RecordingLayer::create();
  scene->addChild(layer);
  engine::Director::shared().runWithScene(scene);
  sdlhost::TouchInput input;
  input.setWindow(1024, 768, engine::Size(1024, 768));
  input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
  input.handle(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
  host.frame();
  input.cancelAll();
  host.frame();
  input.handle(mouseButton(SDL_MOUSEBUTTONUP, 10, 10));  // the release after the cancel is not a touch
  host.frame();
  EXPECT_EQ(layer->log, (std::vector<std::string>{"began 1 10,758", "began 2 512,384", "cancelled 1 10,758",
                                                  "cancelled 2 512,384"}));
}

TEST(DesktopPacing, FramesStartAtTheIntervalWhateverTheRefreshRate) {
  // A simulated display: each frame takes `work` seconds, then the swap waits for the next
  // refresh (or returns at once without vertical sync).
  const struct {
    const char* name;
    double refreshHz;  // 0: no vertical sync
    double work;
    int framesPerSecond;
  } cases[] = {
      {"60 Hz", 60, 0.002, 60},
      {"144 Hz", 144, 0.002, 60},
      {"240 Hz", 240, 0.001, 60},
      {"no vsync", 0, 0.0005, 60},
      {"75 Hz, heavy frames", 75, 0.012, 60},
  };
  for (const auto& c : cases) {
    sdlhost::FramePacer pacer(1.0 / 60);
    double now = 0;
    int frames = 0;
    while (true) {
      now += pacer.waitBefore(now);
      if (now >= 10.0) break;
      pacer.frameStarted(now);
      ++frames;
      now += c.work;
      if (c.refreshHz > 0) now = std::ceil(now * c.refreshHz - 1e-9) / c.refreshHz;
    }
    EXPECT_NEAR(frames / 10.0, c.framesPerSecond, 1.0) << c.name;
  }
  // After a long stall the pacer starts afresh instead of bursting to catch up.
  sdlhost::FramePacer pacer(1.0 / 60);
  pacer.frameStarted(0);
  EXPECT_EQ(pacer.frameStarted(5.0), sdlhost::FramePacer::kMostSteps);
  EXPECT_NEAR(pacer.waitBefore(5.0), 1.0 / 60, 1e-9);
}

TEST(DesktopPacing, LateFramesRunTheStepsTheyOweAndScriptsOneStepAFrame) {
  using Steps = sdlhost::FramePacer::Steps;
  const double step = 1.0 / 60;
  // A display that shows only every `skip`-th of its 60 Hz frames: keeping to the clock, the game
  // still runs 60 steps a second up to four missed frames in five; beyond, it slows. One step a
  // frame, the game runs as many steps as frames are shown.
  const struct {
    Steps steps;
    int skip;
    double stepsPerSecond;
  } cases[] = {
      {Steps::KeepToClock, 1, 60}, {Steps::KeepToClock, 2, 60}, {Steps::KeepToClock, 3, 60},
      {Steps::KeepToClock, 4, 60}, {Steps::KeepToClock, 6, 40}, {Steps::OnePerFrame, 2, 30},
      {Steps::OnePerFrame, 3, 20},
  };
  for (const auto& c : cases) {
    sdlhost::FramePacer pacer(step, c.steps);
    int steps = 0;
    for (int shown = 0; shown * c.skip < 600; ++shown) steps += pacer.frameStarted(shown * c.skip * step);
    EXPECT_NEAR(steps / 10.0, c.stepsPerSecond, 1.0) << c.skip << (c.steps == Steps::OnePerFrame ? " one" : " clock");
  }
  // A frame a little late on a jittery display runs one step; one a frame late runs two, and the
  // next deadline stays on the original schedule.
  sdlhost::FramePacer pacer(step);
  EXPECT_EQ(pacer.frameStarted(0), 1);
  EXPECT_EQ(pacer.frameStarted(step * 1.2), 1);
  EXPECT_EQ(pacer.frameStarted(step * 3.05), 2);
  EXPECT_NEAR(pacer.waitBefore(step * 3.05), step * 0.95, 1e-9);
}

TEST(DesktopFiles, SettingsGoToTheUsersConfigFolderAndAssetsFollowTheEnvironment) {
  const std::string dir = host_tests::scratchFolder("desktop-files");
  const char* oldHome = std::getenv("HOME");
  const std::string home = oldHome ? oldHome : "";
  const struct {
    const char* xdg;  // null: unset
    std::string expected;
  } cases[] = {
      {nullptr, dir + "/home/.config/craps-table/settings.plist"},
      {"", dir + "/home/.config/craps-table/settings.plist"},
      {"relative/config", dir + "/home/.config/craps-table/settings.plist"},  // must be absolute
  };
  setenv("HOME", (dir + "/home").c_str(), 1);
  for (const auto& c : cases) {
    if (c.xdg)
      setenv("XDG_CONFIG_HOME", c.xdg, 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(desktop::settingsFile(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  setenv("XDG_CONFIG_HOME", (dir + "/xdg").c_str(), 1);
  EXPECT_EQ(desktop::settingsFile(), dir + "/xdg/craps-table/settings.plist");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/xdg/craps-table")) << "the folder is made";
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", home.c_str(), 1);

  setenv("CRAPS_ASSETS", (dir + "/art").c_str(), 1);
  EXPECT_EQ(desktop::assetFolder("/built/in"), dir + "/art");
  unsetenv("CRAPS_ASSETS");
  EXPECT_EQ(desktop::assetFolder("/built/in"), "/built/in") << "no assets folder beside the test program";

  // An installed game: <prefix>/bin/craps finds <prefix>/share/craps-table; a folder beside the
  // program wins over it, and the environment over both.
  const std::string exe = dir + "/prefix/bin/craps";
  std::filesystem::create_directories(dir + "/prefix/bin");
  EXPECT_EQ(desktop::assetFolder("/built/in", exe), "/built/in") << "nothing installed";
  std::filesystem::create_directories(dir + "/prefix/share/craps-table");
  EXPECT_EQ(desktop::assetFolder("/built/in", exe), dir + "/prefix/share/craps-table");
  std::filesystem::create_directories(dir + "/prefix/bin/assets");
  EXPECT_EQ(desktop::assetFolder("/built/in", exe), dir + "/prefix/bin/assets");
  setenv("CRAPS_ASSETS", (dir + "/art").c_str(), 1);
  EXPECT_EQ(desktop::assetFolder("/built/in", exe), dir + "/art");
  unsetenv("CRAPS_ASSETS");
  std::filesystem::remove_all(dir);
}

// Under a bare X server SDL has no message box to show: the game shows its own notice, modal over
// the table, and closes it on OK. While it is open the frame loop runs on, so SIGTERM still ends
// the game cleanly and writes the settings.
TEST(DesktopHost, ShowsTheGamesOwnNoticeWithoutASystemMessageBox) {
  const std::string dir = host_tests::scratchFolder("desktop-notice");
  std::ofstream(dir + "/settings.plist") << host_tests::kNoticeSettings;
  std::ofstream(dir + "/notice.txt") << host_tests::kNoticeOpensAtTable << host_tests::kNoticeCloses;
  const host_tests::RunResult r = runScript(dir, "notice.txt", "1280x1024");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string open = readFile(dir + "/open.json"), still = readFile(dir + "/still.json"),
                    closed = readFile(dir + "/closed.json");
  EXPECT_TRUE(host_tests::dumpShowsNotice(open, "You have not enough coin.")) << open;
  EXPECT_TRUE(host_tests::dumpShowsNotice(open, "Notice"));
  EXPECT_TRUE(host_tests::dumpShowsNotice(still, "You have not enough coin.")) << "a press closed the notice";
  EXPECT_EQ(host_tests::bankrollInDump(still), "5") << "the press under the notice reached the rack";
  EXPECT_EQ(closed.find("NoticeLayer"), std::string::npos) << "OK did not close the notice";
  EXPECT_EQ(host_tests::bankrollInDump(closed), "4");

  // The notice's panel is drawn over the table: the screenshot's centre is the panel's dark
  // body, not the felt.
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load((dir + "/open.png").c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(px) << "no screenshot of the notice";
  const unsigned char* centre = px + ((h / 2 - 36) * w + w / 2) * 4;  // between the title and the text
  EXPECT_LT(centre[0] + centre[1] + centre[2], 150) << "no dark panel at the centre";
  stbi_image_free(px);
  std::filesystem::remove_all(dir);
}

TEST(DesktopHost, SigtermWhileTheNoticeIsOpenEndsTheGameAndSavesTheSettings) {
  const std::string dir = host_tests::scratchFolder("desktop-notice-term");
  const std::string settings = dir + "/settings.plist";
  std::ofstream(settings) << host_tests::kNoticeSettings;
  std::ofstream(dir + "/notice.txt") << host_tests::kNoticeOpensAtTable << "wait 100000\n";
  // The shell under the virtual X server starts the game, waits (at most 60 s) for the dump
  // written once the notice is open, sends SIGTERM and reports how the game ended.
  const std::string shell = "cd " + host_tests::shellQuote(dir) + " || exit 1; " +
                            host_tests::shellQuote(CRAPS_DESKTOP_BIN) +
                            " --start table --pace fixed --settings settings.plist --script notice.txt & game=$!; i=0; "
                            "while [ ! -s open.json ] "
                            "&& [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); "
                            "done; sleep 0.3; kill -TERM $game; wait $game; echo \"game exit status $?\"";
  const host_tests::RunResult r =
      host_tests::run({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", shell}, desktopEnv(dir));
  EXPECT_TRUE(host_tests::dumpShowsNotice(readFile(dir + "/open.json"), "You have not enough coin.")) << r.output;
  EXPECT_NE(r.output.find("game exit status 0"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("craps: "), std::string::npos) << "no summary line: the game did not end cleanly\n"
                                                         << r.output;
  const std::string stored = readFile(settings);
  EXPECT_NE(stored.find("<key>Vantrelloquix_Coins</key><real>5</real>"), std::string::npos) << stored;
  std::filesystem::remove_all(dir);
}

// F11 and Alt+Enter switch full screen on and off; the game goes on where it was. (A bare X server
// has no window manager to resize the window, so only the switch, the full screen's drawable and
// the game's state are checked, not the picture or the size the window comes back to.)
TEST(DesktopHost, FullScreenKeysSwitchAndKeepTheGame) {
  const std::string dir = host_tests::scratchFolder("desktop-full-screen");
  std::ofstream(dir + "/full.txt") << "seconds 1\n"
                                      "tap 566 30    # the 25 chip\n"
                                      "seconds 1\n"
                                      "key f11\n"
                                      "wait 10\n"
                                      "dump full.json\n"
                                      "key alt+enter\n"
                                      "wait 10\n"
                                      "dump back.json\n";
  const host_tests::RunResult r = runScript(dir, "full.txt", "1600x1000");
  ASSERT_EQ(r.status, 0) << r.output;
  const size_t on = r.output.find("full screen: on, drawing 1600x1000");
  const size_t off = r.output.find("full screen: off");
  EXPECT_NE(on, std::string::npos) << r.output;
  EXPECT_NE(off, std::string::npos) << r.output;
  EXPECT_LT(on, off) << "F11 switched it on, Alt+Enter off";
  EXPECT_EQ(host_tests::bankrollInDump(readFile(dir + "/full.json")), "19975");
  EXPECT_EQ(host_tests::bankrollInDump(readFile(dir + "/back.json")), "19975");
  std::filesystem::remove_all(dir);
}

// The sound driver's search is quiet: without a sound card the game's one line says so (the
// ALSA library printed nine of its own before it); with one, nothing is said.
TEST(DesktopHost, AMachineWithoutSoundReadsOneLineAboutIt) {
  const std::string dir = host_tests::scratchFolder("desktop-sound");
  const host_tests::RunResult r =
      host_tests::run({"xvfb-run", "-a", CRAPS_DESKTOP_BIN, "--settings", dir + "/settings.plist", "--frames", "2"},
                      "XDG_CONFIG_HOME=" + host_tests::shellQuote(dir + "/config"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("audio: "), r.output.rfind("audio: ")) << r.output;
  std::filesystem::remove_all(dir);
}

// A last save that failed ends the run with status 3 and a line saying so. A file size limit of 0
// inside the X server's session makes every write of the game fail as a full disk does.
TEST(DesktopHost, ARunWhoseLastSaveFailedExitsWithStatusThree) {
  const std::string dir = host_tests::scratchFolder("desktop-unsaved");
  const std::string settings = dir + "/settings.plist";
  // The game's own status, written past the size limit by a shell without it: the virtual X
  // server's wrapper may fail its own clean-up on a busy machine and exit with a status of its own.
  const std::string status = dir + "/status";
  const std::string shell = "(trap '' XFSZ; ulimit -f 0; exec " + host_tests::shellQuote(CRAPS_DESKTOP_BIN) +
                            " --settings " + host_tests::shellQuote(settings) + " --frames 2); echo $? > " +
                            host_tests::shellQuote(status);
  const host_tests::RunResult r = host_tests::run({"xvfb-run", "-a", "sh", "-c", shell}, desktopEnv(dir));
  std::ifstream in(status);
  int code = -1;
  in >> code;
  EXPECT_EQ(code, 3) << r.output;
  EXPECT_NE(r.output.find("settings: cannot write " + settings + " (File too large)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("craps: the last save failed"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(settings));
  std::filesystem::remove_all(dir);
}

// A shot shows the frame as the script stands at its line: a key after it in the same frame is
// not in the picture (the window's shot was of the frame drawn next, the key's effect in it).
TEST(DesktopHost, AShotIsOfTheLastFrameBeforeItsLine) {
  const std::string dir = host_tests::scratchFolder("desktop-shot");
  const std::string start = "seconds 1\n";
  std::ofstream(dir + "/key.txt") << start << "shot before.png\nkey escape\nwait 10\nshot after.png\n";
  std::ofstream(dir + "/plain.txt") << start << "shot plain.png\nwait 10\n";
  for (const char* script : {"key.txt", "plain.txt"}) {
    const host_tests::RunResult r = runScript(dir, script, "1024x768");
    ASSERT_EQ(r.status, 0) << r.output;
  }
  auto pixels = [&](const char* name) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((dir + "/" + name).c_str(), &w, &h, &n, 4);
    std::vector<unsigned char> out(px, px + (px ? w * h * 4 : 0));
    stbi_image_free(px);
    return out;
  };
  const std::vector<unsigned char> before = pixels("before.png"), plain = pixels("plain.png");
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(before == plain) << "the key after the shot changed its picture";
  EXPECT_FALSE(before == pixels("after.png")) << "the pause overlay never showed";
  std::filesystem::remove_all(dir);
}

// Sharpness follows the window: grown to twice the design size it switches to the 2x pictures
// and rasters the labels at 2 pixels a point, and draws what a window opened at that size draws;
// back at 1024 x 768 it switches back.
TEST(DesktopHost, AWindowResizedAcrossTheThresholdSwitchesThePictureSetAndTheLabelsRaster) {
  const std::string dir = host_tests::scratchFolder("desktop-sharpness");
  std::ofstream(dir + "/grow.txt") << "seconds 4.5   # loading screen, then the main menu\n"
                                      "resize 2048x1536\n"
                                      "seconds 2\n"
                                      "shot grown.png\n"
                                      "resize 1024x768\n"
                                      "seconds 2\n"
                                      "shot back.png\n";
  std::ofstream(dir + "/still.txt") << "seconds 6.5\n"
                                       "shot large.png\n";
  const host_tests::RunResult r = runScript(dir, "grow.txt", "2100x1600", "splash");
  ASSERT_EQ(r.status, 0) << r.output;
  const size_t to2x = r.output.find("pictures: the 2x set, switched while drawing");
  const size_t labels2 = r.output.find("labels: rastered at 2.00 pixels a point");
  const size_t to1x = r.output.find("pictures: the 1x set, switched while drawing");
  const size_t labels1 = r.output.find("labels: rastered at 1.00 pixels a point");
  ASSERT_NE(to2x, std::string::npos) << r.output;
  ASSERT_NE(labels2, std::string::npos) << r.output;
  ASSERT_NE(to1x, std::string::npos) << r.output;
  ASSERT_NE(labels1, std::string::npos) << r.output;
  EXPECT_LT(to2x, to1x);
  EXPECT_LT(labels2, labels1);

  // The grown window against one opened at 2048 x 1536 (the same frame of the menu's animation
  // is not promised: the comparison is of the whole picture, loosely).
  const host_tests::RunResult large =
      host_tests::run({"xvfb-run", "-a", "-s", "-screen 0 2100x1600x24", CRAPS_DESKTOP_BIN, "--size", "2048x1536",
                       "--settings", dir + "/settings2.plist", "--script", dir + "/still.txt"},
                      "cd " + host_tests::shellQuote(dir) + " && " + desktopEnv(dir));
  ASSERT_EQ(large.status, 0) << large.output;
  int w = 0, h = 0, n = 0, w2 = 0, h2 = 0;
  unsigned char* a = stbi_load((dir + "/grown.png").c_str(), &w, &h, &n, 4);
  unsigned char* b = stbi_load((dir + "/large.png").c_str(), &w2, &h2, &n, 4);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(w, 2048);
  ASSERT_EQ(h, 1536);
  ASSERT_EQ(w2, w);
  ASSERT_EQ(h2, h);
  long differing = 0;
  for (int i = 0; i < w * h; ++i)
    differing +=
        std::abs(a[i * 4] - b[i * 4]) + std::abs(a[i * 4 + 1] - b[i * 4 + 1]) + std::abs(a[i * 4 + 2] - b[i * 4 + 2]) >
        24;
  stbi_image_free(a);
  stbi_image_free(b);
  EXPECT_LT(differing, w * h / 50) << "the switched window does not draw what a window opened at its size draws";
  std::filesystem::remove_all(dir);
}

// A resized window keeps the layout made at launch: it is drawn at the window's size, letterboxed,
// and taps land through the same letterbox (the script's tap is placed on the drawn chip). Keys
// come as SDL key events.
TEST(DesktopHost, AResizedWindowLetterboxesTheTableAndTakesTapsAndKeysThroughIt) {
  const std::string dir = host_tests::scratchFolder("desktop-resize");
  std::ofstream(dir + "/resize.txt") << "seconds 1\n"
                                        "resize 1280x600\n"
                                        "wait 10\n"
                                        "shot wide.png\n"
                                        "tap 566 30    # the 25 chip, where it is drawn now\n"
                                        "seconds 1\n"
                                        "dump chip.json\n"
                                        "key 2         # the 5 chip\n"
                                        "seconds 1\n"
                                        "key escape\n"
                                        "wait 3\n"
                                        "dump paused.json\n"
                                        "background\n"
                                        "wait 5\n"
                                        "foreground\n"
                                        "wait 3\n"
                                        "dump restored.json\n";
  const host_tests::RunResult r = runScript(dir, "resize.txt", "1600x1000");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(host_tests::bankrollInDump(readFile(dir + "/chip.json")), "19975") << "the tap missed the chip";
  const std::string paused = readFile(dir + "/paused.json"), restored = readFile(dir + "/restored.json");
  EXPECT_EQ(host_tests::bankrollInDump(paused), "19970") << "the 2 key did not press the 5 chip";
  EXPECT_TRUE(host_tests::labelShown(paused, "Keys:")) << "Escape did not pause (no keys help shown)";
  EXPECT_EQ(host_tests::bankrollInDump(restored), "19970") << "minimise and restore keep the game";

  // The layout box in 1280 x 600: 800 x 600 in the middle, 240 px of the border's dark felt
  // either side.
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load((dir + "/wide.png").c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(px) << "no screenshot";
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 600);
  auto sum = [&](int x, int y) {
    const unsigned char* p = px + (y * w + x) * 4;
    return p[0] + p[1] + p[2];
  };
  const engine::Color4F border = engine::GLRenderer::kBorderColor;
  auto isBorder = [&](int x, int y) {
    const unsigned char* p = px + (y * w + x) * 4;
    return std::abs(p[0] - std::lround(border.r * 255)) <= 1 && std::abs(p[1] - std::lround(border.g * 255)) <= 1 &&
           std::abs(p[2] - std::lround(border.b * 255)) <= 1;
  };
  long offBorder = 0, tableLit = 0;
  for (int y = 0; y < h; y += 5) {
    for (int x : {0, 100, 239, 1040, 1200, 1279}) offBorder += !isBorder(x, y);
    for (int x : {300, 640, 980}) tableLit += sum(x, y) > 60;
  }
  stbi_image_free(px);
  EXPECT_EQ(offBorder, 0) << "the sides are not the plain border: the table was stretched";
  EXPECT_GT(tableLit, 3 * (h / 5) * 2 / 3) << "the table is not drawn in the middle";
  std::filesystem::remove_all(dir);
}

// The window's title names the screen shown (what a screen reader says of the window): read off
// the X server's window tree at the main menu.
TEST(DesktopHost, TheTitleBarNamesTheScreen) {
  const std::string dir = host_tests::scratchFolder("desktop-title");
  std::ofstream(dir + "/menu.txt") << "wait 300\ndump menu.json\nwait 100000\n";
  const std::string shell = "cd " + host_tests::shellQuote(dir) + " || exit 1; " +
                            host_tests::shellQuote(CRAPS_DESKTOP_BIN) +
                            " --settings settings.plist --script menu.txt & game=$!; i=0; while [ ! -s menu.json ] "
                            "&& [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done; sleep 0.5; "
                            "xwininfo -root -tree | grep -o '\"Craps Table[^\"]*\"'; kill -TERM $game; wait $game";
  const host_tests::RunResult r =
      host_tests::run({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", shell}, desktopEnv(dir));
  EXPECT_NE(r.output.find("\"Craps Table - Main Menu\""), std::string::npos) << r.output;
  std::filesystem::remove_all(dir);
}
