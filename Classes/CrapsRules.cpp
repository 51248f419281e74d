// CrapsRules.cpp - this table's rules. Its payouts are its own: the multiplier-1 kinds return the
// stake alone, Field pays even money on 2 and 12, Don't Pass wins on a come-out 12, Don't Come
// Bar makes 12 its point, and Come and Don't Come Bar share one come point.
#include "CrapsRules.h"

#include <initializer_list>

// Decides what a roll does to each bet kind and settles whole rolls from those decisions.
// decideBet is a pure function of the kind, the dice and the point state: it only reports an
// outcome and which points to clear, and changes nothing. settleRollAtOnce walks this order, asks
// decideBet about each staked kind and applies the answers to the stakes and points. The order
// therefore matters, since a kind placed earlier can change the points that a later one is judged
// by.
const int kResolutionOrder[kBetKindCount] = {
    kBetPassLine, kBetDontPass, kBetCome,    kBetDontComeBar, kBetBig6,    kBetBig8,  kBetRec4,   kBetRec5,
    kBetRec6,     kBetRec8,     kBetRec9,    kBetRec10,       kBetSeuen,   kBet9to1,  kBet9to1_1, kBet7to1,
    kBet7to1_1,   kBet30to1,    kBet30to1_1, kBet15to1,       kBet15to1_1, kBetCraps, kBetCE,     kBetField,
};

namespace {

// The flags only ask for a point to be cleared; the caller does it. The first is the line point,
// the second the come point, so win(false, true) clears the come point alone.
BetDecision win(bool clearLine = false, bool clearCome = false) { return {BetOutcome::Win, clearLine, clearCome}; }
BetDecision lose(bool clearLine = false, bool clearCome = false) { return {BetOutcome::Lose, clearLine, clearCome}; }
BetDecision stand() { return {}; }
BetDecision establish(BetOutcome which) { return {which, false, false}; }

bool anyOf(int s, std::initializer_list<int> totals) {
  for (int t : totals)
    if (s == t) return true;
  return false;
}

// Place numbers and Big 6/8: win on the number, lose on 7, otherwise stand.
BetDecision numberBet(int s, int number) {
  if (s == number) return win();
  if (s == 7) return lose();
  return stand();
}

// Hard ways: win on the pair, lose on the easy way or a 7.
BetDecision hardWay(int left, int right, int half) {
  const int s = left + right;
  // The pair has to be tested before the total, because it adds up to the same number. With half
  // 3, (3,3) wins here, (2,4) and (1,5) lose below, and (4,4) stands.
  if (left == half && right == half) return win();
  if (s == half * 2 || s == 7) return lose();
  return stand();
}

// One-roll bets: win on the listed totals, lose on every other.
BetDecision oneRoll(int s, std::initializer_list<int> totals) { return anyOf(s, totals) ? win() : lose(); }

}  // namespace

