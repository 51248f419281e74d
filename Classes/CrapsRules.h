// CrapsRules.h - what one roll does to one bet kind, as a plain function.
//
// The table's resolution pass walks the kinds in kResolutionOrder and asks decideBet for each
// kind that holds coins; the layer then runs the payout or loss sequence and the point procedures.
// The point state passed in is the one at the moment the kind is evaluated: a kind decided earlier
// in the same pass may have established or cleared a point.
#pragma once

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
