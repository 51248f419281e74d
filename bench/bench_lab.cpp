// bench_lab - the strategy lab's sessions against the bare decision loop, in one run.
//
// The bare loop is the least a session can do: draw the throw, ask decideRoll, put the stake back.
// A flat one-kind plan does that plus the plan's placement, its progression bookkeeping and the
// bankroll, and should keep at least half the bare loop's rolls per second; one core should play
// at least 20 million rolls a second; 10,000 sessions of 500 rolls on every core within a second.
// After the benchmarks the ratios are printed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "StrategyLab.h"
#include "StrategyPlan.h"

namespace {

double g_bareRate = 0, g_planRate = 0, g_coverRate = 0, g_tenThousandSeconds = 0;

Plan planOf(const char* text) {
  Plan plan;
  PlanError error;
  if (!parsePlan(text, plan, error)) std::fprintf(stderr, "bench_lab: %s\n", error.message().c_str());
  return plan;
}

constexpr int kRolls = 1000000;

double ratePerSecond(benchmark::State& state, std::chrono::steady_clock::duration spent, long long rolls) {
  return rolls / std::chrono::duration<double>(spent).count();
}

template <class F>
double timeRolls(benchmark::State& state, long long rollsPerIteration, F&& body) {
  std::chrono::steady_clock::duration spent{};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    body();
    spent += std::chrono::steady_clock::now() - t0;
  }
  state.SetItemsProcessed(state.iterations() * rollsPerIteration);
  return ratePerSecond(state, spent, state.iterations() * rollsPerIteration);
}

void BM_BareLoop(benchmark::State& state) {
  g_bareRate = timeRolls(state, kRolls, [] {
    LabDice dice(1, 0);
    Stakes stakes{};
    PointState points;
    RollDecisions roll;
    long long net = 0;
    for (int i = 0; i < kRolls; ++i) {
      stakes[kBetField] = 10;
      const int t = dice.next();
      decideRoll(stakes, points, t / 6 + 1, t % 6 + 1, roll);
      net += roll.net;
      stakes = roll.standing;
      points = roll.after;
    }
    benchmark::DoNotOptimize(net);
  });
}
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond);

void BM_FlatFieldPlanOneCore(benchmark::State& state) {
  const Plan plan = planOf("rolls 100000\nbankroll 100000000\nbet Field 10 every\n");
  g_planRate = timeRolls(state, 10LL * plan.rolls, [&] {
    for (int s = 0; s < 10; ++s) benchmark::DoNotOptimize(playLabSession(plan, 1, s));
  });
}
BENCHMARK(BM_FlatFieldPlanOneCore)->Unit(benchmark::kMillisecond);

void BM_CoverTheNumbersOneCore(benchmark::State& state) {
  const Plan plan = planOf(
      "rolls 100000\nbankroll 100000000\nbet PassLine 25 comeout\nbet Rec4 10 point\nbet Rec5 10 point\n"
      "bet Rec6 12 point paroli 2\nbet Rec8 12 point\nbet Rec9 10 point\nbet Rec10 10 point\n");
  g_coverRate = timeRolls(state, 10LL * plan.rolls, [&] {
    for (int s = 0; s < 10; ++s) benchmark::DoNotOptimize(playLabSession(plan, 1, s));
  });
}
BENCHMARK(BM_CoverTheNumbersOneCore)->Unit(benchmark::kMillisecond);

// The whole run as craps-lab makes it: 10,000 sessions of 500 rolls with the band and the report.
void BM_TenThousandSessionsAllCores(benchmark::State& state) {
  const Plan plan = planOf("name Pass Line and Field\nbet PassLine 25 comeout\nbet Field 10 every\n");
  std::chrono::steady_clock::duration spent{};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    LabRun run(plan, 10000, 1);
    run.runAll();
    benchmark::DoNotOptimize(run.report());
    spent += std::chrono::steady_clock::now() - t0;
  }
  g_tenThousandSeconds = std::chrono::duration<double>(spent).count() / state.iterations();
  state.SetItemsProcessed(state.iterations() * 10000LL * 500);
}
BENCHMARK(BM_TenThousandSessionsAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_bareRate > 0 && g_planRate > 0) {
    std::printf("bare decision loop      %.1f M rolls/s (one core)\n", g_bareRate / 1e6);
    std::printf("flat Field plan         %.1f M rolls/s, %.2f of the bare loop (at least 0.5; at least 20 M)\n",
                g_planRate / 1e6, g_planRate / g_bareRate);
  }
  if (g_coverRate > 0) std::printf("cover the numbers plan  %.1f M rolls/s\n", g_coverRate / 1e6);
  if (g_tenThousandSeconds > 0)
    std::printf("10,000 x 500 rolls      %.3f s on %u cores (at most 1 s)\n", g_tenThousandSeconds,
                std::thread::hardware_concurrency());
  return 0;
}
