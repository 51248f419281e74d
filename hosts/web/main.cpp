// main.cpp - craps in a web page: the game on a WebGL 1 canvas, driven by the browser's frames.
//
// Start-up (all in `start`): SDL's Emscripten video for the canvas and its input events, a WebGL 1
// context (GL ES 2.0), then the engine's start-up with the page's services (the GL renderer, Web
// Audio, the page's message box, the asset folder the data package unpacks to, the settings file
// in the folder page.js keeps in IndexedDB), then the application's launch handler. The page's size at load is the
// window's size, as `--size` is on the desktop, and the game is laid out for its 4:3 layout box; the canvas is that
// box fitted into the page, the page's background the border, and later resizes draw the same view at the canvas's
// new pixel size, fitted the same way; touches are mapped back through the canvas's size.
//
// Each animation frame of the browser: SDL events (mouse and fingers through the desktop's
// TouchInput, which keeps one of a touch and its mouse copy; keys through its KeyInput), the
// handler of a message box the page closed, one director frame of exactly the
// animation interval when one is due, then the settings file is copied to IndexedDB if a flush
// wrote it. A hidden page (visibilitychange, pagehide) goes to the background as a minimised
// window does: frames stop, music and effects pause, the settings are written and stored.
//
// A lost WebGL context (webglcontextlost: the browser dropped it, a tablet's page in the
// background, short of memory) pauses the game the same way and stops every frame, scripted ones
// included; the page asks for it back (page.js). Once it is restored and the pictures the
// browser decodes are decoded again (pictures.js), the engine rebuilds every GL object
// (Director::graphicsRestored) and the game comes back to the foreground if the page is shown.
//
// Fixed-step mode (`--script`, from the page's `script=` parameter): the script of the headless
// driver's format is played at frame numbers (a tap is down, a frame, up, a frame), `speed`
// frames per browser frame, with the settings in memory as in craps-headless; after it `frames`
// frames run (default 1), then the loop stops and `crapsState.done` is set. `dump NAME` and
// `shot NAME` store the scene's JSON and the last frame's pixels in `crapsState`.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "FramePacer.h"
#include "Game.h"
#include "KeyInput.h"
#include "Keys.h"
#include "SceneDump.h"
#include "Script.h"
#include "ScriptPlayer.h"
#include "StrategyLab.h"
#include "StrategyPlan.h"
#include "TouchInput.h"
#include "WebAudio.h"
#include "WebSocial.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/DocumentStore.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GLRenderer.h"
#include "engine/Host.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Texture.h"

