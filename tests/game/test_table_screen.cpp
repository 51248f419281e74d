// The table screen as built: initial state, art positions, bet spots, physics, pause, teardown.
#include <gtest/gtest.h>

#include <algorithm>

#include "MainMenuLayer.h"
#include "TableFixture.h"
#include "engine/Audio.h"
#include "engine/Texture.h"

using namespace engine;
using testing_support::TableFixture;
using testing_support::TableOptions;

TEST(TableScreen, StartsEmptyWithTheStoredBalance) {
  TableOptions o;
  o.coins = 1234;
  TableFixture f(o);
  // Bet kinds run from 1 to kBetKindCount inclusive; 0 stands for no kind, as the check of
  // g_betType below shows.
  for (int k = 1; k <= kBetKindCount; ++k) {
    EXPECT_EQ(*betCounter(k), 0) << k;
    EXPECT_EQ(f.view().stacks[k], nullptr) << k;
  }
  EXPECT_EQ(g_betType, 0);
  EXPECT_EQ(f.view().pending, 0);
  EXPECT_EQ(f.view().state, kGameStateBet);
  EXPECT_FALSE(f.view().pointOn);
  EXPECT_EQ(f.view().bankrollLabel->getString(), "1234");
  // In the betting state the rack is out and the dice controls are hidden.
  for (const MenuItemImage* chip : f.view().rackChips) EXPECT_TRUE(chip->isVisible());
  EXPECT_TRUE(f.view().rackBackground->isVisible());
  EXPECT_FALSE(f.view().diceRing->isVisible());
  EXPECT_FALSE(f.view().throwButton->isVisible());
  EXPECT_EQ(f.view().leftFace, 4);
  EXPECT_EQ(f.view().rightFace, 5);
  // These fixed coordinates hold for the fixture's default window size; the test of the bet spots
  // covers scaling.
  EXPECT_EQ(f.view().leftDie->getPosition(), Point(80, 610));
  EXPECT_EQ(f.view().rightDie->getPosition(), Point(120, 610));
  EXPECT_EQ(f.view().pointPuck->getImage(), "Play_OFF-ipad.png");
  EXPECT_EQ(f.view().pointPuck->getPosition(), Point(256, 668.16f));
  // The ambience replaced whatever music played.
  EXPECT_EQ(f.host.audio().currentMusic(), "casino_ambience_vegas_paris_casino.mp3");
}

TEST(TableScreen, SoundSwitchOffLeavesTheMusicAlone) {
  TableOptions o;
  o.sound = false;
  TableFixture f(o);
  // With the sound switch off the table must not start its ambience, so no music is current.
  EXPECT_EQ(f.host.audio().currentMusic(), "");
}

TEST(TableScreen, BetSpotsFollowTheFeltAndTheWindow) {
  for (float scale : {1.f, 2.f}) {
    TableOptions o;
    o.size = Size(1024 * scale, 768 * scale);
    TableFixture f(o);
    const Size felt = f.view().felt->getContentSize();
    ASSERT_GT(felt.width, 0) << "the felt picture is missing";
    // K is the felt's left edge and T its top edge, with the picture centred in the window. Spots
    // are offsets right of K and down from T. For a felt of 800 by 600 at scale 1, K is 112 and T
    // is 684, which puts the Pass Line at (640, 232).
    const float K = 512 * scale - felt.width / 2 * scale, T = 384 * scale + felt.height / 2 * scale;
    const PlayLayer::TableView v = f.view();
    const auto& spots = v.spots;
    EXPECT_FLOAT_EQ(spots[kBetPassLine].x, K + 528 * scale);
    EXPECT_FLOAT_EQ(spots[kBetPassLine].y, T - 452 * scale);
    EXPECT_FLOAT_EQ(spots[kBetField].x, K + 503 * scale);
    EXPECT_FLOAT_EQ(spots[kBetField].y, T - 308 * scale);
    EXPECT_FLOAT_EQ(spots[kBetCE].x, K + 241 * scale);
    EXPECT_FLOAT_EQ(spots[kBetCE].y, T - 468 * scale);
    // Area sprites at their fixed places: Pass Line at (648, 285) on the doubled window.
    EXPECT_EQ(f.view().highlights[kBetPassLine]->getPosition(),
              Point(512 * scale - 188 * scale, (384 * scale - 99 * scale) / 2));
    // The rack runs right to left from the 1 chip, 3 g_rX apart.
    const auto& chips = v.rackChips;
    // The 1 chip's centre is at 672 for scale 1. Each further chip lies its own scaled width plus
    // the gap to the left of the one before.
    EXPECT_FLOAT_EQ(chips[0]->getPositionX(), (512 + 225 - 65) * scale);
    for (int i = 1; i < 9; ++i)
      EXPECT_FLOAT_EQ(chips[i]->getPositionX(),
                      chips[i - 1]->getPositionX() - chips[i]->getContentSize().width * scale - 3 * scale);
    // The position is the chip's centre, so half its width is taken off to test the left edge of
    // the last chip.
    EXPECT_GT(chips[8]->getPositionX() - chips[8]->getContentSize().width * scale / 2, 0) << "rack off screen";
  }
}

