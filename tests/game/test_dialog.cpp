// The bet dialog: texts, the Bet and Remove Bets requests, the content bounce, the clipping box.
#include <gtest/gtest.h>

#include "ClippingNode.h"
#include "DlgNode.h"
#include "TableFixture.h"
#include "engine/NullRenderer.h"
#include "engine/String.h"

using namespace engine;
using testing_support::TableFixture;

namespace {
DlgNode* openDialog(TableFixture& f, int kind) {
  PlayLayer* t = f.table;
  g_betType = kind;
  t->createDlgNode(t->m_ptDlgPos[kind], t->m_ptBubblePos[kind], 0);
  f.host.frame();
  return t->m_pDlgNode;
}
}  // namespace

TEST(Dialog, TextsForAnExistingBetAndForAQuickBet) {
  struct Case {
    int kind, stake;
    const char* heading;
    const char* bet;
    const char* pays;
  } cases[] = {
      {kBetPassLine, 25, "Exist Bets", "Pass Line Bets - $25.", "Pays - $25 (1 to 1)"},
      {kBetPassLine, 0, "Quick Bets", "Pass Line Bets - $1.", "Pays - $1 (1 to 1)"},
      {kBet9to1_1, 10, "Exist Bets", "Pass Line Bets - $10.", "Pays - $90 (9 to 1)"},
      {kBet30to1, 0, "Quick Bets", "Pass Line Bets - $1.", "Pays - $30 (30 to 1)"},
  };
  for (const Case& c : cases) {
    TableFixture f;
    *betCounter(c.kind) = c.stake;
    DlgNode* d = openDialog(f, c.kind);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_pTitleLabel->getString(), betKind(c.kind).name);
    EXPECT_EQ(d->m_pHeadingLabel->getString(), c.heading);
    EXPECT_EQ(d->m_pBetLabel->getString(), c.bet);
    EXPECT_EQ(d->m_pPaysLabel->getString(), c.pays);
  }
  EXPECT_STREQ(DlgNode::ruleText(kBetRec4), "A roll of 4 wins this bet. A roll of 7 loses \nthis bet. Other rolls do not affect this bet.");
  EXPECT_STREQ(DlgNode::ruleText(kBet15to1_1), "A roll of 11 wins this bet. Any other roll loses\n this bet.");
}

TEST(Dialog, BetMovesThePendingStackOrPlacesAQuickBet) {
  {
    TableFixture f;
    PlayLayer* t = f.table;
    t->onClickCoin100(nullptr);
    f.host.frames(31);
    const int balance = g_nYourCoin;
    DlgNode* d = openDialog(f, kBetField);
    d->onClickBet(nullptr);
    d->onClickBet(nullptr);  // twice before the frame: one bet
    f.host.frame();
    EXPECT_EQ(t->m_pDlgNode, nullptr);
    EXPECT_EQ(f.framesUntil([&] { return g_nFieldBets == 100; }, 60), 18);
    f.host.frames(30);
    EXPECT_EQ(g_nFieldBets, 100);
    EXPECT_EQ(g_nYourCoin, balance);
  }
  {
    TableFixture f;
    PlayLayer* t = f.table;
    g_nYourCoin = 500;
    openDialog(f, kBetField)->onClickBet(nullptr);
    f.host.frame();
    EXPECT_EQ(g_nYourCoin, 499);
    EXPECT_EQ(g_nFieldBets, 1);
    EXPECT_NE(t->m_pTempSprite, nullptr);
  }
  {
    TableFixture f;
    PlayLayer* t = f.table;
    f.book(kBetPassLine, 10);  // coins on the table: not the dead end that starts a new bankroll
    g_nYourCoin = 0;
    openDialog(f, kBetField)->onClickBet(nullptr);
    f.host.frame();
    EXPECT_EQ(g_nYourCoin, 0);
    EXPECT_EQ(g_nFieldBets, 0);
    EXPECT_FALSE(g_bClickDlgBet);
    EXPECT_EQ(t->m_pDlgNode, nullptr);
  }
}

