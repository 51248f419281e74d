// Pictures through the loading screen with real pixels: atlas pages from the asset build, drawn
// from their regions, and a whole game that decodes and uploads nothing after the loading screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "GLFixture.h"
#include "Game.h"
#include "PlayLayer.h"
#include "engine/Files.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using host_tests::GLScene;
using host_tests::Image;
using host_tests::kBlack;
using host_tests::kBlue;
using host_tests::kGreen;
using host_tests::kRed;
using host_tests::kWhite;
using host_tests::RGBA;

namespace {

// Every pixel of [x0, x1) x [y0, y1) must be `inside`, and the ring of pixels around it `outside`.
int wrongPixels(const Image& img, int x0, int y0, int x1, int y1, RGBA inside, RGBA outside) {
  int wrong = 0;
  for (int y = y0 - 1; y <= y1; ++y)
    for (int x = x0 - 1; x <= x1; ++x) {
      const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
      wrong += img.at(x, y) != (in ? inside : outside);
    }
  return wrong;
}

}  // namespace

TEST(AtlasPages, PicturesDrawFromTheirPageRegionWithoutBleedingIntoNeighbours) {
  GLScene s("atlas");
  ASSERT_TRUE(s.ok());
  // A 64 x 64 page: a red 10 x 8 picture at (1, 1) and a green 6 x 8 one right beside it at
  // (13, 1), each with its one-pixel border of repeated edge pixels; the rest of the page is blue,
  // which must never show.
  std::vector<uint8_t> page(64 * 64 * 4);
  for (size_t i = 0; i < page.size(); i += 4) page[i + 2] = page[i + 3] = 255;
  auto fill = [&](int x0, int y0, int w, int h, RGBA c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        uint8_t* p = &page[(static_cast<size_t>(y) * 64 + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
  };
  fill(0, 0, 12, 10, kRed);
  fill(12, 0, 8, 10, kGreen);
  ASSERT_TRUE(writePng(s.file("atlas-0.png"), page, 64, 64));
  ASSERT_TRUE(Files::writeFileAtomic(s.file("atlas.txt"),
                                     "# test page\npage atlas-0.png 64 64\n"
                                     "picture 0 1 1 10 8 red one.png\npicture 0 13 1 6 8 green.png\n"));
  TextureCache::shared().startLoading();
  TextureCache::shared().finishLoading();
  EXPECT_EQ(TextureCache::shared().decodeCount(), 1) << "the page, and no picture file (there is none)";

  Sprite* red = Sprite::create("red one.png");
  ASSERT_EQ(red->getContentSize(), Size(10, 8));
  red->setAnchorPoint(Point(0, 0));
  red->setPosition(40, 40);
  red->setScale(4);  // magnified: filtering reaches past the edge texels
  s.layer->addChild(red);
  Sprite* green = Sprite::create("green.png");
  ASSERT_EQ(green->getContentSize(), Size(6, 8));
  green->setAnchorPoint(Point(0, 0));
  green->setPosition(120, 40);
  green->setScale(3);
  s.layer->addChild(green);

  const Image img = s.frame();
  EXPECT_EQ(wrongPixels(img, 40, 40, 80, 72, kRed, kBlack), 0);
  EXPECT_EQ(wrongPixels(img, 120, 40, 138, 64, kGreen, kBlack), 0);
  EXPECT_EQ(s.stats().drawCalls, 1) << "both pictures from one page";
  EXPECT_EQ(TextureCache::shared().uploadsAfterLoading(), 0);
}

// The workers start once the loading screen's first frame is out; a picture that frame needs is
// decoded on the frame thread, its own page and no other.
TEST(AtlasPages, APictureNeededBeforeTheWorkersStartDecodesOnlyItsPage) {
  GLScene s("atlas-first");
  ASSERT_TRUE(s.ok());
  host_tests::writeSolidPng(s.file("atlas-0.png"), 16, 16, kRed);
  host_tests::writeSolidPng(s.file("atlas-1.png"), 16, 16, kGreen);
  ASSERT_TRUE(Files::writeFileAtomic(s.file("atlas.txt"),
                                     "page atlas-0.png 16 16\npage atlas-1.png 16 16\n"
                                     "picture 0 1 1 8 8 red.png\npicture 1 1 1 8 8 green.png\n"));
  TextureCache& cache = TextureCache::shared();
  cache.startLoading();
  Sprite* red = Sprite::create("red.png");
  red->setAnchorPoint(Point(0, 0));
  red->setPosition(10, 10);
  s.layer->addChild(red);
  const Image first = s.frame();
  EXPECT_EQ(first.at(12, 12), kRed);
  EXPECT_EQ(cache.decodeCount(), 1) << "only the page the first frame drew from";
  // The other page was not read yet: gone now, it is reported and nothing else is decoded.
  std::filesystem::remove(s.file("atlas-1.png"));
  cache.finishLoading();
  EXPECT_EQ(cache.decodeCount(), 1);
}

// The 2x set: pages in 2x/ with the same picture names, twice the pixels for the same size in
// points; a page that is one picture may have spaces in its name, and the pages after it keep
// their places.
TEST(AtlasPages, TheHighDensitySetIsReadInPlaceOfTheOneTimesPages) {
  GLScene s("atlas-2x");
  ASSERT_TRUE(s.ok());
  std::filesystem::create_directories(s.file("2x"));
  host_tests::writeSolidPng(s.file("rail one.png"), 10, 4, kBlue);
  host_tests::writeSolidPng(s.file("atlas-0.png"), 16, 16, kRed);
  ASSERT_TRUE(Files::writeFileAtomic(s.file("atlas.txt"),
                                     "page rail one.png 10 4\npage atlas-0.png 16 16\n"
                                     "picture 0 0 0 10 4 rail one.png\npicture 1 1 1 8 6 chip.png\n"));
  host_tests::writeSolidPng(s.file("2x/rail one.png"), 20, 8, kWhite);
  host_tests::writeSolidPng(s.file("2x/atlas-0.png"), 32, 32, kGreen);
  ASSERT_TRUE(Files::writeFileAtomic(s.file("2x/atlas.txt"),
                                     "page rail one.png 20 8\npage atlas-0.png 32 32\n"
                                     "picture 0 0 0 20 8 rail one.png\npicture 1 1 1 16 12 chip.png\n"));
  TextureCache& cache = TextureCache::shared();
  for (bool high : {false, true}) {
    SCOPED_TRACE(high ? "2x" : "1x");
    cache.setHighDensity(high);
    s.layer->removeAllChildrenWithCleanup();
    Sprite* rail = Sprite::create("rail one.png");
    Sprite* chip = Sprite::create("chip.png");
    ASSERT_TRUE(rail && chip);
    EXPECT_EQ(rail->getContentSize(), Size(10, 4)) << "sizes in points are the set's own";
    EXPECT_EQ(chip->getContentSize(), Size(8, 6));
    EXPECT_EQ(cache.usesHighDensity(), high);
    for (Sprite* p : {rail, chip}) {
      p->setAnchorPoint(Point(0, 0));
      p->setScale(2);
      s.layer->addChild(p);
    }
    rail->setPosition(10, 10);
    chip->setPosition(60, 10);
    const Image img = s.frame();
    EXPECT_EQ(wrongPixels(img, 10, 10, 30, 18, high ? kWhite : kBlue, kBlack), 0);
    EXPECT_EQ(wrongPixels(img, 60, 10, 76, 22, high ? kGreen : kRed, kBlack), 0);
  }
  cache.setHighDensity(false);
}

// Switched while drawing: the sprites in use keep their pictures, which move onto the other set's
// pages once all of them are in (one joining the cache a frame, the set in use drawing until
// then), at the same size in points; and back.
TEST(AtlasPages, TheOtherSetIsSwitchedToWhileDrawingOnePageAFrame) {
  GLScene s("atlas-switch");
  ASSERT_TRUE(s.ok());
  std::filesystem::create_directories(s.file("2x"));
  host_tests::writeSolidPng(s.file("rail one.png"), 10, 4, kBlue);
  host_tests::writeSolidPng(s.file("atlas-0.png"), 16, 16, kRed);
  ASSERT_TRUE(Files::writeFileAtomic(s.file("atlas.txt"),
                                     "page rail one.png 10 4\npage atlas-0.png 16 16\n"
                                     "picture 0 0 0 10 4 rail one.png\npicture 1 1 1 8 6 chip.png\n"));
  host_tests::writeSolidPng(s.file("2x/rail one.png"), 20, 8, kWhite);
  host_tests::writeSolidPng(s.file("2x/atlas-0.png"), 32, 32, kGreen);
  ASSERT_TRUE(Files::writeFileAtomic(s.file("2x/atlas.txt"),
                                     "page rail one.png 20 8\npage atlas-0.png 32 32\n"
                                     "picture 0 0 0 20 8 rail one.png\npicture 1 1 1 16 12 chip.png\n"));
  TextureCache& cache = TextureCache::shared();
  cache.setHighDensity(false);
  Sprite* rail = Sprite::create("rail one.png");
  Sprite* chip = Sprite::create("chip.png");
  ASSERT_TRUE(rail && chip);
  for (Sprite* p : {rail, chip}) {
    p->setAnchorPoint(Point(0, 0));
    p->setScale(2);
    s.layer->addChild(p);
  }
  rail->setPosition(10, 10);
  chip->setPosition(60, 10);
  Image img = s.frame();
  ASSERT_EQ(wrongPixels(img, 10, 10, 30, 18, kBlue, kBlack), 0);
  const Texture* railPicture = rail->getTexture();
  for (bool high : {true, false}) {
    SCOPED_TRACE(high ? "to 2x" : "back to 1x");
    const int switches = cache.switches();
    cache.switchHighDensity(high);
    EXPECT_TRUE(cache.switching());
    int frames = 0;
    size_t cached = cache.textures().size();
    while (cache.switching() && frames < 200) {
      img = s.frame();
      if (cache.switching()) {
        EXPECT_EQ(wrongPixels(img, 10, 10, 30, 18, high ? kBlue : kWhite, kBlack), 0) << "the set in use meanwhile";
      }
      EXPECT_LE(cache.textures().size(), cached + 1) << "one page a frame";
      cached = cache.textures().size();
      ++frames;
    }
    ASSERT_FALSE(cache.switching());
    EXPECT_EQ(cache.switches(), switches + 1);
    EXPECT_EQ(cache.usesHighDensity(), high);
    EXPECT_EQ(rail->getTexture(), railPicture) << "the same picture, moved";
    EXPECT_EQ(rail->getTexture()->density(), high ? 2.f : 1.f);
    EXPECT_EQ(rail->getTexture()->contentSize(), Size(10, 4));
    EXPECT_EQ(chip->getTexture()->contentSize(), Size(8, 6));
    img = s.frame();
    EXPECT_EQ(wrongPixels(img, 10, 10, 30, 18, high ? kWhite : kBlue, kBlack), 0);
    EXPECT_EQ(wrongPixels(img, 60, 10, 76, 22, high ? kGreen : kRed, kBlack), 0);
  }
}

// Entries that do not fit their page are left out, an x + w or y + h past the largest int too.
TEST(AtlasPages, EntriesOutsideTheirPageAreLeftOut) {
  GLScene s("atlas-crafted");
  ASSERT_TRUE(s.ok());
  host_tests::writeSolidPng(s.file("atlas-0.png"), 16, 16, kRed);
  ASSERT_TRUE(Files::writeFileAtomic(s.file("atlas.txt"),
                                     "page atlas-0.png 16 16\n"
                                     "picture 0 2147483647 1 1 8 wide.png\npicture 0 1 2147483600 8 100 tall.png\n"
                                     "picture 0 9 1 8 8 past.png\npicture 1 1 1 8 8 nopage.png\n"
                                     "picture 0 1 1 8 8 red.png\n"));
  TextureCache& cache = TextureCache::shared();
  for (const char* name : {"wide.png", "tall.png", "past.png", "nopage.png"})
    EXPECT_EQ(cache.addImage(name), nullptr) << name;
  Texture* red = cache.addImage("red.png");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->pixelsWide(), 8);
}

TEST(AtlasPages, AWholeGameDecodesAndUploadsNothingAfterTheLoadingScreen) {
  auto context = OffscreenContext::create(1024, 768);
  ASSERT_TRUE(context);
  headless::Options options;
  options.designSize = game::designSize();
  headless::HeadlessHost host(options);
  auto renderer = std::make_unique<GLRenderer>();
  ASSERT_TRUE(renderer->init());
  host.setRenderer(std::move(renderer));
  AppDelegate app;
  ASSERT_TRUE(host.launch(app));
  TextureCache& cache = TextureCache::shared();
  host.seconds(3.0);  // the loading screen ends at 3 s: the pages are in, the menu is being built
  ASSERT_TRUE(cache.loadingFinished());
  EXPECT_GT(cache.decodeCount(), 0);
  host.seconds(1.5);

  // Taps the middle of the first node showing `image`.
  auto tapImage = [&host](const std::string& image) {
    const std::vector<Node*> nodes = host.findByImage(image);
    ASSERT_FALSE(nodes.empty()) << image;
    const Size size = nodes.front()->getContentSize();
    const Point p = nodes.front()->convertToWorldSpace(Point(size.width / 2, size.height / 2));
    host.tap(p.x, p.y);
    host.seconds(0.6);
  };
  tapImage("Main_btn_INSTRUCTION1-ipad.png");
  for (int page = 1; page < 6; ++page) tapImage("inst_btn_next-ipad.png");
  tapImage("inst_btn_done-ipad.png");
  tapImage("Main_btn_play1-ipad.png");
  Scene* scene = Director::shared().getRunningScene();
  PlayLayer* table = dynamic_cast<PlayLayer*>(scene->getChildren().front());
  ASSERT_NE(table, nullptr);
  for (int chip = 0; chip < 9; ++chip) {
    host.tap(672.f - 53.f * chip, 30);  // every chip of the rack
    host.seconds(0.4);
  }
  host.touchDown(737, 25);  // the pending stack across every area (each highlight lights) onto the Field
  for (int k = 1; k <= kBetKindCount; ++k) {
    host.touchMove(table->view().spots[k].x, table->view().spots[k].y);
    host.frames(3);
  }
  host.touchUp(table->view().spots[kBetKindCount].x, table->view().spots[kBetKindCount].y);
  host.seconds(1);
  host.tap(table->view().spots[3].x, table->view().spots[3].y);  // an area's dialog
  host.seconds(0.5);
  tapImage("dlg_btn_bet-ipad.png");
  host.tap(100, 610);  // the dice to the throw line, and a flick
  host.seconds(0.5);
  host.touchDown(512, 100);
  host.frame();
  host.touchMove(545, 200);
  host.frame();
  host.touchUp(545, 200);
  host.seconds(9);
  tapImage("Play_btn_pause1-ipad.png");
  tapImage("Pause_btn_main menu1-ipad.png");

  EXPECT_EQ(cache.decodesAfterLoading(), 0);
  EXPECT_EQ(cache.uploadsAfterLoading(), 0);
  host.setRenderer(nullptr);  // the renderer goes before its context
}
