// Scene graph: z order, transforms, bounding boxes, ownership.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TestScene.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
// Records the order in which nodes draw.
struct Drawn : Node {
  // Shared by all Drawn nodes. draw() writes through it without a null check, so a test must point
  // it at a live vector before it runs a frame.
  static std::vector<int>* order;
  static Drawn* make(int tag) {
    auto* d = new Drawn();
    d->init();
    d->setTag(tag);
    d->autorelease();
    return d;
  }
  void draw(Renderer&) override { order->push_back(getTag()); }
};
std::vector<int>* Drawn::order = nullptr;

void expectPoint(const Point& got, float x, float y, const char* what) {
  EXPECT_NEAR(got.x, x, 1e-3) << what;
  EXPECT_NEAR(got.y, y, 1e-3) << what;
}
}  // namespace

// Children with a negative z draw before their parent, the others after it. By z the tags are 2
// and 5 at -1, the parent's 0, then 4 at 0, then 1 and 3 at 2; within one z the child added first
// draws first.
TEST(Nodes, ChildrenDrawByZAndEqualZKeepsInsertionOrder) {
  testing_support::SceneFixture f;
  std::vector<int> order;
  Drawn::order = &order;
  Drawn* parent = Drawn::make(0);
  parent->addChild(Drawn::make(1), 2);
  parent->addChild(Drawn::make(2), -1);
  parent->addChild(Drawn::make(3), 2);
  parent->addChild(Drawn::make(4), 0);
  parent->addChild(Drawn::make(5), -1);
  f.scene->addChild(parent);
  f.host.frame();
  EXPECT_EQ(order, (std::vector<int>{2, 5, 0, 4, 1, 3}));
  // The vector is local to this test, so the static pointer must not outlive it.
  Drawn::order = nullptr;
}

TEST(Nodes, WorldTransformComposesPositionAnchorScaleAndRotation) {
  testing_support::SceneFixture f;
  Node* parent = Node::create();
  parent->setPosition(100, 50);
  parent->setScale(2.f);
  Node* child = Node::create();
  child->setContentSize(Size(40, 20));
  child->setAnchorPoint(Point(0.5f, 0.5f));
  child->setPosition(10, 10);
  parent->addChild(child);
  f.scene->addChild(parent);

  // The anchor (the content's centre) sits at the position.
  expectPoint(child->convertToWorldSpace(Point(20, 10)), 120, 70, "anchor");
  // The corner lies (-20, -10) from the anchor, so it is at (-10, 0) in the parent. Doubled and
  // moved by (100, 50), that gives (80, 50).
  expectPoint(child->convertToWorldSpace(Point(0, 0)), 80, 50, "corner, scaled by the parent");
  // 90 degrees clockwise: the content's +x axis points down the screen.
  child->setRotation(90);
  // The point is 20 to the right of the anchor. Turned clockwise with y pointing up it is 20 below
  // it, at (10, -10) in the parent, hence (100 + 20, 50 - 20).
  expectPoint(child->convertToWorldSpace(Point(40, 10)), 120, 30, "rotated clockwise");
  expectPoint(child->convertToNodeSpace(Point(120, 30)), 40, 10, "inverse");

  child->setRotation(0);
  child->setScaleX(0.5f);
  child->setScaleY(2.f);
  // The box is in the parent's coordinates, so the parent's scale of 2 plays no part: 40 * 0.5 by
  // 20 * 2, centred on the position (10, 10).
  const Rect box = child->boundingBox();
  EXPECT_NEAR(box.origin.x, 0, 1e-3);
  EXPECT_NEAR(box.origin.y, -10, 1e-3);
  EXPECT_NEAR(box.size.width, 20, 1e-3);
  EXPECT_NEAR(box.size.height, 40, 1e-3);
}

// The transform is kept between frames: each change made after it was computed must show, the
// same as on a node given that state from the start.
TEST(Nodes, KeptTransformFollowsEveryChange) {
  testing_support::SceneFixture f;
  const struct {
    const char* name;
    std::function<void(Node*)> change;
  } changes[] = {
      {"position", [](Node* n) { n->setPosition(-7.5f, 30.f); }},
      {"scale", [](Node* n) { n->setScale(0.25f); }},
      {"scale x", [](Node* n) { n->setScaleX(3.f); }},
      {"scale y", [](Node* n) { n->setScaleY(-2.f); }},
      {"rotation", [](Node* n) { n->setRotation(33.f); }},
      {"rotation back to 0", [](Node* n) { n->setRotation(0.f); }},
      {"anchor", [](Node* n) { n->setAnchorPoint(Point(0.f, 1.f)); }},
      {"size", [](Node* n) { n->setContentSize(Size(10.f, 4.f)); }},
  };
  // No value here equals the one a change sets, and the size and anchor are both non-zero, so that
  // changing either one moves the content.
  auto start = [](Node* n) {
    n->setPosition(100.f, 50.f);
    n->setRotation(90.f);
    n->setContentSize(Size(40.f, 20.f));
    n->setAnchorPoint(Point(0.5f, 0.5f));
  };
  for (const auto& c : changes) {
    Node* kept = Node::create();
    start(kept);
    (void)kept->nodeToParentTransform();
    // The transform has already been computed for this node, so the setter has to make it out of
    // date; the fresh node gets the same calls with no read in between.
    c.change(kept);
    Node* fresh = Node::create();
    start(fresh);
    c.change(fresh);
    const Affine a = kept->nodeToParentTransform(), b = fresh->nodeToParentTransform();
    // Exact comparison works because both nodes do the same arithmetic on the same state.
    EXPECT_TRUE(a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty) << c.name;
    // And the kept one is not the starting state's any more.
    Node* before = Node::create();
    start(before);
    const Affine o = before->nodeToParentTransform();
    EXPECT_FALSE(a.a == o.a && a.b == o.b && a.c == o.c && a.d == o.d && a.tx == o.tx && a.ty == o.ty) << c.name;
  }
}

TEST(Nodes, SpriteContentSizeIsThePictureAndAMissingPictureIsEmpty) {
  testing_support::SceneFixture f;
  Sprite* missing = Sprite::create("no-such-picture.png");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->getContentSize(), Size(0, 0));
  EXPECT_EQ(missing->getAnchorPoint(), Point(0.5f, 0.5f));
  f.scene->addChild(missing);
  f.host.frame();  // draws nothing, does not crash
}

TEST(Nodes, RemovingReleasesAndLeavesNothingBehind) {
  // Counted before the fixture exists and compared after its scope ends, so objects held by the
  // scene or the host count as left behind too.
  const int before = Ref::liveObjects();
  {
    testing_support::SceneFixture f;
    Node* parent = Node::create();
    // The z values cycle through 0, 1 and 2 while the tags run from 0 to 9, so a lookup by tag
    // cannot lean on the drawing order.
    for (int i = 0; i < 10; ++i) parent->addChild(Node::create(), i % 3, i);
    f.scene->addChild(parent);
    f.host.frame();
    EXPECT_EQ(parent->getChildByTag(7)->getTag(), 7);
    parent->removeChild(parent->getChildByTag(7));
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    parent->removeChild(nullptr);  // ignored
    parent->removeAllChildrenWithCleanup(true);
    EXPECT_TRUE(parent->getChildren().empty());
  }
  EXPECT_EQ(Ref::liveObjects(), before);
}