TEST(Dialog, BetWhileTheFirstChipIsStillFlyingWaitsForItToLand) {
  TableFixture f;
  PlayLayer* t = f.table;
  t->onClickCoin25(nullptr);
  f.host.frames(5);
  ASSERT_EQ(t->m_pTmpBetSprite, nullptr);
  openDialog(f, kBetBig6)->onClickBet(nullptr);
  f.host.frames(60);
  EXPECT_EQ(g_nBig6Bets, 25);
  EXPECT_EQ(t->m_nTmpBet, 0);
  EXPECT_FALSE(g_bClickDlgBet);
}

TEST(Dialog, RemoveBetsTakesTheStakeBack) {
  TableFixture f;
  PlayLayer* t = f.table;
  f.book(kBetField, 50);
  const int balance = g_nYourCoin;
  openDialog(f, kBetField)->onClickRemoveBet(nullptr);
  EXPECT_EQ(f.framesUntil([&] { return g_nYourCoin == balance + 50; }, 60), 19);
  EXPECT_EQ(g_nFieldBets, 0);
  EXPECT_EQ(t->m_pBetStacks[kBetField], nullptr);
  // A stake whose chip has not landed yet is taken back safely too.
  g_nYourCoin -= 1;
  t->m_nTmpBet = 1;
  t->moveToPosToBet(1, t->m_pCoinItems[0]->getPosition(), t->m_ptBetSpots[kBetCE], true);
  openDialog(f, kBetCE)->onClickRemoveBet(nullptr);
  f.host.frames(90);
  EXPECT_EQ(g_nCEBets, 0);
  EXPECT_EQ(g_nYourCoin, balance + 50);
  EXPECT_EQ(t->m_pBetStacks[kBetCE], nullptr);
}

TEST(Dialog, ContentBouncesAndSpringsBack) {
  for (float direction : {1.f, -1.f}) {
    TableFixture f;
    DlgNode* d = openDialog(f, kBetField);
    const Point start = d->getPosition();
    d->ccTouchBegan(start);
    d->ccTouchMoved(start + Point(0, 40 * direction));
    EXPECT_FLOAT_EQ(d->m_fScrollSpeed, 40 * direction);
    f.host.frame();
    EXPECT_FLOAT_EQ(d->m_fScrollSpeed, 39 * direction);
    EXPECT_FLOAT_EQ(d->m_pContent->getPositionY(), (19.5f - 5) * direction);
    float highest = 0, lowest = 0;
    for (int i = 0; i < 60; ++i) {
      f.host.frame();
      highest = std::max(highest, d->m_pContent->getPositionY());
      lowest = std::min(lowest, d->m_pContent->getPositionY());
    }
    EXPECT_LE(highest, 30.f);
    EXPECT_GE(lowest, -50.f);
    EXPECT_EQ(d->m_pContent->getPositionY(), 0.f);
    EXPECT_EQ(d->m_fScrollSpeed, 0.f);
  }
}

TEST(Dialog, ClippingBoxFollowsTheNodesOwnScaleAndTruncates) {
  TableFixture f;
  ClippingNode* clip = ClippingNode::create();
  clip->initWithRect(Rect(-100, -50, 200, 80));
  clip->setPosition(300, 400);
  f.table->addChild(clip, 30);
  NullRenderer* r = f.host.nullRenderer();
  ASSERT_NE(r, nullptr);
  auto boxAfterFrame = [&] {
    r->clearScissorLog();
    f.host.frame();
    for (const ScissorBox& b : r->scissorLog())
      if (b.enabled) return b;
    return ScissorBox();
  };
  ScissorBox b = boxAfterFrame();
  EXPECT_EQ(b.x, 200);
  EXPECT_EQ(b.y, 350);
  EXPECT_EQ(b.width, 200);
  EXPECT_EQ(b.height, 80);
  EXPECT_FALSE(r->scissorLog().back().enabled) << "switched off after the pass";
  clip->setScale(2.f);
  b = boxAfterFrame();
  EXPECT_EQ(b.x, 100);
  EXPECT_EQ(b.y, 300);
  EXPECT_EQ(b.width, 400);
  EXPECT_EQ(b.height, 160);
  clip->setScale(1.f);
  clip->setClippingRegion(Rect(-99.1f, -50, 79.6f, 80));
  b = boxAfterFrame();
  EXPECT_EQ(b.x, 200);
  EXPECT_EQ(b.width, 79);
}

