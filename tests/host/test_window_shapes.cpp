// The table and its panels at every window shape the game is played in: the layout box in the
// middle of the window, drawn through the offscreen GL renderer. At each size, every bet area
// takes a drop at the spot printed on the felt and lights its own highlight there (real pixels),
// and the parts of each panel (menu, dialog, pause overlay, notice, statistics, leaderboard) lie
// inside it without covering one another.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DlgNode.h"
#include "GLFixture.h"
#include "Game.h"
#include "GameSetting.h"
#include "Globals.h"
#include "LeaderboardLayer.h"
#include "MainMenuLayer.h"
#include "NoticeLayer.h"
#include "PageLayer.h"
#include "PauseNode.h"
#include "PlayLayer.h"
#include "StatsLayer.h"
#include "Tools.h"
#include "engine/Director.h"
#include "engine/GLRenderer.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Offscreen.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Sprite.h"

using namespace engine;
using host_tests::Image;

namespace {

struct WindowShape {
  int w, h;
};

std::string name(const WindowShape& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// Where each kind's spot is printed on the felt picture: points from its top-left corner, right
// and down (the table's art is drawn from these).
const Point kPrinted[kBetKindCount + 1] = {
    {0, 0},     {528, 452}, {465, 383}, {503, 308}, {551, 215}, {758, 77}, {761, 375}, {826, 311}, {236, 137},
    {326, 137}, {412, 137}, {497, 137}, {585, 137}, {671, 137}, {41, 324}, {127, 324}, {41, 278},  {127, 278},
    {41, 421},  {127, 421}, {41, 377},  {127, 377}, {78, 232},  {78, 471}, {241, 468}};
// Kinds that take stakes only with the point on (the others here: any time, or only with it off).
bool needsPoint(int k) { return k == kBetCome || k == kBetDontComeBar || (k >= kBetRec4 && k <= kBetRec10); }

Rect worldBox(const Node* n) {
  const Size s = n->getContentSize();
  return transformRect(Rect(0, 0, s.width, s.height), n->nodeToWorldTransform());
}
std::string describe(const Rect& r) {
  std::ostringstream out;
  out << "(" << r.minX() << "," << r.minY() << " " << r.size.width << "x" << r.size.height << ")";
  return out.str();
}
// Boxes may touch; a shared edge of less than a point is not an overlap (rounding).
bool inside(const Rect& part, const Rect& panel) {
  const float e = 1.f;
  return part.minX() >= panel.minX() - e && part.maxX() <= panel.maxX() + e && part.minY() >= panel.minY() - e &&
         part.maxY() <= panel.maxY() + e;
}
bool overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
  const float h = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
  return w > 1.f && h > 1.f;
}
bool shown(const Node* n) {
  for (; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

struct Part {
  const Node* node;
  std::string what;
};
// Every part lies inside the panel, and no two parts cover one another.
void expectHeld(const char* panelName, const Node* panel, const std::vector<Part>& parts) {
  ASSERT_NE(panel, nullptr) << panelName;
  const Rect p = worldBox(panel);
  EXPECT_TRUE(inside(p, Rect(0, 0, g_winSize.width, g_winSize.height)))
      << panelName << " " << describe(p) << " leaves the layout box";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!parts[i].node || !shown(parts[i].node)) continue;
    const Rect a = worldBox(parts[i].node);
    EXPECT_TRUE(inside(a, p)) << panelName << ": " << parts[i].what << " " << describe(a) << " leaves the panel "
                              << describe(p);
    for (size_t j = i + 1; j < parts.size(); ++j) {
      if (!parts[j].node || !shown(parts[j].node)) continue;
      const Rect b = worldBox(parts[j].node);
      EXPECT_FALSE(overlap(a, b)) << panelName << ": " << parts[i].what << " " << describe(a) << " covers "
                                  << parts[j].what << " " << describe(b);
    }
  }
}
// The labels of a page and its menus' items.
std::vector<Part> labelsOf(const Node* root) {
  std::vector<Part> out;
  std::vector<const Node*> todo{root};
  while (!todo.empty()) {
    const Node* n = todo.back();
    todo.pop_back();
    if (auto* l = dynamic_cast<const Label*>(n)) out.push_back({l, "label \"" + l->getString() + "\""});
    for (const Node* c : n->getChildren()) todo.push_back(c);
  }
  return out;
}

// The game at one window shape: the offscreen context of the window's size, the layout box in it.
struct ShapedGame {
  explicit ShapedGame(const WindowShape& shape) : window(shape) {
    std::string error;
    context = OffscreenContext::create(shape.w, shape.h, &error);
    if (!context) {
      ADD_FAILURE() << "no offscreen GL context: " << error;
      return;
    }
    headless::Options o;
    o.size = Size(static_cast<float>(shape.w), static_cast<float>(shape.h));
    o.designSize = game::designSize();
    host = std::make_unique<headless::HeadlessHost>(o);
    auto renderer = std::make_unique<GLRenderer>();
    if (!renderer->init(&error)) {
      ADD_FAILURE() << error;
      return;
    }
    gl = renderer.get();
    if (host->viewSize() != host->windowSize()) gl->setFramebufferSize(shape.w, shape.h);
    host->setRenderer(std::move(renderer));
    Settings& s = Settings::shared();
    s.setBool(kSettingFirstRun, true);
    s.setFloat(kSettingCoins, 20000.f);
    computeScreenMetrics();
    GameSetting::shared()->load();
  }
  bool ok() const { return gl != nullptr; }

