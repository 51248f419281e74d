// bench_first_use - the worst frame of a whole game after the loading screen, and picture load time.
//
// One session plays the game the way a player does, through the first use of every screen, picture,
// sound and font size: the loading screen (run in real time, 1/60 s a frame, as a host runs it), the
// main menu and its switches, all six instruction pages, the table with every chip of the rack, a
// drag across all 24 areas (each highlight lights), bets on every area, the dialog of an area with
// its quick bet, ten throws with their payouts and losses, the pause overlay and back to the menu.
// Every frame from the one that ends the loading screen (t = 3 s, which builds the main menu) is
// timed on the frame thread (its CPU time, so that the figure does not depend on what else the
// machine runs; wall time is printed beside it), screen builds included; the figure is the worst
// one (p100) against the 0.83 ms budget. BENCH_SLOW_US=N lists every frame above N us. The session runs with the GL
// renderer (offscreen EGL, glFinish untimed after each frame) and with the null renderer of headless runs.
// BENCH_FRAME_TIMES=DIR writes each session's frame times to DIR (gl.txt, null.txt, floor-empty.txt,
// floor-picture.txt: one CPU time in us a line, in frame order) for bench/first_use_best_of.sh,
// which takes every frame at its best of several processes (the driver's own spikes fall away,
// every first use stays: each process starts cold).
//
// The same run times loading every picture: the separate files one after another, and the atlas
// pages the build packs them into (one after another, and the way the loading screen loads them,
// on worker threads), and prints the ratio pages / separate files.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppDelegate.h"
#include "HeadlessHost.h"
#include "PlayLayer.h"
#include "engine/Director.h"
#include "engine/Files.h"
#include "engine/GLRenderer.h"
#include "engine/Node.h"
#include "engine/Offscreen.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace {

using Clock = std::chrono::steady_clock;
struct Figures {
  double p50 = 0, p99 = 0, p100 = 0;
};
Figures g_glGame;  // the GL session's frame times, for the floor's ratios
constexpr double kBudgetUs = 830.0;
constexpr int kLoadingEndFrame = 180;  // the frame whose timer ends the loading screen (t = 3 s)

// CPU time of the calling thread: the frame thread's own work, not time it was preempted.
double threadCpuUs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

engine::OffscreenContext& context() {
  static std::unique_ptr<engine::OffscreenContext> ctx = [] {
    std::string error;
    auto c = engine::OffscreenContext::create(1024, 768, &error);
    if (!c) std::fprintf(stderr, "bench_first_use: %s\n", error.c_str());
    return c;
  }();
  if (!ctx) std::abort();
  return *ctx;
}

// Drives the game frame by frame, timing each frame after the loading screen.
struct Session {
  explicit Session(bool gl) : host(headless::Options{}), gl(gl) {
    if (gl) {
      context().makeCurrent();
      auto r = std::make_unique<engine::GLRenderer>();
      r->init();
      host.setRenderer(std::move(r));
    }
  }
  headless::HeadlessHost host;
  bool gl;
  int frameIndex = 0;
  std::vector<double> us;  // frames after the loading screen
  double worst = 0;
  int worstFrame = 0;
  double worstWall = 0;  // includes whatever else the machine made the thread wait for

