// Bet areas and touch: the hit test over the generated shape files and the table's touch handling.
#include <gtest/gtest.h>

#include "DlgNode.h"
#include "TableFixture.h"

using namespace engine;
using testing_support::TableFixture;

namespace {
enum Accepts { Always, NoPoint, PointOn };
Accepts acceptsOf(int k) {
  if (k == kBetPassLine || k == kBetDontPass) return NoPoint;
  if (k == kBetCome || k == kBetDontComeBar || (k >= kBetRec4 && k <= kBetRec10)) return PointOn;
  return Always;
}

// Hit test of a point with the probe moved there first, as the touch handlers do.
bool hit(PlayLayer* t, const Point& p) {
  t->moveProbeTo(p);
  const bool got = t->isContainPoint(p.x, p.y);
  t->removeDlgNode();
  return got;
}
}  // namespace

TEST(BetAreas, EachSpotHitsItsOwnAreaWhenTheAreaAccepts) {
  for (bool pointOn : {false, true}) {
    TableFixture f;
    PlayLayer* t = f.table;
    t->m_bPointOn = pointOn;
    for (int k = 1; k <= kBetKindCount; ++k) {
      const bool accepts = acceptsOf(k) == Always || (acceptsOf(k) == PointOn) == pointOn;
      const bool got = hit(t, t->m_ptBetSpots[k]);
      EXPECT_EQ(got, accepts) << "kind " << k << " point " << pointOn;
      EXPECT_EQ(g_betType, accepts ? k : 0) << "kind " << k << " point " << pointOn;
    }
  }
}

TEST(BetAreas, NothingAcceptsOutsideTheBetStateAndABlankSpotHidesEveryHighlight) {
  TableFixture f;
  PlayLayer* t = f.table;
  for (int state : {kGameStateRoll, kGameStateResult}) {
    t->m_nState = state;
    t->m_pBetAreas[kBetField]->setVisible(true);
    EXPECT_FALSE(hit(t, t->m_ptBetSpots[kBetField])) << state;
    EXPECT_TRUE(t->m_pBetAreas[kBetField]->isVisible()) << "highlights untouched outside the bet state";
  }
  t->m_nState = kGameStateBet;
  for (int k = 1; k <= kBetKindCount; ++k) t->m_pBetAreas[k]->setVisible(true);
  EXPECT_FALSE(hit(t, Point(1000, 700)));
  for (int k = 1; k <= kBetKindCount; ++k) EXPECT_FALSE(t->m_pBetAreas[k]->isVisible()) << k;
  // Dragging over Big8 lights it (highlight mode) and opens nothing.
  t->m_bTouchMoved = true;
  t->moveProbeTo(t->m_ptBetSpots[kBetBig8]);
  EXPECT_TRUE(t->isContainPoint(t->m_ptBetSpots[kBetBig8].x, t->m_ptBetSpots[kBetBig8].y));
  EXPECT_TRUE(t->m_pBetAreas[kBetBig8]->isVisible());
  EXPECT_EQ(g_betType, kBetBig8);
  EXPECT_EQ(t->m_pDlgNode, nullptr);
}

TEST(TableTouch, PausedTableIgnoresTouchesEntirely) {
  TableFixture f;
  PlayLayer* t = f.table;
  t->onClickPause(nullptr);
  f.host.frame();
  const b2Vec2 probe = t->m_pTempBody->GetPosition();
  f.host.tap(t->m_ptDice.x, t->m_ptDice.y);
  f.host.tap(t->m_ptBetSpots[kBetField].x, t->m_ptBetSpots[kBetField].y);
  EXPECT_EQ(t->m_pTempBody->GetPosition(), probe);
  EXPECT_EQ(t->m_pDlgNode, nullptr);
  EXPECT_EQ(t->m_nState, kGameStateBet);
  EXPECT_EQ(t->m_pLDice->numberOfRunningActions(), 0);
}

