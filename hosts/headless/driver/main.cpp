// main.cpp - craps-headless: runs the game without a window, as fast as frames can be stepped.
//
// It launches the game in the headless host (fixed 1/60 s frames, null audio, message boxes
// printed to stderr and shown as the game's notice, the local leaderboard, pages to open printed
// to stderr as "Open page: URL"), plays a script of timed touches, and writes
// scene dumps (JSON) and screenshots (PNG, drawn by the real GL renderer into an offscreen EGL
// context). The same script and seed give the same dumps. The options, the script format and its
// player are the hosts' common ones (hosts/common); see docs/HOSTS.md.
//
// With pictures, only the frames a picture is taken of go through the GPU: the frame before each
// `shot` (or `background`) and the last frame when --screenshot is given. Every other frame is
// updated and recorded as usual but not drawn (Director::mainLoop), so the pictures are the same
// as when every frame is drawn (--draw every), at a fraction of the cost.
#include <GLES2/gl2.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "Game.h"
#include "HeadlessHost.h"
#include "Keys.h"
#include "SceneDump.h"
#include "Script.h"
#include "ScriptPlayer.h"
#include "engine/Director.h"
#include "engine/DocumentStore.h"
#include "engine/GLRenderer.h"
#include "engine/Host.h"
#include "engine/Offscreen.h"
#include "engine/Renderer.h"
#include "engine/Settings.h"

namespace {

const char* const kProgram = "craps-headless";

const std::vector<host::OptionSpec> kOptions = {
    {host::Option::Size, "window size in points (default 1024x768)"},
    {host::Option::Seed, "seed of the random source (default 1)"},
    {host::Option::Frames, "frames to run after the script (default 1)"},
    {host::Option::Seconds, "the same, in seconds of 1/60 s frames"},
    {host::Option::Settings, "settings file (default: kept in memory)"},
    {host::Option::Assets, "asset folder (default: $CRAPS_ASSETS, or the build's assets)"},
    {host::Option::Script, "timed input, one command a line (see docs/HOSTS.md)"},
    {host::Option::DumpScene, "write the node tree as JSON at the end"},
    {host::Option::Screenshot, "write a PNG of the last frame at the end"},
    {host::Option::Draw, "frames drawn through GL with pictures: needed (default) or every (same pictures)"},
    {host::Option::KillAtFrame, "the process kills itself (SIGKILL) after frame N, as a crash would (tests)"},
    {host::Option::ForkKills,
     "after each frame listed a copy of the run goes on and the process kills itself; the copy keeps "
     "the settings folder's files as the kill left them in killed-N beside them (tests)"},
    {host::Option::Start, "splash (default) or table: at the table at once, past the splash and the menu (tests)"},
};

// The offscreen context and the GL renderer, made only when a run takes screenshots.
struct Pixels {
  std::unique_ptr<engine::OffscreenContext> context;
  engine::GLRenderer* renderer = nullptr;

  bool shot(const std::string& path) {
    engine::Director& director = engine::Director::shared();
    if (director.frameCount() == 0) director.mainLoop(headless::kFrame);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer || !renderer->readPixels(rgba, w, h) || !engine::writePng(path, rgba, w, h)) {
      std::fprintf(stderr, "craps-headless: cannot write the screenshot %s\n", path.c_str());
      return false;
    }
    return true;
  }
};

// Message boxes of a run: each is printed to stderr as "TITLE: TEXT" and shown as the game's own
// notice, which the script dismisses with a tap on its OK button or a key (scene dumps and
// screenshots show it while it is open); its dismissal handler runs then.
class DriverMessageBox : public engine::RecordingMessageBox {
 public:
  void show(const std::string& title, const std::string& text, engine::Dismissed onDismiss) override {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    record(title, text);
    game::showNotice(title, text, std::move(onDismiss));
  }
  void noteShownByGame(const std::string& title, const std::string& text) override {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    record(title, text);
  }
};

bool dump(const std::string& path) {
  if (host::writeSceneDump(path)) return true;
  std::fprintf(stderr, "craps-headless: cannot write the scene dump %s\n", path.c_str());
  return false;
}

