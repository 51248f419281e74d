// The table's rules as a table of cases: (kind, dice, point state) -> decision.
#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "CrapsRules.h"
#include "Globals.h"

namespace {

using O = BetOutcome;

// One question to decideBet and its expected answer. A point number counts only with its flag on;
// the last two fields say whether the decision also closes the line point or the come point.
struct Case {
  int kind;
  int left, right;
  bool pointOn;
  int point;
  bool comeOn;
  int comePoint;
  O outcome;
  bool clearLine;
  bool clearCome;
};

// Words for the failure messages below. The switch has no default, so a value outside the enum
// falls through to the question mark.
const char* name(O o) {
  switch (o) {
    case O::Stand:
      return "stand";
    case O::Win:
      return "win";
    case O::Lose:
      return "lose";
    case O::EstablishLinePoint:
      return "line point";
    case O::EstablishComePoint:
      return "come point";
  }
  return "?";
}

// Read a row as kind, dice, line point, come point, answer. With the line on 6, Pass Line and 2+4
// win and close the point, 3+4 loses and closes it too, and 5+6 leaves both alone. Hard ways need
// both dice: 2+2 wins Hard 4, while 1+3 loses it on the same total.
const Case kCases[] = {
    // Pass Line: come-out, then with a point.
    {kBetPassLine, 3, 4, false, 0, false, 0, O::Win, false, false},
    {kBetPassLine, 5, 6, false, 0, false, 0, O::Win, false, false},
    {kBetPassLine, 1, 1, false, 0, false, 0, O::Lose, false, false},
    {kBetPassLine, 1, 2, false, 0, false, 0, O::Lose, false, false},
    {kBetPassLine, 6, 6, false, 0, false, 0, O::Lose, false, false},
    {kBetPassLine, 2, 4, false, 0, false, 0, O::EstablishLinePoint, false, false},
    {kBetPassLine, 4, 6, false, 0, false, 0, O::EstablishLinePoint, false, false},
    {kBetPassLine, 2, 4, true, 6, false, 0, O::Win, true, false},
    {kBetPassLine, 3, 4, true, 6, false, 0, O::Lose, true, false},
    {kBetPassLine, 5, 6, true, 6, false, 0, O::Stand, false, false},
    {kBetPassLine, 6, 6, true, 6, false, 0, O::Stand, false, false},
    // Don't Pass wins on a come-out 12.
    {kBetDontPass, 6, 6, false, 0, false, 0, O::Win, false, false},
    {kBetDontPass, 1, 2, false, 0, false, 0, O::Win, false, false},
    {kBetDontPass, 5, 6, false, 0, false, 0, O::Lose, false, false},
    {kBetDontPass, 4, 5, false, 0, false, 0, O::EstablishLinePoint, false, false},
    {kBetDontPass, 3, 4, true, 9, false, 0, O::Win, true, false},
    {kBetDontPass, 4, 5, true, 9, false, 0, O::Lose, true, false},
    {kBetDontPass, 2, 2, true, 9, false, 0, O::Stand, false, false},
    // Come and Don't Come Bar read the shared come point, not the line point.
    {kBetCome, 3, 4, true, 6, false, 0, O::Win, false, false},
    {kBetCome, 1, 1, false, 0, false, 0, O::Lose, false, false},
    {kBetCome, 2, 3, true, 6, false, 0, O::EstablishComePoint, false, false},
    {kBetCome, 2, 3, false, 0, true, 5, O::Win, false, true},
    {kBetCome, 3, 4, false, 0, true, 5, O::Lose, false, true},
    {kBetCome, 5, 6, false, 0, true, 5, O::Stand, false, false},
    {kBetDontComeBar, 1, 2, false, 0, false, 0, O::Win, false, false},
    {kBetDontComeBar, 1, 1, false, 0, false, 0, O::Win, false, false},
    {kBetDontComeBar, 6, 6, false, 0, false, 0, O::EstablishComePoint, false, false},
    {kBetDontComeBar, 5, 6, false, 0, false, 0, O::Lose, false, false},
    {kBetDontComeBar, 3, 4, false, 0, true, 12, O::Win, false, true},
    {kBetDontComeBar, 6, 6, false, 0, true, 12, O::Lose, false, true},
    {kBetDontComeBar, 2, 2, false, 0, true, 12, O::Stand, false, false},
    // Big 6/8 and the place numbers decide on their number or a 7, on any roll.
    {kBetBig6, 3, 3, false, 0, false, 0, O::Win, false, false},
    {kBetBig6, 3, 4, true, 8, false, 0, O::Lose, false, false},
    {kBetBig8, 2, 6, false, 0, false, 0, O::Win, false, false},
    {kBetBig8, 1, 5, false, 0, false, 0, O::Stand, false, false},
    {kBetRec4, 1, 3, false, 0, false, 0, O::Win, false, false},
    {kBetRec5, 2, 3, true, 5, false, 0, O::Win, false, false},
    {kBetRec6, 1, 5, false, 0, false, 0, O::Win, false, false},
    {kBetRec8, 3, 5, false, 0, false, 0, O::Win, false, false},
    {kBetRec9, 4, 5, false, 0, false, 0, O::Win, false, false},
    {kBetRec10, 4, 6, false, 0, false, 0, O::Win, false, false},
    {kBetRec10, 3, 4, false, 0, false, 0, O::Lose, false, false},
    {kBetRec9, 6, 6, false, 0, false, 0, O::Stand, false, false},
    // Hard ways.
    {kBet7to1, 2, 2, false, 0, false, 0, O::Win, false, false},
    {kBet7to1, 1, 3, false, 0, false, 0, O::Lose, false, false},
    {kBet7to1, 3, 4, false, 0, false, 0, O::Lose, false, false},
    {kBet7to1, 2, 3, false, 0, false, 0, O::Stand, false, false},
    {kBet7to1_1, 5, 5, false, 0, false, 0, O::Win, false, false},
    {kBet7to1_1, 4, 6, false, 0, false, 0, O::Lose, false, false},
    {kBet9to1, 3, 3, false, 0, false, 0, O::Win, false, false},
    {kBet9to1, 2, 4, false, 0, false, 0, O::Lose, false, false},
    {kBet9to1_1, 4, 4, false, 0, false, 0, O::Win, false, false},
    {kBet9to1_1, 5, 3, false, 0, false, 0, O::Lose, false, false},
    {kBet9to1_1, 6, 6, false, 0, false, 0, O::Stand, false, false},
    // One-roll bets.
    {kBetSeuen, 1, 6, false, 0, false, 0, O::Win, false, false},
    {kBetSeuen, 1, 1, false, 0, false, 0, O::Lose, false, false},
    {kBet30to1, 1, 1, false, 0, false, 0, O::Win, false, false},
    {kBet30to1, 1, 2, false, 0, false, 0, O::Lose, false, false},
    {kBet30to1_1, 6, 6, false, 0, false, 0, O::Win, false, false},
    {kBet15to1, 1, 2, false, 0, false, 0, O::Win, false, false},
    {kBet15to1_1, 5, 6, false, 0, false, 0, O::Win, false, false},
    {kBet15to1_1, 6, 6, false, 0, false, 0, O::Lose, false, false},
    {kBetCraps, 6, 6, false, 0, false, 0, O::Win, false, false},
    {kBetCraps, 3, 4, false, 0, false, 0, O::Lose, false, false},
    {kBetCE, 1, 2, false, 0, false, 0, O::Win, false, false},
    {kBetCE, 5, 6, false, 0, false, 0, O::Lose, false, false},
    // Field: even money on 2 and 12 too.
    {kBetField, 1, 1, false, 0, false, 0, O::Win, false, false},
    {kBetField, 6, 6, false, 0, false, 0, O::Win, false, false},
    {kBetField, 4, 5, false, 0, false, 0, O::Win, false, false},
    {kBetField, 2, 2, false, 0, false, 0, O::Win, false, false},
    {kBetField, 2, 6, false, 0, false, 0, O::Lose, false, false},
    {kBetField, 1, 4, false, 0, false, 0, O::Lose, false, false},
};

}  // namespace

