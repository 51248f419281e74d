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
// Taps kind's spot; the dialog that opens (null if none did).
const DlgNode* openDialog(TableFixture& f, int kind) {
  f.tapAt(f.view().spots[kind]);
  return f.view().dialog;
}

// Presses a dialog button `times` times within one frame.
void press(TableFixture& f, const engine::Node* button, int times = 1) {
  // The position is read once, before the first tap, so a repeated tap lands on the same point
  // even if the first one closes the dialog. No frame runs between the taps.
  const Point p = TableFixture::onScreen(button);
  for (int i = 0; i < times; ++i) {
    f.host.touchDown(p.x, p.y);
    f.host.touchUp(p.x, p.y);
  }
  f.host.frame();
}
}  // namespace

// Pays is the stake times the odds: 10 at 9 to 1 shows $90. Without a stake the dialog quotes a
// quick bet of one coin, so 30 to 1 shows $30.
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
    // Each case needs its own table: the second expects a quick bet on Pass Line, where the first
    // has just staked 25.
    TableFixture f;
    if (c.stake) f.book(c.kind, c.stake);
    const DlgNode* d = openDialog(f, c.kind);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_pTitleLabel->getString(), betKind(c.kind).name);
    EXPECT_EQ(d->m_pHeadingLabel->getString(), c.heading);
    EXPECT_EQ(d->m_pBetLabel->getString(), c.bet);
    EXPECT_EQ(d->m_pPaysLabel->getString(), c.pays);
  }
  // The comparison is exact, including the space beside the line break, which comes before it in
  // this text and after it in the next.
  EXPECT_STREQ(DlgNode::ruleText(kBetRec4),
               "A roll of 4 wins this bet. A roll of 7 loses \nthis bet. Other rolls do not affect this bet.");
  EXPECT_STREQ(DlgNode::ruleText(kBet15to1_1), "A roll of 11 wins this bet. Any other roll loses\n this bet.");
}

TEST(Dialog, BetMovesThePendingStackOrPlacesAQuickBet) {
  {
    TableFixture f;
    // The argument is a place in the rack, not a value: chip 5 is worth 100, chip 2 is worth 25
    // and chip 1 is worth 5.
    f.pressChip(5);
    f.host.frames(31);
    // Read after the chip has left the balance, so moving the pending 100 to Field must leave this
    // number unchanged.
    const int balance = f.view().balance;
    const DlgNode* d = openDialog(f, kBetField);
    ASSERT_NE(d, nullptr);
    press(f, d->m_pBetItem, 2);  // twice in one frame: one bet
    EXPECT_EQ(f.view().dialog, nullptr);
    // The count starts after the frame that press() runs itself.
    EXPECT_EQ(f.framesUntil([&] { return f.view().ledger[kBetField] == 100; }, 60), 18);
    // Extra frames give a wrongly accepted second tap time to show up in the ledger or the
    // balance.
    f.host.frames(30);
    EXPECT_EQ(f.view().ledger[kBetField], 100);
    EXPECT_EQ(f.view().balance, balance);
  }
  for (int coins : {500, 0}) {
    SCOPED_TRACE(coins);
    testing_support::TableOptions o;
    o.coins = coins == 0 ? 10 : coins;
    TableFixture f(o);
    // With no coin left, 10 on Pass Line keeps it from being the dead end that starts a new bankroll.
    if (coins == 0) f.book(kBetPassLine, 10);
    press(f, openDialog(f, kBetField)->m_pBetItem);
    // A quick bet that cannot be paid still uses up the request and closes the dialog, but books
    // nothing.
    if (coins == 0) {
      EXPECT_EQ(f.view().balance, 0);
      EXPECT_EQ(f.view().ledger[kBetField], 0);
      EXPECT_FALSE(g_bClickDlgBet);
      EXPECT_EQ(f.view().dialog, nullptr);
      continue;
    }
    EXPECT_EQ(f.view().balance, 499);
    // The coin is in the ledger after a single frame, while its chip is still in flight.
    EXPECT_EQ(f.view().ledger[kBetField], 1);
    EXPECT_NE(f.view().chipInFlight, nullptr);
  }
}