namespace {

const char* const kAssetFolder = "/assets";  // where the data package unpacks
constexpr long kTimedFrames = 600;           // frames whose time crapsState.frameMs keeps

// The page's options (page.js turns its address parameters into them): the shared command line's
// --size, --seed, --frames, --settings, --script and --start, and the page's own --speed.
const std::vector<host::OptionSpec> kOptions = {
    {host::Option::Size, "window size in points, laid out in its 4:3 box (default: the page's size)"},
    {host::Option::Seed, "seed of the random source (default: from the system)"},
    {host::Option::Frames, "frames to run after a script (default 1)"},
    {host::Option::Settings, "settings file (the one page.js keeps in IndexedDB)"},
    {host::Option::Script, "play a script at frame numbers, settings in memory"},
    {host::Option::Start, "splash (default) or table: at the table at once, past the splash and the menu (tests)"},
};

struct Args {
  host::CommandLine line;
  int speed = 1;        // script frames per browser frame
  bool saving = false;  // a script keeps the page's stored settings (and saves them) as a player does
};

// The page's own test parameters come from its address, so anyone's link can set them: a
// browser frame runs at most kMostSpeed script frames and stops after kScriptBudgetMs of them,
// so that no address freezes the tab.
constexpr unsigned long long kMostSpeed = 1000;
constexpr double kScriptBudgetMs = 12;

bool parseArgs(int argc, char** argv, Args& a, std::string& error) {
  std::vector<const char*> rest{argc > 0 ? argv[0] : "craps"};
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--speed" && i + 1 < argc) {
      unsigned long long n = 0;
      if (!host::parseWholeNumber(argv[i + 1], kMostSpeed, n))
        return error = "speed wants a whole number from 1 to " + std::to_string(kMostSpeed), false;
      a.speed = n < 1 ? 1 : static_cast<int>(n);
      ++i;
    } else if (std::string(argv[i]) == "--saving") {
      a.saving = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  a.line.width = a.line.height = 0;  // the page's size
  return host::parseCommandLine(static_cast<int>(rest.size()), rest.data(), kOptions, a.line, error) ==
         host::Parsed::Run;
}

// A message box over the game (the page's dialog); the game carries on underneath, as it does
// after the desktop's box is closed. The page shows one box at a time: a box asked for while one is
// open waits for it to close, so every box is seen and every dismissal handler runs. The page
// reports OK (web_message_closed) and the handler runs at the start of the next browser frame,
// before the game's frame.
class PageMessageBox : public engine::MessageBoxBackend {
 public:
  void show(const std::string& title, const std::string& text, engine::Dismissed onDismiss) override {
    engine::logDebug("message box: %s: %s", title.c_str(), text.c_str());
    m_waiting.push_back({title, text, std::move(onDismiss)});
    if (m_waiting.size() == 1) showFront();
  }
  void closed(int box) {
    if (box == m_shown) m_closed = true;
  }
  void runClosed() {
    if (!m_closed || m_waiting.empty()) return;
    m_closed = false;
    engine::Dismissed handler = std::move(m_waiting.front().onDismiss);
    m_waiting.pop_front();
    if (!m_waiting.empty()) showFront();
    if (handler) handler();
  }

 private:
  struct Box {
    std::string title, text;
    engine::Dismissed onDismiss;
  };
  void showFront() {
    m_shown = ++m_boxes;
    EM_ASM(
        {
          if (window.crapsMessage) window.crapsMessage(UTF8ToString($0), UTF8ToString($1), $2);
        },
        m_waiting.front().title.c_str(), m_waiting.front().text.c_str(), m_shown);
  }
  std::deque<Box> m_waiting;  // the box shown first
  int m_boxes = 0, m_shown = 0;
  bool m_closed = false;
};

// The fixed-step mode's side of a script: touches are given in scene points and queued in view
// coordinates, as the headless host does; dumps and shots are kept for the page (crapsState).
class PageScript : public host::ScriptTarget {
 public:
  PageScript(std::function<void()> background, std::function<void()> foreground,
             std::function<void(const std::string&)> shot)
      : m_background(std::move(background)), m_foreground(std::move(foreground)), m_shot(std::move(shot)) {}
  void touchDown(float x, float y, intptr_t finger) override { queue(engine::TouchPhase::Began, finger, x, y); }
  void touchMove(float x, float y, intptr_t finger) override { queue(engine::TouchPhase::Moved, finger, x, y); }
  void touchUp(float x, float y, intptr_t finger) override { queue(engine::TouchPhase::Ended, finger, x, y); }
  void dump(const std::string& file) override {
    EM_ASM({ window.crapsState.dumps[UTF8ToString($0)] = UTF8ToString($1); }, file.c_str(),
           host::dumpRunningScene().c_str());
  }
  void shot(const std::string& file) override { m_shot(file); }
  void background() override { m_background(); }
  void foreground() override { m_foreground(); }
  // The page has no window of its own to make full screen: window keys do nothing here.
  void key(const std::string& name) override {
    if (const std::optional<engine::Key> k = host::gameKey(name)) engine::Director::shared().queueKey(*k);
  }

