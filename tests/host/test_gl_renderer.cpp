// The GL ES renderer with real pixels: placement, blending, clipping, text, lost contexts, atlases.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "GLFixture.h"
#include "engine/Label.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using host_tests::GLScene;
using host_tests::Image;
using host_tests::kBlack;
using host_tests::kBlue;
using host_tests::kRed;
using host_tests::kWhite;
using host_tests::RGBA;

namespace {

// Where a pixel rectangle [x0, x1) x [y0, y1) must be `inside` and the one-pixel ring around it
// `outside`; reports the first few wrong pixels.
void expectRect(const Image& img, int x0, int y0, int x1, int y1, RGBA inside, RGBA outside, const std::string& label) {
  int wrong = 0;
  for (int y = y0 - 1; y <= y1 && wrong < 5; ++y)
    for (int x = x0 - 1; x <= x1 && wrong < 5; ++x) {
      const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
      const RGBA want = in ? inside : outside;
      const RGBA got = img.at(x, y);
      if (got != want) {
        ++wrong;
        ADD_FAILURE() << label << ": pixel (" << x << "," << y << ") expected " << host_tests::describe(want) << " got "
                      << host_tests::describe(got);
      }
    }
}

// Sets a scissor box around its subtree, as a clipping node does.
class ScissorNode : public Node {
 public:
  static ScissorNode* create(const ScissorBox& box) {
    ScissorNode* n = new ScissorNode();
    n->init();
    n->m_box = box;
    n->autorelease();
    return n;
  }
  void visit(DrawVisitor& visitor) override {
    visitor.renderer().setScissor(m_box);
    Node::visit(visitor);
    visitor.renderer().setScissor(ScissorBox());
  }

 private:
  ScissorBox m_box;
};

// Draws one filled polygon in its local space.
class PolygonNode : public Node {
 public:
  static PolygonNode* create(std::vector<Point> points, Color4F color) {
    PolygonNode* n = new PolygonNode();
    n->init();
    n->m_points = std::move(points);
    n->m_color = color;
    n->autorelease();
    return n;
  }
  void draw(Renderer& renderer) override {
    renderer.drawPolygon(m_points.data(), static_cast<int>(m_points.size()), m_color, true);
  }

 private:
  std::vector<Point> m_points;
  Color4F m_color;
};

}  // namespace

TEST(GLRenderer, SpriteCoversTheExpectedPixelsInItsColour) {
  struct Case {
    const char* name;
    Point position, anchor;
    float scaleX, scaleY, rotation;
    int x0, y0, x1, y1;  // expected pixel rectangle
  };
  // A 20 x 10 red picture.
  const Case cases[] = {
      {"bottom-left anchor", {100, 50}, {0, 0}, 1, 1, 0, 100, 50, 120, 60},
      {"centred, scaled 2 x 3", {200, 200}, {0.5f, 0.5f}, 2, 3, 0, 180, 185, 220, 215},
      {"rotated 90 clockwise", {300, 100}, {0, 0}, 1, 1, 90, 300, 80, 310, 100},
      {"top-right anchor, flipped x", {60, 300}, {1, 1}, -1, 1, 0, 60, 290, 80, 300},
  };
  for (const Case& c : cases) {
    GLScene s("sprite");
    ASSERT_TRUE(s.ok());
    host_tests::writeSolidPng(s.file("red.png"), 20, 10, kRed);
    Sprite* sprite = Sprite::create("red.png");
    sprite->setPosition(c.position);
    sprite->setAnchorPoint(c.anchor);
    sprite->setScaleX(c.scaleX);
    sprite->setScaleY(c.scaleY);
    sprite->setRotation(c.rotation);
    s.layer->addChild(sprite);
    expectRect(s.frame(), c.x0, c.y0, c.x1, c.y1, kRed, kBlack, c.name);
    EXPECT_EQ(s.stats().drawCalls, 1) << c.name;
    EXPECT_EQ(s.stats().quads, 1) << c.name;
  }
}

