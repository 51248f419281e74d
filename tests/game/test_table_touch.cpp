// Bet areas and touch: the hit test over the generated shape files and the table's touch handling.
#include <gtest/gtest.h>

#include "DlgNode.h"
#include "TableFixture.h"

using namespace engine;
using testing_support::TableFixture;

namespace {
// When an area takes bets: at any time, only while the point is off, or only while it is on.
enum Accepts { Always, NoPoint, PointOn };
// The expected rule for each kind, written out here apart from the table's own logic. The range
// test relies on the kinds from kBetRec4 to kBetRec10 being numbered in a row.
Accepts acceptsOf(int k) {
  if (k == kBetPassLine || k == kBetDontPass) return NoPoint;
  if (k == kBetCome || k == kBetDontComeBar || (k >= kBetRec4 && k <= kBetRec10)) return PointOn;
  return Always;
}

// A point on no area, no button and away from the dice.
const Point kBlank(1000, 700);
}  // namespace

TEST(BetAreas, EachSpotHitsItsOwnAreaWhenTheAreaAccepts) {
  for (bool pointOn : {false, true}) {
    TableFixture f;
    if (pointOn) f.establishPoint(6);
    for (int k = 1; k <= kBetKindCount; ++k) {
      // For kinds tied to the point, the inner comparison asks whether the kind wants the point
      // on, and the outer one whether that matches the table. Pass Line wants it off, so false ==
      // pointOn holds only in the first pass; Come gives true == pointOn and holds only in the
      // second.
      const bool accepts = acceptsOf(k) == Always || (acceptsOf(k) == PointOn) == pointOn;
      f.tapAt(f.view().spots[k]);
      EXPECT_EQ(f.view().dialog != nullptr, accepts) << "kind " << k << " point " << pointOn;
      EXPECT_EQ(f.view().dialogKind, accepts ? k : 0) << "kind " << k << " point " << pointOn;
      if (f.view().dialog) f.tapAt(kBlank);  // a touch outside closes it
      // Stops the test if a dialog stayed open, since the next kind's tap would then only close it
      // and the results that follow would be misleading.
      ASSERT_EQ(f.view().dialog, nullptr);
    }
  }
}

TEST(BetAreas, NothingAcceptsOutsideTheBetStateAndABlankSpotHidesEveryHighlight) {
  TableFixture f;
  f.book(kBetPassLine, 10);
  Node* field = f.host.findByTag(kBetField);
  ASSERT_NE(field, nullptr);
  // The roll state, then the result state (a 7 pays Pass Line for 2.3 s).
  f.pickUp();
  // The order matters: the dice are already picked up for the first pass, and the second pass
  // throws those same dice to reach the result state.
  for (int state : {kGameStateRoll, kGameStateResult}) {
    if (state == kGameStateResult) {
      f.tapNode(f.view().throwButton);
      f.settleOn(3, 4);
    }
    ASSERT_EQ(f.view().state, state);
    // Lit by hand so that an unwanted hide can be noticed; an area that was dark already would
    // prove nothing.
    field->setVisible(true);
    f.tapAt(f.view().spots[kBetField]);
    EXPECT_EQ(f.view().dialog, nullptr) << state;
    EXPECT_TRUE(field->isVisible()) << "highlights untouched outside the bet state";
  }
  f.resolve();
  // Waits until the roll is fully settled, so that the blank tap below reaches a table that takes
  // bets again.
  f.framesUntil([&] { return !f.view().settling; });
  // Every highlight is switched on first, so the check after the tap shows that each one was
  // really put out.
  for (int k = 1; k <= kBetKindCount; ++k) f.host.findByTag(k)->setVisible(true);
  f.tapAt(kBlank);
  EXPECT_EQ(f.view().dialog, nullptr);
  for (int k = 1; k <= kBetKindCount; ++k) EXPECT_FALSE(f.view().highlights[k]->isVisible()) << k;
  // Dragging over Big8 lights it (highlight mode) and opens nothing.
  f.pressChip(2);
  f.host.frames(31);
  const Point from = f.view().pendingPlace, big8 = f.view().spots[kBetBig8];
  f.host.touchDown(from.x, from.y);
  f.host.frame();
  f.host.touchMove(big8.x, big8.y);
  f.host.frame();
  EXPECT_TRUE(f.view().highlights[kBetBig8]->isVisible());
  // dialogKind also names the area under a dragged stack, so it can be set while no dialog exists.
  EXPECT_EQ(f.view().dialogKind, kBetBig8);
  EXPECT_EQ(f.view().dialog, nullptr);
}

