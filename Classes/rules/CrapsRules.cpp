// CrapsRules.cpp - this table's rules. Its payouts are its own: the multiplier-1 kinds return the
// stake alone, Field pays even money on 2 and 12, Don't Pass wins on a come-out 12, Don't Come
// Bar makes 12 its point, and Come and Don't Come Bar share one come point.
#include "CrapsRules.h"

#include <initializer_list>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr BetDecision win(bool clearLine = false, bool clearCome = false) {
  return {BetOutcome::Win, clearLine, clearCome};
}
constexpr BetDecision lose(bool clearLine = false, bool clearCome = false) {
  return {BetOutcome::Lose, clearLine, clearCome};
}
constexpr BetDecision stand() { return {}; }
constexpr BetDecision establish(BetOutcome which) { return {which, false, false}; }

constexpr bool anyOf(int s, std::initializer_list<int> totals) {
  for (int t : totals)
    if (s == t) return true;
  return false;
}

// Place numbers and Big 6/8: win on the number, lose on 7, otherwise stand.
constexpr BetDecision numberBet(int s, int number) {
  if (s == number) return win();
  if (s == 7) return lose();
  return stand();
}

// Hard ways: win on the pair, lose on the easy way or a 7.
constexpr BetDecision hardWay(int left, int right, int half) {
  const int s = left + right;
  if (left == half && right == half) return win();
  if (s == half * 2 || s == 7) return lose();
  return stand();
}

// One-roll bets: win on the listed totals, lose on every other.
constexpr BetDecision oneRoll(int s, std::initializer_list<int> totals) { return anyOf(s, totals) ? win() : lose(); }

constexpr BetDecision decide(int kind, int left, int right, const PointState& p) {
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

}  // namespace

BetDecision decideBet(int kind, int left, int right, const PointState& p) { return decide(kind, left, right, p); }

