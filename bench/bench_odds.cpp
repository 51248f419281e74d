// bench_odds - the exact expected results the bet dialog and the table's meter show.
//
// The dialog works out one coin on one kind when it opens; the meter works out every stake on
// the table together each time the stakes or the points change (not every frame). Both must fit
// well inside one 60 Hz frame (16.7 ms) even with all 24 kinds staked; the typical table (a line
// bet with a few numbers and one-roll bets) should be a small fraction of a millisecond.
#include <benchmark/benchmark.h>

#include "BetOdds.h"

namespace {

Stakes stakesOn(std::initializer_list<int> kinds) {
  Stakes s{};
  for (int k : kinds) s[k] = 10;
  return s;
}

void BM_OneCoinPassLine(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(expectedReturn(kBetPassLine, PointState()));
}
BENCHMARK(BM_OneCoinPassLine)->Unit(benchmark::kMicrosecond);

void BM_OneCoinEveryKind(benchmark::State& state) {
  PointState on;
  on.pointOn = true;
  on.point = 6;
  for (auto _ : state)
    for (int k = 1; k <= kBetKindCount; ++k) benchmark::DoNotOptimize(expectedReturn(k, on));
}
BENCHMARK(BM_OneCoinEveryKind)->Unit(benchmark::kMicrosecond);

void BM_MeterTypicalTable(benchmark::State& state) {
  const Stakes s = stakesOn({kBetPassLine, kBetField, kBetRec6, kBetRec8, kBet9to1, kBetSeuen});
  for (auto _ : state) benchmark::DoNotOptimize(expectedNet(PointState(), s));
}
BENCHMARK(BM_MeterTypicalTable)->Unit(benchmark::kMicrosecond);

void BM_MeterBothLinesAndComeKinds(benchmark::State& state) {
  const Stakes s = stakesOn({kBetPassLine, kBetDontPass, kBetCome, kBetDontComeBar, kBetBig6, kBetBig8, kBetField});
  for (auto _ : state) benchmark::DoNotOptimize(expectedNet(PointState(), s));
}
BENCHMARK(BM_MeterBothLinesAndComeKinds)->Unit(benchmark::kMicrosecond);

void BM_MeterEveryKind(benchmark::State& state) {
  Stakes s{};
  for (int k = 1; k <= kBetKindCount; ++k) s[k] = 10;
  for (auto _ : state) benchmark::DoNotOptimize(expectedNet(PointState(), s));
}
BENCHMARK(BM_MeterEveryKind)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