TEST(TableTouch, DraggingThePendingStackOntoAnArea) {
  TableFixture f;
  PlayLayer* t = f.table;
  t->onClickCoin25(nullptr);
  t->onClickCoin25(nullptr);
  f.host.frames(31);
  ASSERT_NE(t->m_pTmpBetSprite, nullptr);
  const Point from = t->m_ptTmpBet, field = t->m_ptBetSpots[kBetField];
  f.host.touchDown(from.x, from.y);
  f.host.frame();
  EXPECT_TRUE(t->m_bSetBet);
  f.host.touchMove((from.x + field.x) / 2, (from.y + field.y) / 2);
  f.host.frame();
  f.host.touchMove(field.x, field.y);
  f.host.frame();
  EXPECT_TRUE(t->m_pBetAreas[kBetField]->isVisible()) << "the area under the finger lights up";
  EXPECT_EQ(t->m_pTmpBetSprite->getPosition(), field) << "the stack follows the finger";
  f.host.touchUp(field.x, field.y);
  // Booked when the stack lands, 0.3 s after the release.
  const int frames = f.framesUntil([&] { return g_nFieldBets == 50; }, 60);
  EXPECT_EQ(frames, 18);
  EXPECT_EQ(t->m_nTmpBet, 0);
  EXPECT_EQ(t->m_pTmpBetSprite, nullptr);
  EXPECT_FALSE(t->m_bSetBet);
  EXPECT_FALSE(t->m_pBetAreas[kBetField]->isVisible());
}

TEST(TableTouch, DropOnAnAreaThatDoesNotAcceptSendsTheStackBack) {
  TableFixture f;
  PlayLayer* t = f.table;
  t->establishLinePoint(6);
  t->onClickCoin25(nullptr);
  f.host.frames(31);
  const Point from = t->m_ptTmpBet, pass = t->m_ptBetSpots[kBetPassLine];
  f.host.touchDown(from.x, from.y);
  f.host.frame();
  f.host.touchMove(pass.x, pass.y);
  f.host.frame();
  EXPECT_FALSE(t->m_pBetAreas[kBetPassLine]->isVisible());
  f.host.touchUp(pass.x, pass.y);
  f.host.frames(30);
  EXPECT_EQ(t->m_pTmpBetSprite->getPosition(), from) << "back in 0.5 s";
  EXPECT_EQ(t->m_nTmpBet, 25);
  EXPECT_EQ(g_nPassLineBets, 0);
}

TEST(TableTouch, TappingTheDicePicksThemUp) {
  for (float distance : {49.f, 51.f}) {
    TableFixture f;
    PlayLayer* t = f.table;
    f.host.tap(t->m_ptDice.x + distance, t->m_ptDice.y);
    f.host.frames(20);
    EXPECT_EQ(t->m_nState, distance < 50 ? kGameStateRoll : kGameStateBet) << distance;
    if (distance < 50) {
      EXPECT_EQ(t->m_pLDice->getPosition(), t->m_ptLDiceThrow);
    }
  }
}

TEST(TableTouch, FlickingTheDiceOutOfTheRingThrowsThem) {
  TableFixture f;
  PlayLayer* t = f.table;
  f.pickUp();
  const Point handle = t->m_ptThrow;
  f.host.touchDown(handle.x, handle.y);
  f.host.frame();
  f.host.touchMove(handle.x + 15, handle.y + 30);
  f.host.frame();
  EXPECT_FALSE(t->m_bDiceThrown);
  EXPECT_EQ(t->m_pLDice->getPosition(), Point(handle.x + 15 - 20, handle.y + 30)) << "the dice follow inside the ring";
  // Out of the ring: thrown with that last step divided by 15.
  const float radius = t->m_pDiceRoll->getContentSize().width / 2;
  const Point out(512 + 30, radius + 10);
  f.host.touchMove(out.x, out.y);
  f.host.frame();
  EXPECT_TRUE(t->m_bDiceThrown);
  EXPECT_FLOAT_EQ(t->m_fThrowVX, (out.x - (handle.x + 15)) / 15);
  EXPECT_FLOAT_EQ(t->m_fThrowVY, (out.y - (handle.y + 30)) / 15);
  f.host.touchUp(out.x, out.y);
  f.host.frame();
  // Touches after the throw are ignored.
  const Point thrown = t->m_ptThrow;
  f.host.tap(handle.x, handle.y);
  EXPECT_EQ(t->m_ptThrow, thrown);
}

