// main.cpp - craps: the desktop game in an SDL2 window with a GL ES 2.0 context.
//
// Start-up: window and context, GL renderer, asset folder, settings file, audio device (or the
// null backend), message box, then the application's launch handler. Each loop: SDL events
// (input, minimise/restore, quit), one director frame of exactly the animation interval, swap,
// then wait for the next frame's start (FramePacer). Exit writes the settings synchronously.
//
// For tests and demos, `--script FILE` plays the headless driver's script format through real
// SDL events and `--frames N` ends the run; both print a summary line at exit.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AppDelegate.h"
#include "DesktopServices.h"
#include "FramePacer.h"
#include "NoticeLayer.h"
#include "SceneDump.h"
#include "Script.h"
#include "SdlAudio.h"
#include "TouchInput.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/GLRenderer.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Offscreen.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/Texture.h"

#ifndef CRAPS_ASSET_DIR
#define CRAPS_ASSET_DIR "assets"
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;


const char* kUsage =
    "usage: craps [options]\n"
    "  --size WxH         window size in points (default 1024x768)\n"
    "  --seed N           seed of the random source (default: from the system)\n"
    "  --script FILE      play a script of timed input (docs/HOSTS.md), then exit\n"
    "  --frames N         exit after N frames\n"
    "  --dump-scene FILE  at exit, write the node tree as JSON\n"
    "  --screenshot FILE  at exit, write a PNG of the last frame\n";

struct Args {
  int width = 1024, height = 768;
  long frames = -1;  // -1: until the window closes (or the script ends)
  bool seeded = false;
  uint64_t seed = 0;
  std::string script, dump, screenshot;
};

bool parseArgs(int argc, char** argv, Args& a, std::string& error) {
  using headless::parseWholeNumber;
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--help" || opt == "-h") return error = "help", false;
    if (opt != "--size" && opt != "--frames" && opt != "--seed" && opt != "--script" && opt != "--dump-scene" &&
        opt != "--screenshot")
      return error = "unknown option " + opt, false;
    if (i + 1 >= argc) return error = "missing value after " + opt, false;
    const std::string v = argv[++i];
    const std::string got = "; got '" + v + "'";
    unsigned long long n = 0;
    if (opt == "--size") {
      if (!headless::parseWindowSize(v, a.width, a.height))
        return error = "--size wants WxH with each side from " + std::to_string(headless::kSmallestWindow) + " to " +
                       std::to_string(headless::kLargestWindow) + ", for example 1280x800" + got,
               false;
    } else if (opt == "--frames") {
      if (!parseWholeNumber(v, headless::kMostFrames, n))
        return error = "--frames wants a whole number from 0 to " + std::to_string(headless::kMostFrames) + got, false;
      a.frames = static_cast<long>(n);
    } else if (opt == "--seed") {
      if (!parseWholeNumber(v, UINT64_MAX, n))
        return error = "--seed wants a whole number from 0 to " + std::to_string(UINT64_MAX) + got, false;
      a.seed = n;
      a.seeded = true;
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

int fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "craps: %s\n", message.c_str());
  return status;
}

// Plays a script by pushing the SDL events a person would cause, one command at a time, at
// frame boundaries; the events then take the same path as real input.
class ScriptPlayer {
 public:
  ScriptPlayer(std::vector<headless::ScriptCommand> commands, SDL_Window* window, const engine::Size& view)
      : m_commands(std::move(commands)), m_window(window), m_view(view) {}

  bool done() const { return m_next >= m_commands.size() && !m_pendingUp && m_wait == 0; }
  /// A file the script asked to be written from the frame about to be drawn.
  std::string takeShot() { return std::exchange(m_shot, std::string()); }

  // Called before each frame's events are read. `wait N` covers N frames and a tap two (down,
  // then up), as in the headless driver; touches, dumps and window events take no frame.
  void step() {
    if (m_pendingUp) {
      m_pendingUp = false;
      pushMouse(SDL_MOUSEBUTTONUP, m_upAt);
      return;
    }
    if (m_wait > 0) {
      --m_wait;
      return;
    }
    while (m_next < m_commands.size()) {
      const headless::ScriptCommand& c = m_commands[m_next++];
      const engine::Point at(c.x, c.y);
      switch (c.kind) {
        case headless::ScriptCommand::Wait:
          if (c.frames > 0) {
            m_wait = c.frames - 1;  // this frame is the first
            return;
          }
          break;
        case headless::ScriptCommand::Tap:
          pushMouse(SDL_MOUSEBUTTONDOWN, at);
          m_upAt = at;
          m_pendingUp = true;
          return;
        case headless::ScriptCommand::Down: press(SDL_MOUSEBUTTONDOWN, SDL_FINGERDOWN, c); break;
        case headless::ScriptCommand::Move: press(SDL_MOUSEMOTION, SDL_FINGERMOTION, c); break;
        case headless::ScriptCommand::Up: press(SDL_MOUSEBUTTONUP, SDL_FINGERUP, c); break;
        case headless::ScriptCommand::Dump:
          if (!headless::writeSceneDump(c.file)) std::fprintf(stderr, "craps: cannot write %s\n", c.file.c_str());
          break;
        case headless::ScriptCommand::Shot: m_shot = c.file; break;  // of the frame drawn next
        case headless::ScriptCommand::Background: pushWindow(SDL_WINDOWEVENT_MINIMIZED); break;
        case headless::ScriptCommand::Foreground: pushWindow(SDL_WINDOWEVENT_RESTORED); break;
      }
    }
  }

