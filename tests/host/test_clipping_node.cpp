// The game's clipping node on real pixels: its scissor box follows the node's own scale and
// truncates, and nothing of its children shows outside it.
#include <gtest/gtest.h>

#include "ClippingNode.h"
#include "GLFixture.h"
#include "engine/Sprite.h"

using namespace engine;
using host_tests::GLScene;
using host_tests::RGBA;

namespace {
// Pixels of colour `c` inside [x0, x1) x [y0, y1) and none of it on the one-pixel frame around it.
void expectBox(const host_tests::Image& img, int x0, int y0, int x1, int y1, RGBA c, const char* what) {
  for (int x = x0; x < x1; x += 7) {
    EXPECT_EQ(img.at(x, y0), c) << what << " bottom row x " << x;
    EXPECT_EQ(img.at(x, y1 - 1), c) << what << " top row x " << x;
    EXPECT_NE(img.at(x, y0 - 1), c) << what << " below x " << x;
    EXPECT_NE(img.at(x, y1), c) << what << " above x " << x;
  }
  for (int y = y0; y < y1; y += 5) {
    EXPECT_EQ(img.at(x0, y), c) << what << " left column y " << y;
    EXPECT_EQ(img.at(x1 - 1, y), c) << what << " right column y " << y;
    EXPECT_NE(img.at(x0 - 1, y), c) << what << " left of y " << y;
    EXPECT_NE(img.at(x1, y), c) << what << " right of y " << y;
  }
}
}  // namespace

TEST(ClippingNodePixels, ClipsToItsRegionFollowingItsScale) {
  GLScene s("clipping", 640, 480);
  ASSERT_TRUE(s.ok());
  const RGBA red{255, 0, 0, 255};
  host_tests::writeSolidPng(s.file("red.png"), 64, 64, red);
  ClippingNode* clip = ClippingNode::create();
  clip->initWithRect(Rect(-100, -50, 200, 80));
  clip->setPosition(300, 400);
  Sprite* fill = Sprite::create("red.png");
  fill->setScale(40);  // far larger than the window: only the clip limits it
  clip->addChild(fill);
  s.layer->addChild(clip);
  Sprite* after = Sprite::create("red.png");  // drawn after the node: not clipped
  after->setPosition(600, 40);
  s.layer->addChild(after, 1);

  host_tests::Image img = s.frame();
  expectBox(img, 200, 350, 400, 430, red, "scale 1");
  EXPECT_EQ(img.at(600, 40), red) << "drawing after the node is not clipped";

  clip->setScale(2.f);
  img = s.frame();
  expectBox(img, 100, 300, 500, 460, red, "scale 2");

  // Fractional regions are truncated: x 200.9 -> 200, width 79.6 -> 79.
  clip->setScale(1.f);
  clip->setClippingRegion(Rect(-99.1f, -50, 79.6f, 80));
  img = s.frame();
  expectBox(img, 200, 350, 279, 430, red, "truncated");
}
