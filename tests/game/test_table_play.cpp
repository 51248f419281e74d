// The play loop: whole-roll timelines, throw kinematics, stacks, the rack, conservation of coins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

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
  const int before = g_nYourCoin;
  f.rollTo(3, 4);
  ASSERT_EQ(f.table->m_nState, kGameStateResult);
  // Pass Line: stake returned alone, 2.0 s after the dice stopped (the settle frame is t = 0).
  EXPECT_EQ(f.framesUntil([&] { return g_nYourCoin != before; }), 120);
  EXPECT_EQ(g_nYourCoin, before + 25);
  // Any Seven: 4 x 5 at 138 + 126 frames (about 4.4 s).
  EXPECT_EQ(f.framesUntil([&] { return g_nYourCoin != before + 25; }), 144);
  EXPECT_EQ(g_nYourCoin, before + 45);
  // Field loses (0.5 s sequence from 4.6 s); the lose stack shows 10 until the resolution ends.
  EXPECT_EQ(f.framesUntil([&] { return f.table->m_pLoseCoin != nullptr; }), 42);
  EXPECT_EQ(f.table->m_pLoseCoin->getImage(), "Play_Bet button_5_1-ipad.png");
  EXPECT_EQ(g_nFieldBets, 0);
  EXPECT_EQ(f.table->m_nState, kGameStateResult);
  f.host.frame();
  EXPECT_EQ(f.table->m_nState, kGameStateBet) << "one frame after the last sequence";
  EXPECT_EQ(f.table->m_pLoseCoin, nullptr);
  EXPECT_EQ(f.table->m_nLoseCoin, 0);
  EXPECT_EQ(g_betType, 0);
  EXPECT_EQ(f.table->m_pTempBody->GetPosition(), b2Vec2(-31, -31));
  EXPECT_EQ(Settings::shared().getFloat(kSettingCoins), static_cast<float>(before + 45));
}

TEST(PlayLoop, ComeOutTwoLosesPassLineThenPaysOneTimeTwo) {
  TableFixture f;
  f.book(kBetPassLine, 10);
  f.book(kBet30to1, 10);
  const int before = g_nYourCoin;
  f.rollTo(1, 1);
  f.resolve();
  EXPECT_EQ(g_nYourCoin, before + 300);
  EXPECT_EQ(g_nPassLineBets, 0);
  EXPECT_EQ(g_n30to1Bets, 0);
}

TEST(PlayLoop, ComeOutEightSetsThePointAndPaysBig8InTheSamePass) {
  TableFixture f;
  f.book(kBetPassLine, 10);
  f.book(kBetBig8, 10);
  f.book(kBetField, 10);
  const int before = g_nYourCoin;
  f.rollTo(3, 5);
  EXPECT_EQ(f.table->m_nState, kGameStateBet) << "the point puts the table back at once";
  EXPECT_TRUE(f.table->m_bPointOn);
  EXPECT_EQ(f.table->m_nPoint, 8);
  EXPECT_EQ(f.table->m_pPointPuck->getImage(), "Play_ON-ipad.png");
  EXPECT_EQ(f.table->m_pPointPuck->getPosition(), f.table->m_ptBetSpots[kBetRec8]);
  f.host.frames(200);
  EXPECT_EQ(g_nYourCoin, before + 10) << "Big8 returns its stake";
  EXPECT_EQ(g_nFieldBets, 10) << "Field not evaluated on this roll";
  EXPECT_EQ(g_nPassLineBets, 10);
}

