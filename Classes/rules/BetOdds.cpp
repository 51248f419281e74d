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

namespace {

constexpr double kRollProbability = 1.0 / 36.0;

// Kinds are held as bits in resolution order: bit i for kResolutionOrder[i].
struct Step {
  uint32_t standing;  // the kinds still staked
  PointState points;
  int64_t net;
};

// The point states the table can be in: the line point off or on 4, 5, 6, 8, 9 or 10; the come
// point off or on those or 12. Index -1 for any other (then the rules are asked directly).
int lineIndex(const PointState& p) {
  static const int8_t kIndex[16] = {-1, -1, -1, -1, 1, 2, 3, -1, 4, 5, 6, -1, -1, -1, -1, -1};
  if (!p.pointOn) return p.point == 0 ? 0 : -1;
  return p.point >= 0 && p.point < 16 ? kIndex[p.point] : -1;
}
int comeIndex(const PointState& p) {
  static const int8_t kIndex[16] = {-1, -1, -1, -1, 1, 2, 3, -1, 4, 5, 6, -1, 7, -1, -1, -1};
  if (!p.comePointOn) return p.comePoint == 0 ? 0 : -1;
  return p.comePoint >= 0 && p.comePoint < 16 ? kIndex[p.comePoint] : -1;
}

// decideBet for every roll, point state and kind, asked once: the chain asks the same questions
// many thousand times.
class Decisions {
 public:
  Decisions() {
    for (int roll = 0; roll < 36; ++roll) {
      for (int line = 0; line < 7; ++line) {
        for (int come = 0; come < 8; ++come) {
          PointState p;
          p.pointOn = line > 0;
          p.point = line ? kLine[line - 1] : 0;
          p.comePointOn = come > 0;
          p.comePoint = come ? kCome[come - 1] : 0;
          Cell& cell = m_cells[roll][line][come];
          for (int i = 0; i < kBetKindCount; ++i) {
            cell.decisions[i] = decideBet(kResolutionOrder[i], roll / 6 + 1, roll % 6 + 1, p);
            if (cell.decisions[i].outcome != BetOutcome::Stand) cell.acting |= uint32_t(1) << i;
          }
        }
      }
    }
  }
  struct Cell {
    uint32_t acting = 0;  // the kinds this roll does something to
    BetDecision decisions[kBetKindCount];
  };
  const Cell& cell(int left, int right, int line, int come) const {
    return m_cells[(left - 1) * 6 + right - 1][line][come];
  }

