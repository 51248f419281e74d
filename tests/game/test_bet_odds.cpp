// What the stakes are worth: the exact figures against values worked here from the dice, the
// joint figure against a simulation, and one roll's resolution against the table itself.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "BetOdds.h"
#include "TableFixture.h"

using testing_support::TableFixture;

namespace {

// Ways to throw each total with two dice.
double ways(int total) { return 6 - std::abs(total - 7); }
double chance(int total) { return ways(total) / 36; }
// The chance that `total` comes before a 7 once neither has been thrown.
double beforeSeven(int total) { return ways(total) / (ways(total) + 6); }

PointState comeOut() { return {}; }
PointState linePoint(int n) {
  PointState p;
  p.pointOn = true;
  p.point = n;
  return p;
}
PointState comePoint(int n) {
  PointState p;
  p.comePointOn = true;
  p.comePoint = n;
  return p;
}

const int kPoints[] = {4, 5, 6, 8, 9, 10};

// One roll through the rules' decisions: the points and stakes it leaves, and its net.
struct RollOutcome {
  PointState points;
  Stakes stakes{};
  int64_t net = 0;
};
RollOutcome resolveRoll(const PointState& points, const Stakes& stakes, int left, int right) {
  RollDecisions roll;
  decideRoll(stakes, points, left, right, roll);
  return {roll.after, roll.standing, roll.net};
}

}  // namespace

TEST(BetOdds, OneCoinAloneMatchesValuesWorkedFromTheDice) {
  // Pass Line returns the stake alone: its return is the chance it wins.
  double passLine = chance(7) + chance(11);
  for (int n : kPoints) passLine += chance(n) * beforeSeven(n);
  // Don't Pass wins on a come-out 2, 3 or 12 here, and on a 7 before the point.
  double dontPass = chance(2) + chance(3) + chance(12);
  for (int n : kPoints) dontPass += chance(n) * (1 - beforeSeven(n));
  // Don't Come Bar wins on a come-out 2 or 3; a 12 becomes its come point.
  double dontComeBar = chance(2) + chance(3);
  for (int n : {4, 5, 6, 8, 9, 10, 12}) dontComeBar += chance(n) * (1 - beforeSeven(n));

  struct {
    const char* what;
    int kind;
    PointState points;
    double expected;
  } cases[] = {
      {"Pass Line, come-out", kBetPassLine, comeOut(), passLine},
      {"Pass Line, point 6", kBetPassLine, linePoint(6), 5.0 / 11},
      {"Pass Line, point 4", kBetPassLine, linePoint(4), 3.0 / 9},
      {"Don't Pass, come-out", kBetDontPass, comeOut(), dontPass},
      {"Don't Pass, point 4", kBetDontPass, linePoint(4), 6.0 / 9},
      {"Come, come-out (the line point does not count)", kBetCome, linePoint(6), passLine},
      {"Come, come point 5", kBetCome, comePoint(5), 4.0 / 10},
      {"Don't Come Bar, come-out", kBetDontComeBar, comeOut(), dontComeBar},
      {"Don't Come Bar, come point 12", kBetDontComeBar, comePoint(12), 6.0 / 7},
      // Field returns the stake alone on 2, 3, 4, 9, 10, 11 and 12 (16 ways).
      {"Field", kBetField, comeOut(), 16.0 / 36},
      {"Field with a point on", kBetField, linePoint(9), 16.0 / 36},
      {"Big6", kBetBig6, comeOut(), 5.0 / 11},
      // Number 6 returns twice the stake on a 6 before a 7.
      {"Number 6", kBetRec6, comeOut(), 2 * 5.0 / 11},
      {"Number 4", kBetRec4, linePoint(4), 2 * 3.0 / 9},
      // Any Seven returns four times the stake on 6 ways in 36.
      {"Any Seven", kBetSeuen, comeOut(), 4 * 6.0 / 36},
      // Hard 6 returns nine times on 3-3, before the four easy sixes and the six sevens.
      {"Hard 6", kBet9to1, comeOut(), 9 * 1.0 / 11},
      {"Hard 4", kBet7to1, comeOut(), 7 * 1.0 / 9},
      {"One time 12", kBet30to1_1, comeOut(), 30 * 1.0 / 36},
      {"C and E", kBetCE, comeOut(), 7 * 4.0 / 36},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(expectedReturn(c.kind, c.points), c.expected, 1e-12);
    Stakes ten{};
    ten[c.kind] = 10;
    EXPECT_NEAR(expectedNet(c.points, ten), 10 * (c.expected - 1), 1e-10) << "net of 10 coins";
  }
  EXPECT_NEAR(passLine, 244.0 / 495, 1e-15) << "the worked value itself";
}

TEST(BetOdds, OneRollFollowsTheTablesPasses) {
  // Come-out 8: Pass Line establishes 8 and Big8 wins in the same pass; no further pass, so
  // Field keeps its stake for the next roll.
  Stakes s{};
  s[kBetPassLine] = 10;
  s[kBetBig8] = 10;
  s[kBetField] = 10;
  RollOutcome r = resolveRoll(comeOut(), s, 3, 5);
  EXPECT_EQ(r.points.point, 8);
  EXPECT_EQ(r.stakes[kBetBig8], 0);
  EXPECT_EQ(r.stakes[kBetField], 10);
  EXPECT_EQ(r.net, 0) << "Big8 returns its stake alone";

  // Point 6, roll 6: Pass Line wins and clears; Don't Pass, judged later as on a come-out,
  // establishes 6 again.
  s = {};
  s[kBetPassLine] = 10;
  s[kBetDontPass] = 10;
  r = resolveRoll(linePoint(6), s, 3, 3);
  EXPECT_EQ(r.stakes[kBetPassLine], 0);
  EXPECT_EQ(r.stakes[kBetDontPass], 10);
  EXPECT_TRUE(r.points.pointOn);
  EXPECT_EQ(r.points.point, 6);
}

