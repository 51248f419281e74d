// Touch delivery: menus take touches that begin on their items; layers get the rest.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "TestScene.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

class TouchLayer : public Layer {
 public:
  static TouchLayer* create() {
    auto* l = new TouchLayer();
    l->init();
    l->setTouchEnabled(true);
    l->autorelease();
    return l;
  }
  std::vector<std::string> log;
  void touchesBegan(const TouchSet& t) override { note("began", t); }
  void touchesMoved(const TouchSet& t) override { note("moved", t); }
  void touchesEnded(const TouchSet& t) override { note("ended", t); }
  void touchesCancelled(const TouchSet& t) override { note("cancelled", t); }
  void onItem(Ref*) { log.push_back("item"); }
  void onToggle(Ref* sender) {
    log.push_back("toggle:" + std::to_string(static_cast<MenuItemToggle*>(sender)->getSelectedIndex()));
  }

 private:
  void note(const char* what, const TouchSet& t) {
    if (t.size() > 1) log.push_back(std::to_string(t.size()) + " touches");
    const Point& p = t.front()->getLocation();
    log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                  std::to_string(static_cast<int>(p.y)));
  }
};

// A 100 x 50 item at (200, 300) made from a real picture of the generated assets, or sized by hand
// when it is missing, so that input tests do not depend on the art.
MenuItemImage* makeItem(TouchLayer* layer) {
  MenuItemImage* item =
      MenuItemImage::create("Play_btn_pause1-ipad.png", "Play_btn_pause2-ipad.png", layer, &TouchLayer::onItem);
  item->setContentSize(Size(100, 50));
  item->setPosition(200, 300);
  return item;
}

}  // namespace

TEST(Input, TouchOnAVisibleItemIsTakenByTheMenu) {
  TouchLayer* layer = TouchLayer::create();
  testing_support::SceneFixture f(layer);
  MenuItemImage* item = makeItem(layer);
  Menu* menu = Menu::create({item});
  menu->setPosition(0, 0);
  layer->addChild(menu, 1);

  f.host.touchDown(210, 310);
  f.host.frame();
  EXPECT_TRUE(item->isSelected());
  f.host.touchUp(210, 310);
  f.host.frame();
  EXPECT_FALSE(item->isSelected());
  EXPECT_EQ(layer->log, (std::vector<std::string>{"item"}));

  // Beside the item the layer gets the touch, in scene coordinates (origin bottom-left).
  layer->log.clear();
  f.host.tap(600, 100);
  EXPECT_EQ(layer->log, (std::vector<std::string>{"began 600,100", "ended 600,100"}));
}

TEST(Input, HiddenMenuOrItemLetsTheTouchThrough) {
  for (int hide = 0; hide < 2; ++hide) {
    TouchLayer* layer = TouchLayer::create();
    testing_support::SceneFixture f(layer);
    MenuItemImage* item = makeItem(layer);
    Menu* menu = Menu::create({item});
    layer->addChild(menu, 1);
    (hide == 0 ? static_cast<Node*>(menu) : item)->setVisible(false);
    f.host.tap(200, 300);
    EXPECT_EQ(layer->log, (std::vector<std::string>{"began 200,300", "ended 200,300"})) << "hidden " << hide;
  }
}

TEST(Input, MovingOffTheItemUnselectsAndReleasingThereDoesNotActivate) {
  TouchLayer* layer = TouchLayer::create();
  testing_support::SceneFixture f(layer);
  MenuItemImage* item = makeItem(layer);
  layer->addChild(Menu::create({item}), 1);
  f.host.touchDown(200, 300);
  f.host.frame();
  f.host.touchMove(400, 400);
  f.host.frame();
  EXPECT_FALSE(item->isSelected());
  f.host.touchUp(400, 400);
  f.host.frame();
  // The layer never saw the touch the menu took; the item did not fire.
  EXPECT_TRUE(layer->log.empty());
}