 private:
  static void queue(engine::TouchPhase phase, intptr_t id, float x, float y) {
    engine::Director& d = engine::Director::shared();
    d.queueTouch(phase, id, engine::Point(x, d.getWinSize().height - y));
  }
  std::function<void()> m_background, m_foreground;
  std::function<void(const std::string&)> m_shot;
};

struct WebHost {
  Args args;
  engine::Size view;
  SDL_Window* window = nullptr;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
  engine::GLRenderer* renderer = nullptr;  // the engine owns it
  sdlhost::TouchInput input;
  PageMessageBox* messages = nullptr;        // the engine owns it
  std::unique_ptr<engine::Application> app;  // made once the engine has started
  std::unique_ptr<sdlhost::FramePacer> pacer;
  std::unique_ptr<PageScript> scriptTarget;
  std::unique_ptr<host::ScriptPlayer> script;
  bool background = false;
  bool hidden = false;       // the page is not shown
  bool contextLost = false;  // the WebGL context is gone (until restored)
  bool stopped = false;
  bool lastDrawn = true;  // the last frame run was drawn (else the scene is drawn again to show it)
  long frames = 0;        // browser frames drawn
  long gameSteps = 0;     // game steps run (a late frame runs the ones it owes)
  int afterScript = 0;    // frames still to run after the script
  int storedWrites = 0;
  int touchesSeen = 0;
  bool tableReported = false;  // what the page was last told of the table being shown

  // The canvas is the layout box, fitted into the page (engine::fitLetterbox, as the desktop fits
  // it into its window) and placed on whole CSS pixels; the page's background is the border
  // around it. The drawing follows the canvas's pixel size.
  void layout() {
    const engine::Size page(static_cast<float>(EM_ASM_INT({ return Math.max(1, window.innerWidth); })),
                            static_cast<float>(EM_ASM_INT({ return Math.max(1, window.innerHeight); })));
    const engine::Rect area = engine::fitLetterbox(view, page, true).area;
    const int packed = EM_ASM_INT({ return Module.crapsLayout($0, $1, $2, $3); }, static_cast<int>(area.origin.x),
                                  static_cast<int>(area.origin.y), static_cast<int>(area.size.width),
                                  static_cast<int>(area.size.height));
    const int pw = packed / 65536, ph = packed % 65536;
    const bool exact = static_cast<float>(pw) == view.width && static_cast<float>(ph) == view.height;
    renderer->setFramebufferSize(exact ? 0 : pw, exact ? 0 : ph);
    // Sharpness follows the canvas's pixels (a page turned or zoomed, another screen): the page
    // fetches the set the engine is about to want (before it asks which pages are in), then the
    // engine switches to it once they are, and the labels are rastered again.
    const engine::Size drawable(static_cast<float>(pw), static_cast<float>(ph));
    EM_ASM(
        {
          if (window.crapsPictures && window.crapsPictures.want) window.crapsPictures.want($0 ? '2' : '1');
        },
        engine::TextureCache::wantsHighDensity(drawable, game::designSize()) ? 1 : 0);
    engine::setDrawableSize(drawable);
    // SDL reports the mouse in window units (the view's points) and fingers as fractions of the
    // canvas, so the view size maps both back to points.
    input.setWindow(static_cast<int>(view.width), static_cast<int>(view.height), view);
  }

  // Settings, scores or statistics written since the last look are copied to IndexedDB.
  void storeSettings() {
    const int writes = engine::DocumentStore::writesOfAllStores();
    if (writes == storedWrites) return;
    storedWrites = writes;
    if (!engine::Settings::shared().path().empty()) EM_ASM({ Module.crapsSyncStorage(); });
  }

  void toBackground() {
    if (background) return;
    background = true;
    input.cancelAll();
    app->applicationDidEnterBackground();
    engine::Settings::shared().flushNow();
    storeSettings();
  }
  void toForeground() {
    if (!background || contextLost) return;  // nothing to draw with yet
    background = false;
    app->applicationWillEnterForeground();
    if (pacer) pacer->reset();
  }

  void setHidden(bool now) {
    hidden = now;
    if (hidden)
      toBackground();
    else
      toForeground();
  }

