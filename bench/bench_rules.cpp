// bench_rules - rolls decided per second: decideRoll (one roll's whole list of decisions) against
// the settling loop the table's passes were written as before it (every kind asked of decideBet,
// pass after pass). A strategy session plays tens of millions of rolls a second on decideRoll.
//
// Each plays the same sessions on dice from one fixed sequence, every kind restaked once decided
// (argument 0: Pass Line alone; 1: Pass Line, Numbers 6 and 8, Hard 6, Field, Any Seven; 2: all 24).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "CrapsRules.h"

namespace {

// The loop settleRollAtOnce ran before the rules made a roll's decisions a list.
long long oldSettle(Stakes& stakes, PointState& p, int left, int right) {
  const int total = left + right;
  long long credited = 0;
  bool passDecided = true, pointSet = false;
  while (passDecided && !pointSet) {
    passDecided = false;
    for (int k : kResolutionOrder) {
      if (stakes[k] <= 0 || passDecided) continue;
      const BetDecision d = decideBet(k, left, right, p);
      switch (d.outcome) {
        case BetOutcome::Stand:
          break;
        case BetOutcome::Win:
          credited += static_cast<long long>(stakes[k]) * kindRules(k).multiplier;
          stakes[k] = 0;
          passDecided = true;
          break;
        case BetOutcome::Lose:
          stakes[k] = 0;
          passDecided = true;
          break;
        case BetOutcome::EstablishLinePoint:
          p.pointOn = true;
          p.point = total;
          pointSet = true;
          break;
        case BetOutcome::EstablishComePoint:
          p.comePointOn = true;
          p.comePoint = total;
          pointSet = true;
          break;
      }
      if (d.clearLinePoint) p.pointOn = false, p.point = 0;
      if (d.clearComePoint) p.comePointOn = false, p.comePoint = 0;
    }
  }
  return credited;
}

struct Dice {
  std::vector<uint8_t> left, right;
  Dice() {
    std::mt19937 rng(7);
    for (int i = 0; i < 4096; ++i) left.push_back(1 + rng() % 6), right.push_back(1 + rng() % 6);
  }
};
const Dice& dice() {
  static const Dice d;
  return d;
}

// The kinds a session keeps staked (each restaked once decided, where its area takes it).
const std::vector<int>& sessionKinds(int which) {
  static const std::vector<int> kTypical = {kBetPassLine, kBetRec6, kBetRec8, kBet9to1, kBetField, kBetSeuen};
  static const std::vector<int> kLine = {kBetPassLine};
  static std::vector<int> every;
  if (every.empty())
    for (int k = 1; k <= kBetKindCount; ++k) every.push_back(k);
  return which == 0 ? kLine : which == 1 ? kTypical : every;
}

void restake(Stakes& s, const std::vector<int>& kinds, const PointState& p) {
  for (int k : kinds)
    if (s[k] <= 0 && kindAccepts(k, p.pointOn)) s[k] = 10;
}

// A session of rolls, each settled by `settle(stakes, points, left, right)` (the coins credited).
// Each way of settling is a lambda of its own type, so the call is direct, as in the game.
template <class Settle>
void BM_Settling(benchmark::State& state, Settle settle) {
  const Dice& d = dice();
  const std::vector<int>& kinds = sessionKinds(static_cast<int>(state.range(0)));
  Stakes stakes{};
  PointState p;
  long long coins = 0;
  size_t i = 0;
  for (auto _ : state) {
    restake(stakes, kinds, p);
    coins += settle(stakes, p, d.left[i & 4095], d.right[i & 4095]);
    ++i;
  }
  benchmark::DoNotOptimize(coins);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
const auto kOldLoop = [](Stakes& s, PointState& p, int l, int r) { return oldSettle(s, p, l, r); };
// settleRollAtOnce as the rules export it (it reads decideRoll).
const auto kAtOnce = [](Stakes& s, PointState& p, int l, int r) { return settleRollAtOnce(s, p, l, r); };
BENCHMARK_CAPTURE(BM_Settling, OldSettleLoop, kOldLoop)->Arg(0)->Arg(1)->Arg(2);

// The same sessions decided by `decide(stakes, points, left, right, roll)`: decideRoll (the whole
// list of decisions) and decideRollOutcome (without the list: what the odds use). The stakes and
// points of the session are each roll's result, in place.
template <class Decide>
void BM_Deciding(benchmark::State& state, Decide decide) {
  const Dice& d = dice();
  const std::vector<int>& kinds = sessionKinds(static_cast<int>(state.range(0)));
  RollDecisions roll;
  long long coins = 0;
  size_t i = 0;
  for (auto _ : state) {
    restake(roll.standing, kinds, roll.after);
    decide(roll.standing, roll.after, d.left[i & 4095], d.right[i & 4095], roll);
    coins += roll.credited;
    ++i;
  }
  benchmark::DoNotOptimize(coins);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
const auto kDecideRoll = [](const Stakes& s, const PointState& p, int l, int r, RollDecisions& out) {
  decideRoll(s, p, l, r, out);
};
const auto kDecideRollOutcome = [](const Stakes& s, const PointState& p, int l, int r, RollDecisions& out) {
  decideRollOutcome(s, p, l, r, out);
};
BENCHMARK_CAPTURE(BM_Deciding, DecideRoll, kDecideRoll)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Deciding, DecideRollOutcome, kDecideRollOutcome)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_CAPTURE(BM_Settling, SettleRollAtOnce, kAtOnce)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