// Frames with nothing to draw (a window's first, a black loading screen) only clear: the shader
// and the first atlas page are built when the first picture or polygon comes.
TEST(GLRenderer, FramesWithNothingToDrawOnlyClearAndTheFirstPictureBuildsTheRest) {
  GLRenderer::Options options;
  options.clearColor = Color4F{0, 0, 1, 1};
  GLScene s("lazy", 480, 320, options);
  ASSERT_TRUE(s.ok());
  for (int i = 0; i < 3; ++i) {
    const Image img = s.frame();
    ASSERT_EQ(img.width, 480);
    for (int y = 0; y < img.height; y += 7)
      for (int x = 0; x < img.width; x += 7) ASSERT_EQ(img.at(x, y), kBlue) << x << "," << y;
  }
  EXPECT_EQ(s.gl->shaderBuilds(), 0);
  EXPECT_EQ(s.gl->atlasPages(), 0);

  host_tests::writeSolidPng(s.file("red.png"), 20, 10, kRed);
  Sprite* sprite = Sprite::create("red.png");
  sprite->setPosition(100, 50);
  sprite->setAnchorPoint(Point(0, 0));
  s.layer->addChild(sprite);
  PolygonNode* square = PolygonNode::create({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, Color4F{1, 1, 1, 1});
  square->setPosition(200, 200);
  s.layer->addChild(square);
  const Image img = s.frame();
  expectRect(img, 100, 50, 120, 60, kRed, kBlue, "first picture");
  EXPECT_EQ(img.at(205, 205), kWhite) << "a polygon samples the first page's white block";
  EXPECT_EQ(s.gl->shaderBuilds(), 1);
  EXPECT_EQ(s.gl->atlasPages(), 1);
  EXPECT_TRUE(s.gl->failure().empty());
}

TEST(GLRenderer, TransparentEdgesBlendWithoutDarkFringes) {
  // White with a soft, half-transparent rim and fully transparent (black) corners, scaled up so
  // that filtering mixes opaque, translucent and transparent texels. Over white, premultiplied
  // blending leaves every pixel white; straight alpha would darken the rim.
  GLRenderer::Options options;
  options.clearColor = Color4F{1, 1, 1, 1};
  GLScene s("fringe", 480, 320, options);
  ASSERT_TRUE(s.ok());
  const int n = 16;
  std::vector<uint8_t> px(n * n * 4, 0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const bool rim = x == 0 || y == 0 || x == n - 1 || y == n - 1;
      const bool corner = (x == 0 || x == n - 1) && (y == 0 || y == n - 1);
      uint8_t* p = &px[(y * n + x) * 4];
      if (corner) continue;  // (0, 0, 0, 0), as image editors save cleared pixels
      p[0] = p[1] = p[2] = 255;
      p[3] = rim ? 128 : 255;
    }
  ASSERT_TRUE(writePng(s.file("soft.png"), px, n, n));
  Sprite* sprite = Sprite::create("soft.png");
  sprite->setPosition(240, 160);
  sprite->setScale(5.3f);
  s.layer->addChild(sprite);
  const Image img = s.frame();
  int darkest = 255;
  for (int y = 100; y < 220; ++y)
    for (int x = 180; x < 300; ++x) darkest = std::min<int>(darkest, img.at(x, y).r);
  EXPECT_GE(darkest, 254) << "dark fringe around a transparent edge";

  // Half-transparent black over white gives mid grey: the blend really uses the alpha.
  sprite->setVisible(false);
  s.layer->addChild(PolygonNode::create({{10, 10}, {50, 10}, {50, 50}, {10, 50}}, Color4F{0, 0, 0, 0.5f}));
  const RGBA grey = s.frame().at(30, 30);
  EXPECT_NEAR(grey.r, 128, 1);
  EXPECT_EQ(grey.r, grey.g);
}

TEST(GLRenderer, ScissorBoxClipsExactlyAndOnlyItsSubtree) {
  GLScene s("scissor", 480, 320);
  ASSERT_TRUE(s.ok());
  host_tests::writeSolidPng(s.file("white.png"), 8, 8, kWhite);
  host_tests::writeSolidPng(s.file("red.png"), 8, 8, kRed);
  // A white sprite covering the whole view inside a box, then a red one drawn after the box.
  ScissorNode* clip = ScissorNode::create(ScissorBox{true, 200, 150, 123, 47});
  Sprite* inside = Sprite::create("white.png");
  inside->setAnchorPoint(Point(0, 0));
  inside->setScale(60);
  clip->addChild(inside);
  s.layer->addChild(clip);
  Sprite* after = Sprite::create("red.png");
  after->setAnchorPoint(Point(0, 0));
  after->setPosition(20, 20);
  s.layer->addChild(after);
  const Image img = s.frame();
  expectRect(img, 200, 150, 323, 197, kWhite, kBlack, "clipped subtree");
  expectRect(img, 20, 20, 28, 28, kRed, kBlack, "drawing after the clip");
  // The renderer's own state is back to unclipped for the next frame.
  EXPECT_FALSE(s.gl->scissor().enabled);
}

TEST(GLRenderer, LabelDrawsGlyphsAndPicksUpNewOnes) {
  GLScene s("label", 480, 320);
  ASSERT_TRUE(s.ok());
  std::filesystem::create_directories(s.file("fonts"));
  std::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                             s.file("fonts/LiberationSans-Regular.ttf"));
  Label* label = Label::create("HH", "Arial", 40);
  label->setColor(Color3B(255, 255, 0));
  label->setPosition(240, 160);
  s.layer->addChild(label);

  auto litColumns = [](const Image& img, int& yellow, int& other) {
    std::set<int> columns;
    yellow = other = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const RGBA p = img.at(x, y);
        if (p == RGBA{0, 0, 0, 255}) continue;
        if (p.b == 0 && p.r == p.g)
          ++yellow;
        else
          ++other;
        columns.insert(x);
      }
    return columns;
  };
  int yellow = 0, other = 0;
  const Image first = s.frame();
  const std::set<int> hh = litColumns(first, yellow, other);
  // Two capital H: solid stems in the label's colour, within its box.
  EXPECT_GT(yellow, 300);
  EXPECT_EQ(other, 0) << "glyph pixels must be shades of the label colour";
  const Rect box = label->boundingBox();
  EXPECT_GE(*hh.begin(), static_cast<int>(box.minX()) - 1);
  EXPECT_LE(*hh.rbegin(), static_cast<int>(box.maxX()) + 1);
  EXPECT_EQ(first.at(static_cast<int>(box.minX()) - 3, 160), (RGBA{0, 0, 0, 255}));

  // A new glyph is rasterised into the same atlas page after it was uploaded.
  label->setString("HHW");
  int yellow2 = 0;
  const std::set<int> hhw = litColumns(s.frame(), yellow2, other);
  EXPECT_GT(yellow2, yellow + 150) << "the W must be drawn too";
  EXPECT_GT(*hhw.rbegin(), *hh.rbegin() + 15);
  EXPECT_EQ(s.stats().drawCalls, 1);
}

