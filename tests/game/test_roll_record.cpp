// A roll's record from its decisions: each kind's outcome, credit, net and label, the roll's net,
// the line for kinds held back, and the history's ten rolls.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "RollRecord.h"

namespace {

using R = ResultOutcome;

// Credited counts the coins handed back, stake included, and net is what the roll changed: Any
// Seven on 10 credits 40 and nets 30. A kind that neither wins nor loses has 0 in both.
struct Want {
  int kind;
  R outcome;
  long long credited, net;
  const char* label;
};

// Zero stands for a point that is off. Flag and number come from the one argument, so they cannot
// disagree: points(0, 5) has the line off and a come point of 5.
PointState points(int point, int comePoint = 0) {
  PointState p;
  p.pointOn = point != 0;
  p.point = point;
  p.comePointOn = comePoint != 0;
  p.comePoint = comePoint;
  return p;
}

}  // namespace

// Results are compared by position, so a want list must follow the order recordRoll fills,
// whatever order the stakes are written in. In pointAfter and comePointAfter, 0 means that point
// is off.
TEST(RollRecord, EachKindHoldingCoinsGetsOneResultInTheOrderTheTableShowsThem) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<int, int>> stakes;
    int point, comePoint;
    int left, right;
    std::initializer_list<Want> want;
    long long net;
    int pointAfter, comePointAfter;
    const char* held;
  } cases[] = {
      {"a come-out 7: Pass Line returns its stake, Any Seven pays 4 for 1",
       {{kBetPassLine, 10}, {kBetSeuen, 10}},
       0,
       0,
       3,
       4,
       {{kBetPassLine, R::Win, 10, 0, "Stake back"}, {kBetSeuen, R::Win, 40, 30, "+30"}},
       30,
       0,
       0,
       ""},
      {"a seven out: every number and the line lose",
       {{kBetPassLine, 25}, {kBetRec6, 10}, {kBetField, 5}},
       6,
       0,
       1,
       6,
       {{kBetPassLine, R::Lose, 0, -25, "-25"}, {kBetRec6, R::Lose, 0, -10, "-10"}, {kBetField, R::Lose, 0, -5, "-5"}},
       -40,
       0,
       0,
       ""},
      {"a come-out 8: the point is set, Big 8 is paid and the Field waits",
       {{kBetPassLine, 10}, {kBetBig8, 10}, {kBetField, 10}},
       0,
       0,
       5,
       3,
       {{kBetPassLine, R::Establish, 0, 0, "Point 8"},
        {kBetBig8, R::Win, 10, 0, "Stake back"},
        {kBetField, R::Held, 0, 0, "Held for next roll"}},
       0,
       8,
       0,
       "Field waits for the next roll"},
      {"a Come moves to its number, the place bet there stands",
       {{kBetCome, 10}, {kBetRec6, 10}},
       4,
       0,
       2,
       3,
       {{kBetCome, R::Establish, 0, 0, "Come point 5"}, {kBetRec6, R::Stand, 0, 0, ""}},
       0,
       4,
       5,
       ""},
      {"a Don't Come Bar makes 12 its come point",
       {{kBetDontComeBar, 20}},
       9,
       0,
       6,
       6,
       {{kBetDontComeBar, R::Establish, 0, 0, "Come point 12"}},
       0,
       9,
       12,
       ""},
      {"the hard 8 pays 9 for 1, Number 8 2 for 1, the point is made",
       {{kBetPassLine, 10}, {kBetRec8, 10}, {kBet9to1_1, 5}},
       8,
       0,
       4,
       4,
       {{kBetPassLine, R::Win, 10, 0, "Stake back"},
        {kBetRec8, R::Win, 20, 10, "+10"},
        {kBet9to1_1, R::Win, 45, 40, "+40"}},
       50,
       0,
       0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The empty braces zero every slot, so a kind the case leaves out holds no stake.
    Stakes stakes{};
    for (auto [k, s] : c.stakes) stakes[k] = s;
    const RollRecord r = recordRoll(stakes, points(c.point, c.comePoint), c.left, c.right);
    EXPECT_EQ(r.left, c.left);
    EXPECT_EQ(r.right, c.right);
    EXPECT_EQ(r.before.point, c.point);
    // The number is read only behind its flag, so a point that is off compares as 0 whatever
    // number it still carries.
    EXPECT_EQ(r.after.pointOn ? r.after.point : 0, c.pointAfter);
    EXPECT_EQ(r.after.comePointOn ? r.after.comePoint : 0, c.comePointAfter);
    // This has to stop the test on a mismatch, because the loop below indexes results by the
    // expected count.
    ASSERT_EQ(r.count, static_cast<int>(c.want.size()));
    long long sum = 0;
    int i = 0;
    for (const Want& w : c.want) {
      const KindResult& k = r.results[static_cast<size_t>(i++)];
      SCOPED_TRACE(kindRules(w.kind).key);
      EXPECT_EQ(k.kind, w.kind);
      EXPECT_EQ(k.stake, stakes[w.kind]);
      EXPECT_EQ(k.outcome, w.outcome) << outcomeWord(k.outcome);
      EXPECT_EQ(k.credited, w.credited);
      EXPECT_EQ(k.net, w.net);
      EXPECT_EQ(resultLabel(k), w.label);
      // Addresses are compared, so find must point into this very record and not at a copy with
      // equal values.
      EXPECT_EQ(r.find(w.kind), &k);
      sum += k.net;
    }
    EXPECT_EQ(r.net, c.net);
    // For the seven out this is -25 - 10 - 5 = -40.
    EXPECT_EQ(sum, r.net) << "the roll's net is its results' sum";
    EXPECT_EQ(heldLine(r), c.held);
  }
}