TEST(TableTouch, ReleaseInsideTheRingWithoutMovingThrowsWithTheSpread) {
  TableFixture f;
  PlayLayer* t = f.table;
  f.pickUp();
  f.host.tap(t->m_ptThrow.x, t->m_ptThrow.y);
  EXPECT_TRUE(t->m_bDiceThrown);
  EXPECT_FLOAT_EQ(t->m_fLDiceVX, 0.3f);
  EXPECT_FLOAT_EQ(t->m_fRDiceVX, -0.3f);
  EXPECT_FLOAT_EQ(t->m_fLDiceVY, 0.f);
  EXPECT_FLOAT_EQ(t->m_fRDiceVY, 0.f);
}

TEST(TableTouch, TapOpensADialogAndATouchOutsideOnlyClosesIt) {
  TableFixture f;
  PlayLayer* t = f.table;
  const Point field = t->m_ptBetSpots[kBetField];
  f.host.tap(field.x, field.y);
  ASSERT_NE(t->m_pDlgNode, nullptr);
  EXPECT_EQ(g_betType, kBetField);
  ASSERT_NE(t->m_pDlgBubble, nullptr);
  EXPECT_EQ(t->m_pDlgBubble->getPosition(), t->m_ptBubblePos[kBetField]);
  // A tap on the dice while the dialog is open only closes it.
  f.host.tap(t->m_ptDice.x, t->m_ptDice.y);
  EXPECT_EQ(t->m_pDlgNode, nullptr);
  EXPECT_EQ(t->m_pDlgBubble, nullptr);
  f.host.frames(20);
  EXPECT_EQ(t->m_nState, kGameStateBet);
}

TEST(TableTouch, ASecondFingerOrACancelDuringADragSendsTheStackBack) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancel" : "second finger");
    TableFixture f;
    PlayLayer* t = f.table;
    f.pressChip(2);
    f.host.frames(31);
    const Point from = t->m_ptTmpBet;
    f.host.touchDown(from.x, from.y);
    f.host.frame();
    f.host.touchMove(from.x - 100, from.y + 150);
    f.host.frame();
    if (cancel) {
      f.host.touchCancel(from.x - 100, from.y + 150);
      f.host.frame();
    } else {
      f.host.touchDown(900, 400, 2);
      f.host.frame();
      f.host.touchUp(900, 400, 2);
      f.host.frame();
      f.host.touchMove(from.x - 150, from.y + 200);
      f.host.frame();
      f.host.touchUp(from.x - 150, from.y + 200);
      f.host.frame();
    }
    f.host.frames(31);
    ASSERT_NE(t->m_pTmpBetSprite, nullptr);
    EXPECT_EQ(t->m_pTmpBetSprite->getPosition(), from) << "back at its waiting place";
    EXPECT_TRUE(t->m_pTmpBetSprite->isVisible());
    EXPECT_EQ(t->m_nTmpBet, 25);
    EXPECT_EQ(t->m_pDlgNode, nullptr);
    // It can be dragged again.
    f.dragPendingTo(t->m_ptBetSpots[kBetField]);
    f.host.frames(20);
    EXPECT_EQ(g_nFieldBets, 25);
    EXPECT_EQ(t->m_nTmpBet, 0);
  }
}