namespace {

// The line point's and the come point's states the table can be in: off, or on 4, 5, 6, 8, 9, 10
// (the come point on 12 too). -1 for any other (then the rules are asked directly).
constexpr int8_t kLineIndex[16] = {-1, -1, -1, -1, 1, 2, 3, -1, 4, 5, 6, -1, -1, -1, -1, -1};
constexpr int8_t kComeIndex[16] = {-1, -1, -1, -1, 1, 2, 3, -1, 4, 5, 6, -1, 7, -1, -1, -1};
constexpr int lineIndex(const PointState& p) {
  if (!p.pointOn) return p.point == 0 ? 0 : -1;
  return p.point >= 0 && p.point < 16 ? kLineIndex[p.point] : -1;
}
constexpr int comeIndex(const PointState& p) {
  if (!p.comePointOn) return p.comePoint == 0 ? 0 : -1;
  return p.comePoint >= 0 && p.comePoint < 16 ? kComeIndex[p.comePoint] : -1;
}

// The rules read the total and whether the dice are a pair: 15 rolls tell every decision apart.
// Index by (left - 1) * 6 + right - 1; -1 outside the dice.
constexpr int kRolls = 15;
constexpr int rollIndex(int left, int right) {
  if (left < 1 || left > 6 || right < 1 || right > 6) return -1;
  const int total = left + right;
  // Totals 2..12 are 0..10; the pairs of 4, 6, 8 and 10 are 11..14 (2 and 12 are always pairs).
  if (left == right && total >= 4 && total <= 10) return 11 + (total - 4) / 2;
  return total - 2;
}

// What one roll does to every kind from one point state, as masks over the kinds' places in
// kResolutionOrder (bit i for kResolutionOrder[i]).
struct Cell {
  uint32_t acting = 0;  // the kinds the roll decides or that set a point
  uint32_t wins = 0;
  uint32_t setsLine = 0, setsCome = 0;
  uint32_t clearsLine = 0, clearsCome = 0;
};

constexpr int kLinePoints[7] = {0, 4, 5, 6, 8, 9, 10};
constexpr int kComePoints[8] = {0, 4, 5, 6, 8, 9, 10, 12};

// Only the line and come kinds read the points (the first four of the order); the others' decisions
// depend on the roll alone, so they are asked once a roll class.
constexpr bool readsPoints(int kind) {
  return kind == kBetPassLine || kind == kBetDontPass || kind == kBetCome || kind == kBetDontComeBar;
}

// One roll of each class: the totals and the pairs that are hard ways.
constexpr int kClassDice[kRolls][2] = {{1, 1}, {1, 2}, {1, 3}, {2, 2}, {1, 4}, {1, 5}, {3, 3}, {1, 6},
                                       {2, 6}, {4, 4}, {3, 6}, {4, 6}, {5, 5}, {5, 6}, {6, 6}};

constexpr void note(Cell& c, const BetDecision& d, int i) {
  const uint32_t bit = uint32_t(1) << i;
  if (d.outcome == BetOutcome::Stand) return;
  c.acting |= bit;
  if (d.outcome == BetOutcome::Win) c.wins |= bit;
  if (d.outcome == BetOutcome::EstablishLinePoint) c.setsLine |= bit;
  if (d.outcome == BetOutcome::EstablishComePoint) c.setsCome |= bit;
  if (d.clearLinePoint) c.clearsLine |= bit;
  if (d.clearComePoint) c.clearsCome |= bit;
}

class RollTable {
 public:
  constexpr RollTable() : m_cells() {
    for (const auto& dice : kClassDice) {
      const int left = dice[0], right = dice[1], total = left + right;
      const int roll = rollIndex(left, right);
      Cell base;
      for (int i = 0; i < kBetKindCount; ++i)
        if (!readsPoints(kResolutionOrder[i])) note(base, decide(kResolutionOrder[i], left, right, PointState()), i);
      for (int line = 0; line < 7; ++line) {
        for (int come = 0; come < 8; ++come) {
          PointState p;
          p.pointOn = line > 0;
          p.point = kLinePoints[line];
          p.comePointOn = come > 0;
          p.comePoint = kComePoints[come];
          Cell c = base;
          for (int i = 0; i < kBetKindCount; ++i)
            if (readsPoints(kResolutionOrder[i])) note(c, decide(kResolutionOrder[i], left, right, p), i);
          m_cells[roll][line][come] = c;
          // A point set here must be one of the states above, for the next kinds to read.
          if (c.setsLine && lineIndex(PointState{true, total, false, 0}) < 0) closed = false;
          if (c.setsCome && comeIndex(PointState{false, 0, true, total}) < 0) closed = false;
        }
      }
    }
  }
  constexpr const Cell& cell(int roll, int line, int come) const { return m_cells[roll][line][come]; }
  /// No roll sets a point outside the table's states.
  bool closed = true;