TEST(GLRenderer, LostContextIsRecreatedAndDrawsTheSamePicture) {
  GLScene s("reload", 320, 240);
  ASSERT_TRUE(s.ok());
  std::filesystem::create_directories(s.file("fonts"));
  std::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                             s.file("fonts/LiberationSans-Regular.ttf"));
  host_tests::writeSolidPng(s.file("red.png"), 30, 20, kRed);
  host_tests::writeSolidPng(s.file("big.png"), 1100, 40, kBlue);  // a texture of its own
  Sprite* a = Sprite::create("red.png");
  a->setPosition(60, 60);
  a->setRotation(30);
  s.layer->addChild(a);
  Sprite* big = Sprite::create("big.png");
  big->setPosition(160, 200);
  big->setScale(0.5f);
  s.layer->addChild(big);
  Label* label = Label::create("Lost 7", "Arial", 24);
  label->setPosition(200, 100);
  s.layer->addChild(label);

  const Image before = s.frame();
  const int decodes = TextureCache::shared().decodeCount();
  EXPECT_FALSE(TextureCache::shared().addImage("red.png")->hasPixels()) << "pixels stay in the CPU after upload";
  EXPECT_TRUE(s.gl->isInAtlas(a->getTexture()));
  EXPECT_FALSE(s.gl->isInAtlas(big->getTexture()));

  std::string error;
  ASSERT_TRUE(s.context->recreate(&error)) << error;
  s.gl->reloadGraphics();
  EXPECT_EQ(s.gl->shaderBuilds(), 2);
  EXPECT_EQ(TextureCache::shared().decodeCount(), decodes + 2) << "both pictures decoded from their files again";
  const Image after = s.frame();
  EXPECT_TRUE(after == before) << "the picture differs after the context was re-created";
  EXPECT_EQ(after.at(60, 60), kRed);
}

