// main.cpp - craps-headless: runs the game without a window, as fast as frames can be stepped.
//
// It launches the game in the headless host (fixed 1/60 s frames, null audio, message boxes
// printed to stderr and shown as the game's notice), plays a script of timed touches, and writes scene dumps (JSON) and screenshots (PNG,
// drawn by the real GL renderer into an offscreen EGL context). The same script and seed give the
// same dumps. See docs/HOSTS.md for the options and the script format.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "AppDelegate.h"
#include "HeadlessHost.h"
#include "NoticeLayer.h"
#include "SceneDump.h"
#include "Script.h"
#include "engine/Director.h"
#include "engine/GLRenderer.h"
#include "engine/Host.h"
#include "engine/Offscreen.h"
#include "engine/Renderer.h"
#include "engine/Settings.h"

namespace {

const char* kUsage =
    "usage: craps-headless [options]\n"
    "  --size WxH         window size in points (default 1024x768)\n"
    "  --seed N           seed of the random source (default 1)\n"
    "  --frames N         frames to run after the script (default 1)\n"
    "  --seconds S        the same, in seconds of 1/60 s frames\n"
    "  --settings FILE    settings file (default: kept in memory)\n"
    "  --assets DIR       asset folder (default: $CRAPS_ASSETS, or the build's assets)\n"
    "  --script FILE      timed input, one command a line (see docs/HOSTS.md)\n"
    "  --dump-scene FILE  write the node tree as JSON at the end\n"
    "  --screenshot FILE  write a PNG of the last frame at the end\n";

struct Args {
  engine::Size size{1024.f, 768.f};
  uint64_t seed = 1;
  int frames = 1;
  std::string settings, assets, script, dump, screenshot;
};

int usageError(const std::string& message) {
  std::fprintf(stderr, "craps-headless: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Every option takes a value.
bool isOption(const std::string& opt) {
  for (const char* known : {"--size", "--seed", "--frames", "--seconds", "--settings", "--assets", "--script",
                            "--dump-scene", "--screenshot"})
    if (opt == known) return true;
  return false;
}

bool parseArgs(int argc, char** argv, Args& a, std::string& error) {
  using headless::parseWholeNumber;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--help" || opt == "-h") {
      error = "help";
      return false;
    }
    if (!isOption(opt)) return error = "unknown option " + opt, false;
    if (i + 1 >= argc) return error = "missing value after " + opt, false;
    const std::string v = argv[++i];
    const std::string got = "; got '" + v + "'";
    unsigned long long n = 0;
    if (opt == "--size") {
      int w = 0, h = 0;
      if (!headless::parseWindowSize(v, w, h))
        return error = "--size wants WxH with each side from " + std::to_string(headless::kSmallestWindow) + " to " +
                       std::to_string(headless::kLargestWindow) + ", for example 1024x768" + got,
               false;
      a.size = engine::Size(static_cast<float>(w), static_cast<float>(h));
    } else if (opt == "--seed") {
      if (!parseWholeNumber(v, UINT64_MAX, n))
        return error = "--seed wants a whole number from 0 to " + std::to_string(UINT64_MAX) + got, false;
      a.seed = n;
    } else if (opt == "--frames") {
      if (!parseWholeNumber(v, headless::kMostFrames, n))
        return error = "--frames wants a whole number from 0 to " + std::to_string(headless::kMostFrames) + got, false;
      a.frames = static_cast<int>(n);
    } else if (opt == "--seconds") {
      char* end = nullptr;
      const double s = std::strtod(v.c_str(), &end);
      if (v.empty() || *end || !(s >= 0) || s > 1e6)
        return error = "--seconds wants a number of seconds from 0 to 1000000" + got, false;
      a.frames = static_cast<int>(s * 60.0 + 0.5);
    } else if (opt == "--settings") {
      a.settings = v;
    } else if (opt == "--assets") {
      a.assets = v;
    } else if (opt == "--script") {
      a.script = v;
    } else if (opt == "--dump-scene") {
      a.dump = v;
    } else {
      a.screenshot = v;
    }
  }
  return true;
}

// Whether the settings store can write `path`: it replaces the file by renaming a temporary file
// made beside it, so the folder must take a new file (checked by making one, which holds for
// root too) and the path must not be a folder.
bool settingsWritable(const std::string& path, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file(path);
  if (fs::is_symlink(file, ec)) file = fs::weakly_canonical(file, ec);
  if (fs::is_directory(file, ec)) return why = "it is a folder", false;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::string probe = (folder / ".craps-headless-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return why = std::strerror(errno), false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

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
// notice, which the script dismisses with a tap on its OK button (scene dumps and screenshots
// show it while it is open).
class DriverMessageBox : public engine::RecordingMessageBox {
 public:
  void show(const std::string& title, const std::string& text) override {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    RecordingMessageBox::show(title, text);
    NoticeLayer::show(title, text);
  }
};

bool dump(const std::string& path) {
  if (headless::writeSceneDump(path)) return true;
  std::fprintf(stderr, "craps-headless: cannot write the scene dump %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  std::string error;
  if (!parseArgs(argc, argv, args, error)) {
    if (error == "help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    return usageError(error);
  }

  std::vector<headless::ScriptCommand> script;
  if (!args.script.empty() && !headless::readScriptFile(args.script, script, error)) return usageError(error);
  bool wantsPixels = !args.screenshot.empty();
  for (const auto& c : script) wantsPixels |= c.kind == headless::ScriptCommand::Shot;

  if (args.assets.empty())
    if (const char* env = std::getenv("CRAPS_ASSETS")) args.assets = env;
  // Without its pictures the game would run on with a log line per missing file: stop at once.
  const std::string assets = args.assets.empty() ? headless::HeadlessHost::defaultAssetRoot() : args.assets;
  if (std::error_code ec; !std::filesystem::is_directory(assets, ec)) {
    std::fprintf(stderr, "craps-headless: no asset folder at %s\n", assets.c_str());
    return 1;
  }
  if (!args.settings.empty() && !settingsWritable(args.settings, error)) {
    std::fprintf(stderr, "craps-headless: cannot write the settings file %s: %s\n", args.settings.c_str(),
                 error.c_str());
    return 1;
  }

  headless::Options options;
  options.size = args.size;
  options.seed = args.seed;
  options.settingsPath = args.settings;
  options.assetRoot = args.assets;

  // The context is made first and closed last: the renderer's objects live in it.
  Pixels pixels;
  if (wantsPixels) {
    pixels.context = engine::OffscreenContext::create(static_cast<int>(args.size.width),
                                                      static_cast<int>(args.size.height), &error);
    if (!pixels.context) {
      std::fprintf(stderr, "craps-headless: screenshots need an offscreen GL ES 2.0 context: %s\n", error.c_str());
      return 1;
    }
  }
  int status = 0;
  {
    headless::HeadlessHost host(options);
    engine::setMessageBoxBackend(std::make_unique<DriverMessageBox>());
    if (wantsPixels) {
      auto renderer = std::make_unique<engine::GLRenderer>();
      if (!renderer->init(&error)) {
        std::fprintf(stderr, "craps-headless: %s\n", error.c_str());
        return 1;
      }
      pixels.renderer = renderer.get();
      host.setRenderer(std::move(renderer));
    }
    AppDelegate app;
    if (!host.launch(app)) {
      std::fprintf(stderr, "craps-headless: the game did not launch\n");
      return 1;
    }
    for (const auto& c : script) {
      switch (c.kind) {
        case headless::ScriptCommand::Wait: host.frames(c.frames); break;
        case headless::ScriptCommand::Tap: host.tap(c.x, c.y); break;
        case headless::ScriptCommand::Down: host.touchDown(c.x, c.y, c.finger); break;
        case headless::ScriptCommand::Move: host.touchMove(c.x, c.y, c.finger); break;
        case headless::ScriptCommand::Up: host.touchUp(c.x, c.y, c.finger); break;
        case headless::ScriptCommand::Dump:
          if (!dump(c.file)) status = 1;
          break;
        case headless::ScriptCommand::Shot:
          if (!pixels.shot(c.file)) status = 1;
          break;
        case headless::ScriptCommand::Background:
          // As a real host does: the handler stops the frame loop, then the settings are written.
          app.applicationDidEnterBackground();
          engine::Settings::shared().flushNow();
          break;
        case headless::ScriptCommand::Foreground: app.applicationWillEnterForeground(); break;
      }
    }
    host.frames(args.frames);
    if (!args.dump.empty() && !dump(args.dump)) status = 1;
    if (!args.screenshot.empty() && !pixels.shot(args.screenshot)) status = 1;
    const engine::FrameStats& last = host.renderer().lastFrameStats();
    std::printf("craps-headless: %llu frames (%.2f s of game time); last frame: %d quads, %d draw calls%s\n",
                static_cast<unsigned long long>(engine::Director::shared().frameCount()),
                engine::Director::shared().totalTime(), last.quads, last.drawCalls,
                wantsPixels ? "" : " (null renderer, no atlases)");
  }
  return status;
}
