// main.cpp - craps: the desktop game in an SDL2 window with a GL ES 2.0 context.
//
// Start-up: the window and its GL context, then engine::startup with the desktop's services (GL
// renderer, SDL audio or the null backend, SDL message box with the game's notice where SDL has
// none, settings file, asset folder, seed), then the application's launch handler. Each loop: SDL
// events (touches, keys, window size and full screen, minimise/restore, quit), one director frame of exactly the
// animation interval, swap, then wait for the next frame's start (FramePacer). Exit: the application goes, then
// engine::shutdown writes the settings and releases everything while the context still exists,
// then the context and the window.
//
// For tests and demos, `--script FILE` plays a script (the hosts' common format and player)
// through real SDL events, `--frames N` ends the run, and `--settings FILE` keeps the run's
// settings apart from the player's own; scripted and counted runs print a summary line at exit.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CommandLine.h"
#include "DesktopServices.h"
#include "FramePacer.h"
#include "Game.h"
#include "KeyInput.h"
#include "SceneDump.h"
#include "Script.h"
#include "ScriptEvents.h"
#include "ScriptPlayer.h"
#include "SdlAudio.h"
#include "TouchInput.h"
#include "engine/Director.h"
#include "engine/DocumentStore.h"
#include "engine/Engine.h"
#include "engine/GLRenderer.h"
#include "engine/Log.h"
#include "engine/Offscreen.h"
#include "engine/Settings.h"

#ifndef CRAPS_ASSET_DIR
#define CRAPS_ASSET_DIR "assets"
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

const char* const kProgram = "craps";

const std::vector<host::OptionSpec> kOptions = {
    {host::Option::Size, "window size in points (default 1024x768)", "1280x800"},
    {host::Option::Seed, "seed of the random source (default: from the system)"},
    {host::Option::Settings, "settings file (default: the user's configuration folder)"},
    {host::Option::Script, "play a script of timed input (docs/HOSTS.md), then exit"},
    {host::Option::Frames, "exit after N frames"},
    {host::Option::DumpScene, "at exit, write the node tree as JSON"},
    {host::Option::Screenshot, "at exit, write a PNG of the last frame"},
    {host::Option::Start, "splash (default) or table: at the table at once, past the splash and the menu (tests)"},
    {host::Option::Pace, "clock (default) or fixed: each frame starts when the last is done, not at the clock (tests)"},
};

int fail(const std::string& message, int status = 1) {
  std::fprintf(stderr, "craps: %s\n", message.c_str());
  return status;
}

// The window and its GL ES 2.0 context: made before the engine starts, closed after it stops.
struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;

  // Opens both, or says why not (SDL is then shut again).
  bool open(int width, int height, std::string& error) {
    // Touch screens report fingers once; SDL's mouse copies of them (and finger copies of the
    // mouse) are turned off here and dropped by TouchInput should they come anyway.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    // Wayland cannot be reached without its runtime folder (or a socket's full path); probing it
    // anyway prints the Wayland library's own complaint before the game's line. SDL_VIDEODRIVER
    // set by the user still wins over this hint.
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!runtimeDir || !*runtimeDir) && !(wayland && wayland[0] == '/'))
      SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm,offscreen,dummy");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      return error = std::string("no display to open a window on (") + SDL_GetError() +
                     "). Run it in a desktop session, or under a virtual X server: xvfb-run -a craps",
             false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen")) {
      SDL_Quit();
      return error = std::string("no display: SDL's \"") + (driver ? driver : "?") +
                     "\" video driver shows nothing. Run it in a desktop session, or under xvfb-run -a craps; "
                     "for runs without a window use craps-headless",
             false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    window = SDL_CreateWindow("Craps Table", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      close();
      return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
      error = std::string("cannot create an OpenGL ES 2.0 context: ") + SDL_GetError();
      close();
      return false;
    }
    // Vertical sync avoids tearing; the pacer still starts frames no faster than the interval.
    SDL_GL_SetSwapInterval(1);
    return true;
  }

  void close() {
    if (context) {
      SDL_GL_DeleteContext(context);
      context = nullptr;
#if defined(__SANITIZE_ADDRESS__)
      // Everything of ours is released; check now, while the GL driver is still loaded (closing
      // the window unloads it and leaves its process-lifetime state nameless).
      __lsan_do_leak_check();
#endif
    }
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    SDL_Quit();
  }
};

// The pixels of a drawn frame, read before the buffers are swapped.
struct Frame {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  bool read(engine::GLRenderer& renderer) {
    if (!renderer.readPixels(rgba, w, h)) return false;
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window has no alpha to keep
    return true;
  }
};

bool writeShot(const Frame& frame, const std::string& path) {
  if (!frame.rgba.empty() && engine::writePng(path, frame.rgba, frame.w, frame.h)) return true;
  std::fprintf(stderr, "craps: cannot write the screenshot %s\n", path.c_str());
  return false;
}

