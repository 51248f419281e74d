// RollRecord.h - what one roll did, for everyone who tells it: the table's labels and roll call,
// the roll history, the statistics, the scene dump and the page's announcements.
//
// A record is made once, when the dice stop, from the roll's decisions (decideRoll): the dice, the
// points before and after, and one result for each kind that held coins then. Readers take it as
// it is; none of them decides anything again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CrapsRules.h"

/// What a roll did to one kind that held coins.
enum class ResultOutcome : uint8_t {
  Win,        // credited stake x multiplier
  Lose,       // the stake is gone
  Establish,  // the kind set the line point or the come point and stays
  Held,       // a point set earlier in the roll ended its passes before the kind was judged
  Stand,      // judged; this total does not decide it
};

/// The word for an outcome: "win", "lose", "establish", "held", "stand".
const char* outcomeWord(ResultOutcome outcome);
/// The outcome of a word outcomeWord gives; false for any other text.
bool outcomeFromWord(const std::string& word, ResultOutcome& out);

struct KindResult {
  int kind = 0;  ///< BetKind code
  int stake = 0;
  ResultOutcome outcome = ResultOutcome::Stand;
  long long credited = 0;  ///< stake x multiplier for a win, 0 otherwise
  long long net = 0;       ///< credited - stake for a win, -stake for a loss, 0 otherwise
  /// The point it set (Establish): the total; whether it is the come point.
  int pointSet = 0;
  bool comePoint = false;

  bool operator==(const KindResult& o) const;
  bool operator!=(const KindResult& o) const { return !(*this == o); }
};

/// One roll. Fixed size: making, copying and keeping ten of them allocates nothing.
struct RollRecord {
  int left = 0, right = 0;
  PointState before, after;
  /// Results in the order the table shows them: the decisions as the passes make them, then the
  /// kinds held for the next roll, then those that stood (each group in resolution order).
  int count = 0;
  std::array<KindResult, kBetKindCount> results{};
  long long net = 0;  ///< the sum of the results' nets

  int total() const { return left + right; }
  /// The roll set the line point / made the line point it was thrown for.
  bool setsPoint() const { return !before.pointOn && after.pointOn; }
  bool makesPoint() const { return before.pointOn && total() == before.point; }
  /// The kinds held for the next roll (bit 1 << code).
  uint32_t heldKinds() const;
  /// The result for kind `kind`, or null when it held no coins.
  const KindResult* find(int kind) const;

  const KindResult* begin() const { return results.data(); }
  const KindResult* end() const { return results.data() + count; }
  bool operator==(const RollRecord& o) const;
  bool operator!=(const RollRecord& o) const { return !(*this == o); }
};

/// The record of the roll `roll` decided.
RollRecord makeRollRecord(const RollDecisions& roll);
/// The record of the roll (left, right) on `stakes` from `points` (decideRoll, then makeRollRecord).
RollRecord recordRoll(const Stakes& stakes, const PointState& points, int left, int right);

/// The label shown at a kind's stack: "+N" for a win that paid, "Stake back" for one that returned
/// the stake alone, "-N", "Point N", "Come point N", "Held for next roll"; empty for Stand.
std::string resultLabel(const KindResult& result);
/// A roll's net in words on the roll call: "+50", "-10", "even".
std::string netText(long long net);
/// The line the roll call adds when kinds were held: "Field waits for the next roll", "Any Craps
/// and Field wait for the next roll" (the kinds' names, up to kHeldNamed of them), "5 bets wait for
/// the next roll"; empty when none was.
constexpr int kHeldNamed = 3;
std::string heldLine(const RollRecord& record);

/// The last rolls, oldest first, at most kHistoryRolls of them.
struct RollHistory {
  static constexpr int kHistoryRolls = 10;
  int count = 0;
  std::array<RollRecord, kHistoryRolls> rolls{};

  /// Adds the newest roll; the oldest goes when the strip is full.
  void push(const RollRecord& record);
  const RollRecord& newest() const { return rolls[static_cast<size_t>(count - 1)]; }
  const RollRecord* begin() const { return rolls.data(); }
  const RollRecord* end() const { return rolls.data() + count; }
  bool operator==(const RollHistory& o) const;
  bool operator!=(const RollHistory& o) const { return !(*this == o); }
};