 private:
  Cell m_cells[kRolls][7][8];
};

// Worked out when the game is compiled.
constexpr RollTable kRollTable;
static_assert(kRollTable.closed, "a rule sets a point the roll table has no state for");

// Kinds' bits both ways: by code (1 << code) and by place in the order (1 << i), turned into each
// other a byte at a time; and the multipliers by place.
struct Places {
  uint32_t placeOfCode[4][256];  // byte b of a code mask -> its kinds by place
  uint32_t codeOfPlace[3][256];  // byte b of a place mask -> its kinds by code
  int multiplier[kBetKindCount];
  constexpr Places() : placeOfCode(), codeOfPlace(), multiplier() {
    for (int i = 0; i < kBetKindCount; ++i) {
      const int k = kResolutionOrder[i];
      multiplier[i] = kKindRules[k].multiplier;
      for (int v = 0; v < 256; ++v) {
        if (v >> (k % 8) & 1) placeOfCode[k / 8][v] |= uint32_t(1) << i;
        if (v >> (i % 8) & 1) codeOfPlace[i / 8][v] |= uint32_t(1) << k;
      }
    }
  }
  uint32_t byPlace(uint32_t codes) const {
    return placeOfCode[0][codes & 255] | placeOfCode[1][codes >> 8 & 255] | placeOfCode[2][codes >> 16 & 255] |
           placeOfCode[3][codes >> 24 & 255];
  }
  uint32_t byCode(uint32_t places) const {
    return codeOfPlace[0][places & 255] | codeOfPlace[1][places >> 8 & 255] | codeOfPlace[2][places >> 16 & 255];
  }
};
constexpr Places kPlaces;

// The same passes asked of decideBet kind by kind, for dice or points outside the table's states.
void decideRollByRules(const PointState& points, int left, int right, RollDecisions& out) {
  const int total = left + right;
  PointState p = points;
  bool passDecided = true, pointSet = false;
  uint32_t judged = 0;
  while (passDecided && !pointSet) {
    passDecided = false;
    judged = 0;
    const int pass = out.passes++;
    for (int k : kResolutionOrder) {
      const int stake = out.standing[k];
      if (stake <= 0 || passDecided) continue;
      judged |= uint32_t(1) << k;
      const BetDecision d = decideBet(k, left, right, p);
      if (d.outcome == BetOutcome::Stand) continue;
      RollDecision& r = out.list[out.count++];
      r.kind = k;
      r.pass = pass;
      r.outcome = d.outcome;
      r.stake = stake;
      r.credited = 0;
      if (d.outcome == BetOutcome::Win) r.credited = static_cast<long long>(stake) * kindRules(k).multiplier;
      if (d.outcome == BetOutcome::Win || d.outcome == BetOutcome::Lose) {
        out.credited += r.credited;
        out.net += r.credited - stake;
        out.standing[k] = 0;
        passDecided = true;
      } else if (d.outcome == BetOutcome::EstablishLinePoint) {
        p.pointOn = true;
        p.point = total;
        pointSet = true;
      } else if (d.outcome == BetOutcome::EstablishComePoint) {
        p.comePointOn = true;
        p.comePoint = total;
        pointSet = true;
      }
      if (d.clearLinePoint) p.pointOn = false, p.point = 0;
      if (d.clearComePoint) p.comePointOn = false, p.comePoint = 0;
      r.points = p;
    }
  }
  out.after = p;
  uint32_t setters = 0;
  for (const RollDecision& r : out)
    if (r.outcome == BetOutcome::EstablishLinePoint || r.outcome == BetOutcome::EstablishComePoint)
      setters |= uint32_t(1) << r.kind;
  for (int k = 1; k <= kBetKindCount; ++k) {
    if (out.standing[k] <= 0) continue;
    const uint32_t bit = uint32_t(1) << k;
    out.staked |= bit;
    if (setters & bit) continue;  // a kind that set a point stays staked
    if (judged & bit)
      out.stood |= bit;
    else
      out.held |= bit;
  }
}

}  // namespace

namespace {

// The kinds holding coins, as bits 1 << code: four stakes at a time where the processor can.
uint32_t stakedCodes(const Stakes& stakes) {
  static_assert(kBetKindCount == 24, "stakes are compared four at a time from the array's start");
#if defined(__SSE2__)
  // Loads at the array's own 16-byte steps, as a copy of the array stores it (entry 0 is empty).
  const __m128i zero = _mm_setzero_si128();
  auto four = [&stakes, zero](int k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&stakes[k]));
    return uint32_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(v, zero)))) << k;
  };
  return (four(0) | four(4) | four(8) | four(12) | four(16) | four(20) | uint32_t(stakes[24] > 0) << 24) & ~1u;
#else
  uint32_t codes = 0;
  for (int k = 1; k <= kBetKindCount; ++k) codes |= uint32_t(stakes[k] > 0) << k;
  return codes;
#endif
}

}  // namespace

