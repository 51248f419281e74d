// bench_table - the table screen's frame on the frame thread, and the hit test.
//
// Table frame: frame step + scene traversal + quad submission (null renderer) + settings hand-off,
// over 10,000 frames of real play (chips pressed and booked, dice thrown, bets resolved); the
// p99 is reported as a counter. Budget: p99 <= 0.83 ms. Hit test of one point against the 24
// areas: budget <= 1 us. Memory: peak RSS <= 64 MiB, no growth between frame 1,000 and 10,000.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TableFixture.h"

namespace {

// The table the tests use, with a bankroll that lasts the whole run.
struct Table : testing_support::TableFixture {
  explicit Table(const std::string& settings) : TableFixture(options(settings)) {}
  static testing_support::TableOptions options(const std::string& settings) {
    testing_support::TableOptions o;
    o.coins = 1000000;
    o.settingsPath = settings;
    return o;
  }
  // One step of scripted play, chosen by the frame number.
  void play(int frame) {
    const PlayLayer::TableView v = table->view();
    if (v.state == kGameStateBet) {
      if (frame % 97 == 0) table->onClickCoin25(nullptr);
      if (frame % 131 == 0 && v.pendingStack) table->redrawBet(kBetField);
      if (frame % 173 == 0 && v.pendingStack) table->redrawBet(kBetPassLine);
      if (frame % 240 == 0) table->pickUpDice();
    } else if (v.state == kGameStateRoll && !v.diceThrown) {
      table->onClickThrowRoll(nullptr);
    }
  }
};

// Resident and peak resident memory of this process, in MiB.
double statusMiB(const char* field) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kib = 0;
  const size_t n = std::strlen(field);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, field, n) == 0) kib = std::atof(line + n + 1);
  std::fclose(f);
  return kib / 1024.0;
}

std::string scratch() { return "/tmp/craps-bench-table-" + std::to_string(::getpid()) + ".plist"; }

}  // namespace

static void BM_TableFrame(benchmark::State& state) {
  const std::string path = scratch();
  Table t(path);
  std::vector<double> samples;
  samples.reserve(10000);
  int frame = 0;
  for (auto _ : state) {
    t.play(++frame);
    const auto start = std::chrono::steady_clock::now();
    t.host.frame();
    samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (frame == 1000) state.counters["rss_f1000_MiB"] = statusMiB("VmRSS");
  }
  state.counters["rss_f10000_MiB"] = statusMiB("VmRSS");
  state.counters["peak_rss_MiB"] = statusMiB("VmHWM");
  std::sort(samples.begin(), samples.end());
  state.counters["p50_us"] = samples[samples.size() / 2];
  state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
  state.counters["max_us"] = samples.back();
  engine::Settings::shared().close();
  ::unlink(path.c_str());
}
BENCHMARK(BM_TableFrame)->Iterations(10000)->Unit(benchmark::kMicrosecond);

static void BM_HitTest(benchmark::State& state) {
  Table t("");
  PlayLayer* table = t.table;
  const PlayLayer::TableView v = table->view();
  // A finger held down and moved over the felt: the hit test is in highlight mode (no dialog).
  t.host.touchDown(v.spots[kBetField].x, v.spots[kBetField].y);
  t.host.frame();
  t.host.touchMove(v.spots[kBetField].x + 5, v.spots[kBetField].y);
  t.host.frame();
  int k = 0;
  for (auto _ : state) {
    k = k % kBetKindCount + 1;
    const engine::Point p = v.spots[k];
    table->moveProbeTo(p);
    benchmark::DoNotOptimize(table->isContainPoint(p.x, p.y));
  }
}
BENCHMARK(BM_HitTest);

BENCHMARK_MAIN();
