// RollRecord.cpp
#include "RollRecord.h"

#include <cstdio>

namespace {
// Turns what one roll decided into a fixed-size record and words it for display. recordRoll lets
// decideRoll fill a RollDecisions, and makeRollRecord flattens it into one result per kind that
// held coins. Lookups, comparisons and heldLine then walk just the first count entries, and
// RollHistory keeps whole records by value. The outcome words are indexed by the ResultOutcome
// code, so both lists must keep the same order.
constexpr const char* kWords[] = {"win", "lose", "establish", "held", "stand"};

uint32_t bit(int kind) { return uint32_t(1) << kind; }
}  // namespace

const char* outcomeWord(ResultOutcome outcome) { return kWords[static_cast<int>(outcome)]; }

// Leaves `out` untouched when no word matches, so a caller can preset a default.
bool outcomeFromWord(const std::string& word, ResultOutcome& out) {
  for (int i = 0; i < 5; ++i)
    if (word == kWords[i]) {
      out = static_cast<ResultOutcome>(i);
      return true;
    }
  return false;
}

bool KindResult::operator==(const KindResult& o) const {
  return kind == o.kind && stake == o.stake && outcome == o.outcome && credited == o.credited && net == o.net &&
         pointSet == o.pointSet && comePoint == o.comePoint;
}

uint32_t RollRecord::heldKinds() const {
  uint32_t held = 0;
  for (const KindResult& r : *this)
    if (r.outcome == ResultOutcome::Held) held |= bit(r.kind);
  return held;
}

const KindResult* RollRecord::find(int kind) const {
  for (const KindResult& r : *this)
    if (r.kind == kind) return &r;
  return nullptr;
}

// A point's number counts only while its flag is on: two states with the point off are equal even
// if one still carries a 6.
static bool samePoints(const PointState& a, const PointState& b) {
  return a.pointOn == b.pointOn && (!a.pointOn || a.point == b.point) && a.comePointOn == b.comePointOn &&
         (!a.comePointOn || a.comePoint == b.comePoint);
}

bool RollRecord::operator==(const RollRecord& o) const {
  if (left != o.left || right != o.right || net != o.net || count != o.count) return false;
  if (!samePoints(before, o.before) || !samePoints(after, o.after)) return false;
  for (int i = 0; i < count; ++i)
    if (results[static_cast<size_t>(i)] != o.results[static_cast<size_t>(i)]) return false;
  return true;
}

RollRecord makeRollRecord(const RollDecisions& roll) {
  RollRecord rec;
  rec.left = roll.left;
  rec.right = roll.right;
  rec.before = roll.before;
  rec.after = roll.after;
  rec.net = roll.net;
  // Appends without a bounds check: the array has one slot per kind, so a kind may be added once
  // at most.
  auto add = [&rec](int kind, int stake, ResultOutcome outcome) -> KindResult& {
    KindResult& r = rec.results[static_cast<size_t>(rec.count++)];
    r = KindResult();
    r.kind = kind;
    r.stake = stake;
    r.outcome = outcome;
    return r;
  };
  for (const RollDecision& d : roll) {
    switch (d.outcome) {
      case BetOutcome::Win: {
        KindResult& r = add(d.kind, d.stake, ResultOutcome::Win);
        r.credited = d.credited;
        // A stake of 10 credited 20 nets 10; credited 10 it nets 0, which resultLabel words as
        // "Stake back".
        r.net = d.credited - d.stake;
        break;
      }
      case BetOutcome::Lose:
        add(d.kind, d.stake, ResultOutcome::Lose).net = -d.stake;
        break;
      case BetOutcome::EstablishLinePoint:
      case BetOutcome::EstablishComePoint: {
        KindResult& r = add(d.kind, d.stake, ResultOutcome::Establish);
        r.comePoint = d.outcome == BetOutcome::EstablishComePoint;
        // The decision carries no number of its own; the point is the dice total, so 2 and 4 set
        // 6.
        r.pointSet = roll.left + roll.right;
        break;
      }
      case BetOutcome::Stand:
        break;
    }
  }
  // Held kinds go in before those that stood. Comparing the mask with roll.held tells the groups
  // apart: a kind is in one or the other, so the masks can be equal only when both are empty and
  // nothing is added.
  for (uint32_t mask : {roll.held, roll.stood})
    for (int k : kResolutionOrder)
      if (mask & bit(k))
        add(k, roll.standing[static_cast<size_t>(k)], mask == roll.held ? ResultOutcome::Held : ResultOutcome::Stand);
  return rec;
}

RollRecord recordRoll(const Stakes& stakes, const PointState& points, int left, int right) {
  RollDecisions roll;
  decideRoll(stakes, points, left, right, roll);
  return makeRollRecord(roll);
}

std::string resultLabel(const KindResult& r) {
  char buf[48];
  switch (r.outcome) {
    case ResultOutcome::Win:
      if (r.net <= 0) return "Stake back";
      std::snprintf(buf, sizeof buf, "+%lld", r.net);
      return buf;
    case ResultOutcome::Lose:
      // The net of a loss is negative and the format writes its own minus sign, so it is negated
      // first: -10 gives "-10".
      std::snprintf(buf, sizeof buf, "-%lld", -r.net);
      return buf;
    case ResultOutcome::Establish:
      std::snprintf(buf, sizeof buf, r.comePoint ? "Come point %d" : "Point %d", r.pointSet);
      return buf;
    case ResultOutcome::Held:
      return "Held for next roll";
    case ResultOutcome::Stand:
      break;
  }
  return "";
}

std::string netText(long long net) {
  if (net == 0) return "even";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%+lld", net);
  return buf;
}

std::string heldLine(const RollRecord& record) {
  int held = 0;
  // Counted ahead of the naming loop, because the separators and the verb depend on how many there
  // are.
  for (const KindResult& r : record) held += r.outcome == ResultOutcome::Held;
  if (held == 0) return "";
  if (held > kHeldNamed) return std::to_string(held) + " bets wait for the next roll";
  std::string names;
  int n = 0;
  for (const KindResult& r : record) {
    if (r.outcome != ResultOutcome::Held) continue;
    // With three held, the second name follows ", " (1 + 1 is not 3) and the third follows " and "
    // (2 + 1 is 3).
    if (n > 0) names += n + 1 == held ? " and " : ", ";
    names += kindRules(r.kind).name;
    ++n;
  }
  return names + (held == 1 ? " waits for the next roll" : " wait for the next roll");
}

void RollHistory::push(const RollRecord& record) {
  if (count == kHistoryRolls) {
    // Moves each record one place down, overwriting the oldest; count drops to 9 and the new
    // record lands in the last slot.
    for (int i = 1; i < kHistoryRolls; ++i) rolls[static_cast<size_t>(i - 1)] = rolls[static_cast<size_t>(i)];
    --count;
  }
  rolls[static_cast<size_t>(count++)] = record;
}

bool RollHistory::operator==(const RollHistory& o) const {
  if (count != o.count) return false;
  for (int i = 0; i < count; ++i)
    if (rolls[static_cast<size_t>(i)] != o.rolls[static_cast<size_t>(i)]) return false;
  return true;
}