TEST(PlayLoop, PointSixWithPassLineAndDontPass) {
  // A come-out 6 first: Pass Line establishes 6 and Don't Pass, judged with that point, loses on
  // it in the same pass (and, deciding with the point on, clears it again).
  {
    TableFixture f;
    f.book(kBetPassLine, 10);
    f.book(kBetDontPass, 10);
    f.rollTo(2, 4);
    EXPECT_EQ(f.table->m_nState, kGameStateBet);
    EXPECT_EQ(g_nDontPassBets, 0);
    f.host.frames(60);
    EXPECT_FALSE(f.table->m_bPointOn);
    EXPECT_EQ(g_nPassLineBets, 10);
    EXPECT_EQ(f.table->m_nLoseCoin, 10);
  }
  // Point 6, roll 6: Pass Line returns 10 and clears the point; about 2.3 s later Don't Pass is judged
  // as on a come-out roll, establishes 6 again and keeps its stake.
  {
    TableFixture f;
    f.table->establishLinePoint(6);
    f.book(kBetPassLine, 10);
    f.book(kBetDontPass, 10);
    const int before = g_nYourCoin;
    f.rollTo(3, 3);
    f.resolve();
    f.host.frames(10);
    EXPECT_EQ(g_nYourCoin, before + 10);
    EXPECT_EQ(g_nDontPassBets, 10);
    EXPECT_TRUE(f.table->m_bPointOn);
    EXPECT_EQ(f.table->m_nPoint, 6);
  }
  // Point 6, roll 7: Pass Line loses and clears; Don't Pass is judged as on a come-out and loses on 7.
  {
    TableFixture f;
    f.table->establishLinePoint(6);
    f.book(kBetPassLine, 10);
    f.book(kBetDontPass, 10);
    const int before = g_nYourCoin;
    f.rollTo(3, 4);
    f.resolve();
    EXPECT_EQ(g_nYourCoin, before);
    EXPECT_EQ(g_nDontPassBets + g_nPassLineBets, 0);
    EXPECT_FALSE(f.table->m_bPointOn);
    EXPECT_EQ(f.table->m_pPointPuck->getImage(), "Play_OFF-ipad.png");
  }
}

TEST(PlayLoop, TwoLossesShowALoseStackOfTheirSumUntilTheEnd) {
  TableFixture f;
  f.book(kBetField, 25);
  f.book(kBetSeuen, 10);
  f.rollTo(2, 6);  // 8: Field and Any Seven lose
  // Any Seven's 10 goes first (0.5 s), then Field's 25 (another 0.5 s).
  EXPECT_EQ(f.framesUntil([&] { return f.table->m_pLoseCoin != nullptr; }, 100), 30);
  EXPECT_EQ(f.table->m_pLoseCoin->getImage(), "Play_Bet button_5_1-ipad.png");
  EXPECT_EQ(f.framesUntil([&] { return f.table->m_nLoseCoin == 35 && f.table->m_pLoseCoin->getImage() ==
                                                                           "Play_Bet button_25_1-ipad.png"; },
                          100),
            30);
  f.resolve();
  EXPECT_EQ(f.table->m_pLoseCoin, nullptr);
}

TEST(PlayLoop, NoBetsEndTheResolutionInTheSettleFrame) {
  TableFixture f;
  f.rollTo(2, 3);
  // The first pass found nothing and no sequence finished since the last pass.
  EXPECT_EQ(f.table->m_nState, kGameStateBet);
  f.host.frame();
  EXPECT_TRUE(f.table->m_pLDiceOn->isVisible());
  EXPECT_EQ(f.table->m_pLDiceOn->getImage(), "Play_Dice2_on-ipad.png");
  EXPECT_EQ(f.table->m_pRDiceOn->getImage(), "Play_Dice3_on-ipad.png");
  EXPECT_FALSE(f.table->m_pLDice->isVisible());
  // The dice slide home 1.0 s later in 0.5 s.
  f.host.frames(90);
  EXPECT_EQ(f.table->m_pLDice->getPosition(), f.table->m_ptLDice);
  EXPECT_EQ(f.table->m_pLDiceOn->getPosition(), f.table->m_ptLDice);
}