TEST(Dialog, ClosesWhenTheDiceArePickedUpAndNothingIsPlacedOrTakenBackAfterThat) {
  // The dialog is opened in the 0.3 s the dice take to reach the throw line; its button is then
  // tapped where it was, during the roll or the resolution.
  struct Case {
    const char* name;
    int stakeKind, stake, dialogKind;
    bool remove;
    int tapInState;
    int left, right;
    long long gain;
  } cases[] = {
      {"Bet on Any Seven with 3-4 showing", kBetPassLine, 25, kBetSeuen, false, kGameStateResult, 3, 4, 0},
      {"Remove Bets on Field before a losing 8", kBetField, 50, kBetField, true, kGameStateRoll, 2, 6, -50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture f;
    PlayLayer* t = f.table;
    f.book(c.stakeKind, c.stake);
    const long long owned = f.coinsOwned();
    f.tapAt(t->m_ptDice);
    f.tapAt(t->m_ptBetSpots[c.dialogKind]);
    ASSERT_EQ(t->m_nState, kGameStateBet);
    ASSERT_NE(t->m_pDlgNode, nullptr);
    const Point button = TableFixture::onScreen(c.remove ? t->m_pDlgNode->m_pRemoveItem : t->m_pDlgNode->m_pBetItem);
    f.framesUntil([&] { return t->m_nState == kGameStateRoll; }, 60);
    f.host.frame();
    EXPECT_EQ(t->m_pDlgNode, nullptr) << "closed when the table left the bet state";
    f.tapNode(t->m_pThrowRollItem);
    while (t->m_nState == kGameStateRoll) {
      t->m_nRandLDice = c.left;
      t->m_nRandRDice = c.right;
      if (c.tapInState == kGameStateRoll && t->m_bDiceThrown && t->m_nRollFrame == 10) f.tapAt(button);
      f.host.frame();
    }
    if (c.tapInState == kGameStateResult) {
      ASSERT_EQ(t->m_nState, kGameStateResult);
      f.tapAt(button);
    }
    f.resolve();
    f.host.frames(200);
    EXPECT_EQ(f.coinsOwned(), owned + c.gain);
    EXPECT_EQ(*betCounter(c.dialogKind), 0);
  }
  // A request raised while the table is not in the bet state is dropped without charging.
  TableFixture f;
  PlayLayer* t = f.table;
  f.pickUp();
  const int balance = g_nYourCoin;
  g_betType = kBetField;
  g_bClickDlgBet = true;
  f.host.frame();
  EXPECT_FALSE(g_bClickDlgBet);
  t->onClickRemoveRoll(nullptr);
  f.host.frames(120);
  EXPECT_EQ(g_nYourCoin, balance);
  EXPECT_EQ(g_nFieldBets, 0);
}

TEST(Dialog, ASecondQuickBetWaitsForTheFirstCoinAndGoesToItsOwnKind) {
  TableFixture f;
  PlayLayer* t = f.table;
  const int balance = g_nYourCoin;
  for (int kind : {kBetField, kBetBig6}) {
    f.tapAt(t->m_ptBetSpots[kind]);
    ASSERT_NE(t->m_pDlgNode, nullptr) << betKind(kind).name;
    f.tapNode(t->m_pDlgNode->m_pBetItem);
  }
  EXPECT_NE(t->m_pTempSprite, nullptr) << "the first coin still flies";
  f.host.frames(70);
  EXPECT_EQ(g_nBig6Bets, 1) << "the second one left when the first landed";
  f.pressChip(1);  // while the Big 6 coin flies: the chip stays pending
  f.host.frames(80);
  EXPECT_EQ(g_nYourCoin, balance - 7);
  EXPECT_EQ(g_nFieldBets, 1);
  EXPECT_EQ(g_nBig6Bets, 1);
  EXPECT_EQ(t->m_nTmpBet, 5);
  ASSERT_NE(t->m_pTmpBetSprite, nullptr);
  EXPECT_EQ(t->m_pTmpBetSprite->getPosition(), t->m_ptTmpBet);
  ASSERT_NE(t->m_pBetStacks[kBetBig6], nullptr);
  EXPECT_EQ(t->m_pBetStacks[kBetBig6]->getPosition(), t->m_ptBetSpots[kBetBig6]);
}