// Each row asks about one kind by itself, with no stakes and no passes, so a failure here lies in
// the single rule and not in the order in which a roll is worked through.
TEST(Rules, EveryKindDecidesByThisTablesRules) {
  for (const Case& c : kCases) {
    PointState p;
    p.pointOn = c.pointOn;
    p.point = c.point;
    p.comePointOn = c.comeOn;
    p.comePoint = c.comePoint;
    const BetDecision d = decideBet(c.kind, c.left, c.right, p);
    EXPECT_EQ(d.outcome, c.outcome) << "kind " << c.kind << " dice " << c.left << "+" << c.right << " point "
                                    << (c.pointOn ? c.point : 0) << " come " << (c.comeOn ? c.comePoint : 0)
                                    << ": expected " << name(c.outcome) << ", got " << name(d.outcome);
    // The flags are part of the answer and are checked apart from the outcome: whoever works
    // through a roll has to apply them, as referenceRoll does, or the next kind would still read a
    // point that is over.
    EXPECT_EQ(d.clearLinePoint, c.clearLine) << "kind " << c.kind;
    EXPECT_EQ(d.clearComePoint, c.clearCome) << "kind " << c.kind;
  }
}

// No kind may appear twice and all must lie in 1 to kBetKindCount. As the order has that many
// entries, this also proves that none is left out.
TEST(Rules, EveryKindIsEvaluatedOnceInTheFixedOrder) {
  // Kinds count from 1, so the array has one slot more and slot 0 stays unused.
  bool seen[kBetKindCount + 1] = {};
  for (int k : kResolutionOrder) {
    // Both bounds are asserted before the kind is used as an index into seen.
    ASSERT_GE(k, 1);
    ASSERT_LE(k, kBetKindCount);
    EXPECT_FALSE(seen[k]) << "kind " << k << " twice";
    seen[k] = true;
  }
  // The two ends matter to the roll tests: Pass Line is judged before the others, and Field is the
  // first to be left waiting when a pass ends early.
  EXPECT_EQ(kResolutionOrder[0], kBetPassLine);
  EXPECT_EQ(kResolutionOrder[kBetKindCount - 1], kBetField);
}