TEST(TableTouch, PausedTableIgnoresTouchesEntirely) {
  TableFixture f;
  f.table->onClickPause(nullptr);
  f.host.frame();
  const Point probe = f.view().probe;
  // On a running table these two taps would pick up the dice and open the Field dialog. The
  // unchanged probe shows that the touch did not even get as far as the hit test.
  f.host.tap(f.view().diceHome.x, f.view().diceHome.y);
  f.host.tap(f.view().spots[kBetField].x, f.view().spots[kBetField].y);
  EXPECT_EQ(f.view().probe, probe);
  EXPECT_EQ(f.view().dialog, nullptr);
  EXPECT_EQ(f.view().state, kGameStateBet);
  // A pick-up starts by moving the dice, so a die without running actions shows that none was
  // begun.
  EXPECT_EQ(f.view().leftDie->numberOfRunningActions(), 0);
}

TEST(TableTouch, DraggingThePendingStackOntoAnArea) {
  TableFixture f;
  f.pressChip(2);
  f.pressChip(2);
  // Gives the two chips of 25 time to arrive and form the pending stack of 50 that is dragged
  // below.
  f.host.frames(29);
  ASSERT_NE(f.view().pendingStack, nullptr);
  const Point from = f.view().pendingPlace, field = f.view().spots[kBetField];
  f.host.touchDown(from.x, from.y);
  f.host.frame();
  EXPECT_TRUE(f.view().dragging);
  f.host.touchMove((from.x + field.x) / 2, (from.y + field.y) / 2);
  f.host.frame();
  f.host.touchMove(field.x, field.y);
  f.host.frame();
  EXPECT_TRUE(f.view().highlights[kBetField]->isVisible()) << "the area under the finger lights up";
  EXPECT_EQ(f.view().pendingStack->getPosition(), field) << "the stack follows the finger";
  f.host.touchUp(field.x, field.y);
  // Booked when the stack lands, 0.3 s after the release.
  const int frames = f.framesUntil([&] { return f.view().ledger[kBetField] == 50; }, 60);
  EXPECT_EQ(frames, 18);
  EXPECT_EQ(f.view().pending, 0);
  EXPECT_EQ(f.view().pendingStack, nullptr);
  EXPECT_FALSE(f.view().dragging);
  EXPECT_FALSE(f.view().highlights[kBetField]->isVisible());
}

// With the point on, Pass Line takes no bets. The area must stay dark under the finger, and the
// drop must leave the 25 pending instead of booking or losing it.
TEST(TableTouch, DropOnAnAreaThatDoesNotAcceptSendsTheStackBack) {
  TableFixture f;
  f.establishPoint(6);
  f.pressChip(2);
  f.host.frames(31);
  const Point from = f.view().pendingPlace, pass = f.view().spots[kBetPassLine];
  f.host.touchDown(from.x, from.y);
  f.host.frame();
  f.host.touchMove(pass.x, pass.y);
  f.host.frame();
  EXPECT_FALSE(f.view().highlights[kBetPassLine]->isVisible());
  f.host.touchUp(pass.x, pass.y);
  // 30 frames are exactly the 0.5 s of the way back, so the position is checked as the stack
  // arrives.
  f.host.frames(30);
  EXPECT_EQ(f.view().pendingStack->getPosition(), from) << "back in 0.5 s";
  EXPECT_EQ(f.view().pending, 25);
  EXPECT_EQ(f.view().ledger[kBetPassLine], 0);
}

TEST(TableTouch, TappingTheDicePicksThemUp) {
  // The dice can be picked up within 50 points of their home; 49 and 51 lie just on either side of
  // that limit.
  for (float distance : {49.f, 51.f}) {
    TableFixture f;
    f.host.tap(f.view().diceHome.x + distance, f.view().diceHome.y);
    // Allows the dice to reach the throw line, since the state changes to the roll only when they
    // are there.
    f.host.frames(20);
    EXPECT_EQ(f.view().state, distance < 50 ? kGameStateRoll : kGameStateBet) << distance;
    if (distance < 50) {
      EXPECT_EQ(f.view().leftDie->getPosition(), f.view().leftDieThrowPlace);
    }
  }
}

TEST(TableTouch, FlickingTheDiceOutOfTheRingThrowsThem) {
  TableFixture f;
  f.pickUp();
  const Point handle = f.view().throwHandle;
  f.host.touchDown(handle.x, handle.y);
  f.host.frame();
  f.host.touchMove(handle.x + 15, handle.y + 30);
  f.host.frame();
  EXPECT_FALSE(f.view().diceThrown);
  // The handle is the point between the dice, and the left die sits 20 points to the left of it.
  EXPECT_EQ(f.view().leftDie->getPosition(), Point(handle.x + 15 - 20, handle.y + 30))
      << "the dice follow inside the ring";
  // Out of the ring: thrown with that last step divided by 15.
  const float radius = f.view().diceRing->getContentSize().width / 2;
  const Point out(512 + 30, radius + 10);
  f.host.touchMove(out.x, out.y);
  f.host.frame();
  EXPECT_TRUE(f.view().diceThrown);
  // Only the last step counts, from the finger's place inside the ring to the point outside it.
  // The earlier move of (15, 30) must not add to the speed.
  EXPECT_FLOAT_EQ(f.view().throwSpeed.x, (out.x - (handle.x + 15)) / 15);
  EXPECT_FLOAT_EQ(f.view().throwSpeed.y, (out.y - (handle.y + 30)) / 15);
  f.host.touchUp(out.x, out.y);
  f.host.frame();
  // Touches after the throw are ignored.
  const Point thrown = f.view().throwHandle;
  f.host.tap(handle.x, handle.y);
  EXPECT_EQ(f.view().throwHandle, thrown);
}