bool saveShot(engine::GLRenderer& renderer, const std::string& path) {
  Frame frame;
  frame.read(renderer);
  return writeShot(frame, path);
}

}  // namespace

int main(int argc, char** argv) {
  const Clock::time_point start = Clock::now();
  host::CommandLine args;
  if (const std::optional<int> stop = host::readCommandLine(kProgram, argc, argv, kOptions, args)) return *stop;
  std::string error;
  std::vector<host::ScriptCommand> script;
  if (!args.script.empty() && !host::readScriptFile(args.script, script, error)) return fail(error, 2);
  if (!args.settings.empty() && !host::settingsWritable(args.settings, error))
    return fail("cannot write the settings file " + args.settings + ": " + error);

  // Without its pictures the game would run on, drawing nothing: refused before a window opens.
  const std::string assets = desktop::assetFolder(CRAPS_ASSET_DIR);
  if (!game::holdsPictures(assets)) return fail("no pictures of the game in the asset folder " + assets);

  Window window;
  if (!window.open(args.width, args.height, error)) return fail(error);
  auto renderer = std::make_unique<engine::GLRenderer>();
  if (!renderer->init(&error)) {
    window.close();
    return fail(error);
  }
  engine::GLRenderer& gl = *renderer;
  // The game is laid out for the window's 4:3 layout box; the rest of the window is a border.
  const engine::Size view =
      engine::layoutBox(engine::Size(static_cast<float>(args.width), static_cast<float>(args.height)));

  engine::HostServices services;
  services.viewSize = view;
  services.designSize = game::designSize();
  {
    // The box in the drawable's pixels decides which picture set is read (2x on a large or
    // high-density window).
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(window.window, &pw, &ph);
    services.drawableSize =
        engine::fitLetterbox(view, engine::Size(static_cast<float>(pw), static_cast<float>(ph)), true).area.size;
  }
  services.renderer = std::move(renderer);
  // The audio device opens once the first frame is on screen (see DeferredAudio).
  auto audio = std::make_unique<desktop::DeferredAudio>();
  desktop::DeferredAudio& deferredAudio = *audio;
  services.audio = std::move(audio);
  // Without a system message box the game shows the notice itself; the frame loop keeps running,
  // so closing the window or SIGTERM (SDL turns it into a quit event) still ends the game and
  // writes the settings while a notice is open.
  services.messageBox = std::make_unique<desktop::SdlMessageBox>(
      window.window, [](const std::string& title, const std::string& text, engine::Dismissed onDismiss) {
        game::showNotice(title, text, std::move(onDismiss));
      });
  services.settingsPath = args.settings.empty() ? desktop::settingsFile() : args.settings;
  services.assetRoot = assets;
  services.seed = args.seed;
  engine::startup(std::move(services));
  game::installSocialHost(game::localSocialHost(desktop::openInBrowser));

  int status = 0;
  int backgrounds = 0, foregrounds = 0;
  long framesRun = 0;
  double firstFrameMs = 0;
  sdlhost::TouchInput input;
  // The layout made at launch stays; a window of another size or shape than the box (or a
  // high-density display's drawable, larger than the window's points) draws it at the drawable's
  // full resolution, fitted and centred with a border, and mouse and fingers are mapped back
  // through the same fit.
  auto resized = [&] {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(window.window, &pw, &ph);
    SDL_GetWindowSize(window.window, &ww, &wh);
    input.setWindow(ww, wh, view);
    const bool exact = view.width == static_cast<float>(pw) && view.height == static_cast<float>(ph);
    gl.setFramebufferSize(exact ? 0 : pw, exact ? 0 : ph);
    // Sharpness follows the drawable: the picture set and the labels' raster scale.
    engine::setDrawableSize(
        engine::fitLetterbox(view, engine::Size(static_cast<float>(pw), static_cast<float>(ph)), true).area.size);
  };
  resized();
  auto toggleFullScreen = [&] {
    input.cancelAll();  // a finger's place means something else in the new size
    const bool full = (SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
      engine::logDebug("full screen: %s", SDL_GetError());
    resized();
    int pw = 0, ph = 0;
    SDL_GL_GetDrawableSize(window.window, &pw, &ph);
    const bool nowFull = (SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    engine::logDebug("full screen: %s, drawing %dx%d", nowFull ? "on" : "off", pw, ph);
  };
  {
    engine::Director& director = engine::Director::shared();
    const std::unique_ptr<engine::Application> app =
        game::createApplication(args.startAtTable ? game::Start::Table : game::Start::Splash);
    if (!app->run()) status = fail("the game did not launch");
    bool background = false;
    auto toBackground = [&] {
      if (background) return;
      background = true;
      ++backgrounds;
      input.cancelAll();
      app->applicationDidEnterBackground();
      engine::Settings::shared().flushNow();
    };
    const bool scripted = !args.script.empty();
    // A player's window keeps the game to the clock; a script (or a run of counted frames) runs one
    // step a frame, as on every host.
    sdlhost::FramePacer pacer(director.getAnimationInterval(), scripted || args.frames
                                                                   ? sdlhost::FramePacer::Steps::OnePerFrame
                                                                   : sdlhost::FramePacer::Steps::KeepToClock);
    auto toForeground = [&] {
      if (!background) return;
      background = false;
      ++foregrounds;
      app->applicationWillEnterForeground();
      pacer.reset();
    };

    // The script's commands arrive as SDL events at the start of each frame; a step in the
    // background advances the script without drawing.
    desktop::ScriptEvents events(window.window, view);
    host::ScriptPlayer player(std::move(script), events);
    bool running = status == 0;
    const Clock::time_point begun = Clock::now();
    auto seconds = [&begun] { return std::chrono::duration<double>(Clock::now() - begun).count(); };
    // A shot shows the last frame drawn before its line, whatever the lines after it do in the
    // same frame: that frame's pixels are kept when the script asks for a picture next. A shot
    // before any frame is of the first one.
    Frame kept;
    std::vector<std::string> firstFrameShots;
    std::string titledScreen;
    while (running) {
      if (scripted) player.step();
      for (const std::string& file : events.takeShots()) {
        if (kept.rgba.empty())
          firstFrameShots.push_back(file);
        else if (!writeShot(kept, file))
          status = 1;
      }
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT)
          running = false;
        else if (e.type == SDL_APP_WILLENTERBACKGROUND)
          toBackground();
        else if (e.type == SDL_APP_DIDENTERFOREGROUND)
          toForeground();
        else if (e.type == SDL_WINDOWEVENT) {
          switch (e.window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
              toBackground();
              break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
              toForeground();
              break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
              input.cancelAll();
              break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:  // a denser screen has another drawable
              resized();
              break;
            default:
              break;
          }
        } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
          if (!background && sdlhost::handleKey(e).kind == sdlhost::KeyPress::FullScreen) toggleFullScreen();
        } else {
          input.handle(e);
        }
      }
      if (!running) break;
      if (background && !scripted) {
        SDL_WaitEventTimeout(nullptr, 250);  // nothing to draw until the window comes back
        continue;
      }

      // A fixed-step run steps the same game time a frame without waiting for the clock.
      int steps = 1;
      if (!args.fixedStep) {
        pacer.setInterval(director.getAnimationInterval());
        const double wait = pacer.waitBefore(seconds());
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        steps = pacer.frameStarted(seconds());
      }
      if (!background) {
        // The steps a late frame owes run first, recorded but not drawn.
        for (int i = 1; i < steps; ++i) director.mainLoop(director.getAnimationInterval(), false);
        director.mainLoop(director.getAnimationInterval());
        ++framesRun;
        // The title bar names the screen (what a screen reader says of the window); looked at a
        // few times a second.
        if (framesRun % 10 == 1) {
          const std::string screen = game::screenName();
          if (screen != titledScreen) {
            titledScreen = screen;
            SDL_SetWindowTitle(window.window, screen.empty() ? "Craps Table" : ("Craps Table - " + screen).c_str());
          }
        }
        if (!gl.failure().empty()) {
          status = fail(gl.failure());
          break;
        }
        const bool last = args.frames ? framesRun >= *args.frames : scripted && player.done();
        for (const std::string& file : std::exchange(firstFrameShots, {}))
          if (!saveShot(gl, file)) status = 1;
        if (scripted && player.afterFrame() == host::ScriptPlayer::Next::Picture && !kept.read(gl)) kept = Frame();
        if (last && !args.screenshot.empty() && !saveShot(gl, args.screenshot)) status = 1;
        SDL_GL_SwapWindow(window.window);
        if (framesRun == 1) {
          firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
          if (!last) deferredAudio.open();  // a run of one frame plays nothing
        }
        if (last) running = false;
      } else if (scripted && player.done()) {
        running = false;
      }
    }

    if (!args.dump.empty() && !host::writeSceneDump(args.dump))
      status = fail("cannot write the scene dump " + args.dump);
  }
  // Exit: the settings are written and everything is released while the context still exists.
  engine::shutdown();
  window.close();
  if (engine::DocumentStore::unsavedStores() > 0) {
    std::fprintf(stderr, "craps: the last save failed; what changed since the previous one is lost\n");
    if (status == 0) status = 3;
  }
  if (args.frames || !args.script.empty())
    std::printf("craps: %ld frames, %d touch events, %d background, %d foreground, first frame %.1f ms after start\n",
                framesRun, input.delivered(), backgrounds, foregrounds, firstFrameMs);
  return status;
}