BetDecision decideBet(int kind, int left, int right, const PointState& p) {
  const int s = left + right;
  switch (kind) {
    case kBetPassLine:
      if (!p.pointOn) {
        if (anyOf(s, {7, 11})) return win();
        if (anyOf(s, {2, 3, 12})) return lose();
        // Only 4, 5, 6, 8, 9 and 10 get this far, so a line point set here is never 7 and the two
        // tests below cannot both match.
        return establish(BetOutcome::EstablishLinePoint);
      }
      if (s == p.point) return win(true);
      if (s == 7) return lose(true);
      return stand();
    case kBetDontPass:
      if (!p.pointOn) {
        if (anyOf(s, {2, 3, 12})) return win();
        if (anyOf(s, {7, 11})) return lose();
        return establish(BetOutcome::EstablishLinePoint);
      }
      if (s == 7) return win(true);
      if (s == p.point) return lose(true);
      return stand();
    case kBetCome:
      if (!p.comePointOn) {
        if (anyOf(s, {7, 11})) return win();
        if (anyOf(s, {2, 3, 12})) return lose();
        return establish(BetOutcome::EstablishComePoint);
      }
      if (s == p.comePoint) return win(false, true);
      if (s == 7) return lose(false, true);
      return stand();
    case kBetDontComeBar:
      if (!p.comePointOn) {
        if (anyOf(s, {2, 3})) return win();
        if (anyOf(s, {7, 11})) return lose();
        // 12 is in neither list above, so it arrives here with 4, 5, 6, 8, 9 and 10. After that a
        // second 12 loses the bet and a 7 wins it.
        return establish(BetOutcome::EstablishComePoint);
      }
      if (s == 7) return win(false, true);
      if (s == p.comePoint) return lose(false, true);
      return stand();
    case kBetBig6:
      return numberBet(s, 6);
    case kBetBig8:
      return numberBet(s, 8);
    case kBetRec4:
      return numberBet(s, 4);
    case kBetRec5:
      return numberBet(s, 5);
    case kBetRec6:
      return numberBet(s, 6);
    case kBetRec8:
      return numberBet(s, 8);
    case kBetRec9:
      return numberBet(s, 9);
    case kBetRec10:
      return numberBet(s, 10);
    case kBetSeuen:
      return oneRoll(s, {7});
    case kBet9to1:
      return hardWay(left, right, 3);
    case kBet9to1_1:
      return hardWay(left, right, 4);
    case kBet7to1:
      return hardWay(left, right, 2);
    case kBet7to1_1:
      return hardWay(left, right, 5);
    case kBet30to1:
      return oneRoll(s, {2});
    case kBet30to1_1:
      return oneRoll(s, {12});
    case kBet15to1:
      return oneRoll(s, {3});
    case kBet15to1_1:
      return oneRoll(s, {11});
    case kBetCraps:
      return oneRoll(s, {2, 3, 12});
    case kBetCE:
      return oneRoll(s, {2, 3, 12});
    case kBetField:
      return oneRoll(s, {2, 3, 4, 9, 10, 11, 12});
    default:
      // An unknown code stands, so it never costs or pays anything.
      return stand();
  }
}

// Both `stakes` and `p` are changed in place. Each further pass needs a decided kind, whose stake
// has just become 0, so the loop ends after at most one deciding pass per staked kind plus one
// that decides nothing.
long long settleRollAtOnce(std::array<int, kBetKindCount + 1>& stakes, PointState& p, int left, int right,
                           const std::function<void(int kind, BetOutcome outcome)>& decided) {
  const int total = left + right;
  long long credited = 0;
  // `passDecided` starts true only to let the first pass run.
  bool passDecided = true, pointSet = false;
  while (passDecided && !pointSet) {
    passDecided = false;
    for (int k : kResolutionOrder) {
      // Once a kind is decided the rest of this pass is skipped, and the later kinds wait for the
      // next one. Setting a point does not skip them: they are still asked, now with the new
      // point.
      if (stakes[k] <= 0 || passDecided) continue;
      const BetDecision d = decideBet(k, left, right, p);
      switch (d.outcome) {
        case BetOutcome::Stand:
          break;
        case BetOutcome::Win:
          // The stake is widened before the multiplication, so a large stake cannot overflow int.
          // It must also be read before the next line sets it to 0. A stake of 10 at multiplier 2
          // credits 20.
          credited += static_cast<long long>(stakes[k]) * betKind(k).multiplier;
          stakes[k] = 0;
          passDecided = true;
          break;
        case BetOutcome::Lose:
          stakes[k] = 0;
          passDecided = true;
          break;
        case BetOutcome::EstablishLinePoint:
          p.pointOn = true;
          p.point = total;
          // This stops further passes. Another pass would judge the same dice against the point
          // they have just set, and a 4 that established the point would then win on it.
          pointSet = true;
          break;
        case BetOutcome::EstablishComePoint:
          p.comePointOn = true;
          p.comePoint = total;
          pointSet = true;
          break;
      }
      // The listener is called after the stake or the new point is stored but before a decided
      // point is cleared, so it can still read the old point in `p`.
      if (d.outcome != BetOutcome::Stand && decided) decided(k, d.outcome);
      if (d.clearLinePoint) p.pointOn = false, p.point = 0;
      if (d.clearComePoint) p.comePointOn = false, p.comePoint = 0;
    }
  }
  return credited;
}