TEST(TableTouch, ReleaseInsideTheRingWithoutMovingThrowsWithTheSpread) {
  TableFixture f;
  f.pickUp();
  f.host.tap(f.view().throwHandle.x, f.view().throwHandle.y);
  EXPECT_TRUE(f.view().diceThrown);
  // With no finger movement the throw itself adds no speed, so all that remains is the fixed
  // sideways part: 0.3 for the left die, -0.3 for the right, and nothing upward.
  EXPECT_FLOAT_EQ(f.view().leftDieSpeed.x, 0.3f);
  EXPECT_FLOAT_EQ(f.view().rightDieSpeed.x, -0.3f);
  EXPECT_FLOAT_EQ(f.view().leftDieSpeed.y, 0.f);
  EXPECT_FLOAT_EQ(f.view().rightDieSpeed.y, 0.f);
}

TEST(TableTouch, TapOpensADialogAndATouchOutsideOnlyClosesIt) {
  TableFixture f;
  const Point field = f.view().spots[kBetField];
  f.host.tap(field.x, field.y);
  ASSERT_NE(f.view().dialog, nullptr);
  // Opening the dialog also sets the global bet type to the touched area.
  EXPECT_EQ(g_betType, kBetField);
  ASSERT_NE(f.view().bubble, nullptr);
  EXPECT_EQ(f.view().bubble->getPosition(), f.view().bubblePlaces[kBetField]);
  // A tap on the dice while the dialog is open only closes it.
  f.host.tap(f.view().diceHome.x, f.view().diceHome.y);
  EXPECT_EQ(f.view().dialog, nullptr);
  EXPECT_EQ(f.view().bubble, nullptr);
  // Long enough for a pick-up to finish, as the dice test above shows, so a table still in the bet
  // state means the tap went no further than the dialog.
  f.host.frames(20);
  EXPECT_EQ(f.view().state, kGameStateBet);
}

TEST(TableTouch, ASecondFingerOrACancelDuringADragSendsTheStackBack) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancel" : "second finger");
    TableFixture f;
    f.pressChip(2);
    f.host.frames(31);
    const Point from = f.view().pendingPlace;
    f.host.touchDown(from.x, from.y);
    f.host.frame();
    f.host.touchMove(from.x - 100, from.y + 150);
    f.host.frame();
    if (cancel) {
      f.host.touchCancel(from.x - 100, from.y + 150);
      f.host.frame();
    } else {
      // The last argument tells this finger from the first, which is still down and dragging the
      // stack.
      f.host.touchDown(900, 400, 2);
      f.host.frame();
      f.host.touchUp(900, 400, 2);
      f.host.frame();
      // The first finger goes on moving and lifts after the drag was broken off; neither may carry
      // or drop the stack again.
      f.host.touchMove(from.x - 150, from.y + 200);
      f.host.frame();
      f.host.touchUp(from.x - 150, from.y + 200);
      f.host.frame();
    }
    // One frame more than the 0.5 s the stack needs to return.
    f.host.frames(31);
    ASSERT_NE(f.view().pendingStack, nullptr);
    EXPECT_EQ(f.view().pendingStack->getPosition(), from) << "back at its waiting place";
    EXPECT_TRUE(f.view().pendingStack->isVisible());
    EXPECT_EQ(f.view().pending, 25);
    EXPECT_EQ(f.view().dialog, nullptr);
    // It can be dragged again.
    f.dragPendingTo(f.view().spots[kBetField]);
    // Covers the 18 frames the dropped stack flies before it is booked.
    f.host.frames(20);
    EXPECT_EQ(f.view().ledger[kBetField], 25);
    EXPECT_EQ(f.view().pending, 0);
  }
}