// A modal menu (a notice over the screen) takes every touch that begins while it shows, so
// neither the layer nor a menu below it sees one; of several fingers only the first on its
// item presses it. A plain menu leaves a second finger to the layer.
TEST(Input, ModalMenuTakesEveryTouchAndOnlyItsPressingFingerActivates) {
  for (const bool modal : {true, false}) {
    TouchLayer* layer = TouchLayer::create();
    testing_support::SceneFixture f(layer);
    MenuItemImage* below = makeItem(layer);  // at (200, 300)
    layer->addChild(Menu::create({below}), 1);
    MenuItemImage* ok = makeItem(layer);
    ok->setPosition(600, 300);
    Menu* top = Menu::create({ok});
    top->setPosition(0, 0);
    top->setModal(modal);
    layer->addChild(top, 2);
    f.host.tap(100, 100);           // on no item
    f.host.tap(200, 300);           // on the item below
    f.host.touchDown(600, 300, 1);  // presses the item of the top menu
    f.host.frame();
    f.host.touchDown(610, 305, 2);  // a second finger on it
    f.host.frame();
    f.host.touchUp(610, 305, 2);
    f.host.frame();
    EXPECT_TRUE(ok->isSelected()) << "the second finger's release ended the first one's press";
    f.host.touchUp(600, 300, 1);
    f.host.frame();
    const std::vector<std::string> expected =
        modal ? std::vector<std::string>{"item"} : std::vector<std::string>{"began 100,100", "ended 100,100", "item",
                                                                            "began 610,305", "ended 610,305", "item"};
    EXPECT_EQ(layer->log, expected) << (modal ? "modal" : "plain");
  }
}

TEST(Input, ToggleAdvancesBeforeItsCallBack) {
  TouchLayer* layer = TouchLayer::create();
  testing_support::SceneFixture f(layer);
  MenuItem* on = MenuItemImage::create("Main_btn_music_on-ipad.png", "Main_btn_music_on-ipad.png");
  MenuItem* off = MenuItemImage::create("Main_btn_music_off-ipad.png", "Main_btn_music_off-ipad.png");
  on->setContentSize(Size(80, 80));
  off->setContentSize(Size(80, 80));
  MenuItemToggle* toggle = MenuItemToggle::create(layer, &TouchLayer::onToggle, {on, off});
  toggle->setPosition(500, 500);
  layer->addChild(Menu::create({toggle}), 1);
  EXPECT_EQ(toggle->getSelectedIndex(), 0);
  f.host.tap(500, 500);
  f.host.tap(500, 500);
  EXPECT_EQ(layer->log, (std::vector<std::string>{"toggle:1", "toggle:0"}));
}

TEST(Input, HandlerThatReplacesTheSceneDuringATouchIsSafe) {
  struct Leaver : TouchLayer {
    void touchesBegan(const TouchSet&) override { Director::shared().replaceScene(Scene::create()); }
  };
  auto* layer = new Leaver();
  layer->init();
  layer->setTouchEnabled(true);
  layer->autorelease();
  testing_support::SceneFixture f(layer);
  f.host.touchDown(10, 10);
  f.host.frame();
  EXPECT_NE(Director::shared().getRunningScene(), f.scene);
  f.host.touchMove(20, 20);  // belongs to the old scene: dropped
  f.host.touchUp(20, 20);
  f.host.frames(2);
}