TEST(PlayLoop, ThrowKinematics) {
  TableFixture f;
  PlayLayer* t = f.table;
  f.pickUp();
  EXPECT_TRUE(t->m_pThrowRollItem->isVisible());
  EXPECT_TRUE(t->m_pDiceRoll->isVisible());
  EXPECT_FALSE(t->m_pCoinItems[0]->isVisible());
  t->m_nThrowRand = 7;
  t->onClickThrowRoll(nullptr);
  EXPECT_FLOAT_EQ(t->m_fThrowVX, -1.55f);
  EXPECT_FLOAT_EQ(t->m_fThrowVY, 7.5f);
  EXPECT_FLOAT_EQ(t->m_fLDiceVX, -1.25f);
  EXPECT_FLOAT_EQ(t->m_fLDiceVY, 7.5f);
  EXPECT_FLOAT_EQ(t->m_fRDiceVX, -1.85f);
  EXPECT_FLOAT_EQ(t->m_fRDiceVY, 5.0f);
  // Constant speed for 60 frames (no wall is reached at this aim).
  const Point start = t->m_pLDice->getPosition();
  f.host.frame();
  EXPECT_NEAR(t->m_pLDiceAni->getScale(), 0.1f, 1e-5) << "first roll grows from 0.1";
  f.host.frames(59);
  EXPECT_NEAR(t->m_pLDice->getPositionX(), start.x - 1.25f * 60, 1e-2);
  EXPECT_FLOAT_EQ(t->m_pLDiceAni->getScale(), 1.f);
  int rightStop = 0, leftStop = 0;
  for (int frame = 61; frame < 200 && t->m_nState == kGameStateRoll; ++frame) {
    f.host.frame();
    if (!rightStop && t->m_fRDiceVX == 0) rightStop = frame;
    if (!leftStop && t->m_fLDiceVX == 0) leftStop = frame;
  }
  EXPECT_NEAR(rightStop - 60, 15, 1);
  EXPECT_NEAR(leftStop - 60, 30, 1);
  EXPECT_EQ(t->m_fLDiceVY, 0.f);
  EXPECT_EQ(t->m_nState, kGameStateBet);  // settled, nothing on the table
  const auto effects = f.host.audio().effects();
  EXPECT_EQ(countOf(effects, "snd_diceroll.caf"), 2) << "frames 59 and 89";
  // A second roll starts its tumbling pictures from 1.0.
  f.pickUp();
  t->onClickThrowRoll(nullptr);
  f.host.frame();
  EXPECT_NEAR(t->m_pLDiceAni->getScale(), 1.1f, 1e-5);
}

TEST(PlayLoop, DiceBounceOffTheWalls) {
  TableFixture f;
  PlayLayer* t = f.table;
  f.pickUp();
  t->onClickThrowRoll(nullptr);
  t->m_fLDiceVX = -5;
  t->m_fLDiceVY = 30;
  t->m_pLDice->setPosition(10, 690);
  f.host.frame();
  // y passed 700: pinned there with its vertical speed reversed.
  EXPECT_FLOAT_EQ(t->m_pLDice->getPositionY(), 700);
  EXPECT_FLOAT_EQ(t->m_fLDiceVY, -30);
  EXPECT_FLOAT_EQ(t->m_pLDice->getPositionX(), 0);  // 10 - 5, then advanced once more by -5
  f.host.frame();
  EXPECT_FLOAT_EQ(t->m_pLDice->getPositionX(), 30) << "x < 0 puts it at 30";
  EXPECT_FLOAT_EQ(t->m_fLDiceVX, 5);
}

TEST(PlayLoop, RollValuesAreTheTimersLastFaces) {
  TableFixture f;
  f.pickUp();
  f.table->onClickThrowRoll(nullptr);
  while (f.table->m_nState == kGameStateRoll) f.host.frame();
  // The timers ran after the frame step in the settle frame; the roll took what they had drawn before.
  EXPECT_GE(f.table->m_nLDice, 1);
  EXPECT_LE(f.table->m_nLDice, 6);
  EXPECT_EQ(f.table->m_pLDiceOn->getImage(), "Play_Dice" + std::to_string(f.table->m_nLDice) + "_on-ipad.png");
}

