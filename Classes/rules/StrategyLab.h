// StrategyLab.h - a betting plan played for many sessions on this table's rules alone: the bets
// placed as the plan says (never where the area would not take them in that state), each roll
// resolved by decideRoll exactly as the table's passes resolve it, the stakes moved by the plan's
// progressions and each session stopped by its goal, its floor or its last roll.
//
// Each session's dice come from a small generator of its own seeded by (seed, session index), so a
// session's rolls are the same on every target, in every build and whatever thread plays it; the
// report is reduced from the sessions in their order and is the same whatever the thread count.
// A flat plan without stop rules also gets its exact long-run expectation per roll: a Markov chain
// over the point states and the standing stakes the plan's placements reach, on decideRoll.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "CrapsRules.h"
#include "StrategyPlan.h"

/// The dice of one session: xoshiro256** seeded through splitmix64 from (seed, index). Integer
/// arithmetic only, so every target draws the same throws.
class LabDice {
 public:
  LabDice(uint64_t seed, uint64_t index);
  /// The next throw, 0..35: left die (throw / 6) + 1, right die (throw % 6) + 1.
  int next() {
    if (m_spare >= 0) {
      const int t = m_spare;
      m_spare = -1;
      return t;
    }
    for (;;) {
      const uint64_t x = nextWord();
      const int a = fold(static_cast<uint32_t>(x)), b = fold(static_cast<uint32_t>(x >> 32));
      if (a >= 0 && b >= 0) {
        m_spare = b;
        return a;
      }
      if (a >= 0) return a;
      if (b >= 0) return b;
    }
  }

 private:
  uint64_t nextWord() {
    const uint64_t result = rotl(m_s[1] * 5, 7) * 9, t = m_s[1] << 17;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = rotl(m_s[3], 45);
    return result;
  }
  static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  // A 32-bit word to 0..35 without bias (multiply and shift; the 4 low values that would favour
  // some throws are thrown away).
  static int fold(uint32_t x) {
    const uint64_t m = static_cast<uint64_t>(x) * 36u;
    return static_cast<uint32_t>(m) < 4u ? -1 : static_cast<int>(m >> 32);
  }
  uint64_t m_s[4];
  int m_spare = -1;
};

/// How one session went.
struct LabSession {
  int rolls = 0;          // rolls played
  int64_t final = 0;      // bankroll at the end, stakes still standing counted back
  int64_t staked = 0;     // every coin placed
  int64_t drawdown = 0;   // the largest fall from a high
  double netPerRoll = 0;  // (final - start) / rolls, 0 for a session of no rolls
  bool ruin = false;      // hit the floor or could not place its bets
  bool goal = false;      // reached the goal
};

/// One roll of a session as the lab played it, for replaying it on the table.
struct LabRoll {
  int left = 0, right = 0;
  Stakes placed{};       // what the plan added before the roll
  Stakes stakes{};       // the stakes the dice found
  PointState points;     // the points the dice found
  int64_t bankroll = 0;  // after the roll, stakes standing counted back
};

/// A plan's bets at the table: the stakes, the points and each rule's place in its progression.
/// The lab plays sessions with it and the table uses it to place a plan's bets for the player.
class PlanBettor {
 public:
  explicit PlanBettor(const Plan& plan);
  /// Calls place(kind, coins) for each rule that places now on `stakes` with `points`: its kind
  /// holds nothing, its `when` holds and the kind's area takes a stake in that state.
  template <class F>
  void forEachPlacement(const Stakes& stakes, const PointState& points, F&& place) const {
    for (const Rule& u : m_rules)
      if (stakes[u.kind] == 0 && (points.pointOn ? u.onPoint : u.onComeout)) place(u.kind, u.amount << u.level);
  }
  /// Hears one roll's decisions: a win or loss moves the rule of that kind along its progression.
  void heard(const RollDecisions& roll) {
    for (const RollDecision& d : roll) {
      const int r = m_ruleOf[d.kind];
      if (r < 0) continue;
      if (d.outcome == BetOutcome::Win) won(r);
      if (d.outcome == BetOutcome::Lose) lost(r);
    }
  }
  /// Back to every rule's base stake.
  void reset();