TEST(TableTouch, PickingUpTheDiceWhileTheySlideHomeStopsTheSlide) {
  // The dice slide home from 1.0 s to 1.5 s after they settle; picked up before or during that,
  // the next throw must move them by their own speed alone.
  for (int after : {10, 40, 65}) {
    SCOPED_TRACE(after);
    TableFixture f;
    PlayLayer* t = f.table;
    f.rollTo(2, 3);
    ASSERT_EQ(t->m_nState, kGameStateBet);
    f.host.frames(after);
    f.tapAt(t->m_ptDice);
    float lastDistance = 1e9f;
    while (t->m_nState != kGameStateRoll) {
      f.host.frame();
      const float d = t->m_pLDice->getPosition().distance(t->m_ptLDiceThrow);
      EXPECT_LE(d, lastDistance) << "straight to the throw line";
      lastDistance = d;
    }
    // A slow flick out of the ring: no wall is reached.
    const Point handle = t->m_ptThrow;
    const float radius = t->m_pDiceRoll->getContentSize().width / 2;
    f.host.touchDown(handle.x, handle.y);
    f.host.frame();
    f.host.touchMove(handle.x + 15, handle.y + 30);
    f.host.frame();
    f.host.touchMove(handle.x + 30, radius + 10);
    ASSERT_FALSE(t->m_bDiceThrown);
    int frames = 0;
    while ((t->m_nState == kGameStateRoll || !t->m_bDiceThrown) && frames < 400) {
      const Point before = t->m_pLDice->getPosition();
      f.host.frame();
      ++frames;
      if (!t->m_bDiceThrown) continue;
      const Point step = t->m_pLDice->getPosition() - before;
      ASSERT_NEAR(step.x, t->m_fLDiceVX, 1e-3) << "frame " << frames;
      ASSERT_NEAR(step.y, t->m_fLDiceVY, 1e-3) << "frame " << frames;
    }
    f.host.touchUp(handle.x + 30, radius + 10);
    f.host.frame();
    EXPECT_NE(t->m_nState, kGameStateRoll);
  }
}

TEST(TableTouch, AChipLandingWhileTheDroppedStackFliesIsBookedWithIt) {
  TableFixture f;
  PlayLayer* t = f.table;
  f.pressChip(2);
  f.host.frames(31);
  f.pressChip(1);  // lands about 30 frames later, while the stack flies to Field
  f.host.frames(10);
  f.dragPendingTo(t->m_ptBetSpots[kBetField]);
  f.host.frames(40);
  EXPECT_EQ(g_nFieldBets, 30);
  EXPECT_EQ(t->m_nTmpBet, 0);
  EXPECT_EQ(t->m_pTmpBetSprite, nullptr);
  EXPECT_EQ(t->m_pTempSprite, nullptr);
}

TEST(TableTouch, AFingerThatDidNotPickTheStackUpDoesNotCarryIt) {
  // The finger goes down while the table resolves a roll and moves once it takes bets again.
  TableFixture f;
  PlayLayer* t = f.table;
  f.book(kBetPassLine, 10);
  f.pressChip(2);
  f.host.frames(31);
  f.throwByTouch(3, 4);  // Pass Line pays: the resolution runs for 2.3 s
  ASSERT_EQ(t->m_nState, kGameStateResult);
  f.host.touchDown(600, 400);
  f.host.frame();
  f.resolve();
  for (const Point& p : {Point(400, 300), t->m_ptBetSpots[kBetField]}) {
    f.host.touchMove(p.x, p.y);
    f.host.frame();
  }
  f.host.touchUp(t->m_ptBetSpots[kBetField].x, t->m_ptBetSpots[kBetField].y);
  f.host.frames(31);
  ASSERT_NE(t->m_pTmpBetSprite, nullptr);
  EXPECT_EQ(t->m_pTmpBetSprite->getPosition(), t->m_ptTmpBet);
  EXPECT_EQ(t->m_nTmpBet, 25);
  EXPECT_EQ(g_nFieldBets, 0);
}
