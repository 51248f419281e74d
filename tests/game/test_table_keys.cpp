// The table's keyboard: each key presses what its button (or the finger on the dice) presses, so it
// does nothing where that touch would do nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "DlgNode.h"
#include "NoticeLayer.h"
#include "TableFixture.h"
#include "engine/Host.h"

using namespace engine;
using testing_support::TableFixture;

namespace {
void press(TableFixture& f, Key key, int frames = 1) {
  f.host.key(key);
  f.host.frames(frames);
}
}  // namespace

TEST(TableKeys, SpacePicksTheDiceUpThenThrowsThem) {
  TableFixture f;
  PlayLayer* t = f.table;
  press(f, Key::Space, 30);
  ASSERT_EQ(t->m_nState, kGameStateRoll) << "the dice came to the throw line";
  EXPECT_FALSE(t->m_bDiceThrown);
  press(f, Key::Space);
  EXPECT_TRUE(t->m_bDiceThrown) << "Throw was pressed";
  const float vx = t->m_fLDiceVX;
  press(f, Key::Space);
  EXPECT_EQ(t->m_fLDiceVX, vx) << "a thrown roll is not thrown again";
  f.resolve();
  EXPECT_EQ(t->m_nState, kGameStateBet);
}

TEST(TableKeys, EscapePausesAndResumesWithTheKeysHelpShown) {
  TableFixture f;
  PlayLayer* t = f.table;
  EXPECT_FALSE(t->m_pKeysLabel->isVisible());
  press(f, Key::Escape);
  EXPECT_TRUE(t->m_bPaused);
  EXPECT_TRUE(t->m_pKeysLabel->isVisible());
  EXPECT_TRUE(t->m_pPauseMenu->isVisible());
  for (const char* word : {"Space", "Esc", "1-9", "Enter", "Delete"})
    EXPECT_NE(t->m_pKeysLabel->getString().find(word), std::string::npos) << word;
  EXPECT_LE(t->m_pKeysLabel->boundingBox().size.width, g_winSize.width) << "the line fits the window";
  press(f, Key::Escape);
  EXPECT_FALSE(t->m_bPaused);
  EXPECT_FALSE(t->m_pKeysLabel->isVisible());
}

TEST(TableKeys, DigitsPressTheRackChipsFromTheSmallestUp) {
  const int kValues[9] = {1, 5, 25, 50, 75, 100, 500, 1000, 5000};
  for (int digit = 1; digit <= 9; ++digit) {
    TableFixture f;
    press(f, digitKey(digit), 31);
    EXPECT_EQ(g_nYourCoin, 20000 - kValues[digit - 1]) << digit;
    EXPECT_EQ(f.table->m_nTmpBet, kValues[digit - 1]) << digit;
  }
}

TEST(TableKeys, EnterAndDeletePressTheOpenDialogsBetAndRemoveBets) {
  TableFixture f;
  PlayLayer* t = f.table;
  press(f, Key::Enter, 5);
  press(f, Key::Delete, 5);
  EXPECT_EQ(g_nYourCoin, 20000) << "no dialog: nothing to press";
  f.tapAt(t->m_ptBetSpots[kBetField]);
  ASSERT_NE(t->m_pDlgNode, nullptr);
  press(f, Key::Enter, 70);
  EXPECT_EQ(g_nFieldBets, 1) << "the quick bet of one coin";
  EXPECT_EQ(g_nYourCoin, 19999);
  f.tapAt(t->m_ptBetSpots[kBetField]);
  ASSERT_NE(t->m_pDlgNode, nullptr);
  press(f, Key::Delete, 30);
  EXPECT_EQ(g_nFieldBets, 0) << "taken back";
  EXPECT_EQ(g_nYourCoin, 20000);
}

// Where the touch does nothing, the key does nothing: paused, outside the bet state, or under the
// game's notice (which takes every key; Enter presses its OK).
TEST(TableKeys, KeysDoNothingWhereTheTouchWouldDoNothing) {
  {
    SCOPED_TRACE("paused");
    TableFixture f;
    PlayLayer* t = f.table;
    press(f, Key::Escape);
    ASSERT_TRUE(t->m_bPaused);
    f.host.audio().clear();
    for (Key k : {Key::Space, Key::Digit3, Key::Enter, Key::Delete}) press(f, k, 40);
    EXPECT_EQ(g_nYourCoin, 20000);
    EXPECT_EQ(g_nFieldBets, 0);
    EXPECT_EQ(t->m_nState, kGameStateBet);
    EXPECT_EQ(t->m_nTmpBet, 0);
    EXPECT_TRUE(f.host.audio().effects() == std::vector<std::string>{}) << "not even a click";
  }
  {
    SCOPED_TRACE("rolling");
    TableFixture f;
    PlayLayer* t = f.table;
    f.pickUpByTouch();
    for (int digit = 1; digit <= 9; ++digit) press(f, digitKey(digit), 2);
    press(f, Key::Enter);
    EXPECT_EQ(g_nYourCoin, 20000) << "the rack is hidden while the dice are up";
    EXPECT_EQ(t->m_nTmpBet, 0);
    EXPECT_FALSE(t->m_bDiceThrown) << "a hidden chip's key is no touch on the ring below it";
  }
  {
    SCOPED_TRACE("under the notice");
    struct NoticeBox : RecordingMessageBox {
      void show(const std::string& title, const std::string& text, Dismissed onDismiss) override {
        record(title, text);
        NoticeLayer::show(title, text, std::move(onDismiss));
      }
    };
    TableFixture f;
    setMessageBoxBackend(std::make_unique<NoticeBox>());
    g_nYourCoin = 3;
    press(f, Key::Digit3, 2);  // 25: not enough coin
    ASSERT_NE(NoticeLayer::current(), nullptr);
    for (Key k : {Key::Space, Key::Digit1, Key::Delete}) press(f, k, 40);
    EXPECT_EQ(f.table->m_nState, kGameStateBet);
    EXPECT_EQ(g_nYourCoin, 3);
    EXPECT_NE(NoticeLayer::current(), nullptr);
    press(f, Key::Enter);
    EXPECT_EQ(NoticeLayer::current(), nullptr) << "Enter pressed OK";
    press(f, Key::Digit1, 31);
    EXPECT_EQ(g_nYourCoin, 2);
  }
}