  void frame() {
    ++frameIndex;
    const double c0 = threadCpuUs();
    const Clock::time_point t0 = Clock::now();
    engine::Director::shared().mainLoop(headless::kFrame);
    const double wall = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    const double t = threadCpuUs() - c0;
    if (gl) glFinish();
    if (frameIndex >= kLoadingEndFrame) {
      if (const char* slow = std::getenv("BENCH_SLOW_US"))
        if (t > std::atof(slow)) std::fprintf(stderr, "frame %d: %.0f us CPU, %.0f us wall\n", frameIndex, t, wall);
      worstWall = std::max(worstWall, wall);
      us.push_back(t);
      if (t > worst) {
        worst = t;
        worstFrame = frameIndex;
      }
    }
  }
  void seconds(double s) {
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) frame();
  }
  void down(const engine::Point& p) { queue(engine::TouchPhase::Began, p); }
  void move(const engine::Point& p) { queue(engine::TouchPhase::Moved, p); }
  void up(const engine::Point& p) { queue(engine::TouchPhase::Ended, p); }
  void tap(const engine::Point& p) {
    down(p);
    frame();
    up(p);
    frame();
  }
  // Taps the middle of the first node showing `image`; false when there is none.
  bool tapImage(const std::string& image) {
    const std::vector<engine::Node*> nodes = host.findByImage(image);
    if (nodes.empty()) return false;
    engine::Node* n = nodes.front();
    const engine::Size s = n->getContentSize();
    tap(n->convertToWorldSpace(engine::Point(s.width / 2, s.height / 2)));
    return true;
  }
  void queue(engine::TouchPhase phase, const engine::Point& p) {
    engine::Director::shared().queueTouch(phase, 1, engine::Point(p.x, 768.f - p.y));
  }
  PlayLayer* table() const {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    return scene && !scene->getChildren().empty() ? dynamic_cast<PlayLayer*>(scene->getChildren().front()) : nullptr;
  }

  void play() {
    AppDelegate app;
    host.launch(app);
    // The loading screen in real time, as a host runs it.
    for (int i = 0; i < 4 * 60; ++i) {
      const Clock::time_point due = Clock::now() + std::chrono::microseconds(16667);
      frame();
      std::this_thread::sleep_until(due);
    }
    // Main menu: both switches off and on again, then the instruction pages.
    for (const char* image : {"Main_btn_Sound_on-ipad.png", "Main_btn_Sound_off-ipad.png", "Main_btn_music_on-ipad.png",
                              "Main_btn_music_off-ipad.png"}) {
      tapImage(image);
      seconds(0.3);
    }
    tapImage("Main_btn_INSTRUCTION1-ipad.png");
    seconds(0.5);
    for (int page = 0; page < 6; ++page) {
      if (!tapImage("inst_btn_next-ipad.png")) break;
      seconds(0.8);
    }
    tapImage("inst_btn_done-ipad.png");
    seconds(1.0);
    // The table.
    tapImage("Main_btn_play1-ipad.png");
    seconds(1.0);
    PlayLayer* t = table();
    if (!t) return;
    const engine::Point pending(737, 25);
    int chip = 0;
    for (int k = 1; k <= kBetKindCount; ++k) {
      // Every chip of the rack in turn (1 at x 672, each next 53 to the left).
      tap(engine::Point(672.f - 53.f * (chip++ % 9), 30));
      seconds(0.5);
      down(pending);
      frame();
      if (k == 1)  // one drag over every area: each highlight lights under the finger
        for (int j = 1; j <= kBetKindCount; ++j) {
          move(t->view().spots[j]);
          seconds(0.1);
        }
      move(t->view().spots[k]);
      frame();
      up(t->view().spots[k]);
      seconds(0.6);
    }
    // The dialog of an area, its quick bet, and closing it.
    tap(t->view().spots[3]);
    seconds(0.5);
    tapImage("dlg_btn_bet-ipad.png");
    seconds(1.0);
    for (int roll = 0; roll < 10; ++roll) {
      engine::Random::seed(static_cast<uint64_t>(roll) * 7919 + 5);
      tap(engine::Point(100, 610));  // the dice come to the throw line
      seconds(0.5);
      down(engine::Point(512, 100));
      frame();
      move(engine::Point(520, 130));
      frame();
      move(engine::Point(545, 200));
      frame();
      up(engine::Point(545, 200));
      seconds(9);
      // A new bet for the next roll.
      tap(engine::Point(672.f - 53.f * (chip++ % 9), 30));
      seconds(0.5);
      down(pending);
      frame();
      move(t->view().spots[1 + roll % kBetKindCount]);
      frame();
      up(t->view().spots[1 + roll % kBetKindCount]);
      seconds(0.6);
    }
    // Pause, resume, pause and back to the main menu.
    tapImage("Play_btn_pause1-ipad.png");
    seconds(0.5);
    tapImage("Pause_btn_resume1-ipad.png");
    seconds(0.5);
    tapImage("Play_btn_pause1-ipad.png");
    seconds(0.5);
    tapImage("Pause_btn_main menu1-ipad.png");
    seconds(2.0);
  }
};

// Writes the session's frame times to $BENCH_FRAME_TIMES/NAME, when set.
void writeFrameTimes(const Session& s, const char* name) {
  const char* dir = std::getenv("BENCH_FRAME_TIMES");
  if (!dir) return;
  std::ofstream out(std::string(dir) + "/" + name);
  for (double t : s.us) out << t << "\n";
}

void report(benchmark::State& state, Session& s) {
  std::vector<double> sorted = s.us;
  std::sort(sorted.begin(), sorted.end());
  state.counters["frames"] = static_cast<double>(sorted.size());
  state.counters["p50_us"] = sorted[sorted.size() / 2];
  state.counters["p99_us"] = sorted[sorted.size() * 99 / 100];
  state.counters["p100_us"] = s.worst;
  state.counters["worst_frame"] = s.worstFrame;
  state.counters["p100_over_budget"] = s.worst / kBudgetUs;
  state.counters["p100_wall_us"] = s.worstWall;
  if (s.gl) g_glGame = {sorted[sorted.size() / 2], sorted[sorted.size() * 99 / 100], s.worst};
  writeFrameTimes(s, s.gl ? "gl.txt" : "null.txt");
  const engine::TextureCache& cache = engine::TextureCache::shared();
  state.counters["decodes_after_loading"] = cache.decodesAfterLoading();
  state.counters["uploads_after_loading"] = cache.uploadsAfterLoading();
}