namespace {

// decideRoll, with the list of decisions (kList) or only where the roll leaves the table.
template <bool kList>
void decideRollAs(const Stakes& stakes, const PointState& points, int left, int right, RollDecisions& out) {
  const PointState from = points;  // `points` may be out.after
  out.left = left;
  out.right = right;
  out.before = from;
  if (&out.standing != &stakes) out.standing = stakes;
  out.count = 0;
  out.passes = 0;
  out.stood = out.held = out.staked = 0;
  out.credited = out.net = 0;
  const int roll = rollIndex(left, right);
  int line = lineIndex(from), come = comeIndex(from);
  if (roll < 0 || line < 0 || come < 0) return decideRollByRules(from, left, right, out);

  // The staked kinds by place in the order.
  uint32_t standing = kPlaces.byPlace(stakedCodes(stakes));

  // A pass walks the order from the start and stops at the first kind it decides by a win or a
  // loss. The kinds before that one stood with the same dice and points, so they stand again in
  // the next pass unless the decision cleared a point: the next pass goes on after it then.
  const RollTable& table = kRollTable;
  const int total = left + right;
  RollDecision* const list = out.list.data();
  int count = 0, pass = 0;
  long long credited = 0, net = 0;
  PointState p = from;
  uint32_t setters = 0, heldBack = 0;
  int start = 0;
  for (;; ++pass) {
    const Cell* cell = &table.cell(roll, line, come);
    uint32_t ahead = standing & ~((uint32_t(1) << start) - 1);
    bool decided = false, cleared = false;
    int i = 0;
    for (;;) {
      const uint32_t candidates = ahead & cell->acting;
      if (!candidates) break;
      i = __builtin_ctz(candidates);
      const uint32_t bit = uint32_t(1) << i;
      ahead &= ~((bit << 1) - 1);
      const int k = kResolutionOrder[i];
      const int stake = stakes[k];  // before it is cleared, when `stakes` is out.standing
      RollDecision r;
      r.kind = k;
      r.pass = pass;
      r.stake = stake;
      r.credited = 0;
      if (cell->setsLine & bit) {
        r.outcome = BetOutcome::EstablishLinePoint;
        p.pointOn = true;
        p.point = total;
        line = lineIndex(p);
        setters |= bit;
      } else if (cell->setsCome & bit) {
        r.outcome = BetOutcome::EstablishComePoint;
        p.comePointOn = true;
        p.comePoint = total;
        come = comeIndex(p);
        setters |= bit;
      } else {
        const bool win = cell->wins & bit;
        const long long credit = win ? static_cast<long long>(stake) * kPlaces.multiplier[i] : 0;
        r.outcome = win ? BetOutcome::Win : BetOutcome::Lose;
        r.credited = credit;
        credited += credit;
        net += credit - stake;
        out.standing[k] = 0;
        standing &= ~bit;
        if (cell->clearsLine & bit) p.pointOn = false, p.point = 0, line = 0;
        if (cell->clearsCome & bit) p.comePointOn = false, p.comePoint = 0, come = 0;
        cleared = (cell->clearsLine | cell->clearsCome) & bit;
        decided = true;
      }
      r.points = p;
      if (kList) list[count] = r;
      ++count;
      if (decided) break;
      cell = &table.cell(roll, line, come);
    }
    if (!decided) break;
    if (setters) {
      heldBack = ahead & standing;  // the pass's payout or loss held them back
      break;
    }
    start = cleared ? 0 : i + 1;
  }
  out.count = count;
  out.passes = pass + 1;
  out.credited = credited;
  out.net = net;
  out.after = p;
  out.staked = kPlaces.byCode(standing);
  if (!(heldBack | setters)) {
    out.stood = out.staked;
  } else {
    out.held = kPlaces.byCode(heldBack);
    out.stood = kPlaces.byCode(standing & ~heldBack & ~setters);
  }
}

}  // namespace

void decideRoll(const Stakes& stakes, const PointState& points, int left, int right, RollDecisions& out) {
  decideRollAs<true>(stakes, points, left, right, out);
}

void decideRollOutcome(const Stakes& stakes, const PointState& points, int left, int right, RollDecisions& out) {
  decideRollAs<false>(stakes, points, left, right, out);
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
