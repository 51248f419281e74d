// BetOdds.h - what the stakes on this table are worth on average, worked out exactly from the
// table's own rules (decideBet), its resolution order and its point procedures.
//
// A roll is resolved as the table resolves it: passes over kResolutionOrder, each deciding at most
// one kind (its payout or loss sequence holds the later kinds back until a later pass), later kinds
// reading the points the earlier ones set or cleared, and no further pass once a point is
// established. The expectation runs over every roll of every state the stakes can reach (a Markov
// chain over the points and the kinds still standing), so it is exact, not sampled.
#pragma once

#include <array>
#include <cstdint>

#include "BetKinds.h"
#include "CrapsRules.h"

/// The table after one roll's resolution.
struct RollOutcome {
  PointState points;
  /// The stakes still standing (a decided kind's is 0).
  Stakes stakes{};
  /// Coins the decided kinds added to the bankroll beyond their stakes: (multiplier - 1) x stake
  /// for a win, -stake for a loss.
  int64_t net = 0;
};

/// Resolves the roll (left, right) on `stakes` from `points` as the table's passes do.
RollOutcome resolveRoll(const PointState& points, const Stakes& stakes, int left, int right);

/// The expected net result, in coins, of `stakes` from `points` until every stake is decided
/// (no bet added meanwhile): all kinds together, sharing the line point and the come point.
double expectedNet(const PointState& points, const Stakes& stakes);

/// What one coin staked on `kind` alone from `points` brings back on average when it is decided:
/// the multiplier on a win, nothing on a loss. 1 minus this is the house edge.
double expectedReturn(int kind, const PointState& points);