// Script commands in the headless host: touches are queued on the director, dumps and shots are
// written at once (a shot is of the last frame drawn), keys are queued on the director, and
// background and foreground call the application's handlers as a real host does; `resize` is
// ignored (there is no window).
class DriverScript : public host::ScriptTarget {
 public:
  DriverScript(headless::HeadlessHost& host, engine::Application& app, Pixels& pixels)
      : m_host(host), m_app(app), m_pixels(pixels) {}
  void touchDown(float x, float y, intptr_t finger) override { m_host.touchDown(x, y, finger); }
  void touchMove(float x, float y, intptr_t finger) override { m_host.touchMove(x, y, finger); }
  void touchUp(float x, float y, intptr_t finger) override { m_host.touchUp(x, y, finger); }
  void dump(const std::string& file) override { m_failed |= !::dump(file); }
  void shot(const std::string& file) override { m_failed |= !m_pixels.shot(file); }
  void background() override {
    // The handler stops the frame loop and writes the game's documents, then the settings are written.
    m_app.applicationDidEnterBackground();
    engine::Settings::shared().flushNow();
  }
  void foreground() override { m_app.applicationWillEnterForeground(); }
  // The window's keys (full screen) have no window here.
  void key(const std::string& name) override {
    if (const std::optional<engine::Key> k = host::gameKey(name)) m_host.key(*k);
  }
  /// Whether a dump or a shot could not be written.
  bool failed() const { return m_failed; }

 private:
  headless::HeadlessHost& m_host;
  engine::Application& m_app;
  Pixels& m_pixels;
  bool m_failed = false;
};

// A kill that the run outlives: the process forks after frame `n` and kills itself (SIGKILL), as
// --kill-at-frame does; its writer has finished the file it was on (a thread in the middle of one
// may hold the allocator's locks, which the copy needs), and a snapshot handed over may still wait,
// lost with the process. The copy waits until it is gone, copies the files of the settings folder
// as the kill left them into `folder`/killed-N, and goes on with a writer of its own, which writes
// its stores' latest snapshots again. So one run gives the files of many kills, each after the
// same frames as a run killed there.
bool forkKill(long n, const std::string& folder) {
  std::fflush(nullptr);
  engine::DocumentStore::beforeFork();
  const pid_t killed = ::getpid();
  const pid_t copy = ::fork();
  if (copy < 0) {
    engine::DocumentStore::afterForkInParent();
    std::fprintf(stderr, "craps-headless: cannot fork at frame %ld: %s\n", n, std::strerror(errno));
    return false;
  }
  if (copy > 0) ::kill(killed, SIGKILL);
  while (::getppid() == killed) ::usleep(200);
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path into = fs::path(folder) / ("killed-" + std::to_string(n));
  fs::create_directories(into, ec);
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file(ec)) fs::copy_file(e.path(), into / e.path().filename(), ec);
  engine::DocumentStore::afterForkInChild();
  if (ec) std::fprintf(stderr, "craps-headless: cannot copy %s: %s\n", folder.c_str(), ec.message().c_str());
  return !ec;
}

