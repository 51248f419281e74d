// The screen as a list of controls (what the page's accessible mirror and a Java host show): a
// round played through the list alone, each area's control opening its own dialog, only what a
// finger can reach listed, a stale action refused, and the roll said from its decisions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Game.h"
#include "ScreenControls.h"
#include "TableFixture.h"

using testing_support::TableFixture;

namespace {

const game::Control* find(const game::ScreenControls& s, const std::string& name) {
  for (const game::Control& c : s.controls)
    if (c.name == name) return &c;
  return nullptr;
}
const game::Control* findPrefix(const game::ScreenControls& s, const std::string& prefix) {
  for (const game::Control& c : s.controls)
    if (c.name.rfind(prefix, 0) == 0) return &c;
  return nullptr;
}

std::string names(const game::ScreenControls& s) {
  std::string out;
  for (const game::Control& c : s.controls) out += "[" + c.role + " " + c.name + "] ";
  return out;
}

// Presses the control named `name` of the screen shown, then runs frames until `done`.
void press(TableFixture& t, const std::string& name, bool prefix = false) {
  const game::ScreenControls s = game::describeControls();
  const game::Control* c = prefix ? findPrefix(s, name) : find(s, name);
  ASSERT_NE(c, nullptr) << "no control " << name << " on " << s.screen << ": " << names(s);
  ASSERT_TRUE(game::performControl(c->action)) << name;
  for (int i = 0; i < 40; ++i) t.host.frame();
}

}  // namespace

TEST(ScreenControls, ARoundPlayedThroughTheListAloneIsSaidAsTheRollDecidedIt) {
  TableFixture t;
  game::takeAnnouncements();
  game::ScreenControls s = game::describeControls();
  EXPECT_EQ(s.screen, "Table");
  EXPECT_EQ(s.controls.front().name, "Chip 1") << names(s);
  // Bet in the state the table is in: Come and the numbers take stakes only with a point on.
  EXPECT_NE(find(s, "Pass Line, no coins"), nullptr) << names(s);
  EXPECT_EQ(findPrefix(s, "Come,"), nullptr) << names(s);
  EXPECT_NE(find(s, "Pause"), nullptr);

  press(t, "Chip 25");
  EXPECT_EQ(t.view().pending, 25);
  EXPECT_NE(find(game::describeControls(), "Pending chips, 25 coins"), nullptr);
  press(t, "Pass Line, no coins");
  s = game::describeControls();
  EXPECT_EQ(s.screen, "Bet") << names(s);
  EXPECT_EQ(find(s, "Chip 25"), nullptr) << "the rack is not listed while the dialog shows: " << names(s);
  EXPECT_TRUE(
      std::any_of(s.controls.begin(), s.controls.end(), [](const game::Control& c) { return c.role == "text"; }));
  press(t, "Bet");
  EXPECT_EQ(t.view().ledger[kBetPassLine], 25);
  if (game::describeControls().screen == "Bet") press(t, "Close");
  press(t, "Chip 5");
  press(t, "Any Seven, no coins");
  press(t, "Bet");
  if (game::describeControls().screen == "Bet") press(t, "Close");
  ASSERT_EQ(t.view().ledger[kBetSeuen], 5);

  press(t, "Pick up the dice");
  ASSERT_EQ(t.view().state, kGameStateRoll);
  const int before = t.view().balance;
  press(t, "Throw");
  t.settleOn(3, 4);
  t.resolve();
  const std::vector<std::string> said = game::takeAnnouncements();
  ASSERT_EQ(said.size(), 1u) << "one announcement a roll";
  EXPECT_EQ(said.front(), "Seven, winner. Pass Line: stake back. Any Seven: plus 15. Bankroll " +
                              std::to_string(before + 25 + 20) + " coins.");
  EXPECT_EQ(t.view().balance, before + 45);
}

TEST(ScreenControls, EveryAreaThatTakesAStakeOpensItsOwnDialog) {
  TableFixture t;
  for (bool pointOn : {false, true}) {
    if (pointOn) t.establishPoint(6);
    t.host.frame();
    int areas = 0;
    for (int k = 1; k <= kBetKindCount; ++k) {
      if (kindAccepts(k, pointOn) != true) continue;
      std::string name = kindRules(k).name;
      if (name == "PASS LINE") name = "Pass Line";
      const game::ScreenControls s = game::describeControls();
      const game::Control* c = find(s, name + ", no coins");
      ASSERT_NE(c, nullptr) << name << (pointOn ? " (point on)" : "") << ": " << names(s);
      ++areas;
      ASSERT_TRUE(game::performControl(c->action));
      t.host.frame();
      EXPECT_EQ(game::screenName(), "Bet") << name;
      EXPECT_EQ(g_betType, k) << name << "'s control opened another kind's dialog";
      press(t, "Close");
      EXPECT_EQ(game::screenName(), "Table") << name;
    }
    EXPECT_GT(areas, 10);
  }
}

TEST(ScreenControls, OnlyWhatAFingerReachesIsListedAndAStaleActionDoesNothing) {
  TableFixture t;
  const game::ScreenControls table = game::describeControls();
  const game::Control* chip = find(table, "Chip 100");
  ASSERT_NE(chip, nullptr);
  press(t, "Pause");
  const game::ScreenControls paused = game::describeControls();
  EXPECT_EQ(paused.screen, "Paused");
  EXPECT_EQ(find(paused, "Chip 100"), nullptr) << names(paused);
  EXPECT_EQ(findPrefix(paused, "Pass Line"), nullptr) << names(paused);
  EXPECT_NE(find(paused, "Resume"), nullptr) << names(paused);
  const game::Control* fast = find(paused, "Fast payouts");
  ASSERT_NE(fast, nullptr) << names(paused);
  EXPECT_EQ(fast->role, "switch");
  // The action of a list the screen no longer shows is refused: nothing is pressed.
  EXPECT_FALSE(game::performControl(chip->action));
  t.host.frame();
  EXPECT_EQ(t.view().pending, 0);
  const bool wasOn = fast->checked;
  press(t, "Fast payouts");
  const game::ScreenControls afterPress = game::describeControls();
  const game::Control* after = find(afterPress, "Fast payouts");
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after->checked, wasOn);

  // A notice over everything: only its button (and its words).
  game::showNotice("Out of Coins", "A new bankroll of 20000 coins.");
  t.host.frame();
  const game::ScreenControls notice = game::describeControls();
  EXPECT_EQ(notice.screen, "Notice");
  for (const game::Control& c : notice.controls)
    EXPECT_TRUE(c.role == "text" || c.name == "OK") << "listed under the notice: " << c.name;
  EXPECT_NE(find(notice, "OK"), nullptr) << names(notice);
  const std::vector<std::string> said = game::takeAnnouncements();
  ASSERT_FALSE(said.empty());
  EXPECT_EQ(said.back(), "Out of Coins. A new bankroll of 20000 coins.");
}
