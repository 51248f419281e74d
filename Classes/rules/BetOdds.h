// BetOdds.h - what the stakes on this table are worth on average, worked out exactly from the
// table's own rules (decideBet), its resolution order and its point procedures.
//
// A roll is resolved as the table resolves it, by decideRoll: passes over kResolutionOrder, each
// deciding at most one kind (its payout or loss sequence holds the later kinds back until a later
// pass), later kinds reading the points the earlier ones set or cleared, and no further pass once a
// point is established. The expectation runs over every roll of every state the stakes can reach (a Markov
// chain over the points and the kinds still standing), so it is exact, not sampled.
#pragma once

#include <array>
#include <cstdint>

#include "BetKinds.h"
#include "CrapsRules.h"

/// The expected net result, in coins, of `stakes` from `points` until every stake is decided
/// (no bet added meanwhile): all kinds together, sharing the line point and the come point.
double expectedNet(const PointState& points, const Stakes& stakes);

/// What one coin staked on `kind` alone from `points` brings back on average when it is decided:
/// the multiplier on a win, nothing on a loss. 1 minus this is the house edge.
double expectedReturn(int kind, const PointState& points);
