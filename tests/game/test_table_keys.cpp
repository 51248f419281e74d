// The table's keyboard: each key presses what its button (or the finger on the dice) presses, so it
// does nothing where that touch would do nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "DlgNode.h"
#include "NoticeLayer.h"
#include "TableFixture.h"
#include "TableLayout.h"
#include "engine/Host.h"

using namespace engine;
using testing_support::TableFixture;

namespace {
// Sends one key, then runs the given number of frames. One frame is enough for the key to be
// taken; callers that check where dice or chips end up pass 30 or more, so the movement is over
// before they look.
void press(TableFixture& f, Key key, int frames = 1) {
  f.host.key(key);
  f.host.frames(frames);
}
}  // namespace

TEST(TableKeys, SpacePicksTheDiceUpThenThrowsThem) {
  TableFixture f;
  // The dice need about 0.3 s to reach the throw line, and the roll state is checked only after
  // that.
  press(f, Key::Space, 30);
  ASSERT_EQ(f.view().state, kGameStateRoll) << "the dice came to the throw line";
  EXPECT_FALSE(f.view().diceThrown);
  press(f, Key::Space);
  EXPECT_TRUE(f.view().diceThrown) << "Throw was pressed";
  // The speed serves as the witness: a second throw would give the die a new one, so an equal
  // value a frame later means the second Space was ignored.
  const float vx = f.view().leftDieSpeed.x;
  press(f, Key::Space);
  EXPECT_EQ(f.view().leftDieSpeed.x, vx) << "a thrown roll is not thrown again";
  f.resolve();
  EXPECT_EQ(f.view().state, kGameStateBet);
}

TEST(TableKeys, EscapePausesAndResumesWithTheKeysHelpShown) {
  TableFixture f;
  EXPECT_FALSE(f.view().keysLabel->isVisible());
  press(f, Key::Escape);
  EXPECT_TRUE(f.view().paused);
  EXPECT_TRUE(f.view().keysLabel->isVisible());
  EXPECT_TRUE(f.view().pauseMenu->isVisible());
  for (const char* word : {"Space", "Esc", "1-9", "Enter", "Delete"})
    EXPECT_NE(f.view().keysLabel->getString().find(word), std::string::npos) << word;
  EXPECT_LE(f.view().keysLabel->boundingBox().size.width, g_winSize.width) << "the line fits the window";
  press(f, Key::Escape);
  EXPECT_FALSE(f.view().paused);
  EXPECT_FALSE(f.view().keysLabel->isVisible());
}

TEST(TableKeys, DigitsPressTheRackChipsFromTheSmallestUp) {
  for (int digit = 1; digit <= 9; ++digit) {
    // A new table for each digit, so every balance starts from 20000. Digit 3 takes
    // kChipValues[2], which is 25: the balance falls to 19975 and 25 is pending.
    TableFixture f;
    press(f, digitKey(digit), 31);
    EXPECT_EQ(f.view().balance, 20000 - table_layout::kChipValues[digit - 1]) << digit;
    EXPECT_EQ(f.view().pending, table_layout::kChipValues[digit - 1]) << digit;
  }
}

TEST(TableKeys, EnterAndDeletePressTheOpenDialogsBetAndRemoveBets) {
  TableFixture f;
  press(f, Key::Enter, 5);
  press(f, Key::Delete, 5);
  EXPECT_EQ(f.view().balance, 20000) << "no dialog: nothing to press";
  f.tapAt(f.view().spots[kBetField]);
  ASSERT_NE(f.view().dialog, nullptr);
  // Nothing is pending, so Bet stakes a single coin, 20000 - 1 = 19999. The 70 frames let that
  // coin land before the ledger is read.
  press(f, Key::Enter, 70);
  EXPECT_EQ(f.view().ledger[kBetField], 1) << "the quick bet of one coin";
  EXPECT_EQ(f.view().balance, 19999);
  f.tapAt(f.view().spots[kBetField]);
  ASSERT_NE(f.view().dialog, nullptr);
  press(f, Key::Delete, 30);
  EXPECT_EQ(f.view().ledger[kBetField], 0) << "taken back";
  EXPECT_EQ(f.view().balance, 20000);
}

// Where the touch does nothing, the key does nothing: paused, outside the bet state, or under the
// game's notice (which takes every key; Enter presses its OK).
TEST(TableKeys, KeysDoNothingWhereTheTouchWouldDoNothing) {
  {
    SCOPED_TRACE("paused");
    TableFixture f;
    press(f, Key::Escape);
    ASSERT_TRUE(f.view().paused);
    // Drops the sounds made up to the pause, so the empty list expected below covers only the four
    // keys that follow.
    f.host.audio().clear();
    // 40 frames after each key outlast a chip's flight or the dice's way to the throw line, so a
    // key wrongly taken would show in the state or the amounts.
    for (Key k : {Key::Space, Key::Digit3, Key::Enter, Key::Delete}) press(f, k, 40);
    EXPECT_EQ(f.view().balance, 20000);
    EXPECT_EQ(f.view().ledger[kBetField], 0);
    EXPECT_EQ(f.view().state, kGameStateBet);
    EXPECT_EQ(f.view().pending, 0);
    EXPECT_TRUE(f.host.audio().effects() == std::vector<std::string>{}) << "not even a click";
  }
  {
    SCOPED_TRACE("rolling");
    TableFixture f;
    f.pickUp();
    for (int digit = 1; digit <= 9; ++digit) press(f, digitKey(digit), 2);
    press(f, Key::Enter);
    EXPECT_EQ(f.view().balance, 20000) << "the rack is hidden while the dice are up";
    EXPECT_EQ(f.view().pending, 0);
    EXPECT_FALSE(f.view().diceThrown) << "a hidden chip's key is no touch on the ring below it";
  }
  {
    SCOPED_TRACE("under the notice");
    // Records the message and also opens the game's notice with the same callback, so a real
    // notice is on screen to take the keys.
    struct NoticeBox : RecordingMessageBox {
      void show(const std::string& title, const std::string& text, Dismissed onDismiss) override {
        record(title, text);
        NoticeLayer::show(title, text, std::move(onDismiss));
      }
    };
    testing_support::TableOptions o;
    // Three coins are too few for the 25 chip, which raises the notice, yet enough for the 1 chip.
    // Digit1 changing nothing under the notice is therefore the notice's doing, not a lack of
    // coins.
    o.coins = 3;
    TableFixture f(o);
    setMessageBoxBackend(std::make_unique<NoticeBox>());
    press(f, Key::Digit3, 2);  // 25: not enough coin
    ASSERT_NE(NoticeLayer::current(), nullptr);
    for (Key k : {Key::Space, Key::Digit1, Key::Delete}) press(f, k, 40);
    EXPECT_EQ(f.view().state, kGameStateBet);
    EXPECT_EQ(f.view().balance, 3);
    EXPECT_NE(NoticeLayer::current(), nullptr);
    press(f, Key::Enter);
    EXPECT_EQ(NoticeLayer::current(), nullptr) << "Enter pressed OK";
    // The same key works once the notice is gone: 3 - 1 = 2.
    press(f, Key::Digit1, 31);
    EXPECT_EQ(f.view().balance, 2);
  }
}