// The engine's event of a lost context: no frame touches GL while it is gone (labels may change
// meanwhile), and once a new context is current the frame is the one a renderer that never lost
// its context draws.
TEST(GLRenderer, ALostContextDrawsNothingUntilRestoredAndThenWhatANeverLostOneDraws) {
  auto build = [](GLScene& s, const std::string& text) {
    std::filesystem::create_directories(s.file("fonts"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                               s.file("fonts/LiberationSans-Regular.ttf"));
    host_tests::writeSolidPng(s.file("red.png"), 30, 20, kRed);
    host_tests::writeSolidPng(s.file("big.png"), 1100, 40, kBlue);  // a texture of its own
    Sprite* a = Sprite::create("red.png");
    a->setPosition(60, 60);
    a->setRotation(30);
    s.layer->addChild(a);
    Sprite* big = Sprite::create("big.png");
    big->setPosition(160, 200);
    big->setScale(0.5f);
    s.layer->addChild(big);
    Label* label = Label::create(text, "Arial", 24);
    label->setPosition(200, 100);
    s.layer->addChild(label);
    return label;
  };
  Image never;
  {
    GLScene s("never-lost", 320, 240);
    ASSERT_TRUE(s.ok());
    build(s, "Lost 7 won 8");
    never = s.frame();
  }
  GLScene s("lost", 320, 240);
  ASSERT_TRUE(s.ok());
  Label* label = build(s, "Lost 7");
  const Image before = s.frame();
  ASSERT_FALSE(before == never);
  Director& director = Director::shared();
  director.graphicsLost();
  std::string error;
  ASSERT_TRUE(s.context->recreate(&error)) << error;  // the old objects are gone with the old context
  const int uploads = s.gl->uploads();
  label->setString("Lost 7 won 8");  // new glyphs while no context can take them
  for (int i = 0; i < 3; ++i) s.host->frame();
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  EXPECT_FALSE(s.gl->readPixels(rgba, w, h)) << "nothing is drawn while the context is lost";
  EXPECT_EQ(s.gl->uploads(), uploads) << "nothing is uploaded while the context is lost";
  director.graphicsRestored();
  EXPECT_EQ(s.gl->shaderBuilds(), 2);
  const Image after = s.frame();
  EXPECT_TRUE(after == never) << "the restored frame differs from one that never lost its context";
}

TEST(GLRenderer, HundredAndFiftySpritesFromOneFolderDrawWithinEightCalls) {
  GLScene s("atlas", 1024, 768);
  ASSERT_TRUE(s.ok());
  std::filesystem::create_directories(s.file("fonts"));
  std::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                             s.file("fonts/LiberationSans-Regular.ttf"));
  // 30 pictures of different sizes and colours, the felt a texture of its own.
  host_tests::writeSolidPng(s.file("felt.png"), 1024, 768, RGBA{0, 90, 30, 255});
  std::vector<RGBA> colours;
  for (int i = 0; i < 30; ++i) {
    const RGBA c{static_cast<uint8_t>(40 + i * 7), static_cast<uint8_t>(250 - i * 5), static_cast<uint8_t>(i * 8), 255};
    colours.push_back(c);
    host_tests::writeSolidPng(s.file("pic" + std::to_string(i) + ".png"), 24 + (i * 13) % 40, 20 + (i * 7) % 36, c);
  }
  Sprite* felt = Sprite::create("felt.png");
  felt->setAnchorPoint(Point(0, 0));
  s.layer->addChild(felt);
  std::vector<Point> centres;
  int glyphs = 0;
  for (int i = 0; i < 150; ++i) {
    Sprite* sp = Sprite::create("pic" + std::to_string(i % 30) + ".png");
    const Point at(40 + (i % 15) * 66.f, 40 + (i / 15) * 70.f);
    sp->setPosition(at);
    centres.push_back(at);
    s.layer->addChild(sp);
    if (i % 25 == 0) {
      const std::string text = std::to_string(i) + " up";
      glyphs += static_cast<int>(text.size()) - 1;  // the space has no glyph quad
      Label* l = Label::create(text, "Arial", 14);
      l->setPosition(at.x, at.y + 28);
      s.layer->addChild(l);
    }
  }
  const Image img = s.frame();
  EXPECT_LE(s.stats().drawCalls, 8);
  EXPECT_EQ(s.stats().quads, 151 + glyphs);
  // Each sprite shows its own picture: the atlas coordinates point at the right slot.
  for (int i = 0; i < 150; ++i)
    ASSERT_EQ(img.at(static_cast<int>(centres[i].x), static_cast<int>(centres[i].y)), colours[i % 30])
        << "sprite " << i << " (pic" << i % 30 << ")";
  // The null renderer, batching without atlases, needs a call per picture change.
  NullRenderer null;
  Director::shared().setRenderer(&null);
  Renderer::setActive(&null);
  s.host->frame();
  EXPECT_GT(null.lastFrameStats().drawCalls, 100);
  Director::shared().setRenderer(s.gl);
  Renderer::setActive(s.gl);
}

