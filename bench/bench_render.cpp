// bench_render - frame CPU time, draw calls and launch time through the real GL ES renderer.
//
// Every benchmark draws into an offscreen EGL context (Mesa's software rasteriser on machines
// without a GPU). The timed part of a frame is Director::mainLoop: input, scheduler step, scene
// traversal, the CPU transform of every quad, batch building and the GL calls that submit the
// batches; the rasterisation that follows (glFinish) is outside the timing, as a GPU's would be.
// Budgets (docs/ARCHITECTURE.md): table frame CPU p99 <= 0.83 ms, <= 8 draw calls per table
// frame, launch to first frame <= 250 ms.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "HeadlessHost.h"
#include "engine/Director.h"
#include "engine/Engine.h"
#include "engine/GLRenderer.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Offscreen.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace {

using Clock = std::chrono::steady_clock;

engine::OffscreenContext& context() {
  static std::unique_ptr<engine::OffscreenContext> ctx = [] {
    std::string error;
    auto c = engine::OffscreenContext::create(1024, 768, &error);
    if (!c) std::fprintf(stderr, "bench_render: %s\n", error.c_str());
    return c;
  }();
  if (!ctx) std::abort();
  return *ctx;
}

// A headless host drawing through the GL renderer.
struct GLHost {
  explicit GLHost(const headless::Options& options,
                  const engine::GLRenderer::Options& glOptions = engine::GLRenderer::Options())
      : host(options) {
    context().makeCurrent();
    auto r = std::make_unique<engine::GLRenderer>(glOptions);
    r->init();
    gl = r.get();
    host.setRenderer(std::move(r));
  }
  headless::HeadlessHost host;
  engine::GLRenderer* gl = nullptr;
};

// Times `frames` frames, each followed by an untimed glFinish; reports p50/p99 and the last
// frame's batches.
void timeFrames(benchmark::State& state, GLHost& h, int frames) {
  std::vector<double> us;
  us.reserve(static_cast<size_t>(frames));
  for (auto _ : state) {
    us.clear();
    for (int i = 0; i < frames; ++i) {
      const Clock::time_point t0 = Clock::now();
      engine::Director::shared().mainLoop(headless::kFrame);
      us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      glFinish();
    }
  }
  std::sort(us.begin(), us.end());
  const engine::FrameStats& s = h.gl->lastFrameStats();
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["texture_binds"] = s.textureBinds;
  state.counters["quads"] = s.quads;
  state.counters["atlas_pages"] = h.gl->atlasPages();
  // Pixels shaded by the last frame, in screens of the view's pixels (the clear not counted).
  state.counters["screens_shaded"] =
      s.viewPixels > 0 ? static_cast<double>(s.pixelsShaded) / static_cast<double>(s.viewPixels) : 0.0;
}

// A folder of 30 pictures of different sizes, written once per run.
std::string pictureFolder() {
  static const std::string dir = [] {
    const std::string d = "/tmp/craps-bench-pictures-" + std::to_string(::getpid());
    std::filesystem::create_directories(d + "/fonts");
    for (int i = 0; i < 30; ++i) {
      const int w = 24 + (i * 13) % 40, h = 20 + (i * 7) % 36;
      std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 255);
      for (size_t p = 0; p < px.size(); p += 4) px[p] = static_cast<uint8_t>(i * 8);
      engine::writePng(d + "/pic" + std::to_string(i) + ".png", px, w, h);
    }
    std::vector<uint8_t> felt(1024 * 768 * 4, 255);
    for (size_t p = 0; p < felt.size(); p += 4) felt[p] = felt[p + 2] = 0;
    engine::writePng(d + "/felt.png", felt, 1024, 768);
    std::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                               d + "/fonts/LiberationSans-Regular.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    return d;
  }();
  return dir;
}

}  // namespace