TEST(Dialog, BetWhileTheFirstChipIsStillFlyingWaitsForItToLand) {
  TableFixture f;
  f.pressChip(2);
  f.host.frames(3);
  // Guards the premise: the chip has not landed, so there is no stack for the Bet request to move
  // yet.
  ASSERT_EQ(f.view().pendingStack, nullptr);
  press(f, openDialog(f, kBetBig6)->m_pBetItem);
  f.host.frames(60);
  // 25 rather than 1 shows that the request waited for the flying chip instead of placing a quick
  // bet.
  EXPECT_EQ(f.view().ledger[kBetBig6], 25);
  EXPECT_EQ(f.view().pending, 0);
  EXPECT_FALSE(g_bClickDlgBet);
}

TEST(Dialog, RemoveBetsTakesTheStakeBack) {
  TableFixture f;
  f.book(kBetField, 50);
  const int balance = f.view().balance;
  press(f, openDialog(f, kBetField)->m_pRemoveItem);
  EXPECT_EQ(f.framesUntil([&] { return f.view().balance == balance + 50; }, 60), 18);
  EXPECT_EQ(f.view().ledger[kBetField], 0);
  EXPECT_EQ(f.view().stacks[kBetField], nullptr);
  // A stake whose chip has not landed yet is taken back safely too.
  press(f, openDialog(f, kBetCE)->m_pBetItem);  // a quick bet: one coin booked as it leaves
  ASSERT_EQ(f.view().ledger[kBetCE], 1);
  ASSERT_NE(f.view().chipInFlight, nullptr);
  press(f, openDialog(f, kBetCE)->m_pRemoveItem);
  f.host.frames(90);
  EXPECT_EQ(f.view().ledger[kBetCE], 0);
  // The quick coin left the balance and came back, so only the 50 from Field remains as a
  // difference.
  EXPECT_EQ(f.view().balance, balance + 50);
  EXPECT_EQ(f.view().stacks[kBetCE], nullptr);
}