  // The context went: the game pauses as in the background, and nothing is drawn until it is back.
  void loseContext() {
    if (contextLost) return;
    engine::logDebug("craps: the WebGL context was lost; the game waits for it");
    toBackground();
    contextLost = true;
    engine::Director::shared().graphicsLost();
    EM_ASM({ window.crapsState.contextLost = true; });
  }
  // The context is back (and the pictures the page decodes are in again): every GL object is
  // made again, and the game goes on if the page is shown.
  void restoreContext() {
    if (!contextLost) return;
    emscripten_webgl_make_context_current(context);
    contextLost = false;
    engine::Director::shared().graphicsRestored();
    layout();
    engine::logDebug("craps: the WebGL context is back");
    EM_ASM({
      window.crapsState.contextLost = false;
      window.crapsState.contextRestores = (window.crapsState.contextRestores || 0) + 1;
    });
    if (!hidden) toForeground();
  }

  void shot(const std::string& name) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer->readPixels(rgba, w, h)) {
      engine::logDebug("shot %s: cannot read the canvas", name.c_str());
      return;
    }
    EM_ASM({ Module.crapsStoreShot(UTF8ToString($0), $1, $2, $3); }, name.c_str(), rgba.data(), w, h);
  }

  // One browser frame: the game steps it runs (a late frame's owed steps first, recorded but not
  // drawn), the last one drawn unless `draw` is false (a script's frame nothing sees).
  void runFrame(int steps = 1, bool draw = true) {
    const double started = emscripten_get_now();
    engine::Director& director = engine::Director::shared();
    for (int i = 1; i < steps; ++i) director.mainLoop(director.getAnimationInterval(), false);
    director.mainLoop(director.getAnimationInterval(), draw);
    lastDrawn = draw;
    ++frames;
    gameSteps += steps;
    // `frames` counts the browser's frames drawn, `steps` the game's steps of 1/60 s (more than the
    // frames when late frames ran the steps they owed).
    EM_ASM(
        {
          window.crapsState.frames = $0;
          window.crapsState.steps = $1;
        },
        static_cast<int>(frames), static_cast<int>(gameSteps));
    if (frames == 1)
      EM_ASM({
        window.crapsState.firstFrameAt = performance.now();
        if (window.crapsShown) window.crapsShown();
        // The sounds are made behind the first frame, once the browser has it (the package's
        // decoded, the music and the ambience fetched).
        if (Module.crapsAudio && Module.crapsAudio.afterFirstFrame) setTimeout(Module.crapsAudio.afterFirstFrame, 0);
      });
    storeSettings();
    reportTable();
    reportSharpness(emscripten_get_now() - started);
    // The main thread's time in each of the first frames (the loading), the pictures' uploads
    // (pictures.js) included, for bench/web_figures.js.
    if (frames > kTimedFrames) return;
    EM_ASM(
        {
          window.crapsState.frameMs.push($0 + window.crapsState.pumpMs);
          window.crapsState.pumpMs = 0;
        },
        emscripten_get_now() - started);
  }

  // The picture set and the labels' raster scale the page reads (crapsState.pictureSet,
  // labelScale), and the main thread's time of each frame while a switch is under way
  // (crapsState.switchFrameMs, for bench/web_figures.js).
  int switchesReported = -1;
  float labelScaleReported = 0;
  void reportSharpness(double frameMs) {
    const engine::TextureCache& cache = engine::TextureCache::shared();
    // The pictures' strip uploads (pictures.js) count as in the first frames' times.
    if (cache.switching())
      EM_ASM(
          {
            var state = window.crapsState;
            (state.switchFrameMs = state.switchFrameMs || []).push($0 + state.pumpMs);
            if ($1) state.pumpMs = 0;
          },
          frameMs, frames > kTimedFrames ? 1 : 0);
    if (cache.switches() == switchesReported && engine::labelRasterScale() == labelScaleReported) return;
    switchesReported = cache.switches();
    labelScaleReported = engine::labelRasterScale();
    EM_ASM(
        {
          window.crapsState.pictureSet = $0 ? '2' : '1';
          window.crapsState.labelScale = $1;
        },
        cache.usesHighDensity() ? 1 : 0, labelScaleReported);
  }

  // The page keeps the screen awake while the table is the screen shown (app.js).
  void reportTable() {
    bool table = false;
    if (const engine::Scene* scene = engine::Director::shared().getRunningScene())
      for (const engine::Node* child : scene->getChildren()) table |= game::isTable(*child);
    if (table == tableReported) return;
    tableReported = table;
    EM_ASM(
        {
          if (Module.crapsTableShown) Module.crapsTableShown($0);
        },
        table ? 1 : 0);
  }

  void tick() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.cancelAll();
      } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        // The game's keys; full screen is the browser's own (its F11).
        if (!background) sdlhost::handleKey(e);
      } else if (input.handle(e) && input.delivered() != touchesSeen) {
        // What tests read: the scene point (the layout box's) the last touch was delivered at.
        touchesSeen = input.delivered();
        const engine::Point at = engine::Director::shared().convertToGL(input.lastDelivered());
        EM_ASM({ Module.crapsTouched($0, $1); }, at.x, at.y);
      }
    }
    if (messages) messages->runClosed();
    if (stopped || contextLost) return;
    if (script) {
      // Several script frames a browser frame (the speed) are drawn only where something sees
      // them: the frame a shot is of, and the last, which the page shows. The others are
      // recorded as usual but not drawn (the pictures are the same), so a fast script does not
      // queue frames for the GPU faster than it draws them.
      const double start = emscripten_get_now();
      for (int i = 0; i < args.speed && !stopped && emscripten_get_now() - start < kScriptBudgetMs; ++i)
        scriptedFrame(args.speed == 1);
      if (!lastDrawn && !contextLost) {
        engine::Director::shared().redraw();
        lastDrawn = true;
      }
      return;
    }
    if (background) return;
    engine::Director& director = engine::Director::shared();
    pacer->setInterval(director.getAnimationInterval());
    // The browser calls at the display's rate; a frame starts when its time has come (a quarter
    // of an interval early is on time, so a 60 Hz display runs every call).
    const double now = emscripten_get_now() / 1000.0;
    if (pacer->waitBefore(now) > director.getAnimationInterval() / 4) return;
    runFrame(pacer->frameStarted(now));
  }

  // One frame of the script, or of the frames after it; then the end. Drawn when `drawEvery`, or
  // when a picture is taken of it.
  void scriptedFrame(bool drawEvery) {
    if (!script->done() && script->step())
      return runFrame(1, drawEvery || script->afterFrame() == host::ScriptPlayer::Next::Picture);
    if (afterScript-- > 0) return runFrame(1, drawEvery);
    finish();
  }

  void finish() {
    stopped = true;
    engine::logDebug("craps: %ld frames (%.2f s of game time)", frames, engine::Director::shared().totalTime());
    EM_ASM({ window.crapsState.done = true; });
    emscripten_cancel_main_loop();
  }
};