TEST(TableTouch, PickingUpTheDiceWhileTheySlideHomeStopsTheSlide) {
  // The dice slide home from 1.0 s to 1.5 s after they settle; picked up before or during that,
  // the next throw must move them by their own speed alone.
  for (int after : {10, 40, 65}) {
    SCOPED_TRACE(after);
    TableFixture f;
    f.rollTo(2, 3);
    // Nothing was staked, so there is no payout to wait for and the dice can be picked up at once.
    ASSERT_EQ(f.view().state, kGameStateBet);
    // The slide runs from frame 60 to frame 90: 10 and 40 fall before it, and 65 falls in the
    // middle of it.
    f.host.frames(after);
    f.tapAt(f.view().diceHome);
    float lastDistance = 1e9f;
    // The distance to the throw line may never grow. If the slide home were still active, it would
    // pull the die back and break this.
    while (f.view().state != kGameStateRoll) {
      f.host.frame();
      const float d = f.view().leftDie->getPosition().distance(f.view().leftDieThrowPlace);
      EXPECT_LE(d, lastDistance) << "straight to the throw line";
      lastDistance = d;
    }
    // A slow flick out of the ring: no wall is reached.
    const Point handle = f.view().throwHandle;
    const float radius = f.view().diceRing->getContentSize().width / 2;
    f.host.touchDown(handle.x, handle.y);
    f.host.frame();
    f.host.touchMove(handle.x + 15, handle.y + 30);
    f.host.frame();
    f.host.touchMove(handle.x + 30, radius + 10);
    // The move out of the ring has been sent, but no frame has handled it yet. The throw therefore
    // happens inside the loop below, where the dice are watched from their first step.
    ASSERT_FALSE(f.view().diceThrown);
    int frames = 0;
    while ((f.view().state == kGameStateRoll || !f.view().diceThrown) && frames < 400) {
      const Point before = f.view().leftDie->getPosition();
      f.host.frame();
      ++frames;
      // Steps are compared only once the dice are thrown; before that they are not moving by their
      // own speed.
      if (!f.view().diceThrown) continue;
      const Point step = f.view().leftDie->getPosition() - before;
      // The speed is in points per frame, so one frame's movement must equal it. A leftover slide
      // would add its own movement and show up as a difference.
      ASSERT_NEAR(step.x, f.view().leftDieSpeed.x, 1e-3) << "frame " << frames;
      ASSERT_NEAR(step.y, f.view().leftDieSpeed.y, 1e-3) << "frame " << frames;
    }
    f.host.touchUp(handle.x + 30, radius + 10);
    f.host.frame();
    // Also fails if the loop ended at its limit of 400 frames with the dice still rolling.
    EXPECT_NE(f.view().state, kGameStateRoll);
  }
}

TEST(TableTouch, AChipLandingWhileTheDroppedStackFliesIsBookedWithIt) {
  TableFixture f;
  f.pressChip(2);
  f.host.frames(31);
  f.pressChip(1);  // lands about 30 frames later, while the stack flies to Field
  // Leaves the chip in the air when the stack is dropped, which is the overlap under test.
  f.host.frames(10);
  f.dragPendingTo(f.view().spots[kBetField]);
  f.host.frames(40);
  // The stack brings 25 and the late chip 5. The chip must join the stake, not start a new pending
  // stack or stay in flight.
  EXPECT_EQ(f.view().ledger[kBetField], 30);
  EXPECT_EQ(f.view().pending, 0);
  EXPECT_EQ(f.view().pendingStack, nullptr);
  EXPECT_EQ(f.view().chipInFlight, nullptr);
}

TEST(TableTouch, AFingerThatDidNotPickTheStackUpDoesNotCarryIt) {
  // The finger goes down while the table resolves a roll and moves once it takes bets again.
  TableFixture f;
  // The winning Pass Line stake keeps the table busy after the 7, which leaves time to put a
  // finger down while it takes no bets.
  f.book(kBetPassLine, 10);
  f.pressChip(2);
  f.host.frames(31);
  f.rollTo(3, 4);  // Pass Line pays: the resolution runs for 2.3 s
  ASSERT_EQ(f.view().state, kGameStateResult);
  f.host.touchDown(600, 400);
  f.host.frame();
  f.resolve();
  // The path ends on Field, which takes bets whatever the point, so a stack wrongly carried along
  // would be booked there and not merely sent back.
  for (const Point& p : {Point(400, 300), f.view().spots[kBetField]}) {
    f.host.touchMove(p.x, p.y);
    f.host.frame();
  }
  f.host.touchUp(f.view().spots[kBetField].x, f.view().spots[kBetField].y);
  // Long enough for a wrong booking, 18 frames, or a return flight, 30 frames, to have finished
  // before the stack is checked.
  f.host.frames(31);
  ASSERT_NE(f.view().pendingStack, nullptr);
  EXPECT_EQ(f.view().pendingStack->getPosition(), f.view().pendingPlace);
  EXPECT_EQ(f.view().pending, 25);
  EXPECT_EQ(f.view().ledger[kBetField], 0);
}