 private:
  struct Rule {
    int kind, amount, steps, level;
    PlanWhen when;
    PlanProgression progression;
    bool onComeout, onPoint;  // the rule places with no line point / with one on
  };
  void won(int r) {
    Rule& u = m_rules[r];
    if (u.progression == PlanProgression::Martingale) u.level = 0;
    if (u.progression == PlanProgression::Paroli) u.level = u.level < u.steps ? u.level + 1 : 0;
  }
  void lost(int r) {
    Rule& u = m_rules[r];
    if (u.progression == PlanProgression::Martingale) u.level = u.level < u.steps ? u.level + 1 : 0;
    if (u.progression == PlanProgression::Paroli) u.level = 0;
  }
  std::vector<Rule> m_rules;
  int m_ruleOf[kBetKindCount + 1];
};

/// Plays session `index` of `plan` with the dice of (seed, index). `bandStride` > 0 writes the
/// bankroll after every bandStride rolls into `band` (bandCount entries; a session that ended
/// fills the rest with its final). `trace` (if any) hears every roll.
LabSession playLabSession(const Plan& plan, uint64_t seed, uint64_t index, int bandStride = 0, int64_t* band = nullptr,
                          int bandCount = 0, std::vector<LabRoll>* trace = nullptr);

/// Plays `plan` on the given throws (left, right) until they run out or a stop rule or the plan's
/// rolls end it (a throw outside 1..6 ends it too): for hand-worked sequences and replays.
LabSession playLabSessionOn(const Plan& plan, const std::vector<std::pair<int, int>>& throws,
                            std::vector<LabRoll>* trace = nullptr);

/// The exact long-run expected net per roll of a flat plan without stop rules (NaN otherwise, or
/// when the chain would exceed its state budget).
double labExactNetPerRoll(const Plan& plan);

/// One point of the bankroll band: after `roll` rolls, the sessions' 10th, 50th, 90th percentiles.
struct LabBandPoint {
  int roll = 0;
  int64_t p10 = 0, p50 = 0, p90 = 0;
};

/// Everything the lab reports of a run.
struct LabReport {
  int sessions = 0;
  double rollsMean = 0;
  int rollsP10 = 0, rollsP50 = 0, rollsP90 = 0;
  double finalMean = 0;
  int64_t finalP10 = 0, finalP50 = 0, finalP90 = 0;
  double ruin = 0;
  bool hasGoal = false;
  double goal = 0;
  double stakedMean = 0;
  int64_t drawdownP50 = 0;
  bool hasExact = false;
  double exactNetPerRoll = 0;
  double simNetPerRoll = 0;
  /// The standard error of simNetPerRoll, from the spread of the sessions' own means.
  double simNetPerRollError = 0;
  std::vector<LabBandPoint> band;
  /// The first session whose final bankroll is the median (the one to replay).
  int medianSession = 0;
};

/// A run of the lab: `sessions` sessions of `plan` from `seed`, played all at once on threads or
/// a few at a time (a browser frame's slice); the report is the same either way.
class LabRun {
 public:
  LabRun(const Plan& plan, int sessions, uint64_t seed);
  /// Plays every remaining session on `threads` threads (0: every core).
  void runAll(int threads = 0);
  /// Plays up to `count` more sessions on this thread; true once every session is played.
  bool advance(int count);
  bool done() const { return m_next >= m_sessions; }
  int played() const { return m_next; }
  int sessions() const { return m_sessions; }
  /// The rolls of one band step, and the rolls each band point stands for.
  int bandStride() const { return m_stride; }
  const std::vector<int>& bandRolls() const { return m_bandRolls; }
  /// The report of the sessions played (all of them once done()).
  LabReport report() const;
  const std::vector<LabSession>& results() const { return m_results; }
  const Plan& plan() const { return m_plan; }
  uint64_t seed() const { return m_seed; }

 private:
  void play(int begin, int end);
  Plan m_plan;
  int m_sessions;
  uint64_t m_seed;
  int m_next = 0;
  int m_stride = 10;
  std::vector<int> m_bandRolls;
  std::vector<LabSession> m_results;
  std::vector<int64_t> m_band;  // sessions x band points
};

/// The most sessions a run takes.
constexpr int kLabMaxSessions = 100000;

/// The report as one JSON object (the same bytes on every target).
std::string labReportJson(const LabReport& report);
/// The report as lines for a person to read.
std::string labReportText(const Plan& plan, const LabReport& report);
