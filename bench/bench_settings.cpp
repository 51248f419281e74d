// bench_settings - frame-thread cost of the settings store's write + flush.
//
// The table writes and flushes its balance every frame, so the frame thread must only update
// memory and hand off to the writer thread. Budgets: <= 2 us with an unchanged value, <= 50 us
// with a changed one; durable on disk within 250 ms of the last change.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/Settings.h"

namespace {
std::string benchFile() {
  const std::string path = "/tmp/craps-bench-settings-" + std::to_string(::getpid()) + ".plist";
  ::unlink(path.c_str());
  return path;
}

void seed(engine::Settings& s) {
  s.setBool("Vantrelloquix8442", true);
  s.setBool("Vantrelloquix_Music", true);
  s.setBool("Vantrelloquix_Sound", true);
  s.setFloat("Vantrelloquix_Coins", 20000.f);
  s.flushNow();
}
// The settings store opened on a scratch file with the game's four keys; closed and removed after.
struct ScratchStore {
  ScratchStore() : path(benchFile()) {
    s.open(path);
    seed(s);
  }
  ~ScratchStore() {
    s.close();
    ::unlink(path.c_str());
  }
  engine::Settings& s = engine::Settings::shared();
  std::string path;
};
}  // namespace

static void BM_SettingsWriteFlushUnchanged(benchmark::State& state) {
  ScratchStore store;
  engine::Settings& s = store.s;
  for (auto _ : state) {
    s.setFloat("Vantrelloquix_Coins", 20000.f);
    s.flush();
  }
}
BENCHMARK(BM_SettingsWriteFlushUnchanged);

static void BM_SettingsWriteFlushChanged(benchmark::State& state) {
  ScratchStore store;
  engine::Settings& s = store.s;
  float coins = 0;
  for (auto _ : state) {
    s.setFloat("Vantrelloquix_Coins", coins += 1.f);
    s.flush();
  }
}
BENCHMARK(BM_SettingsWriteFlushChanged);

// Time from one changed flush until the file on disk has it (the writer's latency).
static void BM_SettingsDurableAfterChange(benchmark::State& state) {
  ScratchStore store;
  engine::Settings& s = store.s;
  float coins = 0;
  for (auto _ : state) {
    const int before = s.writesCompleted();
    s.setFloat("Vantrelloquix_Coins", coins += 1.f);
    s.flush();
    while (s.writesCompleted() == before) std::this_thread::yield();
  }
}
BENCHMARK(BM_SettingsDurableAfterChange)->Unit(benchmark::kMillisecond)->Iterations(50);

BENCHMARK_MAIN();
