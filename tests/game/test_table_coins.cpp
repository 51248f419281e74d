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
    PlayLayer* t = f.table;
    for (auto [kind, amount] : c.stakes) f.book(kind, amount);
    const long long owned = f.coinsOwned();
    const int standingStake = *betCounter(c.standing);

    f.throwByTouch(c.left1, c.right1);
    ASSERT_EQ(t->m_nState, kGameStateBet) << "a point was set while the payout runs";
    ASSERT_TRUE(t->m_bAdding);
    f.host.frames(5);  // the rack shows again
    f.pressChip(0);
    const int frames = f.throwByTouch(c.left2, c.right2);
    ASSERT_LT(frames, 126) << "the second roll settles before the payout's credit";
    f.resolve();
    f.host.frames(200);

    EXPECT_EQ(f.coinsOwned(), owned + c.gain);
    EXPECT_EQ(t->m_nTmpBet, 1) << "the chip pressed during the payout is still pending";
    EXPECT_TRUE(t->m_pTmpBetSprite && t->m_pTmpBetSprite->isVisible()) << "and shown at its place";
    for (int k = 1; k <= kBetKindCount; ++k)
      EXPECT_EQ(*betCounter(k), k == c.standing ? standingStake : 0) << betKind(k).name;
    EXPECT_EQ(t->m_nState, kGameStateBet);
    EXPECT_FALSE(t->m_bAdding);
  }
}

TEST(Settlement, PendingChipsDroppedOrBetDuringAPayoutWaitForItsEnd) {
  for (bool byDialog : {false, true}) {
    SCOPED_TRACE(byDialog ? "dialog Bet" : "drop");
    TableFixture f;
    PlayLayer* t = f.table;
    f.book(kBetPassLine, 10);
    f.book(kBetField, 10);
    f.throwByTouch(1, 3);  // point 4; Field's payout runs for 2.3 s
    ASSERT_EQ(t->m_nState, kGameStateBet);
    f.host.frames(5);
    f.pressChip(2);
    f.host.frames(31);
    ASSERT_NE(t->m_pTmpBetSprite, nullptr);
    const Point big6 = t->m_ptBetSpots[kBetBig6];
    if (byDialog) {
      f.tapAt(big6);
      ASSERT_NE(t->m_pDlgNode, nullptr);
      f.tapNode(t->m_pDlgNode->m_pBetItem);
    } else {
      f.dragPendingTo(big6);
    }
    f.host.frames(31);
    if (!byDialog) {
      // Refused while the payout runs: the stack is back at its place, shown and still pending.
      EXPECT_EQ(g_nBig6Bets, 0);
      EXPECT_EQ(t->m_nTmpBet, 25);
      ASSERT_NE(t->m_pTmpBetSprite, nullptr);
      EXPECT_TRUE(t->m_pTmpBetSprite->isVisible());
      EXPECT_EQ(t->m_pTmpBetSprite->getPosition(), t->m_ptTmpBet);
      f.framesUntil([&] { return !t->m_bAdding; });
      f.dragPendingTo(big6);
    }
    f.host.frames(150);
    EXPECT_FALSE(t->m_bAdding);
    EXPECT_EQ(g_nBig6Bets, 25) << "booked once the payout is over";
    EXPECT_EQ(t->m_nTmpBet, 0);
    EXPECT_EQ(t->m_pTmpBetSprite, nullptr);
    EXPECT_EQ(g_nFieldBets, 0);
    EXPECT_EQ(f.coinsOwned(), 20000);
  }
}

TEST(Settlement, RemoveBetsDuringAPayoutWaitsAndTheWinIsPaid) {
  TableFixture f;
  PlayLayer* t = f.table;
  f.book(kBetDontComeBar, 10);
  f.book(kBet30to1_1, 10);
  f.book(kBetBig6, 10);
  f.throwByTouch(6, 6);  // One time 12's payout of 300 runs in the bet state
  ASSERT_EQ(t->m_nState, kGameStateBet);
  f.tapAt(t->m_ptBetSpots[kBet30to1_1]);
  ASSERT_NE(t->m_pDlgNode, nullptr);
  f.tapNode(t->m_pDlgNode->m_pRemoveItem);
  f.host.frames(200);
  EXPECT_EQ(f.coinsOwned(), 20000 + 290);
  EXPECT_EQ(g_n30to1_1Bets, 0);
  EXPECT_FALSE(g_bClickDlgRemoveBet);
  // Served after the payout, Remove Bets takes back a stake that is still there.
  f.tapAt(t->m_ptBetSpots[kBetBig6]);
  ASSERT_NE(t->m_pDlgNode, nullptr);
  f.tapNode(t->m_pDlgNode->m_pRemoveItem);
  f.host.frames(30);
  EXPECT_EQ(g_nBig6Bets, 0);
  EXPECT_EQ(g_nYourCoin, 20000 - 30 + 300 + 10);
}