// A handler may remove layers the dispatch has already collected, or the branch holding them:
// those left out of the scene get nothing more, and nothing reads them once freed.
TEST(Input, LayersRemovedDuringADispatchAreSkipped) {
  struct Remover : TouchLayer {
    std::vector<std::string>* journal = nullptr;
    Node* victim = nullptr;
    void touchesBegan(const TouchSet&) override {
      journal->push_back("remover");
      if (victim) victim->removeFromParentAndCleanup(true);
      victim = nullptr;
    }
    void onItem(Ref*) {
      journal->push_back("item");
      if (victim) victim->removeFromParentAndCleanup(true);
      victim = nullptr;
    }
  };
  struct Watcher : TouchLayer {
    std::vector<std::string>* journal = nullptr;
    void touchesBegan(const TouchSet&) override { journal->push_back("watcher began"); }
    void touchesEnded(const TouchSet&) override { journal->push_back("watcher ended"); }
  };
  enum class Victim { Watcher, ItsBranch, WatcherFromAMenuItem };
  for (Victim which : {Victim::Watcher, Victim::ItsBranch, Victim::WatcherFromAMenuItem}) {
    SCOPED_TRACE(static_cast<int>(which));
    std::vector<std::string> journal;
    auto* remover = new Remover();
    remover->init();
    remover->setTouchEnabled(true);
    remover->autorelease();
    remover->journal = &journal;
    testing_support::SceneFixture f(remover);
    // Drawn after the remover, so it is delivered to later; the branch is its only owner.
    Layer* branch = Layer::create();
    auto* watcher = new Watcher();
    watcher->init();
    watcher->setTouchEnabled(true);
    watcher->autorelease();
    watcher->journal = &journal;
    branch->addChild(watcher);
    f.scene->addChild(branch, 1);
    f.host.frame();  // the creators' references are gone: removal frees

    if (which == Victim::WatcherFromAMenuItem) {
      // Finger 1 ends on an item whose call-back removes the watcher; finger 2 ends in the same
      // set and goes on to the layers.
      MenuItemImage* item =
          MenuItemImage::create("Play_btn_pause1-ipad.png", "Play_btn_pause2-ipad.png", remover, &Remover::onItem);
      item->setContentSize(Size(100, 50));
      item->setPosition(200, 300);
      remover->addChild(Menu::create({item}), 1);
      f.host.frame();
      f.host.touchDown(200, 300, 1);
      f.host.touchDown(700, 100, 2);
      f.host.frame();
      remover->victim = watcher;
      journal.clear();
      f.host.touchUp(200, 300, 1);
      f.host.touchUp(700, 100, 2);
      f.host.frame();
      EXPECT_EQ(journal, (std::vector<std::string>{"item"}));
    } else {
      remover->victim = which == Victim::Watcher ? static_cast<Node*>(watcher) : branch;
      f.host.tap(600, 100);
      EXPECT_EQ(journal, (std::vector<std::string>{"remover"}));
    }
    // The dispatch carries on normally afterwards.
    journal.clear();
    f.host.tap(600, 100);
    EXPECT_EQ(journal, (std::vector<std::string>{"remover"}));
  }
}

TEST(Input, ViewCoordinatesAreFlippedToSceneCoordinates) {
  headless::Options options;
  options.size = Size(1280, 800);
  options.layoutBox = false;
  headless::HeadlessHost host(options);
  EXPECT_EQ(Director::shared().getWinSize(), Size(1280, 800));
  const Point p = Director::shared().convertToGL(Point(100, 50));
  EXPECT_EQ(p, Point(100, 750));
}

namespace {

// A keyboard-enabled layer that notes every key and takes those it is told to.
class KeyLayer : public Layer {
 public:
  static KeyLayer* create(const std::string& name, bool takes) {
    auto* l = new KeyLayer();
    l->init();
    l->setKeyboardEnabled(true);
    l->m_name = name;
    l->m_takes = takes;
    l->autorelease();
    return l;
  }
  bool keyPressed(Key key) override {
    log->push_back(m_name + " " + std::to_string(static_cast<int>(key)));
    return m_takes;
  }
  std::vector<std::string>* log = nullptr;

 private:
  std::string m_name;
  bool m_takes = false;
};

}  // namespace

