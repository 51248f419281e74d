// Actions, per-frame steps and timers at the fixed 1/60 s frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestScene.h"
#include "engine/Action.h"
#include "engine/Sprite.h"

using namespace engine;
using testing_support::SceneFixture;

namespace {

// A layer that records what happens to it, frame by frame.
class Recorder : public Layer {
 public:
  // The caller gets an autoreleased object and owns no reference, so the layer must be added to a
  // parent or handed to the fixture before frames run.
  static Recorder* create() {
    auto* r = new Recorder();
    r->init();
    r->autorelease();
    return r;
  }
  std::vector<std::string> log;
  uint64_t frame() const { return Director::shared().frameCount(); }
  // Each entry carries the frame it was made in, so "A@30" is callA run in frame 30; the tests
  // compare these strings to check order and timing together.
  void note(const std::string& what) { log.push_back(what + "@" + std::to_string(frame())); }
  void callA() { note("A"); }
  void callB() { note("B"); }
  void tick(float) { note("tick"); }
  void once(float) { note("once"); }
  void update(float) override { note("update"); }
  // Runs from an action of the very sprite it removes. Clearing the pointer makes a second call
  // skip the removal, and the note comes last to show that the call-back ran to its end.
  void removeChildSprite() {
    if (child) child->removeFromParentAndCleanup(true);
    child = nullptr;
    note("removed");
  }
  // The note is written after the replacement, which relies on the old scene, and this layer in
  // it, living until the frame ends.
  void replaceTheScene() {
    Scene* s = Scene::create();
    Director::shared().replaceScene(s);
    note("replace");
  }
  // A plain pointer that holds no reference; the sprite is kept alive by being this layer's child.
  Sprite* child = nullptr;
};

}  // namespace

// At 60 frames a second 0.5 s is 30 frames of 2 units each: x is 30 after 15 frames, 58 after 29,
// exactly 60 after 30, and still 60 after 31.
TEST(Actions, MoveToEndsOnItsFrameAtItsTarget) {
  // (duration, frames run) -> expected x, moving from 0 to 60.
  struct Case {
    double duration;
    int frames;
    float x;
  } cases[] = {{0.5, 15, 30.f}, {0.5, 29, 58.f}, {0.5, 30, 60.f}, {0.5, 31, 60.f}, {1.0, 60, 60.f}, {0.3, 18, 60.f}};
  for (const Case& c : cases) {
    SceneFixture f;
    Sprite* s = Sprite::create();
    f.scene->addChild(s);
    s->runAction(MoveTo::create(c.duration, Point(60, 0)));
    f.host.frames(c.frames);
    EXPECT_NEAR(s->getPositionX(), c.x, 1e-3) << "duration " << c.duration << " after " << c.frames << " frames";
    // The action must be gone in the frame that reaches the target, not one later. The small
    // tolerance keeps rounding in a product such as 0.3 * 60 from deciding the expected count.
    EXPECT_EQ(s->numberOfRunningActions(), c.frames >= c.duration * 60 - 1e-9 ? 0 : 1)
        << "duration " << c.duration << " after " << c.frames << " frames";
  }
}

TEST(Actions, SequenceRunsConsecutiveCallsInOneFrameInOrder) {
  Recorder* r = Recorder::create();
  SceneFixture f(r);
  Sprite* s = Sprite::create();
  r->addChild(s);
  // The move ends in frame 30 and both calls run there without costing a frame. The delay starts
  // in that same frame, so its 30 frames end at 60, not 61 or later.
  s->runAction(Sequence::create({MoveTo::create(0.5, Point(10, 10)), CallFunc::create(r, &Recorder::callA),
                                 CallFunc::create(r, &Recorder::callB), DelayTime::create(0.5),
                                 CallFunc::create(r, &Recorder::callA)}));
  f.host.frames(70);
  EXPECT_EQ(r->log, (std::vector<std::string>{"A@30", "B@30", "A@60"}));
}

TEST(Actions, ActionsAdvanceBeforePerFrameStepsAndTimers) {
  Recorder* r = Recorder::create();
  SceneFixture f(r);
  r->scheduleUpdate();
  // 0.1 s is 6 frames for both this timer and the delay below, so all three kinds of work meet in
  // frame 6.
  r->schedule(&Recorder::tick, 0.1f);
  Sprite* s = Sprite::create();
  r->addChild(s);
  s->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create(r, &Recorder::callA)}));
  f.host.frames(6);
  // Frame 6: the call (action), then the step, then the timer.
  std::vector<std::string> frame6;
  // The size check keeps the unsigned subtraction from wrapping on a short entry.
  for (const auto& e : r->log)
    if (e.size() > 2 && e.substr(e.size() - 2) == "@6") frame6.push_back(e);
  EXPECT_EQ(frame6, (std::vector<std::string>{"A@6", "update@6", "tick@6"}));
}