TEST(TableScreen, PhysicsWorldBorderProbeAndQuery) {
  for (float scale : {1.f, 2.f}) {
    TableOptions o;
    o.size = Size(1024 * scale, 768 * scale);
    TableFixture f(o);
    // The physics world itself: the border frame is the body without user data; it spans the
    // window in world units.
    const b2Body* border = nullptr;
    // Walks the entire body list; the border is recognised by its null user data pointer, so the
    // other bodies must have theirs set.
    for (const b2Body* b = f.view().world->GetBodyList(); b; b = b->GetNext())
      if (!const_cast<b2Body*>(b)->GetUserData().pointer) border = b;  // (Box2D reads it only so)
    ASSERT_NE(border, nullptr);
    b2AABB box;
    // The box starts inside out, so the first Combine takes over that fixture's bounds whole and
    // the following ones extend them.
    box.lowerBound.Set(1e9f, 1e9f);
    box.upperBound.Set(-1e9f, -1e9f);
    for (const b2Fixture* fx = border->GetFixtureList(); fx; fx = fx->GetNext()) box.Combine(fx->GetAABB(0));
    // One world unit is 32 pixels: 1024 by 768 gives 32 by 24 units, and the doubled window 64 by
    // 48.
    EXPECT_NEAR(box.upperBound.x - box.lowerBound.x, 32 * scale, 0.1f);
    EXPECT_NEAR(box.upperBound.y - box.lowerBound.y, 24 * scale, 0.1f);
    // After the first frame the probe's sprite is off screen at its body.
    Node* probe = f.host.findByTag(kTagTouchProbe);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->getPosition(), Point(-312 * 32, -312 * 32));
    EXPECT_EQ(probe->getZOrder(), -10);
  }
  TableFixture f;
  PlayLayer* t = f.table;
  const Point spot = f.view().spots[kBetField];
  // Asks the world for the fixtures around a window point: converts pixels to units and searches
  // 0.05 units, or 1.6 pixels, to each side. The callback is returned by value with the fixtures
  // it found.
  auto query = [&](const Point& p) {
    QueryCallback q(b2Vec2(p.x / 32, p.y / 32));
    b2AABB box;
    box.lowerBound = q.m_point - b2Vec2(0.05f, 0.05f);
    box.upperBound = q.m_point + b2Vec2(0.05f, 0.05f);
    f.view().world->QueryAABB(&q, box);
    return q;
  };
  QueryCallback areaOnly = query(spot);
  // With the probe parked off screen the Field's spot has only its area there, so the second place
  // stays empty.
  ASSERT_NE(areaOnly.m_pFirstFixture, nullptr);
  EXPECT_EQ(areaOnly.m_pSecondFixture, nullptr);
  // No frame runs before the next query, so moveProbeTo must place the body in the world at once.
  t->moveProbeTo(spot);
  QueryCallback both = query(spot);
  ASSERT_NE(both.m_pSecondFixture, nullptr);
  // A point near the top right corner, away from the bet areas, finds nothing.
  QueryCallback none = query(Point(1010, 760));
  EXPECT_EQ(none.m_pFirstFixture, nullptr);
}