 private:
  static constexpr int kLine[6] = {4, 5, 6, 8, 9, 10};
  static constexpr int kCome[7] = {4, 5, 6, 8, 9, 10, 12};
  Cell m_cells[36][7][8];
};

const Decisions& decisions() {
  static const Decisions table;
  return table;
}

// One roll's resolution over the kinds in `standing` (their stakes in `stakes`).
//
// A pass walks the order and stops at the first kind it decides (that kind's sequence holds the
// rest back); the next pass walks the order again. Kinds the last pass found standing stand again
// when the points have not changed (the same dice, the same points, the same rule), so the next
// pass carries on after the decided kind unless that kind cleared a point. A pass that
// establishes a point goes on with the new point to its end and is the roll's last.
Step resolve(uint32_t standing, const PointState& points, int left, int right, const Stakes& stakes) {
  Step t{standing, points, 0};
  const int total = left + right;
  const Decisions& table = decisions();
  const bool dice = left >= 1 && left <= 6 && right >= 1 && right <= 6;
  int start = 0;
  for (;;) {
    bool decided = false, established = false, cleared = false;
    int i = 0;
    uint32_t ahead = t.standing & ~((uint32_t(1) << start) - 1);
    for (;;) {
      const int line = lineIndex(t.points), come = comeIndex(t.points);
      const bool known = dice && line >= 0 && come >= 0;
      const Decisions::Cell* cell = known ? &table.cell(left, right, line, come) : nullptr;
      const uint32_t candidates = ahead & (known ? cell->acting : ~uint32_t(0));
      if (!candidates) break;
      i = __builtin_ctz(candidates);
      ahead &= ~((uint32_t(2) << i) - 1);
      const int k = kResolutionOrder[i];
      const BetDecision d = known ? cell->decisions[i] : decideBet(k, left, right, t.points);
      if (d.outcome == BetOutcome::Stand) continue;
      if (d.outcome == BetOutcome::EstablishLinePoint) {
        t.points.pointOn = true;
        t.points.point = total;
        established = true;
        continue;
      }
      if (d.outcome == BetOutcome::EstablishComePoint) {
        t.points.comePointOn = true;
        t.points.comePoint = total;
        established = true;
        continue;
      }
      t.net += d.outcome == BetOutcome::Win ? static_cast<int64_t>(kindRules(k).multiplier - 1) * stakes[k]
                                            : -static_cast<int64_t>(stakes[k]);
      t.standing &= ~(uint32_t(1) << i);
      if (d.clearLinePoint) {
        t.points.pointOn = false;
        t.points.point = 0;
      }
      if (d.clearComePoint) {
        t.points.comePointOn = false;
        t.points.comePoint = 0;
      }
      cleared = d.clearLinePoint || d.clearComePoint;
      decided = true;
      break;
    }
    if (established || !decided) return t;
    start = cleared ? 0 : i + 1;
  }
}

// A state of the chain as one key: the kinds still standing and both points.
uint64_t stateKey(uint32_t standing, const PointState& p) {
  const uint64_t line = (p.pointOn ? 16u : 0u) | (static_cast<unsigned>(p.point) & 15u);
  const uint64_t come = (p.comePointOn ? 16u : 0u) | (static_cast<unsigned>(p.comePoint) & 15u);
  return standing | line << kBetKindCount | come << (kBetKindCount + 5);
}

uint32_t standingOf(const Stakes& stakes) {
  uint32_t standing = 0;
  for (int i = 0; i < kBetKindCount; ++i)
    if (stakes[kResolutionOrder[i]] > 0) standing |= uint32_t(1) << i;
  return standing;
}

class Chain {
 public:
  explicit Chain(const Stakes& stakes) : m_stakes(stakes) {}

  double expected(uint32_t standing, const PointState& points) {
    if (!standing) return 0;
    const uint64_t key = stateKey(standing, points);
    auto found = m_memo.find(key);
    if (found != m_memo.end()) {
      if (found->second.solving) {
        // The rules let the chain come back to a state: the expectation here would be wrong. The
        // rules tests walk every state the stakes can reach, so this never happens with them.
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
        const Step next = resolve(standing, points, left, right, m_stakes);
        if (next.net == 0 && stateKey(next.standing, next.points) == key) {
          repeat += p;
          continue;
        }
        sum += p * (static_cast<double>(next.net) + expected(next.standing, next.points));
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
  const Stakes& m_stakes;
  std::unordered_map<uint64_t, Entry> m_memo;
};

}  // namespace

RollOutcome resolveRoll(const PointState& points, const Stakes& stakes, int left, int right) {
  const Step step = resolve(standingOf(stakes), points, left, right, stakes);
  RollOutcome t;
  t.points = step.points;
  t.net = step.net;
  for (int i = 0; i < kBetKindCount; ++i) {
    const int k = kResolutionOrder[i];
    t.stakes[k] = step.standing & (uint32_t(1) << i) ? stakes[k] : 0;
  }
  return t;
}

double expectedNet(const PointState& points, const Stakes& stakes) {
  return Chain(stakes).expected(standingOf(stakes), points);
}

double expectedReturn(int kind, const PointState& points) {
  if (kind < 1 || kind > kBetKindCount) return 0;
  Stakes one{};
  one[kind] = 1;
  return 1 + expectedNet(points, one);
}