// 150 sprites from one folder of pictures over a full-screen felt, with six labels.
static void BM_Frame150Sprites(benchmark::State& state) {
  headless::Options o;
  o.assetRoot = pictureFolder();
  GLHost h(o);
  engine::Scene* scene = engine::Scene::create();
  engine::Layer* layer = engine::Layer::create();
  scene->addChild(layer);
  engine::Sprite* felt = engine::Sprite::create("felt.png");
  felt->setAnchorPoint(engine::Point(0, 0));
  layer->addChild(felt);
  for (int i = 0; i < 150; ++i) {
    engine::Sprite* s = engine::Sprite::create("pic" + std::to_string(i % 30) + ".png");
    s->setPosition(40 + (i % 15) * 66.f, 40 + (i / 15) * 70.f);
    s->setRotation(static_cast<float>(i * 7 % 360));
    layer->addChild(s);
    if (i % 25 == 0) {
      engine::Label* l = engine::Label::create("Bet " + std::to_string(i * 25), "Arial", 16);
      l->setPosition(40 + (i % 15) * 66.f, 68 + (i / 15) * 70.f);
      layer->addChild(l);
    }
  }
  engine::Director::shared().runWithScene(scene);
  h.host.frames(3);  // uploads, and copies between pages settle
  timeFrames(state, h, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Frame150Sprites)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The game's table screen, reached through the main menu's Play button, with a chip on a bet;
// argument 1: the unchanging start of the frame kept in one texture (as the game runs), 0: every
// quad drawn every frame (the renderer before), for the pixels shaded and the time side by side.
static void BM_TableFrame(benchmark::State& state) {
  engine::GLRenderer::Options gl;
  gl.keepUnchangedStart = state.range(1) != 0;
  GLHost h(headless::Options{}, gl);
  AppDelegate app;
  h.host.launch(app);
  h.host.seconds(4.5);
  h.host.tap(220, 201);  // Play
  h.host.seconds(1.0);
  h.host.tap(565, 30);  // a 25 chip from the rack
  h.host.seconds(1.0);
  timeFrames(state, h, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_TableFrame)->Args({3000, 1})->Args({3000, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

// The same at a pixel ratio of 2: a 2048x1536 framebuffer showing the 1024x768 view.
static void BM_TableFrameAt2x(benchmark::State& state) {
  engine::GLRenderer::Options gl;
  gl.keepUnchangedStart = state.range(1) != 0;
  static std::unique_ptr<engine::OffscreenContext> big = engine::OffscreenContext::create(2048, 1536);
  if (!big) {
    state.SkipWithError("no 2048x1536 offscreen context");
    return;
  }
  big->makeCurrent();
  {
    headless::HeadlessHost host{headless::Options{}};
    auto r = std::make_unique<engine::GLRenderer>(gl);
    r->init();
    r->setFramebufferSize(2048, 1536);
    engine::GLRenderer* renderer = r.get();
    host.setRenderer(std::move(r));
    AppDelegate app;
    host.launch(app);
    host.seconds(4.5);
    host.tap(220, 201);
    host.seconds(1.0);
    host.tap(565, 30);
    host.seconds(1.0);
    std::vector<double> us;
    for (auto _ : state) {
      for (int i = 0; i < state.range(0); ++i) {
        const Clock::time_point t0 = Clock::now();
        engine::Director::shared().mainLoop(headless::kFrame);
        glFinish();  // the rasterisation counted here: it is what the pixels cost
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      }
    }
    std::sort(us.begin(), us.end());
    const engine::FrameStats& s = renderer->lastFrameStats();
    state.counters["p50_us_with_raster"] = us[us.size() / 2];
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["screens_shaded"] =
        s.viewPixels > 0 ? static_cast<double>(s.pixelsShaded) / static_cast<double>(s.viewPixels) : 0.0;
    host.setRenderer(nullptr);
  }
  context().makeCurrent();
}
BENCHMARK(BM_TableFrameAt2x)->Args({600, 1})->Args({600, 0})->Iterations(1)->Unit(benchmark::kMillisecond);

// The table while the drawable crosses the 2x threshold and back (engine::setDrawableSize): the
// worst frame (CPU, as above, plus the rasterisation: an upload is the GPU's work too) while the
// other set's pages stream in and the labels are rastered again, against the table's own frames.
// Target: no frame over 16.7 ms.
static void BM_TableFrameWhileSwitchingPictureSets(benchmark::State& state) {
  GLHost h(headless::Options{});
  AppDelegate app;
  h.host.launch(app);
  h.host.seconds(4.5);
  h.host.tap(220, 201);  // Play
  h.host.seconds(1.0);
  double worst = 0, worstSteady = 0;
  int framesToSwitch = 0;
  for (auto _ : state) {
    auto frame = [] {
      const Clock::time_point t0 = Clock::now();
      engine::Director::shared().mainLoop(headless::kFrame);
      glFinish();
      return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    for (int i = 0; i < 120; ++i) frame();  // what the first table frames upload
    for (int i = 0; i < 60; ++i) worstSteady = std::max(worstSteady, frame());
    for (const engine::Size drawable : {engine::Size(2048, 1536), engine::Size(1024, 768)}) {
      engine::setDrawableSize(drawable);
      int frames = 0;
      while (engine::TextureCache::shared().switching() && frames < 600) {
        const double ms = frame();
        if (getenv("BENCH_VERBOSE")) std::fprintf(stderr, "switch frame %d: %.1f ms\n", frames, ms);
        worst = std::max(worst, ms);
        ++frames;
      }
      for (int i = 0; i < 30; ++i) worst = std::max(worst, frame());  // the labels' turns
      framesToSwitch = std::max(framesToSwitch, frames);
    }
  }
  state.counters["worst_frame_ms"] = worst;
  state.counters["worst_steady_frame_ms"] = worstSteady;
  state.counters["frames_to_switch"] = framesToSwitch;
}
BENCHMARK(BM_TableFrameWhileSwitchingPictureSets)->Iterations(1)->Unit(benchmark::kMillisecond);

// From a fresh host to the first frame drawn: launch handler, loading screen, decoding and
// uploading its pictures and glyphs, the frame itself and its rasterisation. Assets are warm
// (in the page cache after the first round); the GL context is made once for the run.
static void BM_LaunchToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    {
      GLHost h(headless::Options{});
      AppDelegate app;
      h.host.launch(app);
      h.host.frame();
      glFinish();
      state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
  }
}
BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The same with a new GL context each time (the EGL display itself is opened once per process,
// as a window system connection would be).
static void BM_LaunchToFirstFrameWithNewContext(benchmark::State& state) {
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    {
      auto ctx = engine::OffscreenContext::create(1024, 768);
      headless::HeadlessHost host{headless::Options{}};
      auto r = std::make_unique<engine::GLRenderer>();
      r->init();
      host.setRenderer(std::move(r));
      AppDelegate app;
      host.launch(app);
      host.frame();
      glFinish();
      state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
      host.setRenderer(nullptr);  // the renderer goes before its context
    }
  }
  context().makeCurrent();
}
BENCHMARK(BM_LaunchToFirstFrameWithNewContext)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