// The floor of a GL frame's CPU time on this driver: as many frames as the whole game has, through
// the same renderer and context, of an empty scene (a clear) or of one full-screen picture (a clear
// and one draw call), after 60 untimed frames; each followed by an untimed glFinish as above. With the GL session run
// first, the game's figures over the floor's are printed as ratios.
void BM_DriverFloor(benchmark::State& state) {
  const bool picture = state.range(0) != 0;
  state.SetLabel(picture ? "one picture: a clear and one draw" : "empty frame: a clear");
  for (auto _ : state) {
    Session s(true);
    engine::Scene* scene = engine::Scene::create();
    if (picture) {
      engine::Sprite* felt = engine::Sprite::create("Play_play_bg-ipad.png");
      felt->setPosition(512, 384);
      scene->addChild(felt);
    }
    engine::Director::shared().runWithScene(scene);
    for (int i = 0; i < 60; ++i) s.frame();  // untimed: the first upload and shader variant
    s.frameIndex = kLoadingEndFrame;
    for (int i = 0; i < 9183; ++i) s.frame();
    writeFrameTimes(s, picture ? "floor-picture.txt" : "floor-empty.txt");
    std::vector<double> sorted = s.us;
    std::sort(sorted.begin(), sorted.end());
    const double p50 = sorted[sorted.size() / 2], p99 = sorted[sorted.size() * 99 / 100], p100 = s.worst;
    state.counters["p50_us"] = p50;
    state.counters["p99_us"] = p99;
    state.counters["p100_us"] = p100;
    if (g_glGame.p100 > 0) {
      state.counters["game_over_floor_p50"] = g_glGame.p50 / p50;
      state.counters["game_over_floor_p99"] = g_glGame.p99 / p99;
      state.counters["game_over_floor_p100"] = g_glGame.p100 / p100;
    }
  }
}

void BM_WholeGameFirstUse(benchmark::State& state) {
  const bool gl = state.range(0) != 0;
  state.SetLabel(gl ? "GL renderer" : "null renderer");
  for (auto _ : state) {
    Session s(gl);
    s.play();
    report(state, s);
  }
}
BENCHMARK(BM_WholeGameFirstUse)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DriverFloor)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every picture from its own file vs the atlas pages, decoded on the frame thread one after another,
// and the pages as the loading screen loads them (worker threads, the frame thread only collects).
void BM_PictureLoad(benchmark::State& state) {
  headless::HeadlessHost host{headless::Options{}};
  context().makeCurrent();
  auto r = std::make_unique<engine::GLRenderer>();
  r->init();
  host.setRenderer(std::move(r));  // a renderer that wants pixels: files are decoded in full
  const std::string root = headless::HeadlessHost::defaultAssetRoot();
  std::vector<std::string> files, pages;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".png" && name.rfind("atlas-", 0) != 0) files.push_back(name);
  }
  std::ifstream index(root + "/atlas.txt");
  for (std::string line; std::getline(index, line);)
    if (line.rfind("page ", 0) == 0) pages.push_back(line.substr(5, line.find(' ', 5) - 5));
  auto decodeAll = [](const std::vector<std::string>& names) {
    const Clock::time_point t0 = Clock::now();
    for (const std::string& n : names) {
      engine::Texture* t = engine::Texture::createFromFile(n);
      if (!t || !t->hasPixels()) std::fprintf(stderr, "bench_first_use: %s did not decode\n", n.c_str());
    }
    engine::AutoreleasePool::shared().drain();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  double separate = 1e30, sequential = 1e30, preload = 1e30;
  for (auto _ : state) {
    for (int round = 0; round < 5; ++round) {
      separate = std::min(separate, decodeAll(files));
      if (pages.empty()) continue;
      sequential = std::min(sequential, decodeAll(pages));
      // Decoding only: with no renderer active the cache hands the pages to nobody.
      engine::TextureCache& cache = engine::TextureCache::shared();
      cache.removeAll();
      engine::Renderer* renderer = engine::Renderer::active();
      engine::Renderer::setActive(nullptr);
      const Clock::time_point t0 = Clock::now();
      cache.startLoading();
      cache.collectLoaded();  // the loading screen's first frame (the workers start at its second)
      cache.collectLoaded();
      cache.finishLoading();
      preload = std::min(preload, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      engine::Renderer::setActive(renderer);
      cache.removeAll();
    }
  }
  state.counters["files"] = static_cast<double>(files.size());
  state.counters["pages"] = static_cast<double>(pages.size());
  state.counters["separate_ms"] = separate;
  if (!pages.empty()) {
    state.counters["pages_ms"] = sequential;
    state.counters["preload_ms"] = preload;
    state.counters["pages_over_separate"] = sequential / separate;
    state.counters["preload_over_separate"] = preload / separate;
  }
}
BENCHMARK(BM_PictureLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
