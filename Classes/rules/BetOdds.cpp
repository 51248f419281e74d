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

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr double kRollProbability = 1.0 / 36.0;

// The rules read the total and whether the dice are a pair: one roll of each kind stands for the
// rest, with the number of ways to throw it.
struct RollClass {
  int left, right, ways;
};
constexpr RollClass kRollClasses[] = {
    {1, 1, 1}, {1, 2, 2}, {1, 3, 2}, {2, 2, 1}, {1, 4, 4}, {1, 5, 4}, {3, 3, 1}, {1, 6, 6},
    {2, 6, 4}, {4, 4, 1}, {3, 6, 4}, {4, 6, 2}, {5, 5, 1}, {5, 6, 2}, {6, 6, 1},
};

// A state of the chain as one key: the kinds still standing and both points.
uint64_t stateKey(uint32_t standing, const PointState& p) {
  const uint64_t line = (p.pointOn ? 16u : 0u) | (static_cast<unsigned>(p.point) & 15u);
  const uint64_t come = (p.comePointOn ? 16u : 0u) | (static_cast<unsigned>(p.comePoint) & 15u);
  return standing | line << (kBetKindCount + 1) | come << (kBetKindCount + 6);
}

// The kinds holding coins, as bits 1 << code.
uint32_t standingOf(const Stakes& stakes) {
  uint32_t standing = 0;
  for (int k = 1; k <= kBetKindCount; ++k)
    if (stakes[k] > 0) standing |= uint32_t(1) << k;
  return standing;
}

// The states solved so far, by key: open addressing over a table reused from one computation to
// the next (an entry counts only in the computation that wrote it).
class Memo {
 public:
  struct Entry {
    uint64_t key = 0;
    uint32_t computation = 0;
    bool solving = false;
    double value = 0;
  };
  void begin() {
    if (++m_computation == 0) {  // the counter went round: forget every entry for good
      for (Entry& e : m_entries) e.computation = 0;
      m_computation = 1;
    }
    m_used = 0;
  }
  /// The entry of `key`, and whether it was there already.
  Entry& find(uint64_t key, bool& found) {
    if (2 * (m_used + 1) > m_entries.size()) grow();
    const size_t mask = m_entries.size() - 1;
    for (size_t i = hash(key) & mask;; i = (i + 1) & mask) {
      Entry& e = m_entries[i];
      if (e.computation != m_computation) {
        e = Entry{key, m_computation, false, 0};
        ++m_used;
        found = false;
        return e;
      }
      if (e.key == key) {
        found = true;
        return e;
      }
    }
  }

 private:
  static size_t hash(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32); }
  void grow() {
    std::vector<Entry> old;
    old.swap(m_entries);
    m_entries.assign(old.empty() ? 256 : old.size() * 2, Entry());
    const size_t mask = m_entries.size() - 1;
    for (const Entry& e : old) {
      if (e.computation != m_computation) continue;
      size_t i = hash(e.key) & mask;
      while (m_entries[i].computation == m_computation) i = (i + 1) & mask;
      m_entries[i] = e;
    }
  }
  std::vector<Entry> m_entries;
  size_t m_used = 0;
  uint32_t m_computation = 0;
};

// What computations reuse: the memo and one list of decisions per depth of the
// recursion (a deque, so that a depth's list stays where it is as deeper ones are added).
struct Scratch {
  Memo memo;
  std::deque<RollDecisions> rolls;
};

class Chain {
 public:
  Chain(const Stakes& stakes, Scratch& scratch)
      : m_stakes(stakes), m_staked(standingOf(stakes)), m_memo(scratch.memo), m_rolls(scratch.rolls) {
    m_memo.begin();
  }

  double expected(uint32_t standing, const PointState& points) {
    if (!standing) return 0;
    const uint64_t key = stateKey(standing, points);
    bool found = false;
    Memo::Entry& seen = m_memo.find(key, found);
    if (found) {
      // A state being solved met again: the rules let the chain come back to it and the
      // expectation here would be wrong. The rules tests walk every state the stakes can reach,
      // so this never happens with them.
      return seen.solving ? 0 : seen.value;
    }
    seen.solving = true;
    double repeat = 0, sum = 0;
    // The stakes of the kinds still standing: a copy of all of them, the decided ones cleared.
    Stakes stakes = m_stakes;
    for (uint32_t gone = m_staked & ~standing; gone; gone &= gone - 1) stakes[__builtin_ctz(gone)] = 0;
    if (m_depth == m_rolls.size()) m_rolls.emplace_back();
    RollDecisions& roll = m_rolls[m_depth++];
    for (const RollClass& r : kRollClasses) {
      const double p = r.ways * kRollProbability;
      decideRollOutcome(stakes, points, r.left, r.right, roll);
      if (roll.net == 0 && stateKey(roll.staked, roll.after) == key) {
        repeat += p;
        continue;
      }
      sum += p * (static_cast<double>(roll.net) + expected(roll.staked, roll.after));
    }
    --m_depth;
    // Every stake is decided by some roll, so a state never repeats for sure; the guard keeps a
    // rule change from dividing by zero.
    const double value = repeat < 1 ? sum / (1 - repeat) : 0;
    bool again = false;
    Memo::Entry& entry = m_memo.find(key, again);  // the table may have grown meanwhile
    entry.value = value;
    entry.solving = false;
    return value;
  }

 private:
  const Stakes& m_stakes;
  const uint32_t m_staked;  // the kinds staked at the start
  Memo& m_memo;
  std::deque<RollDecisions>& m_rolls;
  size_t m_depth = 0;
};

}  // namespace

double expectedNet(const PointState& points, const Stakes& stakes) {
  // One scratch kept for the next computation; a computation on another thread at the same time
  // makes its own. (Not thread_local: a thread's objects with destructors would keep a library
  // that is unloaded and loaded again from ever being unloaded.)
  static std::mutex kept;
  static Scratch keptScratch;
  std::unique_lock<std::mutex> lock(kept, std::try_to_lock);
  std::optional<Scratch> own;
  Scratch& scratch = lock.owns_lock() ? keptScratch : own.emplace();
  return Chain(stakes, scratch).expected(standingOf(stakes), points);
}

double expectedReturn(int kind, const PointState& points) {
  if (kind < 1 || kind > kBetKindCount) return 0;
  Stakes one{};
  one[kind] = 1;
  return 1 + expectedNet(points, one);
}