TEST(RollRecord, WordsAndTheHistoryOfTenRolls) {
  for (R o : {R::Win, R::Lose, R::Establish, R::Held, R::Stand}) {
    // Starting at Stand means the first four words can match only if the call really wrote its
    // result.
    R back = R::Stand;
    ASSERT_TRUE(outcomeFromWord(outcomeWord(o), back));
    EXPECT_EQ(back, o);
  }
  R unused;
  EXPECT_FALSE(outcomeFromWord("push", unused));
  EXPECT_EQ(netText(50), "+50");
  EXPECT_EQ(netText(-10), "-10");
  EXPECT_EQ(netText(0), "even");

  // The dice below make 6 on a come-out. The stakes are filled in another order than the line
  // names them, which shows that the wording takes its order from the table.
  Stakes stakes{};
  stakes[kBetField] = 10;
  stakes[kBetBig6] = 10;
  stakes[kBetPassLine] = 10;
  stakes[kBetCraps] = 10;
  EXPECT_EQ(heldLine(recordRoll(stakes, points(0), 4, 2)), "Any Craps and Field wait for the next roll")
      << "Pass Line sets 6 and Big 6 is paid in the one pass: the kinds after Big 6 wait";
  stakes[kBetSeuen] = 10;
  EXPECT_EQ(heldLine(recordRoll(stakes, points(0), 4, 2)), "Any Seven, Any Craps and Field wait for the next roll");
  // The Hard 6 stake is the fourth kind waiting, which moves the line from names to a number.
  stakes[kBet9to1] = 10;
  EXPECT_EQ(heldLine(recordRoll(stakes, points(0), 4, 2)), "4 bets wait for the next roll")
      << "more than three are counted, so the call keeps to one line";

  RollHistory h;
  // No stakes are needed, as the left die alone tells the rolls apart. Thirteen pushes into ten
  // places drop i = 0 to 2, so the oldest kept is i = 3 with left 4, and the newest is i = 12 with
  // left 1.
  for (int i = 0; i < 13; ++i) h.push(recordRoll(Stakes{}, points(0), 1 + i % 6, 1));
  ASSERT_EQ(h.count, RollHistory::kHistoryRolls);
  EXPECT_EQ(h.rolls[0].left, 1 + 3 % 6) << "the three oldest went";
  EXPECT_EQ(h.newest().left, 1 + 12 % 6);
}