TEST(Actions, TimersFireOnExactFrames) {
  Recorder* r = Recorder::create();
  SceneFixture f(r);
  r->schedule(&Recorder::tick, 0.1f);
  r->scheduleOnce(&Recorder::once, 1.0f);
  f.host.frames(61);
  std::vector<std::string> expected;
  // Ten ticks, at 6, 12 and so on to 60. The one-shot shares frame 60 and follows the tick, which
  // was scheduled first.
  for (int i = 6; i <= 60; i += 6) {
    expected.push_back("tick@" + std::to_string(i));
    if (i == 60) expected.push_back("once@60");
  }
  EXPECT_EQ(r->log, expected);
  r->unschedule(&Recorder::tick);
  // Twelve frames would hold two more ticks, at 66 and 72, if the timer were still scheduled.
  f.host.frames(12);
  EXPECT_EQ(r->log.size(), expected.size());
}

TEST(Actions, WorkScheduledDuringAPassStartsNextFrame) {
  // A one-shot timer set from a one-shot timer counts from the frame after.
  struct Chain : Layer {
    std::vector<uint64_t> fired;
    void first(float) {
      fired.push_back(Director::shared().frameCount());
      scheduleOnce(&Chain::second, 2.0f);
    }
    void second(float) { fired.push_back(Director::shared().frameCount()); }
  };
  auto* chain = new Chain();
  chain->init();
  chain->autorelease();
  SceneFixture f(chain);
  chain->scheduleOnce(&Chain::first, 1.0f);
  f.host.frames(200);
  // 1 s is frame 60; counting the next 120 frames from 61 gives 180. Counting frame 60 itself
  // would give 179.
  EXPECT_EQ(chain->fired, (std::vector<uint64_t>{60, 180}));
}

TEST(Actions, CallBackThatRemovesItsOwnNodeIsSafeAndStopsIt) {
  Recorder* r = Recorder::create();
  SceneFixture f(r);
  // Taken before the sprite and its actions exist, so the equal count at the end shows that all of
  // them were freed.
  const int before = Ref::liveObjects();
  r->child = Sprite::create();
  r->addChild(r->child);
  r->child->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create(r, &Recorder::removeChildSprite),
                                        CallFunc::create(r, &Recorder::callA), MoveTo::create(1, Point(5, 5))}));
  f.host.frames(30);
  EXPECT_EQ(r->log, (std::vector<std::string>{"removed@6"}));
  EXPECT_EQ(r->getChildren().size(), 0u);
  EXPECT_EQ(Director::shared().getScheduler().actionCount(), 0u);
  EXPECT_EQ(Ref::liveObjects(), before);
}

TEST(Actions, CallBackThatReplacesTheSceneIsSafe) {
  Recorder* r = Recorder::create();
  SceneFixture f(r);
  Sprite* s = Sprite::create();
  r->addChild(s);
  r->scheduleUpdate();
  // The delay ends in frame 3, the last one run before the checks. The recorder goes with its
  // scene, so its log must not be read after that.
  s->runAction(Sequence::create({DelayTime::create(0.05), CallFunc::create(r, &Recorder::replaceTheScene),
                                 CallFunc::create(r, &Recorder::callA)}));
  f.host.frames(3);
  // The sequence finishes in the frame it replaced the scene; the old scene goes at the end of it.
  EXPECT_NE(Director::shared().getRunningScene(), f.scene);
  EXPECT_EQ(Director::shared().getScheduler().actionCount(), 0u);
  f.host.frames(2);
}

TEST(Actions, RemovingWithCleanupStopsDescendantsActionsAndTimers) {
  Recorder* r = Recorder::create();
  SceneFixture f(r);
  Recorder* inner = Recorder::create();
  Sprite* grandChild = Sprite::create();
  inner->addChild(grandChild);
  r->addChild(inner);
  inner->schedule(&Recorder::tick, 0.1f);
  grandChild->runAction(MoveTo::create(1, Point(100, 0)));
  // Stops short of the timer's first firing in frame 6 and of the move's end in frame 60, so both
  // are still pending when the branch is removed.
  f.host.frames(3);
  inner->removeFromParentAndCleanup(true);
  f.host.frames(10);
  EXPECT_EQ(Director::shared().getScheduler().actionCount(), 0u);
  EXPECT_EQ(Director::shared().getScheduler().timerCount(), 0u);
}
