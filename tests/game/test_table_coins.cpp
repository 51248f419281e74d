// Coins while a settlement runs in the bet state (a point was set in the same pass as a payout):
// chips pressed, dropped or bet through the dialog then, and a second roll thrown before the
// payout's credit. Everything is done with real touches; the faces are forced as the dice settle.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "DlgNode.h"
#include "TableFixture.h"

using namespace engine;
using testing_support::TableFixture;

TEST(Settlement, AChipPressedDuringAPayoutStaysPendingAndTheNextRollWaitsForTheCredit) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> stakes;
    int left1, right1, left2, right2;
    long long gain;  // what the rules pay over both rolls
    int standing;    // the kind left on the table, with its stake
  } cases[] = {
      // 12 sets Don't Come Bar's come point and One time 12 pays 30 x 10; the 3 then decides nothing.
      {"Don't Come Bar and One time 12, 6-6 then 1-2",
       {{kBetDontComeBar, 10}, {kBet30to1_1, 10}},
       6,
       6,
       1,
       2,
       290,
       kBetDontComeBar},
      // 4 sets the point and Field returns its stake; the 5 decides nothing.
      {"Pass Line and Field, 1-3 then 2-3", {{kBetPassLine, 10}, {kBetField, 10}}, 1, 3, 2, 3, 0, kBetPassLine},
      {"Pass Line and Field 100, 2-2 then 1-4", {{kBetPassLine, 10}, {kBetField, 100}}, 2, 2, 1, 4, 0, kBetPassLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture f;
    // Don't Come Bar takes bets only while the line point is on (its decisions do not look at it).
    if (c.stakes[0].first == kBetDontComeBar) f.establishPoint(4);
    for (auto [kind, amount] : c.stakes) f.book(kind, amount);
    const long long owned = f.coinsOwned();
    const int standingStake = *betCounter(c.standing);

    f.rollTo(c.left1, c.right1);
    ASSERT_EQ(f.view().state, kGameStateBet) << "a point was set while the payout runs";
    ASSERT_TRUE(f.view().settling);
    f.host.frames(5);  // the rack shows again
    f.pressChip(0);
    const int frames = f.rollTo(c.left2, c.right2);
    ASSERT_LT(frames, 126) << "the second roll settles before the payout's credit";
    f.resolve();
    f.host.frames(200);

    EXPECT_EQ(f.coinsOwned(), owned + c.gain);
    EXPECT_EQ(f.view().pending, 1) << "the chip pressed during the payout is still pending";
    EXPECT_TRUE(f.view().pendingStack && f.view().pendingStack->isVisible()) << "and shown at its place";
    for (int k = 1; k <= kBetKindCount; ++k)
      EXPECT_EQ(*betCounter(k), k == c.standing ? standingStake : 0) << betKind(k).name;
    EXPECT_EQ(f.view().state, kGameStateBet);
    EXPECT_FALSE(f.view().settling);
  }
}

TEST(Settlement, PendingChipsDroppedOrBetDuringAPayoutWaitForItsEnd) {
  for (bool byDialog : {false, true}) {
    SCOPED_TRACE(byDialog ? "dialog Bet" : "drop");
    TableFixture f;
    f.book(kBetPassLine, 10);
    f.book(kBetField, 10);
    f.rollTo(1, 3);  // point 4; Field's payout runs for 2.3 s
    ASSERT_EQ(f.view().state, kGameStateBet);
    f.host.frames(5);
    f.pressChip(2);
    f.host.frames(31);
    ASSERT_NE(f.view().pendingStack, nullptr);
    const Point big6 = f.view().spots[kBetBig6];
    if (byDialog) {
      f.tapAt(big6);
      ASSERT_NE(f.view().dialog, nullptr);
      f.tapNode(f.view().dialog->m_pBetItem);
    } else {
      f.dragPendingTo(big6);
    }
    f.host.frames(31);
    // Waiting while the payout runs: the chips rest on the area, still pending; a chip pressed
    // meanwhile stays pending, off the waiting bet.
    EXPECT_TRUE(f.view().settling);
    EXPECT_EQ(f.view().ledger[kBetBig6], 0);
    EXPECT_EQ(f.view().pending, 25);
    EXPECT_EQ(f.view().waiting, 25);
    EXPECT_EQ(f.view().pendingStack, nullptr);
    EXPECT_EQ(f.view().placementsWaiting, 1);
    bool onTheArea = false;
    for (const Node* n : f.host.findByImage(Tools::imageName("Play_Bet button_25")))
      onTheArea = onTheArea || (n->isVisible() && n->getPosition() == big6);
    EXPECT_TRUE(onTheArea) << "the stack of 25 rests on Big 6";
    f.pressChip(1);
    f.host.frames(31);
    ASSERT_TRUE(f.view().settling);
    f.host.frames(150);
    EXPECT_FALSE(f.view().settling);
    EXPECT_EQ(f.view().ledger[kBetBig6], 25) << "booked once the payout is over";
    ASSERT_NE(f.view().stacks[kBetBig6], nullptr);
    EXPECT_EQ(f.view().stacks[kBetBig6]->getPosition(), big6);
    EXPECT_EQ(f.view().pending, 5);
    EXPECT_EQ(f.view().placementsWaiting, 0);
    ASSERT_NE(f.view().pendingStack, nullptr);
    EXPECT_EQ(f.view().pendingStack->getPosition(), f.view().pendingPlace);
    EXPECT_EQ(f.view().ledger[kBetField], 0);
    EXPECT_EQ(f.coinsOwned(), 20000);
  }
}

TEST(Settlement, RemoveBetsDuringAPayoutWaitsAndTheWinIsPaid) {
  TableFixture f;
  f.establishPoint(4);  // for Don't Come Bar's area; nothing else looks at it
  f.book(kBetDontComeBar, 10);
  f.book(kBet30to1_1, 10);
  f.book(kBetBig6, 10);
  f.rollTo(6, 6);  // One time 12's payout of 300 runs in the bet state
  ASSERT_EQ(f.view().state, kGameStateBet);
  f.tapAt(f.view().spots[kBet30to1_1]);
  ASSERT_NE(f.view().dialog, nullptr);
  f.tapNode(f.view().dialog->m_pRemoveItem);
  f.host.frames(200);
  EXPECT_EQ(f.coinsOwned(), 20000 + 290);
  EXPECT_EQ(f.view().ledger[kBet30to1_1], 0);
  EXPECT_FALSE(g_bClickDlgRemoveBet);
  // Served after the payout, Remove Bets takes back a stake that is still there.
  f.tapAt(f.view().spots[kBetBig6]);
  ASSERT_NE(f.view().dialog, nullptr);
  f.tapNode(f.view().dialog->m_pRemoveItem);
  f.host.frames(30);
  EXPECT_EQ(f.view().ledger[kBetBig6], 0);
  EXPECT_EQ(f.view().balance, 20000 - 30 + 300 + 10);
}