TEST(GLRenderer, PicturesSharedByTwoScreensJoinTheBatchesOfEach) {
  // Small pages so that the first screen's pictures fill one and the second screen's go on the
  // next; the chip both screens show first lands on the first page.
  GLRenderer::Options options;
  options.atlasPageSize = 256;
  options.atlasMaxPicture = 128;
  GLScene s("gather", 480, 320, options);
  ASSERT_TRUE(s.ok());
  // The chip changes colour row by row, so that a copy one row off shows.
  std::vector<uint8_t> chip(40 * 40 * 4, 255);
  for (int row = 0; row < 40; ++row)
    for (int col = 0; col < 40; ++col) chip[(row * 40 + col) * 4 + 1] = static_cast<uint8_t>(row * 6);
  ASSERT_TRUE(writePng(s.file("chip.png"), chip, 40, 40));
  for (int i = 0; i < 4; ++i) {
    host_tests::writeSolidPng(s.file("menu" + std::to_string(i) + ".png"), 100, 100, RGBA{0, 0, 200, 255});
    host_tests::writeSolidPng(s.file("table" + std::to_string(i) + ".png"), 100, 100,
                              RGBA{0, static_cast<uint8_t>(100 + i * 40), 0, 255});
  }
  auto place = [&](const std::string& file, float x, float y) {
    Sprite* sp = Sprite::create(file);
    sp->setPosition(x, y);
    s.layer->addChild(sp);
  };
  for (int i = 0; i < 4; ++i) place("menu" + std::to_string(i) + ".png", 60 + i * 120.f, 250);
  place("chip.png", 30, 30);
  s.frame();
  const int pagesAfterMenu = s.gl->atlasPages();

  // The table: its pictures and the chip, alternating, then its pictures again.
  s.layer->removeAllChildrenWithCleanup(true);
  for (int i = 0; i < 4; ++i) {
    place("table" + std::to_string(i) + ".png", 60 + i * 120.f, 80);
    place("chip.png", 60 + i * 120.f, 200);
  }
  for (int i = 0; i < 4; ++i) place("table" + std::to_string(i) + ".png", 60 + i * 120.f, 280);
  const Image first = s.frame();
  ASSERT_GT(s.gl->atlasPages(), pagesAfterMenu) << "the table's pictures should need a page of their own";
  EXPECT_GE(s.stats().drawCalls, 8) << "the chip alternates between two pages";
  const Image second = s.frame();
  EXPECT_LE(s.stats().drawCalls, 2) << "the chip should have joined the table's page";
  EXPECT_TRUE(second == first) << "the copied chip must look the same";
}

