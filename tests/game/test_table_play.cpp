// The play loop: whole-roll timelines, throw kinematics, stacks, the rack, conservation of coins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "DlgNode.h"
#include "TableFixture.h"
#include "engine/Random.h"

using namespace engine;
using testing_support::TableFixture;

namespace {
int countOf(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}
}  // namespace

TEST(PlayLoop, ComeOutSevenPaysPassLineThenAnySevenThenFieldLoses) {
  TableFixture f;
  f.book(kBetPassLine, 25);
  f.book(kBetSeuen, 5);
  f.book(kBetField, 10);
  const int before = f.view().balance;
  f.rollTo(3, 4);
  ASSERT_EQ(f.view().state, kGameStateResult);
  // Pass Line: stake returned alone, 2.0 s after the dice stopped (the settle frame is t = 0).
  EXPECT_EQ(f.framesUntil([&] { return f.view().balance != before; }), 120);
  EXPECT_EQ(f.view().balance, before + 25);
  // Any Seven: 4 x 5 at 138 + 126 frames (about 4.4 s).
  EXPECT_EQ(f.framesUntil([&] { return f.view().balance != before + 25; }), 144);
  EXPECT_EQ(f.view().balance, before + 45);
  // Field loses (0.5 s sequence from 4.6 s); the lose stack shows 10 until the resolution ends.
  EXPECT_EQ(f.framesUntil([&] { return f.view().loseStack != nullptr; }), 42);
  EXPECT_EQ(f.view().loseStack->getImage(), "Play_Bet button_5_1-ipad.png");
  EXPECT_EQ(f.view().ledger[kBetField], 0);
  EXPECT_EQ(f.view().state, kGameStateResult);
  f.host.frame();
  EXPECT_EQ(f.view().state, kGameStateBet) << "one frame after the last sequence";
  EXPECT_EQ(f.view().loseStack, nullptr);
  EXPECT_EQ(f.view().losing, 0);
  EXPECT_EQ(g_betType, 0);
  EXPECT_EQ(f.view().probe, Point(-31, -31)) << "the touch probe is parked off the table";
  EXPECT_EQ(Settings::shared().getFloat(kSettingCoins), static_cast<float>(before + 45));
}

TEST(PlayLoop, ComeOutTwoLosesPassLineThenPaysOneTimeTwo) {
  TableFixture f;
  f.book(kBetPassLine, 10);
  f.book(kBet30to1, 10);
  const int before = f.view().balance;
  f.rollTo(1, 1);
  f.resolve();
  EXPECT_EQ(f.view().balance, before + 300);
  EXPECT_EQ(f.view().ledger[kBetPassLine], 0);
  EXPECT_EQ(f.view().ledger[kBet30to1], 0);
}

TEST(PlayLoop, ComeOutEightSetsThePointAndPaysBig8InTheSamePass) {
  TableFixture f;
  f.book(kBetPassLine, 10);
  f.book(kBetBig8, 10);
  f.book(kBetField, 10);
  const int before = f.view().balance;
  f.rollTo(3, 5);
  EXPECT_EQ(f.view().state, kGameStateBet) << "the point puts the table back at once";
  EXPECT_TRUE(f.view().pointOn);
  EXPECT_EQ(f.view().point, 8);
  EXPECT_EQ(f.view().pointPuck->getImage(), "Play_ON-ipad.png");
  EXPECT_EQ(f.view().pointPuck->getPosition(), f.view().spots[kBetRec8]);
  f.host.frames(200);
  EXPECT_EQ(f.view().balance, before + 10) << "Big8 returns its stake";
  EXPECT_EQ(f.view().ledger[kBetField], 10) << "Field not evaluated on this roll";
  EXPECT_EQ(f.view().ledger[kBetPassLine], 10);
}

