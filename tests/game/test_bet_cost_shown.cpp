// What a bet costs, as the player reads it: the dialog's line for one coin and the table's meter
// of the expected net result, with figures worked out by hand, and where both sit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BetOdds.h"
#include "DlgNode.h"
#include "TableFixture.h"

using namespace engine;
using testing_support::TableFixture;

namespace {

// A node's box in its parent's space.
Rect box(const Node* n) {
  const Size s = n->getContentSize();
  const float w = s.width * n->getScaleX(), h = s.height * n->getScaleY();
  const Point p = n->getPosition(), a = n->getAnchorPoint();
  return Rect(p.x - a.x * w, p.y - a.y * h, w, h);
}
bool overlap(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}
bool inside(const Rect& inner, const Rect& outer) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

// A label's text with its line breaks as spaces.
std::string oneLine(const Label* label) {
  std::string text = label->getString();
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Kinds whose areas take bets only with the line point on (the others: with it off, or always).
bool needsPoint(int k) { return k == kBetCome || k == kBetDontComeBar || (k >= kBetRec4 && k <= kBetRec10); }

const DlgNode* openDialog(TableFixture& f, int kind) {
  f.tapAt(f.view().spots[kind]);
  return f.view().dialog;
}

}  // namespace

TEST(BetCost, DialogLineForOneCoinFromThePointState) {
  // Worked by hand: Pass Line returns its stake alone, so a coin comes back as its chance to win,
  // 8/36 + 2 (3/36 3/9 + 4/36 4/10 + 5/36 5/11) = 244/495 = 0.4929.
  struct {
    int kind, point;
    const char* line;
  } cases[] = {
      {kBetPassLine, 0, "House edge 50.7%: a coin staked here comes back as 0.49 on average"},
      // 4/36 + 2 (3/36 6/9 + 4/36 6/10 + 5/36 6/11) = 251/495: the come-out 12 wins here.
      {kBetDontPass, 0, "House edge 49.3%: a coin staked here comes back as 0.51 on average"},
      // 16 ways in 36, the stake alone.
      {kBetField, 0, "House edge 55.6%: a coin staked here comes back as 0.44 on average"},
      // Twice the stake on 5 ways before 6 sevens; the line point does not matter.
      {kBetRec6, 4, "House edge 9.1%: a coin staked here comes back as 0.91 on average"},
      // Four times the stake, 6 ways in 36.
      {kBetSeuen, 0, "House edge 33.3%: a coin staked here comes back as 0.67 on average"},
      // A come-out for the come point even with the line point on: as Pass Line.
      {kBetCome, 6, "House edge 50.7%: a coin staked here comes back as 0.49 on average"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(betKind(c.kind).name);
    TableFixture f;
    if (c.point) f.establishPoint(c.point);
    const DlgNode* d = openDialog(f, c.kind);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->m_pCostLabel, nullptr);
    EXPECT_EQ(oneLine(d->m_pCostLabel), c.line);
  }
}

// Beside stakes of kinds that share its points, one more coin does something else than a coin
// alone: the line says what it changes the table's expected net result by, from the meter's code.
TEST(BetCost, DialogLineBesideStakesSharingThePointsSaysWhatOneMoreCoinChanges) {
  PointState points;
  points.pointOn = true;
  points.point = 6;
  points.comePointOn = true;
  points.comePoint = 8;
  Stakes stakes{};
  stakes[kBetPassLine] = 10;
  stakes[kBetCome] = 10;
  // Worked by hand: the Don't Come Bar coin on come point 8 (line point 6) comes back as 30/121.
  Stakes more = stakes;
  more[kBetDontComeBar] = 1;
  EXPECT_NEAR(expectedNet(points, more) - expectedNet(points, stakes), 30.0 / 121 - 1, 1e-12);
  EXPECT_EQ(DlgNode::costText(kBetDontComeBar, points, stakes), "One more coin here: -0.75 coins on average");
  // Alone (or beside kinds it does not share a point with) the coin-alone line stays.
  const Stakes none{};
  const std::string alone = DlgNode::costText(kBetDontComeBar, points, none);
  EXPECT_EQ(alone.rfind("House edge ", 0), 0u) << alone;
  Stakes field{};
  field[kBetField] = 50;
  EXPECT_EQ(DlgNode::costText(kBetDontComeBar, points, field), alone);
  EXPECT_EQ(DlgNode::costText(kBetField, points, stakes).rfind("House edge ", 0), 0u);

  // The table's dialog reads the stakes on the table.
  TableFixture f;
  f.book(kBetPassLine, 10);
  f.book(kBetField, 10);
  const DlgNode* d = openDialog(f, kBetDontPass);
  ASSERT_NE(d, nullptr);
  Stakes onTable{};
  onTable[kBetPassLine] = 10;
  onTable[kBetField] = 10;
  const std::string want = DlgNode::costText(kBetDontPass, PointState{}, onTable);
  EXPECT_EQ(want.rfind("One more coin here: ", 0), 0u) << "Don't Pass shares the line point: " << want;
  EXPECT_EQ(oneLine(d->m_pCostLabel), want);
}

TEST(BetCost, DialogLineFitsThePanelBesideEveryOtherPart) {
  for (const Size& size : {Size(1024, 768), Size(1600, 900)}) {
    for (int k = 1; k <= kBetKindCount; ++k) {
      SCOPED_TRACE(std::to_string(static_cast<int>(size.width)) + " wide, " + betKind(k).name);
      testing_support::TableOptions o;
      o.size = size;
      TableFixture f(o);
      if (needsPoint(k)) f.establishPoint(6);
      const DlgNode* d = openDialog(f, k);
      ASSERT_NE(d, nullptr);
      const Rect line = box(d->m_pCostLabel);
      EXPECT_TRUE(inside(line, box(d->m_pBackground))) << "inside the panel";
      // Readable: no smaller than the rule above it (two lines rather than a shrunk one).
      EXPECT_GE(d->m_pCostLabel->getFontSize() * d->m_pCostLabel->getScaleY(),
                d->m_pRuleLabel->getFontSize() * d->m_pRuleLabel->getScaleY() - 1e-4f);
      EXPECT_LE(std::count(d->m_pCostLabel->getString().begin(), d->m_pCostLabel->getString().end(), '\n'), 1);
      EXPECT_FALSE(overlap(line, box(d->m_pTitleLabel)));
      // The content sits at the dialog's origin while it does not bounce.
      for (const Node* n : d->m_pContent->getChildren()) {
        if (n == d->m_pCostLabel) continue;
        if (n->getChildren().empty()) {
          EXPECT_FALSE(overlap(line, box(n))) << "over a content node at " << n->getPositionY();
        } else {  // a menu at the origin: its items
          for (const Node* item : n->getChildren()) EXPECT_FALSE(overlap(line, box(item))) << "over a button";
        }
      }
    }
  }
}

TEST(BetCost, MeterShowsTheExpectedNetOfTheStakesAndFollowsThePoint) {
  TableFixture f;
  const Label* meter = f.view().expectedMeter;
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(meter->getString(), "Expected: 0.0 coins");
  f.book(kBetPassLine, 25);
  // 25 (244/495 - 1) = -12.68
  EXPECT_EQ(meter->getString(), "Expected: -12.7 coins");
  f.book(kBetField, 10);
  // Field is decided on the come-out whatever Pass Line does: 10 (16/36 - 1) = -5.56 more.
  EXPECT_EQ(meter->getString(), "Expected: -18.2 coins");
  // A 6 sets the point and loses Field: 25 on a 6 before a 7, 25 (5/11 - 1) = -13.64.
  f.rollTo(2, 4);
  f.framesUntil([&] { return !f.view().settling; });
  f.host.frame();
  EXPECT_EQ(f.view().point, 6);
  EXPECT_EQ(f.view().ledger[kBetField], 0);
  EXPECT_EQ(meter->getString(), "Expected: -13.6 coins");
}

TEST(BetCost, MeterHoldsItsFigureWhileAWinIsPaid) {
  // While Number 6's payout runs, its counter holds twice the stake for about a second; that is
  // not a stake, so the meter keeps the figure it had until the payout is over.
  TableFixture f;
  f.establishPoint(6);
  f.book(kBetRec6, 10);
  const Label* meter = f.view().expectedMeter;
  EXPECT_EQ(meter->getString(), "Expected: -0.9 coins");  // 10 (2 x 5/11 - 1)
  f.rollTo(3, 3);
  bool doubled = false;
  for (int i = 0; i < 600 && (f.view().state != kGameStateBet || f.view().settling); ++i) {
    doubled = doubled || f.view().ledger[kBetRec6] == 20;
    EXPECT_EQ(meter->getString(), "Expected: -0.9 coins") << "frame " << i;
    f.host.frame();
  }
  EXPECT_TRUE(doubled) << "the payout was seen";
  f.host.frame();  // the meter is refreshed before the resolution's step of a frame
  EXPECT_EQ(meter->getString(), "Expected: 0.0 coins");
}

TEST(BetCost, MeterSitsOnTheTopBarClearOfTheFeltAndTheButtons) {
  for (const Size& size : {Size(1024, 768), Size(1600, 900), Size(800, 600)}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(size.width)) + " wide");
    testing_support::TableOptions o;
    o.size = size;
    TableFixture f(o);
    f.book(kBetPassLine, 20000);  // the whole first bankroll: a wide figure
    const PlayLayer::TableView v = f.view();
    EXPECT_EQ(v.expectedMeter->getString(), "Expected: -10141.4 coins");
    const Rect meter = box(v.expectedMeter);
    EXPECT_TRUE(inside(meter, Rect(0, 0, size.width, size.height)));
    EXPECT_FALSE(overlap(meter, box(v.felt)));
    EXPECT_FALSE(overlap(meter, box(v.bankrollLabel)));
    EXPECT_FALSE(overlap(meter, box(v.pauseButton)));
    EXPECT_FALSE(overlap(meter, box(v.pointPuck)));
  }
}