// The frame's unchanging start (a cloth, a rail over it, a label on the rail) is kept in one
// texture and drawn as one opaque quad: every frame is the same picture as when each quad is drawn
// every frame, through a chip moving above, a highlight appearing between cloth and rail, the rail
// moving, the label's text changing and the view letterboxed in a wider framebuffer (the same size
// in pixels, placed off the origin); and the frames in between shade little more than one screen.
TEST(GLRenderer, TheUnchangingStartIsKeptAndDrawnOnceAsTheSamePicture) {
  struct Run {
    std::vector<Image> images;
    std::vector<FrameStats> stats;
  } runs[2];
  for (int keep = 0; keep < 2; ++keep) {
    GLRenderer::Options options;
    options.keepUnchangedStart = keep != 0;
    GLScene s("kept-start", 480, 320, options);
    ASSERT_TRUE(s.ok());
    std::filesystem::create_directories(s.file("fonts"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                               s.file("fonts/LiberationSans-Regular.ttf"));
    // The cloth: a gradient; the rail: translucent stripes over all of it.
    std::vector<uint8_t> cloth(480 * 320 * 4), rail(480 * 320 * 4);
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 480; ++x) {
        uint8_t* c = &cloth[(y * 480 + x) * 4];
        c[0] = static_cast<uint8_t>(x / 2), c[1] = static_cast<uint8_t>(y * 3 / 4), c[2] = 90, c[3] = 255;
        uint8_t* r = &rail[(y * 480 + x) * 4];
        r[0] = 200, r[1] = 120, r[2] = 40, r[3] = static_cast<uint8_t>((x / 8 + y / 8) % 2 ? 150 : 20);
      }
    ASSERT_TRUE(writePng(s.file("cloth.png"), cloth, 480, 320));
    ASSERT_TRUE(writePng(s.file("rail.png"), rail, 480, 320));
    host_tests::writeSolidPng(s.file("chip.png"), 30, 30, RGBA{250, 250, 250, 255});
    host_tests::writeSolidPng(s.file("light.png"), 100, 60, RGBA{255, 220, 0, 120});
    auto add = [&](const char* file, float x, float y) {
      Sprite* sp = Sprite::create(file);
      sp->setAnchorPoint(Point(0, 0));
      sp->setPosition(x, y);
      s.layer->addChild(sp);
      return sp;
    };
    add("cloth.png", 0, 0);
    Sprite* light = add("light.png", 100, 100);
    light->setVisible(false);
    Sprite* railSprite = add("rail.png", 0, 0);
    Label* label = Label::create("Bank 100", "Arial", 18);
    label->setPosition(240, 300);
    s.layer->addChild(label);
    Sprite* chip = add("chip.png", 10, 10);
    for (int frame = 0; frame < 14; ++frame) {
      chip->setPosition(10.f + frame * 7, 10.f + frame * 3);
      if (frame == 5) light->setVisible(true);
      if (frame == 8) railSprite->setPosition(1, 0);
      if (frame == 10) label->setString("Bank 975");
      if (frame == 12) s.gl->setFramebufferSize(640, 320);
      runs[keep].images.push_back(s.frame());
      runs[keep].stats.push_back(s.stats());
    }
  }
  for (size_t i = 0; i < runs[0].images.size(); ++i) {
    EXPECT_TRUE(runs[0].images[i] == runs[1].images[i]) << "frame " << i;
    EXPECT_FALSE(runs[0].stats[i].keptStart) << "frame " << i;
    const double drawn = static_cast<double>(runs[0].stats[i].pixelsShaded) / runs[0].stats[i].viewPixels;
    EXPECT_GT(drawn, 2.0) << "frame " << i << ": the cloth, the rail and the rest";
  }
  // Kept from the second frame on (the first has nothing to compare with); a frame whose start
  // changed draws what it shares with the frame before again into the texture, or (the cloth
  // alone is not worth a texture) draws every quad, and the frames after are cheap again.
  for (int i : {2, 3, 4, 7, 11, 12, 13}) {
    const FrameStats& k = runs[1].stats[static_cast<size_t>(i)];
    EXPECT_TRUE(k.keptStart) << "frame " << i;
    EXPECT_LT(static_cast<double>(k.pixelsShaded) / k.viewPixels, 1.1) << "frame " << i;
  }
  for (int i : {1, 6, 9, 10}) {
    const FrameStats& k = runs[1].stats[static_cast<size_t>(i)];
    EXPECT_TRUE(k.keptStart) << "frame " << i;
    EXPECT_GT(k.pixelsShaded, runs[0].stats[static_cast<size_t>(i)].pixelsShaded) << "frame " << i << " draws it";
  }
  EXPECT_FALSE(runs[1].stats[8].keptStart) << "what frame 8 shares with 7 is the cloth alone";
}