TEST(PlayLoop, CancelBeforeTheThrowReturnsTheDice) {
  TableFixture f;
  f.pickUp();
  f.table->onClickRemoveRoll(nullptr);
  f.host.frame();
  EXPECT_EQ(f.table->m_nState, kGameStateBet);
  f.host.frames(18);
  EXPECT_EQ(f.table->m_pLDice->getPosition(), f.table->m_ptLDice);
  // After a throw the cancel button does nothing, silently.
  f.pickUp();
  f.table->onClickThrowRoll(nullptr);
  f.host.audio().clear();
  f.table->onClickRemoveRoll(nullptr);
  EXPECT_TRUE(f.host.audio().effects().empty());
  EXPECT_EQ(f.table->m_nState, kGameStateRoll);
}

TEST(Stacks, PictureForEveryAmount) {
  struct {
    int amount;
    const char* art;
  } cases[] = {{1, "Play_Bet button_1"},       {4, "Play_Bet button_1_1"},       {5, "Play_Bet button_5"},
               {24, "Play_Bet button_5_1"},    {25, "Play_Bet button_25"},       {55, "Play_Bet button_50_1"},
               {99, "Play_Bet button_75_1"},   {100, "Play_Bet button_100"},     {499, "Play_Bet button_100_1"},
               {500, "Play_Bet button_500"},   {4999, "Play_Bet button_1000_1"}, {5000, "Play_Bet button_5000"},
               {5001, "Play_Bet button_5000_1"}, {2000000000, "Play_Bet button_5000_1"}};
  for (const auto& c : cases) EXPECT_EQ(PlayLayer::stackArtName(c.amount), c.art) << c.amount;
}

TEST(Stacks, FamiliesTouchOnlyTheirOwnKind) {
  TableFixture f;
  PlayLayer* t = f.table;
  g_nRec4Bets = 25;
  g_n7to1Bets = 10;
  g_nPassLineBets = 40;
  (t->*PlayLayer::multiplyMember(kBetRec4))();
  (t->*PlayLayer::multiplyMember(kBet7to1))();
  (t->*PlayLayer::multiplyMember(kBetPassLine))();
  EXPECT_EQ(g_nRec4Bets, 50);
  EXPECT_EQ(g_n7to1Bets, 70);
  EXPECT_EQ(g_nPassLineBets, 40);
  g_n30to1Bets = 5;
  (t->*PlayLayer::multiplyMember(kBet30to1))();
  const int before = g_nYourCoin;
  t->create30to1Bet();
  ASSERT_NE(t->m_pBetStacks[kBet30to1], nullptr);
  t->remove30to1Bet();
  EXPECT_EQ(g_nYourCoin, before + 150);
  EXPECT_EQ(g_n30to1Bets, 0);
  EXPECT_EQ(t->m_pBetStacks[kBet30to1], nullptr);
  // Clear after loss leaves the counter alone and tolerates a missing stack.
  g_nCEBets = 7;
  t->m_bAdding = true;
  t->removeCEBetWithLose();
  EXPECT_FALSE(t->m_bAdding);
  EXPECT_EQ(g_nCEBets, 7);
  // A redraw books the pending amount unless a resolution runs.
  t->m_nTmpBet = 30;
  t->createBig6Bet();
  EXPECT_EQ(g_nBig6Bets, 30);
  EXPECT_EQ(t->m_nTmpBet, 0);
  t->m_nTmpBet = 30;
  t->m_bAdding = true;
  t->createBig6Bet();
  t->createBig6Bet();
  EXPECT_EQ(g_nBig6Bets, 30);
  EXPECT_EQ(t->m_nTmpBet, 30);
  EXPECT_EQ(f.host.findByImage("Play_Bet button_25_1-ipad.png").size(), 1u) << "one sprite at the spot";
  // Overflow is capped, not wrapped.
  g_n30to1Bets = 100000000;
  t->adding30to1Bet();
  EXPECT_EQ(g_n30to1Bets, 2147483647);
}

