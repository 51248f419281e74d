// rules_alone - the rules core as a command-line program would use it: a session of rolls on
// decideRoll, every coin accounted for, and the exact odds of a Pass Line coin. Linked with
// craps_rules alone; exit status 1 on a fault.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "BetKinds.h"
#include "BetOdds.h"
#include "CrapsRules.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  if (ok) return;
  std::printf("FAIL: %s\n", what);
  ++failures;
}

}  // namespace

int main() {
  // A session: Pass Line, Field and Any Seven restaked as they are decided, on dice from a fixed
  // sequence. What the player owns (bankroll plus stakes on the table) changes only by the rolls'
  // net results.
  uint64_t state = 32;
  auto die = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((state >> 33) % 6) + 1;
  };
  RollDecisions roll;
  long long bankroll = 100000, owned = bankroll, decisions = 0;
  const int kinds[] = {kBetPassLine, kBetField, kBetSeuen};
  for (int n = 0; n < 100000; ++n) {
    for (int k : kinds) {
      if (roll.standing[k] > 0 || !kindAccepts(k, roll.after.pointOn)) continue;
      roll.standing[k] = 10;
      bankroll -= 10;
    }
    decideRoll(roll.standing, roll.after, die(), die(), roll);
    bankroll += roll.credited;
    owned += roll.net;
    decisions += roll.count;
    long long onTable = 0;
    for (int k = 1; k <= kBetKindCount; ++k) onTable += roll.standing[k];
    if (bankroll + onTable != owned) {
      check(false, "every coin is the bankroll's or on the table");
      break;
    }
  }
  check(decisions > 100000, "the session's rolls decide its kinds");
  const double passLine = expectedReturn(kBetPassLine, PointState());
  check(std::fabs(passLine - 244.0 / 495) < 1e-12, "a Pass Line coin brings back 244/495");
  std::printf("rules alone: %lld decisions, bankroll %lld, a Pass Line coin returns %.6f\n", decisions, bankroll,
              passLine);
  return failures ? 1 : 0;
}