// A multiplier gives the coins credited per coin staked, with the stake inside it. So 1 merely
// returns the stake, and Any Seven's 4 turns 10 into 40, a gain of 30.
TEST(Rules, MultipliersAndNames) {
  struct {
    int kind, multiplier;
    const char* name;
  } rows[] = {{kBetPassLine, 1, "PASS LINE"},     {kBetBig8, 1, "Big8"},
              {kBetRec4, 2, "Number 4"},          {kBet7to1, 7, "Hard 4"},
              {kBet9to1_1, 9, "Hard 8"},          {kBet15to1_1, 15, "One time 11"},
              {kBet30to1, 30, "One time 2"},      {kBetSeuen, 4, "Any Seven"},
              {kBetCraps, 3, "Any Craps"},        {kBetCE, 7, "C and E"},
              {kBetDontPass, 1, "Don't Pass Bar"}};
  for (const auto& r : rows) {
    EXPECT_EQ(betKind(r.kind).multiplier, r.multiplier) << r.kind;
    EXPECT_STREQ(betKind(r.kind).name, r.name) << r.kind;
  }
  // 0 and 25 lie just outside the 24 kinds, one at each end, and must give null instead of a
  // neighbouring counter.
  EXPECT_EQ(betCounter(0), nullptr);
  EXPECT_EQ(betCounter(25), nullptr);
  // Results past the largest 32-bit int stop there instead of wrapping: 100000000 * 30 would be
  // 3000000000, and 2147483000 + 1000 is 353 too many. The last line shows that a small product
  // passes unchanged.
  EXPECT_EQ(multiplyCoinsCapped(100000000, 30), 2147483647);
  EXPECT_EQ(addCoinsCapped(2147483000, 1000), 2147483647);
  EXPECT_EQ(multiplyCoinsCapped(5, 30), 150);
}