int refused(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n%s", kProgram, message.c_str(), host::usage(kProgram, kOptions).c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  host::CommandLine args;
  args.seed = 1;
  args.frames = 1;
  if (const std::optional<int> stop = host::readCommandLine(kProgram, argc, argv, kOptions, args)) return *stop;

  std::string error;
  std::vector<host::ScriptCommand> script;
  if (!args.script.empty() && !host::readScriptFile(args.script, script, error)) return refused(error);
  bool wantsPixels = !args.screenshot.empty();
  for (const auto& c : script) wantsPixels |= c.kind == host::ScriptCommand::Shot;

  if (args.assets.empty())
    if (const char* env = std::getenv("CRAPS_ASSETS")) args.assets = env;
  // Without its pictures the game would run on with a log line per missing file: stop at once.
  const std::string assets = args.assets.empty() ? headless::HeadlessHost::defaultAssetRoot() : args.assets;
  if (std::error_code ec; !std::filesystem::is_directory(assets, ec)) {
    std::fprintf(stderr, "craps-headless: no asset folder at %s\n", assets.c_str());
    return 1;
  }
  if (!args.forkKills.empty() && args.settings.empty()) return refused("--fork-kills needs a settings file");
  if (!game::holdsPictures(assets)) {
    std::fprintf(stderr, "craps-headless: no pictures of the game in the asset folder %s\n", assets.c_str());
    return 1;
  }
  if (!args.settings.empty() && !host::settingsWritable(args.settings, error)) {
    std::fprintf(stderr, "craps-headless: cannot write the settings file %s: %s\n", args.settings.c_str(),
                 error.c_str());
    return 1;
  }

  headless::Options options;
  options.size = engine::Size(static_cast<float>(args.width), static_cast<float>(args.height));
  options.seed = *args.seed;
  options.settingsPath = args.settings;
  options.assetRoot = args.assets;
  options.designSize = game::designSize();

  // The context is made first and closed last: the renderer's objects live in it.
  Pixels pixels;
  if (wantsPixels) {
    pixels.context = engine::OffscreenContext::create(args.width, args.height, &error);
    if (!pixels.context) {
      std::fprintf(stderr, "craps-headless: screenshots need an offscreen GL ES 2.0 context: %s\n", error.c_str());
      return 1;
    }
  }
  int status = 0;
  {
    headless::HeadlessHost host(options);
    engine::setMessageBoxBackend(std::make_unique<DriverMessageBox>());
    // Pages are not opened from a scripted run: the request is printed instead.
    game::installSocialHost(game::localSocialHost([](const std::string& url) {
      std::fprintf(stderr, "Open page: %s\n", url.c_str());
      return true;
    }));
    if (wantsPixels) {
      auto renderer = std::make_unique<engine::GLRenderer>();
      if (!renderer->init(&error)) {
        std::fprintf(stderr, "craps-headless: %s\n", error.c_str());
        return 1;
      }
      pixels.renderer = renderer.get();
      // The picture is of the whole window: the layout box in the middle, the border around it.
      if (host.viewSize() != host.windowSize()) renderer->setFramebufferSize(args.width, args.height);
      host.setRenderer(std::move(renderer));
    }
    const std::unique_ptr<engine::Application> app =
        game::createApplication(args.startAtTable ? game::Start::Table : game::Start::Splash);
    if (!host.launch(*app)) {
      std::fprintf(stderr, "craps-headless: the game did not launch\n");
      return 1;
    }
    DriverScript target(host, *app, pixels);
    host::ScriptPlayer player(std::move(script), target);
    // A drawn frame is flushed: nobody swaps the offscreen context, and a driver never told to
    // finish keeps every frame's commands and buffers (about 14 KB a frame).
    // An interruption: no exit handler runs and the settings' writer may be half-way through a file.
    const long killAt = args.killAtFrame.value_or(0);
    const std::string settingsFolder = std::filesystem::path(args.settings).parent_path().string();
    size_t nextFork = 0;
    auto frame = [&](bool draw) {
      host.frame(draw);
      if (draw && wantsPixels) glFlush();
      const uint64_t done = engine::Director::shared().frameCount();
      if (killAt && done >= static_cast<uint64_t>(killAt)) {
        std::fflush(nullptr);
        ::kill(::getpid(), SIGKILL);
      }
      for (; nextFork < args.forkKills.size() && done >= static_cast<uint64_t>(args.forkKills[nextFork]); ++nextFork)
        if (!forkKill(args.forkKills[nextFork], settingsFolder.empty() ? "." : settingsFolder)) status = 1;
    };
    // Which frames are drawn; the null renderer draws (counts) every frame.
    const bool everyFrame = !wantsPixels || args.drawEveryFrame;
    const bool finalPicture = !args.screenshot.empty();
    const long after = *args.frames;
    while (player.step()) {
      const host::ScriptPlayer::Next next = player.afterFrame();
      frame(everyFrame || next == host::ScriptPlayer::Next::Picture ||
            (next == host::ScriptPlayer::Next::End && after == 0 && finalPicture));
    }
    if (target.failed()) status = 1;
    for (long i = 0; i < after; ++i) frame(everyFrame || (i + 1 == after && finalPicture));
    if (!args.dump.empty() && !dump(args.dump)) status = 1;
    if (!args.screenshot.empty() && !pixels.shot(args.screenshot)) status = 1;
    const engine::FrameStats& last = host.renderer().lastFrameStats();
    std::printf(
        "craps-headless: %llu frames (%.2f s of game time); last frame: %d quads, %d draw calls, "
        "%.2f screens of pixels shaded%s\n",
        static_cast<unsigned long long>(engine::Director::shared().frameCount()),
        engine::Director::shared().totalTime(), last.quads, last.drawCalls,
        last.viewPixels > 0 ? static_cast<double>(last.pixelsShaded) / static_cast<double>(last.viewPixels) : 0.0,
        wantsPixels ? "" : " (null renderer, no atlases)");
  }
  // The host has stopped the engine: every store made its last write.
  if (engine::DocumentStore::unsavedStores() > 0) {
    std::fprintf(stderr, "craps-headless: the last save failed; what changed since the previous one is lost\n");
    if (status == 0) status = 3;
  }
  return status;
}
