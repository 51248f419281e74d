// BetOdds.cpp - the exact expected result of the table's stakes.
//
// The state of the chain is the point state and the set of kinds still holding coins (the
// amounts never change until a kind is decided, so they are constants of one computation). From
// any state a roll either decides nothing (the state repeats), decides some kinds (the set
// shrinks) or establishes a point that was off (a point is only cleared by the line or come kind
// that is decided with it). So apart from a state's own repeats the chain never returns to a
// state, and the expectation is a sum over a finite tree of states, each solved once:
//   E(s) = sum over rolls r leaving s of p(r) (net(r) + E(next(r))) / (1 - p(repeat s)).
#include "BetOdds.h"

#include <unordered_map>

#include "engine/Log.h"

namespace {

constexpr double kRollProbability = 1.0 / 36.0;

// Evaluates one pass; returns whether a kind was decided (its sequence would hold the rest of the
// pass back) and sets `pointEstablished` when a point was established (no further pass runs).
bool resolvePass(RollOutcome& t, int left, int right, bool& pointEstablished) {
  bool decided = false;
  for (int k : kResolutionOrder) {
    if (t.stakes[k] <= 0 || decided) continue;
    const BetDecision d = decideBet(k, left, right, t.points);
    const int total = left + right;
    switch (d.outcome) {
      case BetOutcome::Stand:
        break;
      case BetOutcome::Win:
        t.net += static_cast<int64_t>(betKind(k).multiplier - 1) * t.stakes[k];
        t.stakes[k] = 0;
        decided = true;
        break;
      case BetOutcome::Lose:
        t.net -= t.stakes[k];
        t.stakes[k] = 0;
        decided = true;
        break;
      case BetOutcome::EstablishLinePoint:
        t.points.pointOn = true;
        t.points.point = total;
        pointEstablished = true;
        break;
      case BetOutcome::EstablishComePoint:
        t.points.comePointOn = true;
        t.points.comePoint = total;
        pointEstablished = true;
        break;
    }
    if (d.clearLinePoint) {
      t.points.pointOn = false;
      t.points.point = 0;
    }
    if (d.clearComePoint) {
      t.points.comePointOn = false;
      t.points.comePoint = 0;
    }
  }
  return decided;
}

// A state of the chain as one key: the kinds still standing (bit k-1 for kind k) and both points.
uint64_t stateKey(const PointState& p, const Stakes& stakes) {
  uint64_t mask = 0;
  for (int k = 1; k <= kBetKindCount; ++k)
    if (stakes[k] > 0) mask |= uint64_t(1) << (k - 1);
  const uint64_t line = (p.pointOn ? 16u : 0u) | (static_cast<unsigned>(p.point) & 15u);
  const uint64_t come = (p.comePointOn ? 16u : 0u) | (static_cast<unsigned>(p.comePoint) & 15u);
  return mask | line << kBetKindCount | come << (kBetKindCount + 5);
}

class Chain {
 public:
  double expected(const PointState& points, const Stakes& stakes) {
    const uint64_t key = stateKey(points, stakes);
    if ((key & ((uint64_t(1) << kBetKindCount) - 1)) == 0) return 0;  // nothing staked
    auto found = m_memo.find(key);
    if (found != m_memo.end()) {
      if (found->second.solving) {
        // The rules let the chain come back to a state: the expectation here would be wrong.
        engine::logAssert(false, "BetOdds: the chain returned to a state it is solving");
        return 0;
      }
      return found->second.value;
    }
    m_memo[key].solving = true;
    double repeat = 0, sum = 0;
    // The rules read the total and whether the dice are a pair, so (a, b) and (b, a) do the same.
    for (int left = 1; left <= 6; ++left) {
      for (int right = left; right <= 6; ++right) {
        const double p = (left == right ? 1 : 2) * kRollProbability;
        const RollOutcome next = resolveRoll(points, stakes, left, right);
        if (next.net == 0 && stateKey(next.points, next.stakes) == key) {
          repeat += p;
          continue;
        }
        sum += p * (static_cast<double>(next.net) + expected(next.points, next.stakes));
      }
    }
    // Every stake is decided by some roll, so a state never repeats for sure; the guard keeps a
    // rule change from dividing by zero.
    const double value = repeat < 1 ? sum / (1 - repeat) : 0;
    Entry& entry = m_memo[key];
    entry.value = value;
    entry.solving = false;
    return value;
  }

 private:
  struct Entry {
    double value = 0;
    bool solving = false;
  };
  std::unordered_map<uint64_t, Entry> m_memo;
};

}  // namespace

RollOutcome resolveRoll(const PointState& points, const Stakes& stakes, int left, int right) {
  RollOutcome t;
  t.points = points;
  t.stakes = stakes;
  t.stakes[0] = 0;
  // Each pass after a decision runs once that kind's sequence has ended; the resolution ends with
  // the first pass that decides nothing, or with the pass that established a point.
  for (;;) {
    bool pointEstablished = false;
    const bool decided = resolvePass(t, left, right, pointEstablished);
    if (pointEstablished || !decided) break;
  }
  return t;
}

double expectedNet(const PointState& points, const Stakes& stakes) {
  Stakes s = stakes;
  s[0] = 0;
  return Chain().expected(points, s);
}

double expectedReturn(int kind, const PointState& points) {
  if (kind < 1 || kind > kBetKindCount) return 0;
  Stakes one{};
  one[kind] = 1;
  return 1 + expectedNet(points, one);
}