// A roll's decisions in the table's order, on rolls worked out by hand: which pass decides which
// kind, what each credits, the points after, and which kinds stand or are held for the next roll.
TEST(Rules, ARollsDecisionsComeInTheTablesPasses) {
  // Pass counts from 0 and tells in which sweep over the kinds the decision fell; credited
  // includes the stake, as in the multipliers.
  struct Decided {
    int kind, pass;
    O outcome;
    long long credited;
  };
  // Stood lists kinds that were judged and left alone, held those the roll never got to in its
  // last pass. A kind that set a point belongs to neither list and shows up among the decisions.
  struct RollCase {
    const char* what;
    std::initializer_list<std::pair<int, int>> stakes;
    PointState before;
    int left, right;
    std::vector<Decided> decisions;
    PointState after;
    std::initializer_list<int> stood, held;
    long long net;
  };
  auto line = [](int n) {
    PointState p;
    p.pointOn = true;
    p.point = n;
    return p;
  };
  // A default PointState has both points off, so comeOut serves as a state before the roll and as
  // the expected state after a point is closed.
  PointState comeOut, comeOn12;
  comeOn12.comePointOn = true;
  comeOn12.comePoint = 12;
  // A win or loss ends its pass and the kinds are gone through again from the top, which is why
  // the seven needs passes 0 to 3 for four stakes. Setting a point does not end a pass: in the
  // last case Don't Come Bar and Field both decide in pass 1. Nets are credit less stake, so Any
  // Seven on 5 adds 20 - 5 = 15.
  const RollCase cases[] = {
      {"a come-out 8 sets the point, Big 8 wins in that pass and Field waits",
       {{kBetPassLine, 10}, {kBetBig8, 20}, {kBetField, 5}},
       comeOut,
       3,
       5,
       {{kBetPassLine, 0, O::EstablishLinePoint, 0}, {kBetBig8, 0, O::Win, 20}},
       line(8),
       {},
       {kBetField},
       0},
      {"a seven with the point on: one decision a pass, in the fixed order",
       {{kBetPassLine, 10}, {kBetRec6, 10}, {kBetSeuen, 5}, {kBetField, 5}},
       line(6),
       3,
       4,
       {{kBetPassLine, 0, O::Lose, 0},
        {kBetRec6, 1, O::Lose, 0},
        {kBetSeuen, 2, O::Win, 20},
        {kBetField, 3, O::Lose, 0}},
       comeOut,
       {},
       {},
       -10 - 10 + 15 - 5},
      {"the point made: Pass Line stake back, Number 6 doubled, Hard 6 stands",
       {{kBetPassLine, 25}, {kBetRec6, 10}, {kBet9to1, 5}},
       line(6),
       2,
       4,
       {{kBetPassLine, 0, O::Win, 25}, {kBetRec6, 1, O::Win, 20}, {kBet9to1, 2, O::Lose, 0}},
       comeOut,
       {},
       {},
       0 + 10 - 5},
      {"nothing decided: every kind stands",
       {{kBetPassLine, 10}, {kBetRec8, 10}},
       line(6),
       2,
       3,
       {},
       line(6),
       {kBetPassLine, kBetRec8},
       {},
       0},
      {"Don't Come Bar on a 12 makes 12 its come point once Pass Line lost in the pass before",
       {{kBetPassLine, 10}, {kBetDontComeBar, 10}, {kBetField, 5}},
       comeOut,
       6,
       6,
       {{kBetPassLine, 0, O::Lose, 0}, {kBetDontComeBar, 1, O::EstablishComePoint, 0}, {kBetField, 1, O::Win, 5}},
       comeOn12,
       {},
       {},
       -10},
  };
  for (const RollCase& c : cases) {
    Stakes stakes{};
    for (auto [k, n] : c.stakes) stakes[k] = n;
    RollDecisions roll;
    decideRoll(stakes, c.before, c.left, c.right, roll);
    // A wrong count stops the test here, before the loop indexes the expected decisions with it.
    ASSERT_EQ(roll.count, static_cast<int>(c.decisions.size())) << c.what;
    for (int i = 0; i < roll.count; ++i) {
      const RollDecision& d = roll.list[i];
      EXPECT_EQ(d.kind, c.decisions[i].kind) << c.what << " #" << i;
      EXPECT_EQ(d.pass, c.decisions[i].pass) << c.what << " #" << i;
      EXPECT_EQ(d.outcome, c.decisions[i].outcome) << c.what << " #" << i;
      EXPECT_EQ(d.credited, c.decisions[i].credited) << c.what << " #" << i;
      EXPECT_EQ(d.stake, stakes[d.kind]) << c.what << " #" << i;
    }
    EXPECT_EQ(roll.after.pointOn, c.after.pointOn) << c.what;
    // The numbers are compared even when the flags are off, so closing a point must also set its
    // number back to 0.
    EXPECT_EQ(roll.after.point, c.after.point) << c.what;
    EXPECT_EQ(roll.after.comePointOn, c.after.comePointOn) << c.what;
    EXPECT_EQ(roll.after.comePoint, c.after.comePoint) << c.what;
    // Bit k stands for kind k. The kinds run from 1 to 24, so they fit in 32 bits, with bit 0
    // unused.
    uint32_t stood = 0, held = 0;
    for (int k : c.stood) stood |= 1u << k;
    for (int k : c.held) held |= 1u << k;
    EXPECT_EQ(roll.stood, stood) << c.what;
    EXPECT_EQ(roll.held, held) << c.what;
    EXPECT_EQ(roll.net, c.net) << c.what;
  }
}