TEST(TableScreen, PauseStopsTheTableAndResumeContinues) {
  TableFixture f;
  PlayLayer* t = f.table;
  f.book(kBetField, 10);
  f.host.frame();
  // Read after the bet is booked, so the stake is already off it.
  const int balance = f.view().balance;
  t->onClickPause(nullptr);
  t->onClickPause(nullptr);  // twice: two clicks, one pause
  f.host.frame();
  EXPECT_TRUE(f.view().pauseMenu->isVisible());
  EXPECT_TRUE(f.view().pauseMask->isVisible());
  // Changes the global balance directly. While paused neither the label nor the stored setting may
  // follow; one frame after resuming the label shows the sum.
  g_nYourCoin += 100;  // a payout finishing during the pause
  f.host.frames(10);
  EXPECT_EQ(f.view().bankrollLabel->getString(), std::to_string(balance)) << "label frozen";
  EXPECT_EQ(Settings::shared().getFloat(kSettingCoins), static_cast<float>(balance)) << "nothing stored";
  t->onClickResume(nullptr);
  f.host.frame();
  EXPECT_FALSE(f.view().pauseMenu->isVisible());
  EXPECT_EQ(f.view().bankrollLabel->getString(), std::to_string(balance + 100));
  const auto effects = f.host.audio().effects();
  // Both pause clicks sound, though the second changes nothing, and the resume click makes three.
  EXPECT_EQ(std::count(effects.begin(), effects.end(), "click.wav"), 3);
}

TEST(TableScreen, MainMenuKeepsCreditedCoinsAndForfeitsStakes) {
  TableFixture f;
  PlayLayer* t = f.table;
  f.book(kBetField, 100);
  // Leaves 25 chosen but not booked, so the table holds both a pending amount and a booked stake
  // of 100 when it is left.
  f.pressChip(2);
  f.host.frames(31);
  ASSERT_EQ(f.view().pending, 25);
  // Neither the booked 100 nor the pending 25 may be added to this later: the balance after
  // leaving is exactly this plus the 40 credited.
  const int stored = f.view().balance;
  t->onClickPause(nullptr);
  f.host.frame();
  g_nYourCoin += 40;            // credited while paused
  t->onClickMainMenu(nullptr);  // asks first: coins are on the table
  f.host.frame();
  // The first click must leave the table as the running scene; only the second one goes to the
  // menu.
  ASSERT_EQ(Director::shared().getRunningScene()->getChildren().front(), t);
  t->onClickMainMenu(nullptr);
  f.host.frame();
  EXPECT_NE(dynamic_cast<MainMenuLayer*>(Director::shared().getRunningScene()->getChildren().front()), nullptr);
  EXPECT_EQ(Settings::shared().getFloat(kSettingCoins), static_cast<float>(stored + 40));
  // The next visit starts empty with the stored balance.
  Scene* again = PlayLayer::scene();
  const PlayLayer* next = static_cast<const PlayLayer*>(again->getChildren().front());
  Director::shared().replaceScene(again);
  f.host.frame();
  EXPECT_EQ(next->view().ledger[kBetField], 0);
  EXPECT_EQ(next->view().balance, stored + 40);
}

TEST(TableScreen, LeavingAndComingBackFreesEverything) {
  TableFixture f;
  // The first visit and the change to an empty scene happen before counting, so the baseline is
  // taken with no table alive.
  f.host.frames(2);
  Director::shared().replaceScene(Scene::create());
  f.host.frames(2);
  const int baseline = Ref::liveObjects();
  // Each round ends on an empty scene, the same situation as the baseline, and runs a frame after
  // each change so that it takes effect. Over 100 rounds, a single object kept per visit would
  // raise the count by 100.
  for (int i = 0; i < 100; ++i) {
    Director::shared().replaceScene(PlayLayer::scene());
    f.host.frame();
    Director::shared().replaceScene(Scene::create());
    f.host.frame();
  }
  EXPECT_EQ(Ref::liveObjects(), baseline);
}
