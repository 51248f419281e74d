// CrapsRules.cpp - this table's rules. Its payouts are its own: the multiplier-1 kinds return the
// stake alone, Field pays even money on 2 and 12, Don't Pass wins on a come-out 12, Don't Come
// Bar makes 12 its point, and Come and Don't Come Bar share one come point.
#include "CrapsRules.h"

#include <initializer_list>

const int kResolutionOrder[kBetKindCount] = {
    kBetPassLine, kBetDontPass, kBetCome,    kBetDontComeBar, kBetBig6,    kBetBig8,  kBetRec4,   kBetRec5,
    kBetRec6,     kBetRec8,     kBetRec9,    kBetRec10,       kBetSeuen,   kBet9to1,  kBet9to1_1, kBet7to1,
    kBet7to1_1,   kBet30to1,    kBet30to1_1, kBet15to1,       kBet15to1_1, kBetCraps, kBetCE,     kBetField,
};

namespace {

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
      return stand();
  }
}

void decideRoll(const Stakes& stakes, const PointState& points, int left, int right, RollDecisions& out) {
  const int total = left + right;
  out.left = left;
  out.right = right;
  out.before = points;
  out.standing = stakes;
  out.count = 0;
  out.passes = 0;
  out.stood = out.held = 0;
  out.credited = out.net = 0;
  PointState p = points;
  bool passDecided = true, pointSet = false;
  uint32_t judged = 0;
  while (passDecided && !pointSet) {
    passDecided = false;
    judged = 0;
    const int pass = out.passes++;
    for (int k : kResolutionOrder) {
      const int stake = out.standing[k];
      if (stake <= 0) continue;
      if (passDecided) continue;  // held back by this pass's payout or loss
      judged |= uint32_t(1) << k;
      const BetDecision d = decideBet(k, left, right, p);
      if (d.outcome == BetOutcome::Stand) continue;
      RollDecision& r = out.list[out.count++];
      r.kind = k;
      r.pass = pass;
      r.outcome = d.outcome;
      r.stake = stake;
      r.credited = 0;
      switch (d.outcome) {
        case BetOutcome::Win:
          r.credited = static_cast<long long>(stake) * kindRules(k).multiplier;
          out.credited += r.credited;
          out.net += r.credited - stake;
          out.standing[k] = 0;
          passDecided = true;
          break;
        case BetOutcome::Lose:
          out.net -= stake;
          out.standing[k] = 0;
          passDecided = true;
          break;
        case BetOutcome::EstablishLinePoint:
          p.pointOn = true;
          p.point = total;
          pointSet = true;
          break;
        case BetOutcome::EstablishComePoint:
          p.comePointOn = true;
          p.comePoint = total;
          pointSet = true;
          break;
        case BetOutcome::Stand:
          break;
      }
      if (d.clearLinePoint) p.pointOn = false, p.point = 0;
      if (d.clearComePoint) p.comePointOn = false, p.comePoint = 0;
      r.points = p;
    }
  }
  out.after = p;
  for (int k = 1; k <= kBetKindCount; ++k) {
    if (out.standing[k] <= 0) continue;
    const uint32_t bit = uint32_t(1) << k;
    bool decided = false;
    for (const RollDecision& r : out)
      if (r.kind == k) decided = true;  // a kind that set a point stays staked
    if (decided) continue;
    if (judged & bit)
      out.stood |= bit;
    else
      out.held |= bit;
  }
}

long long settleRollAtOnce(std::array<int, kBetKindCount + 1>& stakes, PointState& p, int left, int right,
                           const std::function<void(int kind, BetOutcome outcome)>& decided) {
  RollDecisions roll;
  decideRoll(stakes, p, left, right, roll);
  if (decided)
    for (const RollDecision& r : roll) decided(r.kind, r.outcome);
  stakes = roll.standing;
  p = roll.after;
  return roll.credited;
}
