// CrapsRules.h - what one roll does to one bet kind, as a plain function.
//
// The table's resolution pass walks the kinds in kResolutionOrder and asks decideBet for each
// kind that holds coins; the layer then runs the payout or loss sequence and the point procedures.
// The point state passed in is the one at the moment the kind is evaluated: a kind decided earlier
// in the same pass may have established or cleared a point.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "BetKinds.h"

/// The line point and the come point (shared by Come and Don't Come Bar).
struct PointState {
  bool pointOn = false;
  int point = 0;
  bool comePointOn = false;
  int comePoint = 0;
};

enum class BetOutcome {
  Stand,               // the roll does not decide the kind
  Win,                 // payout sequence
  Lose,                // loss sequence
  EstablishLinePoint,  // the kind stays; the line point becomes the total
  EstablishComePoint,  // the kind stays; the come point becomes the total
};

struct BetDecision {
  BetOutcome outcome = BetOutcome::Stand;
  /// After starting the payout or loss sequence, clear the line point / the come point.
  bool clearLinePoint = false;
  bool clearComePoint = false;
};

/// The decision for `kind` (a BetKind code) on the roll (left, right) with the given point state.
BetDecision decideBet(int kind, int left, int right, const PointState& points);

/// Coins staked on each kind, by code (entry 0 unused).
using Stakes = std::array<int, kBetKindCount + 1>;

/// One decision of a roll: a kind won, lost or set a point, in the order the table's passes make
/// them.
struct RollDecision {
  int kind = 0;
  /// The pass that made it, from 0: each pass decides at most one kind by a win or a loss.
  int pass = 0;
  BetOutcome outcome = BetOutcome::Stand;  // never Stand in a list
  /// The kind's stake when it was decided.
  int stake = 0;
  /// What the decision adds to the bankroll: stake x multiplier for a win, 0 otherwise.
  long long credited = 0;
  /// The points right after this decision (set or cleared by it).
  PointState points;
};

/// Everything one roll decides, from the stakes and points the dice found. Fixed size: making one
/// allocates nothing.
struct RollDecisions {
  int left = 0, right = 0;
  PointState before, after;
  /// The passes the roll ran, the last one included (a last pass decides nothing or sets a point).
  int passes = 0;
  int count = 0;
  std::array<RollDecision, kBetKindCount> list{};
  /// The stakes the roll leaves standing (a decided kind's is 0; a kind that set a point keeps its).
  Stakes standing{};
  /// Kinds (bit 1 << code) holding coins the last pass judged and this total did not decide.
  uint32_t stood = 0;
  /// Kinds holding coins the last pass never judged: a point set earlier in that pass ended the
  /// roll's passes while a payout or loss held them back, so they wait for the next roll.
  uint32_t held = 0;
  /// Kinds (bit 1 << code) the roll leaves holding coins: those of `standing`.
  uint32_t staked = 0;
  /// Sum of the wins' credits, and of every decision's credit minus the stake it settled.
  long long credited = 0;
  long long net = 0;

  const RollDecision* begin() const { return list.data(); }
  const RollDecision* end() const { return list.data() + count; }
};

/// The decisions the roll (left, right) makes on `stakes` from `points`, exactly as the table's
/// resolution passes make them: each pass walks kResolutionOrder and decides the first kind with
/// a stake that the roll decides by a win or a loss (later kinds wait for a later pass); a point
/// set by a kind is seen by the kinds after it in the same pass and ends the roll's passes once
/// that pass is over; a pass that decides nothing ends them too. `stakes` and `points` may be
/// out.standing and out.after: a session's next roll reads the last one's result in place.
void decideRoll(const Stakes& stakes, const PointState& points, int left, int right, RollDecisions& out);

/// decideRoll without its list of decisions (`count` still counts them, `list` is left as it was):
/// where the roll leaves the table, its credits and net, and which kinds stood or were held. For
/// callers that walk many rolls and read only that (the odds).
void decideRollOutcome(const Stakes& stakes, const PointState& points, int left, int right, RollDecisions& out);

/// The order in which a resolution pass evaluates the kinds.
inline constexpr int kResolutionOrder[kBetKindCount] = {
    kBetPassLine, kBetDontPass, kBetCome,    kBetDontComeBar, kBetBig6,    kBetBig8,  kBetRec4,   kBetRec5,
    kBetRec6,     kBetRec8,     kBetRec9,    kBetRec10,       kBetSeuen,   kBet9to1,  kBet9to1_1, kBet7to1,
    kBet7to1_1,   kBet30to1,    kBet30to1_1, kBet15to1,       kBet15to1_1, kBetCraps, kBetCE,     kBetField,
};

/// The passes of a roll's resolution still to come, all at once: each pass decides the first kind
/// of kResolutionOrder with a stake that the roll decides, until a pass decides none or one
/// establishes a point (the rest of that pass still runs, as on the table). A win clears its stake
/// and adds stake x multiplier to the result, a loss clears it, a point is set or cleared in
/// `points`; `decided` (if any) hears each kind's outcome other than Stand as it happens. Returns
/// the coins the wins credit; `stakes` keeps what the roll leaves standing.
long long settleRollAtOnce(std::array<int, kBetKindCount + 1>& stakes, PointState& points, int left, int right,
                           const std::function<void(int kind, BetOutcome outcome)>& decided = nullptr);