WebHost* g_host = nullptr;

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (g_host) g_host->setHidden(e->hidden);
  return 0;
}

void tick() { g_host->tick(); }

int fail(const std::string& message) {
  std::fprintf(stderr, "craps: %s\n", message.c_str());
  EM_ASM(
      {
        if (window.crapsMessage) window.crapsMessage('The game cannot start', UTF8ToString($0));
      },
      message.c_str());
  return 1;
}

int start(WebHost& host, int argc, char** argv) {
  std::string error;
  if (!parseArgs(argc, argv, host.args, error)) return fail(error);
  const host::CommandLine& args = host.args.line;
  std::vector<host::ScriptCommand> commands;
  if (!args.script.empty() && !host::readScriptFile(args.script, commands, error)) return fail(error);
  int width = args.width, height = args.height;
  if (width == 0) {
    width = EM_ASM_INT({ return window.innerWidth; });
    height = EM_ASM_INT({ return window.innerHeight; });
    if (!host::parseWindowSize(std::to_string(width) + "x" + std::to_string(height), width, height)) {
      width = 1024;
      height = 768;
    }
  }
  // The page (or --size) is the window; the game is laid out for its 4:3 layout box.
  host.view = engine::layoutBox(engine::Size(static_cast<float>(width), static_cast<float>(height)));

  // Fingers come once: SDL's mouse copies of them (and finger copies of the mouse) are off, and
  // TouchInput drops them should they come anyway; SDL stops the browser's own mouse copies.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("no canvas: ") + SDL_GetError());
  host.window = SDL_CreateWindow("Craps Table", 0, 0, static_cast<int>(host.view.width),
                                 static_cast<int>(host.view.height), SDL_WINDOW_SHOWN);
  if (!host.window) return fail(std::string("no canvas: ") + SDL_GetError());

  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_FALSE;
  attrs.stencil = EM_FALSE;
  attrs.antialias = EM_FALSE;  // the same pixels as the desktop's and the offscreen context's
  attrs.majorVersion = 1;
  attrs.preserveDrawingBuffer = commands.empty() ? EM_FALSE : EM_TRUE;  // `shot` reads the last frame
  // The renderer draws with WebGL 1 alone: turning every extension the browser has on (asking for
  // each in turn) would only hold up the first frame.
  attrs.enableExtensionsByDefault = EM_FALSE;
  host.context = emscripten_webgl_create_context("#canvas", &attrs);
  if (host.context <= 0 || emscripten_webgl_make_context_current(host.context) != EMSCRIPTEN_RESULT_SUCCESS)
    return fail("this browser gives no WebGL context");

  auto renderer = std::make_unique<engine::GLRenderer>();
  if (!renderer->init(&error)) return fail(error);
  host.renderer = renderer.get();
  engine::HostServices services;
  services.viewSize = host.view;
  services.designSize = game::designSize();
  // The canvas's pixels: the box times the device's pixel ratio (2x pictures on a dense screen,
  // when the page has put the 2x set in the asset folder).
  const float ratio = static_cast<float>(EM_ASM_DOUBLE({ return window.devicePixelRatio || 1; }));
  services.drawableSize = engine::Size(host.view.width * ratio, host.view.height * ratio);
  services.renderer = std::move(renderer);
  services.audio = std::make_unique<web::WebAudio>();
  auto messages = std::make_unique<PageMessageBox>();
  host.messages = messages.get();
  services.messageBox = std::move(messages);
  // A script starts from the first-start settings every time, as craps-headless does.
  // (With --saving, the page's own test parameter, it plays on the stored settings and saves them
  // as a player's session does: benchmarks of a long session's memory.)
  services.settingsPath = commands.empty() || host.args.saving ? args.settings : std::string();
  services.assetRoot = kAssetFolder;
  services.seed = args.seed;
  engine::startup(std::move(services));
  host.storedWrites = engine::DocumentStore::writesOfAllStores();
  // The atlas pages the browser streams and decodes (pictures.js) are uploaded as they arrive, one
  // a frame; a script waits for them all before it starts.
  if (EM_ASM_INT({ return window.crapsPictures && window.crapsPictures.streamed ? 1 : 0; })) {
    engine::TextureCache::shared().setHostPages([](const std::string& file) {
      return EM_ASM_INT({ return Module.crapsPageReady(UTF8ToString($0)); }, file.c_str()) != 0;
    });
    host.renderer->setPageUploader([](const std::string& file, int w, int h) {
      return static_cast<unsigned>(
          EM_ASM_INT({ return Module.crapsUploadPage(UTF8ToString($0), $1, $2); }, file.c_str(), w, h));
    });
    // The set the engine reads: 2x where the canvas's pixels want it (and the site has it).
    const bool dense = engine::TextureCache::wantsHighDensity(
        engine::Size(host.view.width * ratio, host.view.height * ratio), game::designSize());
    EM_ASM({ window.crapsPictures.start($0 ? '2' : '1'); }, dense ? 1 : 0);
  }
  EM_ASM({ Module.crapsAudio.preload(UTF8ToString($0)); }, kAssetFolder);
  game::installSocialHost(makeWebSocialHost());
  host.layout();
  emscripten_set_visibilitychange_callback(nullptr, 0, onVisibility);

  // The system's "reduce motion": a table with no stored choice starts with Fast payouts on.
  game::setReducedMotion(
      EM_ASM_INT({ return window.matchMedia && matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0; }) != 0);
  host.app = game::createApplication(args.startAtTable ? game::Start::Table : game::Start::Splash);
  if (!host.app->run()) return fail("the game did not launch");
  host.pacer = std::make_unique<sdlhost::FramePacer>(engine::Director::shared().getAnimationInterval());
  if (!commands.empty()) {
    host.scriptTarget = std::make_unique<PageScript>([&host] { host.toBackground(); }, [&host] { host.toForeground(); },
                                                     [&host](const std::string& name) { host.shot(name); });
    host.script = std::make_unique<host::ScriptPlayer>(std::move(commands), *host.scriptTarget);
  }
  host.afterScript = args.frames ? static_cast<int>(*args.frames) : 1;
  return 0;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_resized() {
  if (g_host) g_host->layout();
}

EMSCRIPTEN_KEEPALIVE void web_page_hidden(int hidden) {
  if (g_host) g_host->setHidden(hidden != 0);
}

EMSCRIPTEN_KEEPALIVE void web_context_lost() {
  if (g_host) g_host->loseContext();
}

EMSCRIPTEN_KEEPALIVE void web_context_restored() {
  if (g_host) g_host->restoreContext();
}

EMSCRIPTEN_KEEPALIVE void web_message_closed(int box) {
  if (g_host && g_host->messages) g_host->messages->closed(box);
}

// The strategy lab for the page: the plan's text is written into the buffer web_lab_buffer hands
// out, then web_lab_run plays it and returns the report's JSON, or "line N: reason" for a plan
// refused (the same bytes craps-lab prints natively for the same plan, sessions and seed).
EMSCRIPTEN_KEEPALIVE char* web_lab_buffer(int size) {
  static std::string buffer;
  buffer.assign(static_cast<size_t>(std::max(0, std::min(size, 16 << 20))) + 1, '\0');
  return buffer.data();
}

EMSCRIPTEN_KEEPALIVE const char* web_lab_run(const char* plan, int length, int sessions, double seed) {
  static std::string out;
  Plan parsed;
  PlanError error;
  if (!parsePlan(std::string_view(plan, static_cast<size_t>(std::max(0, length))), parsed, error)) {
    out = error.message();
    return out.c_str();
  }
  // A whole number of the page's (exact up to 2^53); anything else is seed 0.
  const bool whole =
      seed >= 0 && seed <= 9007199254740992.0 && seed == static_cast<double>(static_cast<uint64_t>(seed));
  LabRun run(parsed, sessions, whole ? static_cast<uint64_t>(seed) : 0);
  while (!run.advance(256)) {
  }
  out = labReportJson(run.report());
  return out.c_str();
}

// The page has no room for its full-screen control beside the box: the game shows it (its pause
// panel), and a press there asks the page (within the press's user activation).
EMSCRIPTEN_KEEPALIVE void web_full_screen_in_game(int on) {
  if (on)
    game::setFullScreenControl([] { EM_ASM({ Module.crapsGoFullScreen(); }); });
  else
    game::setFullScreenControl(nullptr);
}

// The screen's controls for the page's accessible mirror (access.js), as JSON.
EMSCRIPTEN_KEEPALIVE const char* web_controls() {
  static std::string json;
  json = game::controlsJson(game::describeControls());
  return json.c_str();
}

// Does what a finger does on a control of the list; 0 when the list has changed since.
EMSCRIPTEN_KEEPALIVE int web_perform_control(int action) { return game::performControl(action) ? 1 : 0; }

// What the game announced since the last call, one per line.
EMSCRIPTEN_KEEPALIVE const char* web_announcements() {
  static std::string text;
  text.clear();
  for (const std::string& line : game::takeAnnouncements()) text += line + "\n";
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_scene_dump() {
  static std::string json;
  json = host::dumpRunningScene();
  return json.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
  g_host = new WebHost();  // lives as long as the page
  if (start(*g_host, argc, argv) != 0) return 1;
  emscripten_set_main_loop(tick, 0, 1);
  return 0;
}