TEST(Input, KeysGoToTheTopmostShownKeyboardLayersUntilOneTakesThem) {
  std::vector<std::string> log;
  Layer* root = Layer::create();  // its keyboard is not enabled
  testing_support::SceneFixture f(root);
  KeyLayer* below = KeyLayer::create("below", true);
  KeyLayer* above = KeyLayer::create("above", false);
  KeyLayer* hidden = KeyLayer::create("hidden", true);
  KeyLayer* under = KeyLayer::create("under", true);
  for (KeyLayer* l : {below, above, hidden, under}) l->log = &log;
  root->addChild(below, 1);
  root->addChild(above, 2);
  root->addChild(hidden, 3);
  hidden->setVisible(false);
  below->addChild(under);  // a child is drawn after its parent
  f.host.key(Key::Digit3);
  f.host.key(Key::Escape);
  f.host.frame();
  const std::string three = std::to_string(static_cast<int>(Key::Digit3)),
                    escape = std::to_string(static_cast<int>(Key::Escape));
  // The hidden layer hears nothing; "above" does not take the keys, "under" (drawn over "below")
  // does, so "below" never sees them.
  EXPECT_EQ(log, (std::vector<std::string>{"above " + three, "under " + three, "above " + escape, "under " + escape}));
  EXPECT_EQ(engine::keyDigit(Key::Digit3), 3);
  EXPECT_EQ(engine::digitKey(9), Key::Digit9);
  EXPECT_EQ(engine::keyDigit(Key::Enter), 0);
}

// A press is a whole tap through the touch dispatch: a shown item's menu takes it, a hidden one
// lets it through to the layers, as a finger's.
TEST(Input, PressAtTapsLikeAFinger) {
  TouchLayer* layer = TouchLayer::create();
  testing_support::SceneFixture f(layer);
  MenuItemImage* item = makeItem(layer);
  Menu* menu = Menu::create({item});
  menu->setPosition(0, 0);
  layer->addChild(menu, 1);
  Director::shared().pressAt(Point(210, 310));
  EXPECT_EQ(layer->log, (std::vector<std::string>{"item"}));
  EXPECT_FALSE(item->isSelected());
  item->setVisible(false);
  layer->log.clear();
  Director::shared().pressAt(Point(210, 310));
  EXPECT_EQ(layer->log, (std::vector<std::string>{"began 210,310", "ended 210,310"}));
  // A finger held down meanwhile keeps its own touch.
  layer->log.clear();
  f.host.touchDown(600, 100);
  f.host.frame();
  Director::shared().pressAt(Point(50, 60));
  f.host.touchUp(600, 100);
  f.host.frame();
  EXPECT_EQ(layer->log, (std::vector<std::string>{"began 600,100", "began 50,60", "ended 50,60", "ended 600,100"}));
}

// Hosts may report a finger twice in one frame (two ends, two cancels, two moves): the set holds
// it once and a second end never reaches a touch the first one freed.
TEST(Input, AFingerRepeatedInOneFrameIsDeliveredOnce) {
  TouchLayer* layer = TouchLayer::create();
  testing_support::SceneFixture f(layer);
  f.host.touchDown(100, 100, 3);
  f.host.frame();
  f.host.touchMove(120, 100, 3);
  f.host.touchMove(140, 100, 3);
  f.host.frame();
  f.host.touchUp(150, 100, 3);
  f.host.touchUp(160, 100, 3);
  f.host.touchCancel(170, 100, 3);
  f.host.frame();
  EXPECT_EQ(layer->log, (std::vector<std::string>{"began 100,100", "moved 140,100", "ended 160,100"}));
  // The finger can go down again afterwards.
  layer->log.clear();
  f.host.tap(10, 20);
  EXPECT_EQ(layer->log, (std::vector<std::string>{"began 10,20", "ended 10,20"}));
}

// An infinite or NaN point is dropped where it is queued: nothing downstream sees it.
TEST(Input, NonFinitePointsAreNotQueued) {
  TouchLayer* layer = TouchLayer::create();
  testing_support::SceneFixture f(layer);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  for (const Point& p : {Point(inf, 10), Point(10, -inf), Point(nan, 10)})
    Director::shared().queueTouch(TouchPhase::Began, 5, p);
  f.host.frame();
  EXPECT_TRUE(layer->log.empty());
  f.host.touchDown(30, 40, 5);
  f.host.touchMove(inf, inf, 5);
  f.host.touchUp(30, 40, 5);
  f.host.frame();
  EXPECT_EQ(layer->log, (std::vector<std::string>{"began 30,40", "ended 30,40"}));
}