TEST(PlayLoop, PointSixWithPassLineAndDontPass) {
  // 10 on Pass Line and 10 on Don't Pass, then one roll.
  struct {
    const char* what;
    int pointBefore, left, right;
    bool betAtOnce;  // the table takes bets again in the settle frame
    int gain;        // balance after the resolution minus balance before the roll
    int passLine, dontPass, pointAfter;
  } cases[] = {
      // Pass Line establishes 6 and Don't Pass, judged with that point, loses on it in the same
      // pass (and, deciding with the point on, clears it again).
      {"come-out 6", 0, 2, 4, true, 0, 10, 0, 0},
      // Pass Line returns 10 and clears the point; about 2.3 s later Don't Pass is judged as on a
      // come-out roll, establishes 6 again and keeps its stake.
      {"point 6, roll 6", 6, 3, 3, false, 10, 0, 10, 6},
      // Pass Line loses and clears; Don't Pass is judged as on a come-out and loses on 7.
      {"point 6, roll 7", 6, 3, 4, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TableFixture f;
    f.book(kBetPassLine, 10);
    f.book(kBetDontPass, 10);
    if (c.pointBefore) f.establishPoint(c.pointBefore);
    const int before = f.view().balance;
    f.rollTo(c.left, c.right);
    EXPECT_EQ(f.view().state == kGameStateBet, c.betAtOnce);
    if (c.betAtOnce) {
      EXPECT_EQ(f.view().ledger[kBetDontPass], 0) << "decided in the settle frame";
      f.host.frames(60);
      EXPECT_EQ(f.view().losing, 10) << "the lose stack shows Don't Pass's 10";
    }
    f.resolve();
    f.framesUntil([&] { return !f.view().settling; });
    f.host.frames(10);
    EXPECT_EQ(f.view().balance, before + c.gain);
    EXPECT_EQ(f.view().ledger[kBetPassLine], c.passLine);
    EXPECT_EQ(f.view().ledger[kBetDontPass], c.dontPass);
    EXPECT_EQ(f.view().pointOn, c.pointAfter != 0);
    EXPECT_EQ(f.view().point, c.pointAfter);
    EXPECT_EQ(f.view().pointPuck->getImage(), c.pointAfter ? "Play_ON-ipad.png" : "Play_OFF-ipad.png");
  }
}

TEST(PlayLoop, TwoLossesShowALoseStackOfTheirSumUntilTheEnd) {
  TableFixture f;
  f.book(kBetField, 25);
  f.book(kBetSeuen, 10);
  f.rollTo(2, 6);  // 8: Field and Any Seven lose
  // Any Seven's 10 goes first (0.5 s), then Field's 25 (another 0.5 s).
  EXPECT_EQ(f.framesUntil([&] { return f.view().loseStack != nullptr; }, 100), 30);
  EXPECT_EQ(f.view().loseStack->getImage(), "Play_Bet button_5_1-ipad.png");
  EXPECT_EQ(
      f.framesUntil(
          [&] { return f.view().losing == 35 && f.view().loseStack->getImage() == "Play_Bet button_25_1-ipad.png"; },
          100),
      30);
  f.resolve();
  EXPECT_EQ(f.view().loseStack, nullptr);
}

TEST(PlayLoop, NoBetsEndTheResolutionInTheSettleFrame) {
  TableFixture f;
  f.rollTo(2, 3);
  // The first pass found nothing and no sequence finished since the last pass.
  EXPECT_EQ(f.view().state, kGameStateBet);
  f.host.frame();
  EXPECT_TRUE(f.view().leftLitFace->isVisible());
  EXPECT_EQ(f.view().leftLitFace->getImage(), "Play_Dice2_on-ipad.png");
  EXPECT_EQ(f.view().rightLitFace->getImage(), "Play_Dice3_on-ipad.png");
  EXPECT_FALSE(f.view().leftDie->isVisible());
  // The dice slide home 1.0 s later in 0.5 s.
  f.host.frames(90);
  EXPECT_EQ(f.view().leftDie->getPosition(), f.view().leftDieHome);
  EXPECT_EQ(f.view().leftLitFace->getPosition(), f.view().leftDieHome);
}

TEST(PlayLoop, ThrowKinematics) {
  TableFixture f;
  f.pickUp();
  EXPECT_TRUE(f.view().throwButton->isVisible());
  EXPECT_TRUE(f.view().diceRing->isVisible());
  EXPECT_FALSE(f.view().rackChips[0]->isVisible());
  // The button aims with the random value the frame step drew before the press: 7 picks aim 1.
  const Point button = TableFixture::onScreen(f.view().throwButton);
  Random::script({7});
  f.host.touchDown(button.x, button.y);
  f.host.frame();
  const Point start = f.view().leftDie->getPosition();
  f.host.touchUp(button.x, button.y);
  f.host.frame();  // thrown, and the roll's first frame
  EXPECT_FLOAT_EQ(f.view().throwSpeed.x, -1.55f);
  EXPECT_FLOAT_EQ(f.view().throwSpeed.y, 7.5f);
  EXPECT_FLOAT_EQ(f.view().leftDieSpeed.x, -1.25f);
  EXPECT_FLOAT_EQ(f.view().leftDieSpeed.y, 7.5f);
  EXPECT_FLOAT_EQ(f.view().rightDieSpeed.x, -1.85f);
  EXPECT_FLOAT_EQ(f.view().rightDieSpeed.y, 5.0f);
  // Constant speed for 60 frames (no wall is reached at this aim).
  EXPECT_NEAR(f.view().leftTumble->getScale(), 0.1f, 1e-5) << "first roll grows from 0.1";
  f.host.frames(59);
  EXPECT_NEAR(f.view().leftDie->getPositionX(), start.x - 1.25f * 60, 1e-2);
  EXPECT_FLOAT_EQ(f.view().leftTumble->getScale(), 1.f);
  int rightStop = 0, leftStop = 0;
  for (int frame = 61; frame < 200 && f.view().state == kGameStateRoll; ++frame) {
    f.host.frame();
    if (!rightStop && f.view().rightDieSpeed.x == 0) rightStop = frame;
    if (!leftStop && f.view().leftDieSpeed.x == 0) leftStop = frame;
  }
  EXPECT_NEAR(rightStop - 60, 15, 1);
  EXPECT_NEAR(leftStop - 60, 30, 1);
  EXPECT_EQ(f.view().leftDieSpeed.y, 0.f);
  EXPECT_EQ(f.view().state, kGameStateBet);  // settled, nothing on the table
  const auto effects = f.host.audio().effects();
  EXPECT_EQ(countOf(effects, "snd_diceroll.caf"), 2) << "frames 59 and 89";
  // A second roll starts its tumbling pictures from 1.0.
  f.pickUp();
  f.tapNode(f.view().throwButton);
  EXPECT_NEAR(f.view().leftTumble->getScale(), 1.1f, 1e-5);
}

TEST(PlayLoop, DiceBounceOffTheWalls) {
  // Flicks from the throw line: the first step out of the ring is the throw, divided by 15.
  struct {
    const char* wall;
    Point step;
    bool vertical;  // the wall reverses the vertical speed (top) or the horizontal one (left)
    float pinned;   // where the die is put on that axis
  } cases[] = {{"top", {-30, 600}, true, 700}, {"left", {-500, 30}, false, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wall);
    TableFixture f;
    f.pickUp();
    const Point handle = f.view().throwHandle;
    f.host.touchDown(handle.x, handle.y);
    f.host.frame();
    f.host.touchMove(handle.x + c.step.x, handle.y + c.step.y);
    f.host.frame();
    ASSERT_TRUE(f.view().diceThrown);
    const Point speed = f.view().leftDieSpeed;
    Point before = f.view().leftDie->getPosition();
    bool bounced = false;
    for (int i = 0; i < 55 && !bounced; ++i) {  // before the dice slow down
      f.host.frame();
      const Point v = f.view().leftDieSpeed, p = f.view().leftDie->getPosition();
      if (c.vertical && v.y != speed.y) {
        EXPECT_FLOAT_EQ(v.y, -speed.y) << "reversed";
        EXPECT_FLOAT_EQ(p.y, c.pinned);
        EXPECT_FLOAT_EQ(p.x, before.x + 2 * speed.x) << "moved, then advanced once more";
        bounced = true;
      } else if (!c.vertical && v.x != speed.x) {
        EXPECT_FLOAT_EQ(v.x, -speed.x) << "reversed";
        EXPECT_FLOAT_EQ(p.x, c.pinned);
        EXPECT_FLOAT_EQ(p.y, before.y + 2 * speed.y) << "moved, then advanced once more";
        bounced = true;
      }
      before = p;
    }
    EXPECT_TRUE(bounced);
  }
}

TEST(PlayLoop, RollValuesAreTheTimersLastFaces) {
  TableFixture f;
  f.pickUp();
  f.tapNode(f.view().throwButton);
  PlayLayer::TableView before = f.view();
  while (f.view().state == kGameStateRoll) {
    before = f.view();
    f.host.frame();
  }
  // The timers ran after the frame step in the settle frame; the roll took what they had drawn before.
  EXPECT_EQ(f.view().leftFace, before.nextLeftFace);
  EXPECT_EQ(f.view().rightFace, before.nextRightFace);
  EXPECT_GE(f.view().leftFace, 1);
  EXPECT_LE(f.view().leftFace, 6);
  EXPECT_EQ(f.view().leftLitFace->getImage(), "Play_Dice" + std::to_string(f.view().leftFace) + "_on-ipad.png");
}

TEST(PlayLoop, CancelBeforeTheThrowReturnsTheDice) {
  TableFixture f;
  f.pickUp();
  f.tapNode(f.view().cancelButton);
  EXPECT_EQ(f.view().state, kGameStateBet);
  f.host.frames(18);
  EXPECT_EQ(f.view().leftDie->getPosition(), f.view().leftDieHome);
  // After a throw the cancel button does nothing, silently.
  f.pickUp();
  f.tapNode(f.view().throwButton);
  f.host.audio().clear();
  f.tapNode(f.view().cancelButton);
  EXPECT_TRUE(f.host.audio().effects().empty());
  EXPECT_EQ(f.view().state, kGameStateRoll);
}

TEST(Stacks, PictureForEveryAmount) {
  struct {
    int amount;
    const char* art;
  } cases[] = {{1, "Play_Bet button_1"},         {4, "Play_Bet button_1_1"},
               {5, "Play_Bet button_5"},         {24, "Play_Bet button_5_1"},
               {25, "Play_Bet button_25"},       {55, "Play_Bet button_50_1"},
               {99, "Play_Bet button_75_1"},     {100, "Play_Bet button_100"},
               {499, "Play_Bet button_100_1"},   {500, "Play_Bet button_500"},
               {4999, "Play_Bet button_1000_1"}, {5000, "Play_Bet button_5000"},
               {5001, "Play_Bet button_5000_1"}, {2000000000, "Play_Bet button_5000_1"}};
  for (const auto& c : cases) EXPECT_EQ(PlayLayer::stackArtName(c.amount), c.art) << c.amount;
}

TEST(Stacks, FamiliesTouchOnlyTheirOwnKind) {
  TableFixture f;
  PlayLayer* t = f.table;
  g_nRec4Bets = 25;
  g_n7to1Bets = 10;
  g_nPassLineBets = 40;
  t->multiplyBet(kBetRec4);
  t->multiplyBet(kBet7to1);
  t->multiplyBet(kBetPassLine);
  EXPECT_EQ(f.view().ledger[kBetRec4], 50);
  EXPECT_EQ(f.view().ledger[kBet7to1], 70);
  EXPECT_EQ(f.view().ledger[kBetPassLine], 40);
  g_n30to1Bets = 5;
  t->multiplyBet(kBet30to1);
  const int before = f.view().balance;
  t->redrawBet(kBet30to1);
  ASSERT_NE(f.view().stacks[kBet30to1], nullptr);
  t->creditBet(kBet30to1);
  EXPECT_EQ(f.view().balance, before + 150);
  EXPECT_EQ(f.view().ledger[kBet30to1], 0);
  EXPECT_EQ(f.view().stacks[kBet30to1], nullptr);
  // A redraw books the pending amount.
  f.makePending(30);
  t->redrawBet(kBetBig6);
  EXPECT_EQ(f.view().ledger[kBetBig6], 30);
  EXPECT_EQ(f.view().pending, 0);
  // Overflow is capped, not wrapped.
  g_n30to1Bets = 100000000;
  t->multiplyBet(kBet30to1);
  EXPECT_EQ(f.view().ledger[kBet30to1], 2147483647);
}

// While a payout runs (Field won on a 4), a redraw books nothing, and clearing after a loss ends
// the sequence's hold, leaves the counter alone and tolerates a missing stack.
TEST(Stacks, FamiliesDuringAPayout) {
  TableFixture f;
  PlayLayer* t = f.table;
  f.book(kBetField, 10);
  f.book(kBetBig6, 30);
  f.makePending(30);
  f.rollTo(2, 2);
  ASSERT_GT(f.framesUntil([&] { return f.view().settling; }, 120), 0);
  t->redrawBet(kBetBig6);
  t->redrawBet(kBetBig6);
  EXPECT_EQ(f.view().ledger[kBetBig6], 30);
  EXPECT_EQ(f.view().pending, 30);
  EXPECT_EQ(f.host.findByImage("Play_Bet button_25_1-ipad.png").size(), 2u)
      << "the pending stack and one stack at Big 6's spot";
  g_nCEBets = 7;
  t->clearBetAfterLoss(kBetCE);
  EXPECT_FALSE(f.view().settling);
  EXPECT_EQ(f.view().ledger[kBetCE], 7);
}

TEST(Rack, PressesChargeTheBalanceAndFlyOneChip) {
  {
    testing_support::TableOptions o;
    o.coins = 24;
    TableFixture f(o);
    f.pressChip(2);
    ASSERT_EQ(f.host.messages().messages().size(), 1u);
    EXPECT_EQ(f.host.messages().messages()[0].title, "Notice");
    EXPECT_EQ(f.host.messages().messages()[0].text, "You have not enough coin.");
    EXPECT_EQ(f.view().balance, 24);
    EXPECT_EQ(f.view().pending, 0);
    EXPECT_EQ(f.view().chipInFlight, nullptr);
    EXPECT_TRUE(f.host.audio().effects().empty());
  }
  testing_support::TableOptions o;
  o.coins = 100;
  TableFixture f(o);
  f.pressChip(2);
  f.host.frames(8);
  f.pressChip(2);
  f.pressChip(1);
  EXPECT_EQ(f.view().balance, 45);
  EXPECT_EQ(f.view().pending, 55);
  EXPECT_EQ(countOf(f.host.audio().effects(), "addingCoin.mp3"), 3);
  EXPECT_EQ(f.host.findByImage("Play_Bet button_25-ipad.png").size(), 2u) << "rack chip + one chip in flight";
  f.host.frames(20);
  ASSERT_NE(f.view().pendingStack, nullptr);
  EXPECT_EQ(f.view().pendingStack->getImage(), "Play_Bet button_50_1-ipad.png");
  EXPECT_EQ(f.view().pendingStack->getPosition(), f.view().pendingPlace);
  EXPECT_EQ(f.view().chipInFlight, nullptr);
}

TEST(Rack, PressesOutsideTheBetStateOrWhilePausedDoNothing) {
  // The rack is hidden outside the bet state, so its handlers are called directly there.
  TableFixture f;
  PlayLayer* t = f.table;
  f.book(kBetPassLine, 10);
  const int balance = f.view().balance;
  t->onClickPause(nullptr);
  f.host.frame();
  f.host.audio().clear();
  f.pressChip(5);
  t->onClickCoin100(nullptr);
  t->onClickResume(nullptr);
  f.pickUp();
  f.host.audio().clear();
  t->onClickCoin100(nullptr);
  f.tapNode(f.view().throwButton);
  f.settleOn(3, 4);  // Pass Line pays: the table resolves for 2.3 s
  ASSERT_EQ(f.view().state, kGameStateResult);
  f.host.audio().clear();
  t->onClickCoin100(nullptr);
  EXPECT_EQ(f.view().balance, balance);
  EXPECT_EQ(f.view().pending, 0);
  EXPECT_TRUE(f.host.audio().effects().empty());
}

TEST(Rack, OneCoinFlightToASpotBooksAtOnceAndRedrawsLater) {
  // The dialog's Bet with nothing pending: a quick bet of one coin flies from the rack to the spot.
  TableFixture f;
  f.tapAt(f.view().spots[kBetField]);
  ASSERT_NE(f.view().dialog, nullptr);
  const int balance = f.view().balance;
  f.tapNode(f.view().dialog->m_pBetItem);
  EXPECT_EQ(f.view().ledger[kBetField], 1);
  EXPECT_EQ(f.view().balance, balance - 1);
  EXPECT_EQ(f.view().pending, 0);
  EXPECT_EQ(f.framesUntil([&] { return f.view().stacks[kBetField] != nullptr; }), 60);
  EXPECT_EQ(f.view().chipInFlight, nullptr);
}

TEST(PlayLoop, CoinsAreConservedThroughALongRandomRun) {
  // Balance + pending + stakes change only when a win multiplies a stake (by (m - 1) x stake) and
  // when a loss takes one; every frame of a long seeded session is checked against that.
  TableFixture f;
  Random::seed(12345);
  int frames = 0, wins = 0, losses = 0;
  auto checkedFrames = [&](int n, const std::function<void()>& step = {}) {
    for (int i = 0; i < n; ++i) {
      int before[kBetKindCount + 1];
      for (int k = 1; k <= kBetKindCount; ++k) before[k] = *betCounter(k);
      const long long owned = f.coinsOwned();
      const int lost = f.view().losing;
      if (step) {
        step();
      } else {
        f.host.frame();
      }
      ++frames;
      long long expected = 0;
      for (int k = 1; k <= kBetKindCount; ++k) {
        const int after = *betCounter(k), m = betKind(k).multiplier;
        ASSERT_GE(after, 0);
        if (after == before[k]) continue;
        if (m > 1 && after == before[k] * m) {
          expected += static_cast<long long>(m - 1) * before[k];
          ++wins;
        } else if (after == 0 && f.view().losing == lost + before[k] && before[k] > 0) {
          expected -= before[k];
          ++losses;
        }
      }
      ASSERT_EQ(f.coinsOwned() - owned, expected) << "frame " << frames;
      ASSERT_GE(f.view().balance, 0);
      ASSERT_GE(f.view().pending, 0);
    }
  };
  const int chips[] = {0, 1, 2, 5};  // 1, 5, 25 and 100
  for (int round = 0; round < 30; ++round) {
    for (int i = 0; i < 5; ++i) {
      const long long owned = f.coinsOwned();
      f.pressChip(chips[Random::next() % 4]);
      if (f.view().pending > 0 && f.view().pendingStack && Random::next() % 2) {
        const int k = 1 + static_cast<int>(Random::next() % kBetKindCount);
        f.dragPendingTo(f.view().spots[k]);  // booked, or sent back where the area does not accept
      }
      ASSERT_EQ(f.coinsOwned(), owned) << "picking and booking move coins without making any";
      checkedFrames(static_cast<int>(Random::next() % 40));
    }
    f.pickUp();
    f.tapNode(f.view().throwButton);
    const int left = 1 + static_cast<int>(Random::next() % 6), right = 1 + static_cast<int>(Random::next() % 6);
    while (f.view().state == kGameStateRoll) checkedFrames(1, [&] { f.frameWithFaces(left, right); });
    while (f.view().state != kGameStateBet) checkedFrames(1);
    checkedFrames(200);  // sequences started in the last pass finish
  }
  EXPECT_GT(wins, 0);
  EXPECT_GT(losses, 0);
}

TEST(PlayLoop, ComePointsMoveTheStakeAndDontComeBarMakesTwelveItsPoint) {
  {
    TableFixture f;
    f.establishPoint(6);
    f.book(kBetCome, 10);
    f.rollTo(2, 3);
    EXPECT_TRUE(f.view().comePointOn);
    EXPECT_EQ(f.view().comePoint, 5);
    f.host.frames(10);
    EXPECT_EQ(f.view().stacks[kBetCome]->getPosition(), f.view().spots[kBetRec5]) << "the stake sits on the 5";
    f.rollTo(3, 4);  // a 7: Come loses from the number's spot, the come point clears
    EXPECT_FALSE(f.view().comePointOn);
    f.resolve();
    EXPECT_EQ(f.view().ledger[kBetCome], 0);
  }
  {
    TableFixture f;
    // Don't Come Bar's area takes bets only while the line point is on; its decisions do not look at it.
    f.establishPoint(4);
    f.book(kBetDontComeBar, 10);
    const Point spot = f.view().stacks[kBetDontComeBar]->getPosition();
    f.rollTo(6, 6);
    EXPECT_EQ(f.view().state, kGameStateBet);
    EXPECT_EQ(f.view().comePoint, 12);
    f.host.frames(10);
    EXPECT_EQ(f.view().stacks[kBetDontComeBar]->getPosition(), spot) << "no spot for 12: the stack stays";
    const int before = f.view().balance;
    f.rollTo(3, 4);  // a later 7 pays it (the stake back)
    f.resolve();
    EXPECT_EQ(f.view().balance, before + 10);
    EXPECT_FALSE(f.view().comePointOn);
  }
}

TEST(PlayLoop, AStakeWithoutAStackIsStillSettled) {
  // A one-coin quick bet books its coin at the start of its flight; if its kind is decided before
  // the stack is drawn, the loss still runs its course and the resolution ends.
  // Such a stake is booked with no stack drawn: set straight into the ledger.
  TableFixture f;
  g_nFieldBets = 10;
  g_nYourCoin -= 10;
  ASSERT_EQ(f.view().stacks[kBetField], nullptr);
  f.rollTo(2, 6);
  EXPECT_EQ(f.view().ledger[kBetField], 0);
  EXPECT_LT(f.resolve(), 60);
  EXPECT_EQ(f.view().state, kGameStateBet);
  EXPECT_FALSE(f.view().settling);
}