TEST(Rack, PressesChargeTheBalanceAndFlyOneChip) {
  TableFixture f;
  PlayLayer* t = f.table;
  g_nYourCoin = 24;
  t->onClickCoin25(nullptr);
  ASSERT_EQ(f.host.messages().messages().size(), 1u);
  EXPECT_EQ(f.host.messages().messages()[0].title, "Notice");
  EXPECT_EQ(f.host.messages().messages()[0].text, "You have not enough coin.");
  EXPECT_EQ(g_nYourCoin, 24);
  EXPECT_EQ(t->m_nTmpBet, 0);
  EXPECT_EQ(t->m_pTempSprite, nullptr);
  EXPECT_TRUE(f.host.audio().effects().empty());

  g_nYourCoin = 100;
  t->onClickCoin25(nullptr);
  f.host.frames(10);
  t->onClickCoin25(nullptr);
  t->onClickCoin5(nullptr);
  EXPECT_EQ(g_nYourCoin, 45);
  EXPECT_EQ(t->m_nTmpBet, 55);
  EXPECT_EQ(countOf(f.host.audio().effects(), "addingCoin.mp3"), 3);
  EXPECT_EQ(f.host.findByImage("Play_Bet button_25-ipad.png").size(), 2u) << "rack chip + one chip in flight";
  f.host.frames(20);
  ASSERT_NE(t->m_pTmpBetSprite, nullptr);
  EXPECT_EQ(t->m_pTmpBetSprite->getImage(), "Play_Bet button_50_1-ipad.png");
  EXPECT_EQ(t->m_pTmpBetSprite->getPosition(), t->m_ptTmpBet);
  EXPECT_EQ(t->m_pTempSprite, nullptr);
}

TEST(Rack, PressesOutsideTheBetStateOrWhilePausedDoNothing) {
  TableFixture f;
  PlayLayer* t = f.table;
  const int balance = g_nYourCoin;
  t->onClickPause(nullptr);
  f.host.audio().clear();
  t->onClickCoin100(nullptr);
  t->onClickResume(nullptr);
  f.pickUp();
  f.host.audio().clear();
  t->onClickCoin100(nullptr);
  t->m_nState = kGameStateResult;
  t->onClickCoin100(nullptr);
  EXPECT_EQ(g_nYourCoin, balance);
  EXPECT_EQ(t->m_nTmpBet, 0);
  EXPECT_TRUE(f.host.audio().effects().empty());
}

TEST(Rack, OneCoinFlightToASpotBooksAtOnceAndRedrawsLater) {
  TableFixture f;
  PlayLayer* t = f.table;
  g_nYourCoin -= 1;
  t->m_nTmpBet = 1;
  t->moveToPosToBet(1, t->m_pCoinItems[0]->getPosition(), t->m_ptBetSpots[kBetField], true);
  EXPECT_EQ(g_nFieldBets, 1);
  EXPECT_EQ(t->m_nTmpBet, 0);
  EXPECT_EQ(f.framesUntil([&] { return t->m_pBetStacks[kBetField] != nullptr; }), 60);
  EXPECT_EQ(t->m_pTempSprite, nullptr);
}