namespace {

// The passes written plainly, kind by kind through decideBet: what the table's frames do.
void referenceRoll(const Stakes& stakes, const PointState& points, int left, int right, RollDecisions& out) {
  // The caller passes the same object for roll after roll, so everything left from the last one is
  // dropped first.
  out = RollDecisions();
  out.left = left;
  out.right = right;
  out.before = points;
  // Stakes leave this copy as they are decided, which keeps a later pass from deciding them again.
  out.standing = stakes;
  // A working copy that changes in mid-pass: a kind further down the order already reads the point
  // set or closed by one before it.
  PointState p = points;
  // passDecided begins true only to let the first pass in.
  bool passDecided = true, pointSet = false;
  uint32_t judged = 0, setters = 0;
  // Another pass follows while the last one won or lost a bet and no point was set. Each such pass
  // takes one stake away, so the loop must end.
  while (passDecided && !pointSet) {
    passDecided = false;
    // Cleared for every pass, so after the loop it names just the kinds reached in the last one.
    judged = 0;
    // The count includes a closing pass that decides nothing: a seven that settles four stakes
    // takes five passes, and a roll with no stakes takes one.
    const int pass = out.passes++;
    for (int k : kResolutionOrder) {
      const int stake = out.standing[k];
      // Zero and negative stakes hold nothing. Once a bet is won or lost, the rest of the order is
      // passed over without being marked as judged.
      if (stake <= 0 || passDecided) continue;
      judged |= 1u << k;
      const BetDecision d = decideBet(k, left, right, p);
      if (d.outcome == O::Stand) continue;
      RollDecision& r = out.list[out.count++];
      r.kind = k;
      r.pass = pass;
      r.outcome = d.outcome;
      r.stake = stake;
      // The stake is widened before the multiplication, so a large win cannot overflow an int. On
      // a loss credited keeps its 0, and the net below drops by the whole stake.
      if (d.outcome == O::Win) r.credited = static_cast<long long>(stake) * kindRules(k).multiplier;
      if (d.outcome == O::Win || d.outcome == O::Lose) {
        out.credited += r.credited;
        out.net += r.credited - stake;
        out.standing[k] = 0;
        passDecided = true;
      } else {
        (d.outcome == O::EstablishLinePoint ? p.pointOn : p.comePointOn) = true;
        (d.outcome == O::EstablishLinePoint ? p.point : p.comePoint) = left + right;
        // This stops further passes but not the current one. On a come-out 8 Pass Line sets the
        // point, Big 8 is still judged and wins, and that win is what leaves Field waiting.
        pointSet = true;
        setters |= 1u << k;
      }
      // Applied after the outcome, so the kind was judged with the point still on.
      if (d.clearLinePoint) p.pointOn = false, p.point = 0;
      if (d.clearComePoint) p.comePointOn = false, p.comePoint = 0;
      // Each decision keeps the points as they are once it has taken effect, not as the kind found
      // them.
      r.points = p;
    }
  }
  out.after = p;
  // Sorts the stakes left on the table. If the last pass ended without a win or loss, it reached
  // them all and none is held; held kinds arise when a pass both sets a point and decides a bet.
  for (int k = 1; k <= kBetKindCount; ++k) {
    if (out.standing[k] <= 0) continue;
    out.staked |= 1u << k;
    // A kind that set a point still has its stake and counts as staked, but it did act, so it
    // neither stood nor is held.
    if (setters >> k & 1) continue;
    (judged >> k & 1 ? out.stood : out.held) |= 1u << k;
  }
}

// Compares the numbers even where the flags are off, so a stale number behind a closed point
// counts as a difference.
bool samePoints(const PointState& a, const PointState& b) {
  return a.pointOn == b.pointOn && a.point == b.point && a.comePointOn == b.comePointOn && a.comePoint == b.comePoint;
}

}  // namespace

