// CrapsRules.h - what one roll does to one bet kind, as a plain function.
//
// The table's resolution pass walks the kinds in kResolutionOrder and asks decideBet for each
// kind that holds coins; the layer then runs the payout or loss sequence and the point procedures.
// The point state passed in is the one at the moment the kind is evaluated: a kind decided earlier
// in the same pass may have established or cleared a point.
#pragma once

#include <array>
#include <functional>

#include "Globals.h"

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

/// The order in which a resolution pass evaluates the kinds.
extern const int kResolutionOrder[kBetKindCount];

/// The passes of a roll's resolution still to come, all at once: each pass decides the first kind
/// of kResolutionOrder with a stake that the roll decides, until a pass decides none or one
/// establishes a point (the rest of that pass still runs, as on the table). A win clears its stake
/// and adds stake x multiplier to the result, a loss clears it, a point is set or cleared in
/// `points`; `decided` (if any) hears each kind's outcome other than Stand as it happens. Returns
/// the coins the wins credit; `stakes` keeps what the roll leaves standing.
long long settleRollAtOnce(std::array<int, kBetKindCount + 1>& stakes, PointState& points, int left, int right,
                           const std::function<void(int kind, BetOutcome outcome)>& decided = nullptr);