TEST(PlayLoop, CoinsAreConservedThroughALongRandomRun) {
  // Balance + pending + stakes change only when a win multiplies a stake (by (m - 1) x stake) and
  // when a loss takes one; every frame of a long seeded session is checked against that.
  TableFixture f;
  PlayLayer* t = f.table;
  Random::seed(12345);
  int frames = 0, wins = 0, losses = 0;
  auto checkedFrames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      int before[kBetKindCount + 1];
      for (int k = 1; k <= kBetKindCount; ++k) before[k] = *betCounter(k);
      const long long owned = f.coinsOwned();
      const int lost = t->m_nLoseCoin;
      f.host.frame();
      ++frames;
      long long expected = 0;
      for (int k = 1; k <= kBetKindCount; ++k) {
        const int after = *betCounter(k), m = betKind(k).multiplier;
        ASSERT_GE(after, 0);
        if (after == before[k]) continue;
        if (m > 1 && after == before[k] * m) {
          expected += static_cast<long long>(m - 1) * before[k];
          ++wins;
        } else if (after == 0 && t->m_nLoseCoin == lost + before[k] && before[k] > 0) {
          expected -= before[k];
          ++losses;
        }
      }
      ASSERT_EQ(f.coinsOwned() - owned, expected) << "frame " << frames;
      ASSERT_GE(g_nYourCoin, 0);
      ASSERT_GE(t->m_nTmpBet, 0);
    }
  };
  using Press = void (PlayLayer::*)(Ref*);
  const Press presses[] = {&PlayLayer::onClickCoin1, &PlayLayer::onClickCoin5, &PlayLayer::onClickCoin25,
                           &PlayLayer::onClickCoin100};
  for (int round = 0; round < 30; ++round) {
    for (int i = 0; i < 5; ++i) {
      const long long owned = f.coinsOwned();
      (t->*presses[Random::next() % 4])(nullptr);
      if (t->m_nTmpBet > 0 && t->m_pTmpBetSprite && Random::next() % 2) {
        const int k = 1 + static_cast<int>(Random::next() % kBetKindCount);
        (t->*PlayLayer::redrawMember(k))();
      }
      ASSERT_EQ(f.coinsOwned(), owned) << "picking and booking move coins without making any";
      checkedFrames(static_cast<int>(Random::next() % 40));
    }
    f.pickUp();
    t->onClickThrowRoll(nullptr);
    const int left = 1 + static_cast<int>(Random::next() % 6), right = 1 + static_cast<int>(Random::next() % 6);
    while (t->m_nState == kGameStateRoll) {
      t->m_nRandLDice = left;
      t->m_nRandRDice = right;
      checkedFrames(1);
    }
    while (t->m_nState != kGameStateBet) checkedFrames(1);
    checkedFrames(200);  // sequences started in the last pass finish
  }
  EXPECT_GT(wins, 0);
  EXPECT_GT(losses, 0);
}

TEST(PlayLoop, ComePointsMoveTheStakeAndDontComeBarMakesTwelveItsPoint) {
  {
    TableFixture f;
    PlayLayer* t = f.table;
    t->establishLinePoint(6);
    f.book(kBetCome, 10);
    f.rollTo(2, 3);
    EXPECT_TRUE(t->m_bComePointOn);
    EXPECT_EQ(t->m_nComePoint, 5);
    f.host.frames(10);
    EXPECT_EQ(t->m_pBetStacks[kBetCome]->getPosition(), t->m_ptBetSpots[kBetRec5]) << "the stake sits on the 5";
    f.rollTo(3, 4);  // a 7: Come loses from the number's spot, the come point clears
    EXPECT_FALSE(t->m_bComePointOn);
    f.resolve();
    EXPECT_EQ(g_nComeBets, 0);
  }
  {
    TableFixture f;
    PlayLayer* t = f.table;
    f.book(kBetDontComeBar, 10);
    const Point spot = t->m_pBetStacks[kBetDontComeBar]->getPosition();
    f.rollTo(6, 6);
    EXPECT_EQ(t->m_nState, kGameStateBet);
    EXPECT_EQ(t->m_nComePoint, 12);
    f.host.frames(10);
    EXPECT_EQ(t->m_pBetStacks[kBetDontComeBar]->getPosition(), spot) << "no spot for 12: the stack stays";
    const int before = g_nYourCoin;
    f.rollTo(3, 4);  // a later 7 pays it (the stake back)
    f.resolve();
    EXPECT_EQ(g_nYourCoin, before + 10);
    EXPECT_FALSE(t->m_bComePointOn);
  }
}

TEST(PlayLoop, AStakeWithoutAStackIsStillSettled) {
  // A one-coin quick bet books its coin at the start of its flight; if its kind is decided before
  // the stack is drawn, the loss still runs its course and the resolution ends.
  TableFixture f;
  PlayLayer* t = f.table;
  g_nFieldBets = 10;
  g_nYourCoin -= 10;
  ASSERT_EQ(t->m_pBetStacks[kBetField], nullptr);
  f.rollTo(2, 6);
  EXPECT_EQ(g_nFieldBets, 0);
  EXPECT_LT(f.resolve(), 60);
  EXPECT_EQ(t->m_nState, kGameStateBet);
  EXPECT_FALSE(t->m_bAdding);
}