// decideRoll (and decideRollOutcome) against the plain passes on every roll and every point state the table can be in
// (and a few it cannot), for every set of the kinds that share points or meet in one pass and for
// random sets of all 24 kinds.
TEST(Rules, ARollsDecisionsMatchThePlainPassesEverywhere) {
  // Seven line points by eight come points, with 0 for off, give 56 states, and the two added
  // below make 58. The come list alone has 12, which Don't Come Bar can set.
  std::vector<PointState> states;
  for (int line : {0, 4, 5, 6, 8, 9, 10})
    for (int come : {0, 4, 5, 6, 8, 9, 10, 12}) states.push_back({line > 0, line, come > 0, come});
  states.push_back({true, 12, false, 0});  // points no rule sets
  states.push_back({false, 0, true, 3});
  const int kMeeting[] = {kBetPassLine, kBetDontPass, kBetCome, kBetDontComeBar,
                          kBetBig8,     kBetRec6,     kBet9to1, kBetField};
  std::vector<Stakes> sets;
  // Each bit of mask puts one of the eight kinds on the table, so all 256 combinations are played,
  // the empty table among them. The stakes run 1, 8, 15 up to 50; as no two are equal, a mix-up
  // between kinds shows in the sums.
  for (unsigned mask = 0; mask < 256; ++mask) {
    Stakes s{};
    for (int b = 0; b < 8; ++b)
      if (mask >> b & 1) s[kMeeting[b]] = 1 + b * 7;
    sets.push_back(s);
  }
  // The fixed seed gives the same random sets on every run, so a failure can be repeated. About
  // half the kinds get a stake from 1 to 1000.
  std::mt19937 rng(32);
  for (int n = 0; n < 600; ++n) {
    Stakes s{};
    for (int k = 1; k <= kBetKindCount; ++k)
      if (rng() % 2) s[k] = static_cast<int>(rng() % 1000) + 1;
    if (n % 10 == 0) s[1 + rng() % kBetKindCount] = -5;  // a negative stake holds nothing
    sets.push_back(s);
  }
  std::vector<std::pair<int, int>> dice;
  for (int l = 1; l <= 6; ++l)
    for (int r = 1; r <= 6; ++r) dice.push_back({l, r});
  // With the 36 real rolls this makes 37, so 856 sets and 58 states come to 1,836,976 rolls
  // compared.
  dice.push_back({0, 7});  // not dice: the rules are asked all the same
  long mismatches = 0;
  // All three are reused for every roll, so a field that a call fails to reset would carry over
  // and show as a mismatch.
  RollDecisions got, want, outcome;
  for (const Stakes& s : sets) {
    for (const PointState& p : states) {
      for (auto [l, r] : dice) {
        decideRoll(s, p, l, r, got);
        referenceRoll(s, p, l, r, want);
        // Totals come first. The lists are walked only if these agree, which ensures that both
        // hold got.count entries; what lies beyond the count is not compared.
        bool same = got.count == want.count && got.passes == want.passes && samePoints(got.after, want.after) &&
                    got.standing == want.standing && got.stood == want.stood && got.held == want.held &&
                    got.staked == want.staked && got.credited == want.credited && got.net == want.net &&
                    samePoints(got.before, want.before) && got.left == l && got.right == r;
        for (int i = 0; same && i < got.count; ++i) {
          const RollDecision &a = got.list[i], &b = want.list[i];
          same = a.kind == b.kind && a.pass == b.pass && a.outcome == b.outcome && a.stake == b.stake &&
                 a.credited == b.credited && samePoints(a.points, b.points);
        }
        // Without the list, the same outcome.
        decideRollOutcome(s, p, l, r, outcome);
        // The list is left out here, but the count and every total must still equal those of
        // decideRoll.
        same = same && outcome.count == got.count && outcome.passes == got.passes &&
               samePoints(outcome.after, got.after) && outcome.standing == got.standing && outcome.stood == got.stood &&
               outcome.held == got.held && outcome.staked == got.staked && outcome.credited == got.credited &&
               outcome.net == got.net;
        // The increment runs for each mismatch, so the total below stays complete while only the
        // first five are printed.
        if (!same && ++mismatches <= 5)
          ADD_FAILURE() << "dice " << l << "," << r << " point " << p.pointOn << "/" << p.point << " come "
                        << p.comePointOn << "/" << p.comePoint << ": " << got.count << " decisions, want "
                        << want.count;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}
