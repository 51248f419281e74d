// What the table says: the amount beside each stack and the pending stack, the point's puck above
// the stacks, and the roll's call after the dice stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Game.h"
#include "GameDocuments.h"
#include "ShellFixture.h"
#include "TableFile.h"
#include "TableFixture.h"
#include "engine/Files.h"

using namespace engine;
using testing_support::TableFixture;

namespace {
// The text of the first label under `node` (its amount tag), or "" when it has none.
const Label* firstLabel(const Node* node) {
  if (!node) return nullptr;
  for (const Node* child : node->getChildren()) {
    if (const auto* label = dynamic_cast<const Label*>(child)) return label;
    if (const Label* inner = firstLabel(child)) return inner;
  }
  return nullptr;
}
std::string tagText(const Node* stack) {
  const Label* label = firstLabel(stack);
  return label ? label->getString() : std::string();
}
// The label's height in window points (its font size times every scale above it).
float shownSize(const Label* label) {
  float size = label->getFontSize();
  for (const Node* n = label; n; n = n->getParent()) size *= n->getScaleY();
  return size;
}
}  // namespace

TEST(TableWords, TheRollsCall) {
  const struct {
    int total, before, after;
    const char* call;
  } cases[] = {
      {7, 0, 0, "7 - Winner"},
      {11, 0, 0, "11 - Yo"},
      {2, 0, 0, "2 - Craps"},
      {3, 0, 0, "3 - Craps"},
      {12, 0, 0, "12 - Craps"},
      {9, 0, 9, "Point is 9"},
      {9, 0, 0, "9"},  // no line bet: no point set
      {7, 6, 0, "7 - Seven out"},
      {9, 9, 0, "9 - Point made"},
      {11, 4, 4, "11"},
      {2, 4, 4, "2"},
      {5, 4, 4, "5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlayLayer::rollCall(c.total, c.before, c.after), c.call) << c.total << " with point " << c.before;
}

// A 55 stake shows one "50" chip: the tag says 55, on its spot; the pending stack says its
// amount; the tags are at least 12 points high and grow with the amount.
TEST(TableWords, EveryStackShowsItsAmount) {
  TableFixture t;
  t.book(kBetField, 55);
  PlayLayer::TableView v = t.view();
  ASSERT_NE(v.stacks[kBetField], nullptr);
  EXPECT_EQ(tagText(v.stacks[kBetField]), "55");
  EXPECT_EQ(v.stacks[kBetField]->getPosition(), v.spots[kBetField]) << "the stack stays on its spot";
  EXPECT_GE(shownSize(firstLabel(v.stacks[kBetField])), 12.f);
  t.book(kBetField, 25);
  EXPECT_EQ(tagText(t.view().stacks[kBetField]), "80");

  t.pressChipsFor(30);
  t.framesUntil([&t] { return t.view().pendingStack && !t.view().chipInFlight; }, 120);
  EXPECT_EQ(tagText(t.view().pendingStack), "30");
  t.pressChipsFor(5);
  t.framesUntil([&t] { return !t.view().chipInFlight; }, 120);
  EXPECT_EQ(tagText(t.view().pendingStack), "35") << "a chip landing on the pending stack";
}

// Point 9 with a stake on Number 9: the puck sits on that stack's spot and draws above it.
TEST(TableWords, ThePuckDrawsAboveAStakeOnThePoint) {
  TableFixture t;
  t.establishPoint(9);  // the number areas take bets while a point is on
  t.book(kBetRec9, 25);
  const PlayLayer::TableView v = t.view();
  ASSERT_EQ(v.pointPuck->getPosition(), v.spots[kBetRec9]);
  EXPECT_GT(v.pointPuck->getZOrder(), v.stacks[kBetRec9]->getZOrder());
}

// The call shows when the dice stop with the roll's net (none for a roll that only set the point)
// and stays until betting starts, when it fades, or the next throw takes it away at once.
TEST(TableWords, TheCallStaysUntilBettingStartsOrTheNextThrow) {
  TableFixture t;
  t.book(kBetPassLine, 25);
  t.rollTo(4, 5);
  ASSERT_NE(t.view().rollCall, nullptr);
  EXPECT_EQ(tagText(t.view().rollCall), "Point is 9");
  t.host.frames(600);
  EXPECT_NE(t.view().rollCall, nullptr) << "10 s after the stop";
  t.pressChip(0);
  t.host.frames(10);
  EXPECT_NE(t.view().rollCall, nullptr) << "fading";
  t.host.frames(30);
  EXPECT_EQ(t.view().rollCall, nullptr) << "faded once a chip was pressed";
  t.host.frames(40);
  t.dragPendingTo(t.view().spots[kBetRec6]);
  t.host.frames(30);

  t.rollTo(1, 6);
  EXPECT_EQ(tagText(t.view().rollCall), "7 - Seven out: -26");
  t.resolve();
  t.host.frames(30);
  ASSERT_NE(t.view().rollCall, nullptr);
  t.pickUp();
  t.tapNode(t.view().throwButton);
  t.host.frame();
  EXPECT_EQ(t.view().rollCall, nullptr) << "thrown again";
}

// The pause overlay: Statistics on the panel with the two buttons; the line of keys only once a
// key was pressed; Main Menu with coins on the table asks once, Resume forgets the question, and
// an empty table leaves at the first press.
TEST(TableWords, ThePauseOverlayAsksBeforeCoinsAreLeft) {
  TableFixture t;
  t.book(kBetField, 100);
  t.pressChipsFor(25);
  t.host.frames(31);
  t.table->onClickPause(nullptr);
  t.host.frame();
  PlayLayer::TableView v = t.view();
  const Sprite* panel = v.pausePanel;
  const float halfHeight = 0.5f * panel->getContentSize().height * panel->getScaleY();
  for (const MenuItem* item :
       {static_cast<const MenuItem*>(v.statisticsButton), static_cast<const MenuItem*>(v.resumeButton),
        static_cast<const MenuItem*>(v.fastSwitch)}) {
    const float half = 0.5f * item->getContentSize().height * item->getScaleY();
    EXPECT_GE(item->getPositionY() - half, panel->getPositionY() - halfHeight) << "inside the panel";
    EXPECT_LE(item->getPositionY() + half, panel->getPositionY() + halfHeight);
  }
  EXPECT_FALSE(v.keysLabel->isVisible()) << "no key pressed yet";

  t.tapAt(TableFixture::onScreen(t.view().mainMenuButton));  // Main Menu
  ASSERT_NE(t.view().leaveQuestion, nullptr);
  EXPECT_TRUE(t.view().leaveQuestion->isVisible());
  EXPECT_EQ(t.view().leaveQuestion->getString(), "Leave the table? The 125 coins on it are lost.");
  // Stay beside the confirming press, both inside the panel and apart; Stay closes the question
  // and leaves the panel as it was.
  {
    const MenuItem* mainMenu = t.view().mainMenuButton;
    const MenuItem* stay = t.view().stayButton;
    ASSERT_NE(stay, nullptr);
    const Point menuAt = mainMenu->getPosition();
    auto box = [](const MenuItem* item) {
      const Size s(item->getContentSize().width * item->getScaleX(), item->getContentSize().height * item->getScaleY());
      return Rect(item->getPositionX() - s.width / 2, item->getPositionY() - s.height / 2, s.width, s.height);
    };
    const Rect panelBox(panel->getPositionX() - 0.5f * panel->getContentSize().width * panel->getScaleX(),
                        panel->getPositionY() - halfHeight, panel->getContentSize().width * panel->getScaleX(),
                        2 * halfHeight);
    for (const MenuItem* item : {mainMenu, stay}) {
      const Rect r = box(item);
      EXPECT_TRUE(panelBox.containsPoint(r.origin) &&
                  panelBox.containsPoint(Point(r.origin.x + r.size.width, r.origin.y + r.size.height)))
          << "inside the panel";
    }
    EXPECT_LE(box(mainMenu).maxX(), box(stay).minX()) << "side by side, apart";
    t.tapNode(stay);
    t.host.frame();
    EXPECT_TRUE(t.view().paused) << "still paused";
    EXPECT_EQ(t.view().leaveQuestion, nullptr);
    EXPECT_EQ(t.view().stayButton, nullptr);
    EXPECT_NE(t.view().mainMenuButton->getPosition(), menuAt) << "Main Menu back in its place";
    EXPECT_EQ(t.view().mainMenuButton->getScaleX(), t.view().resumeButton->getScaleX());
    t.tapNode(t.view().mainMenuButton);
    ASSERT_NE(t.view().leaveQuestion, nullptr) << "asks again";
  }
  t.tapNode(t.view().resumeButton);
  t.host.frame();
  t.host.key(Key::Escape);
  t.host.frame();
  ASSERT_TRUE(t.view().paused);
  EXPECT_EQ(t.view().leaveQuestion, nullptr) << "asked again after a Resume";
  EXPECT_TRUE(t.view().keysLabel->isVisible()) << "a key was pressed";
  t.tapAt(TableFixture::onScreen(t.view().mainMenuButton));
  EXPECT_NE(t.view().leaveQuestion, nullptr);
  t.tapAt(TableFixture::onScreen(t.view().mainMenuButton));
  t.host.frame();
  EXPECT_NE(Director::shared().getRunningScene()->getChildren().front(), t.table) << "the second press leaves";
}

namespace {
struct Played {
  int balance = 0;
  int rollFrames = 0, settleFrames = 0;
  std::vector<std::string> sounds;
};
// Three stakes settled by one roll of 1 + 6, with the Fast payouts switch as given.
Played playSevenWith(bool fast) {
  TableFile::shared()->open("");
  TableFixture t;
  t.table->onClickPause(nullptr);
  t.host.frame();
  if (fast) t.tapNode(t.view().fastSwitch);
  t.tapNode(t.view().resumeButton);
  t.host.frame();
  EXPECT_EQ(t.view().fastPayouts, fast);
  EXPECT_EQ(TableFile::shared()->fastPayouts(), fast);
  t.book(kBetField, 10);
  t.book(kBetSeuen, 5);
  t.book(kBetPassLine, 25);
  t.host.audio().clear();
  Played p;
  p.rollFrames = t.rollTo(1, 6);
  p.settleFrames = t.resolve();
  p.settleFrames += std::max(0, t.framesUntil([&t] { return !t.view().settling; }));
  p.balance = t.view().balance;
  p.sounds = t.host.audio().effects();
  TableFile::shared()->close();
  return p;
}
}  // namespace

// Fast payouts: the same payouts and sounds in the same order, the tumble and the settlement in
// about a third of the frames; stored in the table's own file, never in the settings.
// A host without room for its own full-screen control beside the box hands it to the game: the
// pause panel shows it in its corner, clear of the other buttons, and a press calls the host.
TEST(TableWords, ThePausePanelShowsTheHostsFullScreenControlWhileItHasOne) {
  TableFixture t;
  t.table->onClickPause(nullptr);
  t.host.frame();
  EXPECT_EQ(t.view().fullScreenButton, nullptr) << "none without the host's";
  int calls = 0;
  game::setFullScreenControl([&calls] { ++calls; });
  t.host.frame();
  const MenuItem* control = t.view().fullScreenButton;
  ASSERT_NE(control, nullptr);
  auto box = [](const Node* n) {
    const Size s(n->getContentSize().width * n->getScaleX(), n->getContentSize().height * n->getScaleY());
    return Rect(n->getPositionX() - s.width / 2, n->getPositionY() - s.height / 2, s.width, s.height);
  };
  const Rect at = box(control), panel = box(t.view().pausePanel);
  EXPECT_TRUE(panel.containsPoint(at.origin) && panel.containsPoint(Point(at.maxX(), at.maxY()))) << "on the panel";
  for (const Node* item : t.view().pauseMenu->getChildren()) {
    if (item == control || !item->isVisible()) continue;
    const Rect r = box(item);
    EXPECT_TRUE(r.maxX() <= at.minX() || at.maxX() <= r.minX() || r.maxY() <= at.minY() || at.maxY() <= r.minY())
        << "over the button at " << item->getPositionY();
  }
  t.tapNode(control);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(t.view().paused);
  game::setFullScreenControl(nullptr);
  t.host.frame();
  EXPECT_EQ(t.view().fullScreenButton, nullptr) << "gone with the host's";
}

TEST(TableWords, FastPayoutsPayTheSameInAThirdOfTheTime) {
  const Played normal = playSevenWith(false), fast = playSevenWith(true);
  EXPECT_EQ(fast.balance, normal.balance);
  auto withoutRattle = [](std::vector<std::string> s) {
    s.erase(std::remove(s.begin(), s.end(), "snd_diceroll.caf"), s.end());  // per tumble step
    return s;
  };
  EXPECT_EQ(withoutRattle(fast.sounds), withoutRattle(normal.sounds));
  EXPECT_LE(fast.settleFrames * 5, normal.settleFrames * 2) << fast.settleFrames << " vs " << normal.settleFrames;
  EXPECT_LE(fast.rollFrames * 2, normal.rollFrames) << fast.rollFrames << " vs " << normal.rollFrames;

  const std::string settings = testing_support::scratchPath("fast-payouts-settings.plist");
  const std::string file = documentBesideSettings(settings, "table");
  std::filesystem::remove(file);
  TableFile::shared()->open(file);
  EXPECT_FALSE(TableFile::shared()->fastPayouts()) << "off by default";
  TableFile::shared()->setFastPayouts(true);
  TableFile::shared()->close();
  TableFile::shared()->open(file);
  EXPECT_TRUE(TableFile::shared()->fastPayouts());
  TableFile::shared()->close();
  std::vector<char> bytes;
  ASSERT_TRUE(Files::readFile(file, bytes));
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("<key>fastPayouts</key>"), std::string::npos);
}

// Rebet after a roll that lost Field and Any Seven: R presses both stakes again and books them one
// flight at a time; Big 6, decided over several rolls (it won), is not its business. With too few
// coins it stops at the first it cannot cover.
TEST(TableWords, RebetPlacesTheLastRollsOneRollStakesAgain) {
  for (const bool short_ : {false, true}) {
    SCOPED_TRACE(short_ ? "bankroll of 12" : "bankroll of plenty");
    TableFixture t;
    EXPECT_FALSE(t.view().rebetButton->isVisible()) << "no roll yet";
    t.book(kBetBig6, 25);
    t.book(kBetField, 10);
    t.book(kBetSeuen, 5);
    t.rollTo(3, 3);  // Big 6 wins; Field and Any Seven lose
    t.framesUntil([&t] {
      const PlayLayer::TableView v = t.view();
      return v.state == kGameStateBet && !v.settling && v.ledger[kBetField] == 0 && v.ledger[kBetSeuen] == 0;
    });
    t.host.frame();
    ASSERT_TRUE(t.view().rebetButton->isVisible());
    if (short_) g_nYourCoin = 12;
    const int before = t.view().balance;
    t.host.key(Key::R);
    t.host.frame();
    EXPECT_EQ(t.view().pending, 5) << "Any Seven first, as the resolution order has it";
    EXPECT_FALSE(t.view().rebetButton->isVisible()) << "while it books";
    t.host.frames(60);
    EXPECT_EQ(t.view().ledger[kBetSeuen], 5);
    EXPECT_EQ(t.view().ledger[kBetField], short_ ? 0 : 10) << "7 coins do not cover the Field's 10";
    EXPECT_EQ(t.view().balance, before - (short_ ? 5 : 15));
    EXPECT_EQ(t.view().ledger[kBetBig6], 0);
    EXPECT_EQ(t.view().pending, 0);
    EXPECT_EQ(tagText(t.view().stacks[kBetSeuen]), "5");
    EXPECT_FALSE(t.view().rebetButton->isVisible()) << "once per roll";
  }
}
