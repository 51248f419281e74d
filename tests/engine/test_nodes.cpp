// Scene graph: z order, transforms, bounding boxes, ownership.
#include <gtest/gtest.h>

#include <vector>

#include "TestScene.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
// Records the order in which nodes draw.
struct Drawn : Node {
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
  expectPoint(child->convertToWorldSpace(Point(0, 0)), 80, 50, "corner, scaled by the parent");
  // 90 degrees clockwise: the content's +x axis points down the screen.
  child->setRotation(90);
  expectPoint(child->convertToWorldSpace(Point(40, 10)), 120, 30, "rotated clockwise");
  expectPoint(child->convertToNodeSpace(Point(120, 30)), 40, 10, "inverse");

  child->setRotation(0);
  child->setScaleX(0.5f);
  child->setScaleY(2.f);
  const Rect box = child->boundingBox();
  EXPECT_NEAR(box.origin.x, 0, 1e-3);
  EXPECT_NEAR(box.origin.y, -10, 1e-3);
  EXPECT_NEAR(box.size.width, 20, 1e-3);
  EXPECT_NEAR(box.size.height, 40, 1e-3);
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
  const int before = Ref::liveObjects();
  {
    testing_support::SceneFixture f;
    Node* parent = Node::create();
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