  void run(Scene* scene) {
    Director::shared().runWithScene(scene);
    host->frame(false);
  }
  PlayLayer* table() const {
    return dynamic_cast<PlayLayer*>(Director::shared().getRunningScene()->getChildren().front());
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host->frame(false);
  }
  void tap(const Point& p) {
    host->touchDown(p.x, p.y);
    host->frame(false);
    host->touchUp(p.x, p.y);
    host->frame(false);
  }
  static Point middle(const Node* n) {
    const Size s = n->getContentSize();
    return n->convertToWorldSpace(Point(s.width / 2, s.height / 2));
  }
  Image draw() {
    host->frame(true);
    Image img;
    EXPECT_TRUE(gl->readPixels(img.rgba, img.width, img.height));
    return img;
  }
  // The framebuffer pixel (origin bottom-left) a scene point is drawn at, through the host's fit.
  void pixelOf(const Point& scene, int& x, int& y) const {
    const Size view = host->viewSize();
    const Letterbox fit = fitLetterbox(view, host->windowSize(), false);
    const Point at = fit.toBox(Point(scene.x, view.height - scene.y));  // window, top-left origin
    x = static_cast<int>(at.x);
    y = window.h - 1 - static_cast<int>(at.y);
  }

  WindowShape window;
  std::unique_ptr<OffscreenContext> context;
  std::unique_ptr<headless::HeadlessHost> host;
  GLRenderer* gl = nullptr;
};

// How far two pixels are apart (the largest channel difference).
int distance(const host_tests::RGBA& a, const host_tests::RGBA& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class EveryWindowShape : public ::testing::TestWithParam<WindowShape> {};

}  // namespace

TEST_P(EveryWindowShape, AreasTakeDropsWherePrintedAndPanelsHoldTheirParts) {
  const WindowShape shape = GetParam();
  ShapedGame g(shape);
  ASSERT_TRUE(g.ok());
  const Size box = layoutBox(Size(static_cast<float>(shape.w), static_cast<float>(shape.h)));
  EXPECT_EQ(g_winSize, box);
  EXPECT_FLOAT_EQ(g_rX, g_rY) << "the layout box is 4:3";

  // ---- the main menu and the leaderboard over it ----
  g.run(MainMenuLayer::scene());
  g.frames(2);
  {
    auto* menu = dynamic_cast<MainMenuLayer*>(Director::shared().getRunningScene()->getChildren().front());
    ASSERT_NE(menu, nullptr);
    expectHeld("main menu", Director::shared().getRunningScene(),
               {{menu->m_pPlayItem, "Play"},
                {menu->m_pMoreGamesItem, "More Games"},
                {menu->m_pHighScoresItem, "High Scores"},
                {menu->m_pInstructionItem, "Instruction"},
                {menu->m_pMusicToggle, "music switch"},
                {menu->m_pSoundToggle, "sound switch"}});
    ASSERT_TRUE(LeaderboardLayer::show());
    g.frames(30);
    const PageLayer* page = PageLayer::current();
    ASSERT_NE(page, nullptr);
    expectHeld("leaderboard", page->m_pPanel, labelsOf(page));
    PageLayer::closeCurrent();
    g.frames(30);
  }

  // ---- the table: each area takes a drop at its printed spot and lights over it ----
  g.run(PlayLayer::scene());
  PlayLayer* table = g.table();
  ASSERT_NE(table, nullptr);
  g.frames(2);
  const Sprite* felt = nullptr;
  for (const Node* n : g.host->findByImage(Tools::imageName("Play_Bet")))
    if (auto* s = dynamic_cast<const Sprite*>(n)) felt = s;
  ASSERT_NE(felt, nullptr);
  const Size feltSize = felt->getContentSize();
  auto printed = [&](int k) {
    return felt->convertToWorldSpace(Point(kPrinted[k].x, feltSize.height - kPrinted[k].y));
  };
  const Image unlit = g.draw();
  ASSERT_EQ(unlit.width, shape.w);
  ASSERT_EQ(unlit.height, shape.h);

  std::vector<int> order;
  for (int k = 1; k <= kBetKindCount; ++k)
    if (!needsPoint(k) && k != kBetPassLine && k != kBetDontPass) order.push_back(k);
  order.push_back(kBetPassLine);
  order.push_back(kBetDontPass);
  for (int k = 1; k <= kBetKindCount; ++k)
    if (needsPoint(k)) order.push_back(k);
  bool pointSet = false;
  for (int k : order) {
    SCOPED_TRACE(betKind(k).name);
    if (needsPoint(k) && !pointSet) {
      table->establishLinePoint(6);
      pointSet = true;
      g.frames(2);
    }
    // A 1 chip to the pending place.
    g.tap(ShapedGame::middle(table->view().rackChips[0]));
    for (int i = 0; i < 120 && !(table->view().pendingStack && !table->view().chipInFlight); ++i) g.frames(1);
    ASSERT_NE(table->view().pendingStack, nullptr) << "the chip never reached the pending place";
    // Dragged onto the printed spot and held there: the area's own highlight is lit over it.
    const Point from = table->view().pendingPlace, to = printed(k);
    g.host->touchDown(from.x, from.y);
    g.frames(1);
    g.host->touchMove((from.x + to.x) / 2, (from.y + to.y) / 2);
    g.frames(1);
    g.host->touchMove(to.x, to.y);
    g.frames(1);
    for (int other = 1; other <= kBetKindCount; ++other)
      EXPECT_EQ(table->view().highlights[other]->isVisible(), other == k) << "highlight of " << betKind(other).name;
    // The felt under the finger, without the stack the finger carries.
    Sprite* stack = const_cast<Sprite*>(table->view().pendingStack);
    stack->setVisible(false);
    const Image lit = g.draw();
    stack->setVisible(true);
    // The spot and eight points around it, 3 design points away; one may fall on a printed line.
    int x = 0, y = 0, changed = 0, samples = 0;
    g.pixelOf(to, x, y);
    const int r = std::max(1, static_cast<int>(3 * g_rSMin));
    for (int dy = -r; dy <= r; dy += r)
      for (int dx = -r; dx <= r; dx += r) {
        ++samples;
        changed += distance(lit.at(x + dx, y + dy), unlit.at(x + dx, y + dy)) > 24;
      }
    EXPECT_GE(changed, samples - 1) << "the printed spot at pixel " << x << "," << y << " is not lit";
    g.host->touchUp(to.x, to.y);
    for (int i = 0; i < 60 && table->view().ledger[k] == 0; ++i) g.frames(1);
    EXPECT_EQ(table->view().ledger[k], 1) << "the drop at the printed spot was not booked";
    EXPECT_EQ(table->view().pending, 0);
    g.frames(30);
  }

  // ---- a roll of every kind: its results at the stacks and its entry on the history strip ----
  {
    g.tap(table->view().diceHome);
    for (int i = 0; i < 60 && table->view().state != kGameStateRoll; ++i) g.frames(1);
    g.tap(ShapedGame::middle(table->view().throwButton));
    for (int i = 0; i < 3000 && (table->view().state != kGameStateBet || table->view().settling); ++i) g.frames(1);
    const PlayLayer::TableView v = table->view();
    ASSERT_EQ(v.historyEntries.size(), 1u);
    ASSERT_FALSE(v.resultLabels.empty()) << "every kind held coins";
    std::vector<Part> told;
    for (const auto& [kind, label] : v.resultLabels)
      told.push_back({label, std::string("result of ") + betKind(kind).name});
    told.push_back({v.rollCall, "roll call"});
    expectHeld("table's words", Director::shared().getRunningScene(), told);
    // Nor over a stake tag (two stacks on one number share a place, and so do their tags).
    for (const auto& [kind, label] : v.resultLabels)
      for (const Sprite* stack : v.stacks)
        if (stack)
          for (const Node* tag : stack->getChildren()) {
            EXPECT_FALSE(overlap(worldBox(label), worldBox(tag)))
                << "result of " << betKind(kind).name << " " << describe(worldBox(label)) << " covers a stake tag "
                << describe(worldBox(tag));
          }
    expectHeld("top bar", Director::shared().getRunningScene(), {{v.historyEntries[0], "history entry"}});
    for (const Node* other : {static_cast<const Node*>(v.expectedMeter), static_cast<const Node*>(v.bankrollLabel),
                              static_cast<const Node*>(v.pauseButton), static_cast<const Node*>(felt)}) {
      EXPECT_FALSE(overlap(worldBox(v.historyEntries[0]), worldBox(other)))
          << "the history entry " << describe(worldBox(v.historyEntries[0])) << " covers " << describe(worldBox(other));
    }
  }

  // ---- the bet dialog, opened by a tap on the Field and on Hard 6 (a rule of four lines) as printed ----
  for (const int kind : {kBetField, kBet9to1}) {
    SCOPED_TRACE(betKind(kind).name);
    g.tap(printed(kind));
    g.frames(40);
    const DlgNode* dialog = table->view().dialog;
    ASSERT_NE(dialog, nullptr) << "a tap on the printed area opens no dialog";
    expectHeld("dialog", dialog->m_pBackground,
               {{dialog->m_pTitleLabel, "title"},
                {dialog->m_pHeadingLabel, "heading"},
                {dialog->m_pBetLabel, "bet line"},
                {dialog->m_pPaysLabel, "pays line"},
                {dialog->m_pRollInfoLabel, "Roll Info"},
                {dialog->m_pRuleLabel, "rule text"},
                {dialog->m_pActionLabel, "Action"},
                {dialog->m_pRemoveItem, "Remove Bets"}});
    expectHeld("dialog's bet strip", dialog->m_pBetRowBg, {{dialog->m_pBetItem, "Bet"}});
    const Node* ruleStrip = nullptr;
    for (const Node* n : dialog->m_pContent->getChildren())
      if (auto* s = dynamic_cast<const Sprite*>(n))
        if (s != dialog->m_pBetRowBg && s->getImage() == Tools::imageName("dlg_bk2")) ruleStrip = s;
    expectHeld("dialog's rule strip", ruleStrip, {{dialog->m_pRuleLabel, "rule text"}});
    table->removeDlgNode();
    g.frames(30);
  }

  // ---- the pause overlay, the statistics over it, a notice ----
  g.tap(ShapedGame::middle(table->view().pauseButton));
  g.frames(30);
  ASSERT_TRUE(table->view().paused);
  // Every button and switch on the panel; the keys line (once a key was pressed) below it, on the mask.
  std::vector<Part> onPanel;
  const PlayLayer::TableView paused = table->view();
  for (const Node* item : paused.pauseMenu->getChildren()) onPanel.push_back({item, "pause button"});
  expectHeld("pause overlay", paused.pausePanel, onPanel);
  expectHeld("pause overlay's mask", paused.pauseMask, {{paused.pausePanel, "panel"}, {paused.keysLabel, "keys line"}});
  {
    // The column takes more rows (buttons and switches other screens add) and still holds them
    // all apart on the panel, the leaving question with them.
    PauseNode* pause = table->pauseOverlay();
    const size_t before = pause->rows().size();
    const std::string button = Tools::imageName("Pause_btn_resume1");
    const std::string off = Tools::imageName("Pause_btn_fast_off"), on = Tools::imageName("Pause_btn_fast_on");
    const size_t before = pause->rows().size();  // the table's own (the Strategy Lab's among them)
    pause->addButton(
        button, button, [](engine::Ref*) {}, 1);  // below the Fast payouts switch
    pause->addSwitch(off, on, false, [](engine::Ref*) {});
    pause->addButton(button, button, [](engine::Ref*) {});
    pause->addSwitch(
        off, on, true, [](engine::Ref*) {}, 0);
    pause->addButton(button, button, [](engine::Ref*) {});
    std::vector<Part> rows;
    for (const Node* row : pause->rows()) rows.push_back({row, "row"});
    auto* question = dynamic_cast<Label*>(const_cast<Node*>(rows[3].node));
    ASSERT_NE(question, nullptr);
    question->setString("Leave the table? The 20000 coins on it are lost.");  // shown as if asked
    question->setVisible(true);
    ASSERT_EQ(rows.size(), before + 5);
    expectHeld("pause overlay with five rows more", pause->panel(), rows);
  }
  ASSERT_TRUE(StatsLayer::show());
  g.frames(30);
  ASSERT_NE(PageLayer::current(), nullptr);
  expectHeld("statistics", PageLayer::current()->m_pPanel, labelsOf(PageLayer::current()));
  PageLayer::closeCurrent();
  g.frames(30);
  ASSERT_TRUE(NoticeLayer::show("Notice", "You have not enough coin."));
  g.frames(30);
  const NoticeLayer* notice = NoticeLayer::current();
  ASSERT_NE(notice, nullptr);
  expectHeld("notice", notice->m_pPanel,
             {{notice->m_pTitleLabel, "title"}, {notice->m_pTextLabel, "text"}, {notice->m_pOkItem, "OK"}});
}

INSTANTIATE_TEST_SUITE_P(Windows, EveryWindowShape,
                         ::testing::Values(WindowShape{1024, 768}, WindowShape{2048, 1536}, WindowShape{1280, 800},
                                           WindowShape{1920, 1080}, WindowShape{800, 600}, WindowShape{768, 1024},
                                           WindowShape{844, 390}, WindowShape{390, 844}),
                         [](const ::testing::TestParamInfo<WindowShape>& info) { return name(info.param); });