 private:
  // Scene points to window pixels (origin top-left).
  void toWindow(const engine::Point& p, int& x, int& y, float& nx, float& ny) const {
    int w = 1, h = 1;
    SDL_GetWindowSize(m_window, &w, &h);
    nx = p.x / m_view.width;
    ny = (m_view.height - p.y) / m_view.height;
    x = static_cast<int>(nx * w);
    y = static_cast<int>(ny * h);
  }
  void pushMouse(Uint32 type, const engine::Point& p) {
    SDL_Event e{};
    int x = 0, y = 0;
    float nx = 0, ny = 0;
    toWindow(p, x, y, nx, ny);
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(m_window);
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.windowID = SDL_GetWindowID(m_window);
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  // Finger 1 is the mouse; other fingers come from a touch screen.
  void press(Uint32 mouseType, Uint32 fingerType, const headless::ScriptCommand& c) {
    const engine::Point at(c.x, c.y);
    if (c.finger == 1) {
      pushMouse(mouseType, at);
      return;
    }
    SDL_Event e{};
    int x = 0, y = 0;
    float nx = 0, ny = 0;
    toWindow(at, x, y, nx, ny);
    e.type = fingerType;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = static_cast<SDL_FingerID>(c.finger);
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    e.tfinger.pressure = 1.f;
    SDL_PushEvent(&e);
  }
  void pushWindow(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(m_window);
    e.window.event = event;
    SDL_PushEvent(&e);
  }

  std::vector<headless::ScriptCommand> m_commands;
  SDL_Window* m_window;
  engine::Size m_view;
  size_t m_next = 0;
  int m_wait = 0;
  bool m_pendingUp = false;
  engine::Point m_upAt;
  std::string m_shot;
};

bool saveShot(engine::GLRenderer& renderer, const std::string& path) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (renderer.readPixels(rgba, w, h)) {
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window has no alpha to keep
    if (engine::writePng(path, rgba, w, h)) return true;
  }
  std::fprintf(stderr, "craps: cannot write the screenshot %s\n", path.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  Args args;
  std::string error;
  if (!parseArgs(argc, argv, args, error)) {
    if (error == "help") return std::fputs(kUsage, stdout), 0;
    std::fprintf(stderr, "craps: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  std::vector<headless::ScriptCommand> script;
  if (!args.script.empty() && !headless::readScriptFile(args.script, script, error)) return fail(error, 2);

  // Touch screens report fingers once; SDL's mouse copies of them (and finger copies of the
  // mouse) are turned off here and dropped by TouchInput should they come anyway.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("no display to open a window on (") + SDL_GetError() +
                "). Run it in a desktop session, or under a virtual X server: xvfb-run -a craps");
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen")) {
    SDL_Quit();
    return fail(std::string("no display: SDL's \"") + (driver ? driver : "?") +
                "\" video driver shows nothing. Run it in a desktop session, or under xvfb-run -a craps; "
                "for runs without a window use craps-headless");
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_Window* window = SDL_CreateWindow("Craps Table", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, args.width,
                                        args.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!window) {
    const std::string why = SDL_GetError();
    SDL_Quit();
    return fail("cannot open a window: " + why);
  }
  if (!context) {
    const std::string why = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return fail("cannot create an OpenGL ES 2.0 context: " + why);
  }
  // Vertical sync avoids tearing; the pacer still starts frames no faster than the interval.
  SDL_GL_SetSwapInterval(1);

  int status = 0;
  int backgrounds = 0, foregrounds = 0;
  long framesRun = 0;
  double firstFrameMs = 0;
  desktop::TouchInput input;
  {
    auto renderer = std::make_unique<engine::GLRenderer>();
    if (!renderer->init(&error)) {
      SDL_GL_DeleteContext(context);
      SDL_DestroyWindow(window);
      SDL_Quit();
      return fail(error);
    }
    const engine::Size view(static_cast<float>(args.width), static_cast<float>(args.height));
    engine::View::shared().setFrameSize(view);
    engine::Director& director = engine::Director::shared();
    director.setRenderer(renderer.get());
    engine::Files::setAssetRoot(desktop::assetFolder(CRAPS_ASSET_DIR));
    if (args.seeded)
      engine::Random::seed(args.seed);
    else
      engine::Random::seedFromSystem();
    engine::Settings::shared().open(desktop::settingsFile());
    engine::Audio::shared().setBackend(desktop::openAudioOrNull());
    // Without a system message box the game shows the notice itself; the frame loop keeps running,
    // so closing the window or SIGTERM (SDL turns it into a quit event) still ends the game and
    // writes the settings while a notice is open.
    engine::setMessageBoxBackend(std::make_unique<desktop::SdlMessageBox>(
        window, [](const std::string& title, const std::string& text) { NoticeLayer::show(title, text); }));

    auto resized = [&] {
      int pw = 0, ph = 0, ww = 0, wh = 0;
      SDL_GL_GetDrawableSize(window, &pw, &ph);
      SDL_GetWindowSize(window, &ww, &wh);
      input.setWindow(ww, wh, view);
      renderer->setFramebufferSize(pw == args.width && ph == args.height ? 0 : pw,
                                   pw == args.width && ph == args.height ? 0 : ph);
    };
    resized();

    AppDelegate app;
    if (!app.run()) {
      status = fail("the game did not launch");
    }
    bool background = false;
    auto toBackground = [&] {
      if (background) return;
      background = true;
      ++backgrounds;
      input.cancelAll();
      app.applicationDidEnterBackground();
      engine::Settings::shared().flushNow();
    };
    desktop::FramePacer pacer(director.getAnimationInterval());
    auto toForeground = [&] {
      if (!background) return;
      background = false;
      ++foregrounds;
      app.applicationWillEnterForeground();
      pacer.reset();
    };

    ScriptPlayer player(std::move(script), window, view);
    const bool scripted = !args.script.empty();
    bool running = status == 0;
    const Clock::time_point begun = Clock::now();
    auto seconds = [&begun] { return std::chrono::duration<double>(Clock::now() - begun).count(); };
    while (running) {
      if (scripted) player.step();
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) running = false;
        else if (e.type == SDL_APP_WILLENTERBACKGROUND) toBackground();
        else if (e.type == SDL_APP_DIDENTERFOREGROUND) toForeground();
        else if (e.type == SDL_WINDOWEVENT) {
          switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN: toBackground(); break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN: toForeground(); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: input.cancelAll(); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: resized(); break;
            default: break;
          }
        } else {
          input.handle(e);
        }
      }
      if (!running) break;
      if (background && !scripted) {
        SDL_WaitEventTimeout(nullptr, 250);  // nothing to draw until the window comes back
        continue;
      }

      pacer.setInterval(director.getAnimationInterval());
      const double wait = pacer.waitBefore(seconds());
      if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
      pacer.frameStarted(seconds());
      if (!background) {
        director.mainLoop(director.getAnimationInterval());
        ++framesRun;
        const std::string shot = player.takeShot();
        const bool last = args.frames >= 0 ? framesRun >= args.frames : scripted && player.done();
        if (!shot.empty() && !saveShot(*renderer, shot)) status = 1;
        if (last && !args.screenshot.empty() && !saveShot(*renderer, args.screenshot)) status = 1;
        SDL_GL_SwapWindow(window);
        if (framesRun == 1)
          firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (last) running = false;
      } else if (scripted && player.done()) {
        running = false;
      }
    }

    if (!args.dump.empty() && !headless::writeSceneDump(args.dump))
      status = fail("cannot write the scene dump " + args.dump);
    // Exit: settings written now, then everything released while the context still exists.
    engine::Settings::shared().flushNow();
    engine::Settings::shared().close();
    director.end();
    director.setRenderer(nullptr);
    engine::TextureCache::shared().removeAll();
    engine::clearFontCache();
    engine::Audio::shared().setBackend(nullptr);
    engine::setMessageBoxBackend(nullptr);
  }
  SDL_GL_DeleteContext(context);
#if defined(__SANITIZE_ADDRESS__)
  // Everything of ours is released; check now, while the GL driver is still loaded (closing the
  // window unloads it and leaves its process-lifetime state nameless).
  __lsan_do_leak_check();
#endif
  SDL_DestroyWindow(window);
  SDL_Quit();
  if (args.frames >= 0 || !args.script.empty())
    std::printf("craps: %ld frames, %d touch events, %d background, %d foreground, first frame %.0f ms after start\n",
                framesRun, input.delivered(), backgrounds, foregrounds, firstFrameMs);
  return status;
}