// The engine shutting down while a finger holds a menu item lets the item go (it was retained
// by its menu and leaked with it).
TEST(Input, AnItemHeldAtShutdownIsLetGo) {
  MenuItemImage* item = nullptr;
  {
    TouchLayer* layer = TouchLayer::create();
    testing_support::SceneFixture f(layer);
    item = makeItem(layer);
    item->retain();
    layer->addChild(Menu::create({item}), 1);
    f.host.touchDown(210, 310);
    f.host.frame();
    ASSERT_TRUE(item->isSelected());
  }
  EXPECT_FALSE(item->isSelected());
  EXPECT_EQ(item->referenceCount(), 1);
  item->release();
}

TEST(Geometry, LetterboxKeepsTheAspectCentredAndMapsBothWays) {
  const struct {
    Size content, box;
    bool whole;
    Rect area;
  } cases[] = {
      {{1024, 768}, {1024, 768}, true, {0, 0, 1024, 768}},
      {{1024, 768}, {2048, 1536}, true, {0, 0, 2048, 1536}},   // a high-density drawable
      {{1024, 768}, {1280, 600}, true, {240, 0, 800, 600}},    // bars left and right
      {{1024, 768}, {1024, 1000}, true, {0, 116, 1024, 768}},  // bars above and below
      {{1024, 768}, {1001, 1000}, true, {0, 124, 1001, 751}},  // 750.75 rounds; the odd bar is below
      {{1024, 768}, {1001, 1000}, false, {0, 124.625f, 1001, 750.75f}},
  };
  for (const auto& c : cases) {
    const Letterbox fit = fitLetterbox(c.content, c.box, c.whole);
    EXPECT_EQ(fit.area, c.area) << c.box.width << "x" << c.box.height << " got " << fit.area.origin.x << ","
                                << fit.area.origin.y << " " << fit.area.size.width << "x" << fit.area.size.height;
    const Point corner = fit.toContent(fit.area.origin);
    EXPECT_NEAR(corner.x, 0, 1e-3);
    EXPECT_NEAR(corner.y, 0, 1e-3);
    const Point back = fit.toContent(fit.toBox(Point(300, 200)));
    EXPECT_NEAR(back.x, 300, 1e-3);
    EXPECT_NEAR(back.y, 200, 1e-3);
  }
  // In a bar a point lies outside the content.
  EXPECT_LT(fitLetterbox({1024, 768}, {1280, 600}, false).toContent(Point(100, 300)).x, 0);
}

TEST(Geometry, LayoutBoxIsTheLargest4By3BoxAndFitsWithoutScaling) {
  const struct {
    Size window, box;
  } cases[] = {
      {{1024, 768}, {1024, 768}},   {{2048, 1536}, {2048, 1536}},
      {{1920, 1080}, {1440, 1080}}, {{1280, 800}, {3200.f / 3, 800}},
      {{768, 1024}, {768, 576}},    {{390, 844}, {390, 292.5f}},
      {{844, 390}, {520, 390}},     {{0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    const Size box = layoutBox(c.window);
    EXPECT_FLOAT_EQ(box.width, c.box.width) << c.window.width << "x" << c.window.height;
    EXPECT_FLOAT_EQ(box.height, c.box.height) << c.window.width << "x" << c.window.height;
    if (box.width <= 0) continue;
    // Shown in its window at its own size, centred: the border splits evenly.
    const Letterbox fit = fitLetterbox(box, c.window, false);
    EXPECT_FLOAT_EQ(fit.area.size.width, box.width);
    EXPECT_FLOAT_EQ(fit.area.origin.x * 2 + box.width, c.window.width);
    EXPECT_FLOAT_EQ(fit.area.origin.y * 2 + box.height, c.window.height);
  }
  EXPECT_EQ(layoutBox({1024, 768}), Size(1024, 768)) << "a 4:3 window is its own box, exactly";
}