TEST(BetOdds, TheMeterAgreesWithASimulationOfAMillionRolls) {
  // Kinds that meet: both line kinds, both come kinds on the shared come point, a number and its
  // hard way, Big8, Field and one-roll kinds that a point established first may hold back.
  Stakes stakes{};
  stakes[kBetPassLine] = 10;
  stakes[kBetDontPass] = 5;
  stakes[kBetCome] = 4;
  stakes[kBetDontComeBar] = 3;
  stakes[kBetBig8] = 6;
  stakes[kBetRec4] = 2;
  stakes[kBet7to1] = 2;
  stakes[kBetField] = 4;
  stakes[kBetSeuen] = 1;
  stakes[kBetCE] = 1;
  for (const PointState& start : {comeOut(), linePoint(5)}) {
    SCOPED_TRACE(start.pointOn ? "point 5" : "come-out");
    const double exact = expectedNet(start, stakes);
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> die(1, 6);
    long rolls = 0, rounds = 0;
    double sum = 0, sumSquares = 0;
    while (rolls < 1000000) {
      // One round: the stakes from the start until every one is decided.
      RollOutcome t;
      t.points = start;
      t.stakes = stakes;
      int64_t net = 0;
      bool standing = true;
      while (standing) {
        const int left = die(rng), right = die(rng);
        t = resolveRoll(t.points, t.stakes, left, right);
        net += t.net;
        ++rolls;
        standing = false;
        for (int k = 1; k <= kBetKindCount; ++k) standing = standing || t.stakes[k] > 0;
      }
      sum += static_cast<double>(net);
      sumSquares += static_cast<double>(net) * static_cast<double>(net);
      ++rounds;
    }
    const double mean = sum / rounds;
    const double error = std::sqrt((sumSquares / rounds - mean * mean) / rounds);
    EXPECT_LT(std::abs(mean - exact), 4 * error)
        << "exact " << exact << ", simulated " << mean << " +- " << error << " over " << rounds << " rounds";
    EXPECT_LT(error, 0.05) << "the simulation is too short to tell";
  }
}

TEST(BetOdds, OneRollResolvesAsTheTableDoes) {
  // The same stakes and roll on the table screen and through decideRoll: what stays, the points
  // and the bankroll afterwards agree. The line kinds take bets with no point on, the numbers and
  // the come kinds with one on, so those are booked after the point is set.
  struct Stake {
    int kind, amount;
  };
  struct {
    const char* what;
    std::vector<Stake> comeOutStakes;
    int point;
    std::vector<Stake> pointStakes;
    int left, right;
  } cases[] = {
      // Pass Line establishes 4 and Hard 4 wins in the same pass; Any Craps waits for the next roll.
      {"come-out hard 4", {{kBetPassLine, 10}, {kBet7to1, 5}, {kBetCraps, 5}, {kBetBig6, 5}}, 0, {}, 2, 2},
      // Come establishes 4; Don't Come Bar, judged in the same pass with that come point, loses
      // and clears it; Field waits.
      {"come point 4 on both come kinds", {}, 6, {{kBetCome, 5}, {kBetDontComeBar, 5}, {kBetField, 5}}, 1, 3},
      // Pass Line wins and clears the point; Don't Pass then establishes 6 again.
      {"point 6, roll 6", {{kBetPassLine, 10}, {kBetDontPass, 10}}, 6, {{kBetRec6, 5}, {kBetSeuen, 5}}, 3, 3},
      {"point 9, seven out", {{kBetPassLine, 10}, {kBetDontPass, 5}}, 9, {{kBetBig6, 5}, {kBetRec9, 5}}, 3, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TableFixture f;
    Stakes stakes{};
    for (const Stake& s : c.comeOutStakes) f.book(s.kind, s.amount), stakes[s.kind] = s.amount;
    if (c.point) f.establishPoint(c.point);
    for (const Stake& s : c.pointStakes) f.book(s.kind, s.amount), stakes[s.kind] = s.amount;
    const PointState before{f.view().pointOn, f.view().point, f.view().comePointOn, f.view().comePoint};
    const RollOutcome expected = resolveRoll(before, stakes, c.left, c.right);
    const int balance = f.view().balance;
    f.rollTo(c.left, c.right);
    f.resolve();
    f.framesUntil([&] { return !f.view().settling; });
    f.host.frames(10);
    const PlayLayer::TableView v = f.view();
    int64_t returned = expected.net;
    for (int k = 1; k <= kBetKindCount; ++k) {
      EXPECT_EQ(v.ledger[k], expected.stakes[k]) << "kind " << k;
      returned += stakes[k] - expected.stakes[k];
    }
    EXPECT_EQ(v.pointOn, expected.points.pointOn);
    EXPECT_EQ(v.point, expected.points.point);
    EXPECT_EQ(v.comePointOn, expected.points.comePointOn);
    EXPECT_EQ(v.comePoint, expected.points.comePoint);
    EXPECT_EQ(v.balance - balance, returned);
  }
}
