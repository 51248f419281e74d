// When bets are booked and taken back: nothing lands once the dice have left the hand, and dialog
// presses and drops made while a payout runs wait in order, each with the amount it was made with.
// Everything is done with real touches; the faces are forced as the dice settle.
#include <gtest/gtest.h>

#include "DlgNode.h"
#include "TableFixture.h"

using namespace engine;
using testing_support::TableFixture;

namespace {
// Taps kind's spot and then the dialog's Bet or Remove Bets button.
void dialogButton(TableFixture& f, int kind, bool remove) {
  f.tapAt(f.view().spots[kind]);
  ASSERT_NE(f.view().dialog, nullptr) << betKind(kind).name;
  f.tapNode(remove ? f.view().dialog->m_pRemoveItem : f.view().dialog->m_pBetItem);
}

// Runs frames until the held dice are in the roll state, then presses Throw.
void throwOnceHeld(TableFixture& f) {
  ASSERT_GE(f.framesUntil([&] { return f.view().state == kGameStateRoll; }, 30), 0);
  f.tapNode(f.view().throwButton);
  ASSERT_TRUE(f.view().diceThrown);
}
}  // namespace

TEST(Placements, NothingIsBookedOrTakenBackOnceTheDiceLeaveTheHand) {
  // Each placement starts during the 0.3 s the dice take to reach the throw line and would land
  // after the throw. The roll then decides every kind involved, so a late booking or removal
  // would show in the coins owned.
  struct Case {
    const char* name;
    int kind;
    int stake;         // on the kind before the pick-up
    int pending;       // chips pending before the pick-up
    int pendingAfter;  // pending from the throw on
    int left, right;
    long long gain;  // over the roll: the stake only, decided as it stood at the throw
  } cases[] = {
      {"a drop on One time 3", kBet15to1, 0, 1630, 1630, 2, 6, 0},
      {"a quick bet on Any Seven (its coin booked as it left)", kBetSeuen, 0, 0, 1, 2, 6, 0},
      {"Remove Bets on Field", kBetField, 50, 0, 0, 2, 6, -50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture f;
    if (c.stake) f.book(c.kind, c.stake);
    if (c.pending) {
      f.pressChipsFor(c.pending);
      ASSERT_GE(f.framesUntil([&] { return f.view().pendingStack && !f.view().chipInFlight; }, 120), 0);
    }
    const long long owned = f.coinsOwned();
    const int balance = f.view().balance;

    f.tapAt(f.view().diceHome);
    f.host.frames(8);
    if (c.pending)
      f.dragPendingTo(f.view().spots[c.kind]);
    else
      dialogButton(f, c.kind, c.stake > 0);
    throwOnceHeld(f);
    EXPECT_EQ(f.view().ledger[c.kind], c.stake) << "the kind holds what it held before the pick-up";
    EXPECT_EQ(f.view().pending, c.pendingAfter) << "what was on its way to the kind is pending again";
    EXPECT_EQ(f.view().balance, balance - (c.pendingAfter - c.pending));
    f.settleOn(c.left, c.right);
    f.resolve();
    f.host.frames(200);

    EXPECT_EQ(f.coinsOwned(), owned + c.gain);
    for (int k = 1; k <= kBetKindCount; ++k) EXPECT_EQ(f.view().ledger[k], 0) << betKind(k).name;
    EXPECT_EQ(f.view().pending, c.pendingAfter);
    const Sprite* stack = f.view().pendingStack;
    if (c.pendingAfter) {
      EXPECT_TRUE(stack && stack->isVisible() && stack->getPosition() == f.view().pendingPlace)
          << "the chips wait at the pending place";
    }
    EXPECT_EQ(f.view().chipInFlight, nullptr);
    EXPECT_EQ(f.view().stacks[c.kind], nullptr);
  }
}

namespace {
// Pass Line and Field 10 each, then 1-3: the point is set while Field's payout runs on for about
// 2 s in the bet state. 25 is then pending, its stack drawn.
void payoutRunningWithPending(TableFixture& f) {
  f.book(kBetPassLine, 10);
  f.book(kBetField, 10);
  f.rollTo(1, 3);
  ASSERT_EQ(f.view().state, kGameStateBet);
  ASSERT_TRUE(f.view().settling);
  f.host.frames(5);
  f.pressChip(2);
  f.host.frames(31);
  ASSERT_NE(f.view().pendingStack, nullptr);
}
}  // namespace

TEST(Placements, DialogsOpenedWhileABetWaitsStayOpenAndEachPressIsServedOnceInOrder) {
  TableFixture f;
  payoutRunningWithPending(f);
  f.tapAt(f.view().spots[kBetBig6]);
  ASSERT_NE(f.view().dialog, nullptr);
  const Node* bet = f.view().dialog->m_pBetItem;
  f.tapNode(bet);
  f.host.frames(3);
  f.tapNode(bet);  // again in the same dialog: the same request
  EXPECT_NE(f.view().dialog, nullptr) << "the dialog stays open while its Bet waits";
  EXPECT_EQ(f.view().placementsWaiting, 1);

  f.tapAt(f.view().diceHome);  // outside: closes it; the request still waits
  ASSERT_EQ(f.view().dialog, nullptr);
  f.tapAt(f.view().spots[kBetBig8]);
  f.host.frames(5);
  ASSERT_NE(f.view().dialog, nullptr) << "Big 8's dialog opens and stays open";
  f.tapNode(f.view().dialog->m_pBetItem);  // nothing pending any more: a quick bet, after Big 6
  f.host.frames(5);
  ASSERT_TRUE(f.view().settling);
  EXPECT_NE(f.view().dialog, nullptr);
  EXPECT_EQ(f.view().placementsWaiting, 2);
  EXPECT_EQ(f.view().ledger[kBetBig6] + f.view().ledger[kBetBig8], 0);

  ASSERT_GE(f.framesUntil([&] { return !f.view().settling; }), 0);
  f.host.frame();
  EXPECT_EQ(f.view().ledger[kBetBig6], 25);
  EXPECT_EQ(f.view().ledger[kBetBig8], 1);
  EXPECT_EQ(f.view().dialog, nullptr) << "closed as its request was served";
  f.host.frames(90);
  EXPECT_EQ(f.view().ledger[kBetBig6], 25);
  EXPECT_EQ(f.view().ledger[kBetBig8], 1);
  EXPECT_EQ(f.view().pending, 0);
  EXPECT_EQ(f.coinsOwned(), 20000);
}

TEST(Placements, WhatWaitsIsPendingAgainOnceTheDiceArePickedUp) {
  for (bool byDialog : {false, true}) {
    SCOPED_TRACE(byDialog ? "dialog Bet" : "drop");
    TableFixture f;
    payoutRunningWithPending(f);
    if (byDialog) {
      f.tapAt(f.view().spots[kBetBig6]);
      ASSERT_NE(f.view().dialog, nullptr);
      f.tapNode(f.view().dialog->m_pBetItem);
      f.tapAt(f.view().diceHome);  // closes the dialog
    } else {
      f.dragPendingTo(f.view().spots[kBetBig6]);
    }
    ASSERT_EQ(f.view().placementsWaiting, 1);
    ASSERT_EQ(f.view().pendingStack, nullptr);
    f.pickUp();
    EXPECT_EQ(f.view().placementsWaiting, 0);
    EXPECT_EQ(f.view().pending, 25);
    EXPECT_EQ(f.view().waiting, 0);
    f.tapNode(f.view().cancelButton);
    ASSERT_GE(f.framesUntil([&] { return !f.view().settling; }), 0);
    f.host.frames(60);
    EXPECT_EQ(f.view().ledger[kBetBig6], 0);
    EXPECT_EQ(f.view().pending, 25);
    const Sprite* stack = f.view().pendingStack;
    EXPECT_TRUE(stack && stack->isVisible() && stack->getPosition() == f.view().pendingPlace);
    EXPECT_EQ(f.coinsOwned(), 20000);
  }
}