TEST(Dialog, ContentBouncesAndSpringsBack) {
  for (float direction : {1.f, -1.f}) {
    TableFixture f;
    const DlgNode* d = openDialog(f, kBetField);
    ASSERT_NE(d, nullptr);
    // A touch inside the dialog that moves 40 points: the scroll speed is that step, less one
    // in the frame step.
    const Point start = d->getPosition() + Point(0, -60);
    // The finger is never lifted in this test, so the content has to spring back without a
    // release.
    f.host.touchDown(start.x, start.y);
    f.host.touchMove(start.x, start.y + 40 * direction);
    f.host.frame();
    EXPECT_FLOAT_EQ(d->m_fScrollSpeed, 39 * direction);
    // The content moves by half the speed, 39 / 2 = 19.5, and is pulled 5 back towards rest in the
    // same frame: 14.5 up or down.
    EXPECT_FLOAT_EQ(d->m_pContent->getPositionY(), (19.5f - 5) * direction);
    float highest = 0, lowest = 0;
    for (int i = 0; i < 60; ++i) {
      f.host.frame();
      highest = std::max(highest, d->m_pContent->getPositionY());
      lowest = std::min(lowest, d->m_pContent->getPositionY());
    }
    // The limits are not symmetric: 30 points up, 50 down.
    EXPECT_LE(highest, 30.f);
    EXPECT_GE(lowest, -50.f);
    // Exact comparison is intended: the content must come to rest on 0, not merely near it.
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
  // Runs one frame and returns the first enabled box it logged. A default box comes back if
  // nothing was clipped.
  auto boxAfterFrame = [&] {
    r->clearScissorLog();
    f.host.frame();
    for (const ScissorBox& b : r->scissorLog())
      if (b.enabled) return b;
    return ScissorBox();
  };
  ScissorBox b = boxAfterFrame();
  // The region is relative to the node: 300 - 100 = 200 across and 400 - 50 = 350 up.
  EXPECT_EQ(b.x, 200);
  EXPECT_EQ(b.y, 350);
  EXPECT_EQ(b.width, 200);
  EXPECT_EQ(b.height, 80);
  EXPECT_FALSE(r->scissorLog().back().enabled) << "switched off after the pass";
  clip->setScale(2.f);
  b = boxAfterFrame();
  // Scale 2 doubles the offsets as well as the size: 300 - 200 = 100 and 400 - 100 = 300.
  EXPECT_EQ(b.x, 100);
  EXPECT_EQ(b.y, 300);
  EXPECT_EQ(b.width, 400);
  EXPECT_EQ(b.height, 160);
  clip->setScale(1.f);
  clip->setClippingRegion(Rect(-99.1f, -50, 79.6f, 80));
  b = boxAfterFrame();
  // The left edge 300 - 99.1 = 200.9 becomes 200, and the width 79.6 becomes 79 by itself.
  // Truncating both edges instead would give 280 - 200 = 80.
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
    // Change in coinsOwned() over the whole roll. The -50 is the Field stake, lost to 2 + 6
    // although Remove Bets was tapped.
    long long gain;
  } cases[] = {
      {"Bet on Any Seven with 3-4 showing", kBetPassLine, 25, kBetSeuen, false, kGameStateResult, 3, 4, 0},
      {"Remove Bets on Field before a losing 8", kBetField, 50, kBetField, true, kGameStateRoll, 2, 6, -50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture f;
    f.book(c.stakeKind, c.stake);
    const long long owned = f.coinsOwned();
    f.tapAt(f.view().diceHome);
    f.tapAt(f.view().spots[c.dialogKind]);
    ASSERT_EQ(f.view().state, kGameStateBet);
    ASSERT_NE(f.view().dialog, nullptr);
    // Saved while the dialog is open, because the later tap comes when the dialog and its buttons
    // are gone.
    const Point button =
        TableFixture::onScreen(c.remove ? f.view().dialog->m_pRemoveItem : f.view().dialog->m_pBetItem);
    f.framesUntil([&] { return f.view().state == kGameStateRoll; }, 60);
    f.host.frame();
    EXPECT_EQ(f.view().dialog, nullptr) << "closed when the table left the bet state";
    f.tapNode(f.view().throwButton);
    for (int rollFrame = 1; f.view().state == kGameStateRoll; ++rollFrame) {
      // By the tenth pass the dice have been thrown, so this tap falls within the roll itself.
      if (c.tapInState == kGameStateRoll && rollFrame == 10) f.tapAt(button);
      f.frameWithFaces(c.left, c.right);
    }
    if (c.tapInState == kGameStateResult) {
      ASSERT_EQ(f.view().state, kGameStateResult);
      f.tapAt(button);
    }
    f.resolve();
    // Leaves time for any late booking or refund to reach the coins before they are compared.
    f.host.frames(200);
    EXPECT_EQ(f.coinsOwned(), owned + c.gain);
    EXPECT_EQ(*betCounter(c.dialogKind), 0);
  }
  // A request raised while the table is not in the bet state is dropped without charging.
  TableFixture f;
  f.pickUp();
  const int balance = f.view().balance;
  // The request is raised through the globals directly, since no dialog is open in this state to
  // press.
  g_betType = kBetField;
  g_bClickDlgBet = true;
  f.host.frame();
  EXPECT_FALSE(g_bClickDlgBet);
  f.tapNode(f.view().cancelButton);
  // Back from the cancelled roll, the table must not carry out the dropped request late.
  f.host.frames(120);
  EXPECT_EQ(f.view().balance, balance);
  EXPECT_EQ(f.view().ledger[kBetField], 0);
}

TEST(Dialog, ASecondQuickBetWaitsForTheFirstCoinAndGoesToItsOwnKind) {
  TableFixture f;
  const int balance = f.view().balance;
  for (int kind : {kBetField, kBetBig6}) {
    f.tapAt(f.view().spots[kind]);
    ASSERT_NE(f.view().dialog, nullptr) << betKind(kind).name;
    f.tapNode(f.view().dialog->m_pBetItem);
  }
  EXPECT_NE(f.view().chipInFlight, nullptr) << "the first coin still flies";
  f.host.frames(70);
  EXPECT_EQ(f.view().ledger[kBetBig6], 1) << "the second one left when the first landed";
  f.pressChip(1);  // while the Big 6 coin flies: the chip stays pending
  f.host.frames(80);
  // Two quick coins and the chip worth 5 have left the balance: 1 + 1 + 5 = 7.
  EXPECT_EQ(f.view().balance, balance - 7);
  EXPECT_EQ(f.view().ledger[kBetField], 1);
  EXPECT_EQ(f.view().ledger[kBetBig6], 1);
  // The Big 6 coin landed while this chip was pending and must not have taken it along.
  EXPECT_EQ(f.view().pending, 5);
  ASSERT_NE(f.view().pendingStack, nullptr);
  EXPECT_EQ(f.view().pendingStack->getPosition(), f.view().pendingPlace);
  ASSERT_NE(f.view().stacks[kBetBig6], nullptr);
  EXPECT_EQ(f.view().stacks[kBetBig6]->getPosition(), f.view().spots[kBetBig6]);
}
