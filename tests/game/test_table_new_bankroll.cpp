// Every coin lost: the table shows a notice and, once it is dismissed, starts a new bankroll of the
// first start's amount, stores it and plays the rack's sound. Only in that dead end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DlgNode.h"
#include "NoticeLayer.h"
#include "TableFixture.h"
#include "engine/Host.h"

using namespace engine;
using testing_support::TableFixture;
using testing_support::TableOptions;

namespace {

int countOf(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

int newBankrollNotices(TableFixture& f) {
  int n = 0;
  for (const auto& m : f.host.messages().messages()) n += m.title == kNewBankrollTitle && m.text == kNewBankrollText;
  return n;
}

// OK on the game's notice, as a finger presses it; false when none is open.
bool pressOk(TableFixture& f) {
  NoticeLayer* notice = NoticeLayer::current();
  if (!notice) return false;
  f.tapNode(notice->m_pOkItem);
  return true;
}

TableOptions withCoins(int coins) {
  TableOptions o;
  o.coins = coins;
  return o;
}

// The last 25 coins go on Field by touch (the chip, then a drag) and the dice, thrown by touch,
// settle on a seven: Field loses.
void loseTheLast25(TableFixture& f) {
  f.pressChip(2);
  f.host.frames(31);
  ASSERT_EQ(f.view().balance, 0);
  f.dragPendingTo(f.view().spots[kBetField]);
  f.host.frames(20);
  ASSERT_EQ(f.view().ledger[kBetField], 25);
  f.rollTo(3, 4);
}

}  // namespace

// The notice is the game's own (the host shows no box of its own): it waits for OK.
TEST(TableNewBankroll, LosingEveryCoinByTouchStartsANewBankrollOfTheFirstStartsAmount) {
  TableFixture f(withCoins(25));
  loseTheLast25(f);
  EXPECT_EQ(newBankrollNotices(f), 0) << "not while the roll is settled";
  f.host.audio().clear();
  f.resolve();
  f.host.frame();
  EXPECT_EQ(newBankrollNotices(f), 1);
  ASSERT_NE(NoticeLayer::current(), nullptr) << "drawn by the game";
  EXPECT_EQ(f.view().balance, 0) << "nothing before OK";
  // Its OK is as large as the pause panel's buttons.
  const MenuItem* ok = NoticeLayer::current()->m_pOkItem;
  const MenuItem* resume = f.view().resumeButton;
  EXPECT_GE(ok->getContentSize().height * ok->getScaleY(), resume->getContentSize().height * resume->getScaleY());
  EXPECT_GE(ok->getContentSize().width * ok->getScaleX(), resume->getContentSize().width * resume->getScaleX());
  ASSERT_TRUE(pressOk(f));
  EXPECT_EQ(f.view().balance, GameSetting::kFirstStartCoins);
  EXPECT_EQ(GameSetting::kFirstStartCoins, 20000);
  EXPECT_EQ(Settings::shared().getFloat(kSettingCoins), 20000.f) << "the new bankroll is stored";
  EXPECT_EQ(countOf(f.host.audio().effects(), "addingCoin.mp3"), 1) << "the rack's sound";
  f.host.frames(120);
  EXPECT_EQ(newBankrollNotices(f), 1) << "once";
  EXPECT_EQ(f.view().bankrollLabel->getString(), "20000");
}

// The game's own notice, whatever box the host has: the new bankroll waits for OK; the notice is
// shown once however long it stays open.
TEST(TableNewBankroll, TheGamesNoticeStartsTheBankrollWhenItsOkIsPressed) {
  struct HostBox : RecordingMessageBox {
    void show(const std::string& title, const std::string& text, Dismissed onDismiss) override {
      ++shown;
      RecordingMessageBox::show(title, text, std::move(onDismiss));
    }
    int shown = 0;
  };
  TableFixture f(withCoins(25));
  auto box = std::make_unique<HostBox>();
  HostBox& host = *box;
  setMessageBoxBackend(std::move(box));
  loseTheLast25(f);
  f.resolve();
  f.host.frames(60);
  NoticeLayer* notice = NoticeLayer::current();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->m_pTitleLabel->getString(), kNewBankrollTitle);
  EXPECT_EQ(notice->m_pTextLabel->getString(), kNewBankrollText);
  EXPECT_EQ(newBankrollNotices(f), 1);
  EXPECT_EQ(f.view().balance, 0) << "nothing before OK";
  f.host.audio().clear();
  f.tapNode(notice->m_pOkItem);
  EXPECT_EQ(NoticeLayer::current(), nullptr);
  EXPECT_EQ(f.view().balance, 20000);
  EXPECT_EQ(Settings::shared().getFloat(kSettingCoins), 20000.f);
  EXPECT_EQ(countOf(f.host.audio().effects(), "addingCoin.mp3"), 1);
  // The new coins play as any others.
  f.pressChip(8);
  f.host.frames(31);
  EXPECT_EQ(f.view().balance, 15000);
  EXPECT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.shown, 0) << "no box of the host's";
}

// Coins anywhere, or a chip still flying, is no dead end; a table entered with nothing is.
TEST(TableNewBankroll, OnlyWithNothingInTheBankrollPendingOrOnTheTable) {
  const struct {
    const char* name;
    int coins;
    void (*setUp)(TableFixture&);
    bool offered;
  } cases[] = {
      {"entered with an empty bankroll", 0, nullptr, true},
      {"one coin left", 1, nullptr, false},
      {"every coin on a bet", 10, [](TableFixture& f) { f.book(kBetPassLine, 10); }, false},
      {"every coin pending", 25, [](TableFixture& f) { f.pressChip(2); }, false},
      {"the last coin flying to Field as a quick bet", 1,
       [](TableFixture& f) {
         f.tapAt(f.view().spots[kBetField]);
         f.tapNode(f.view().dialog->m_pBetItem);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture f(withCoins(c.coins));
    if (c.setUp) c.setUp(f);
    f.host.frames(10);
    EXPECT_EQ(newBankrollNotices(f), c.offered ? 1 : 0);
    EXPECT_EQ(pressOk(f), c.offered);
    EXPECT_EQ(f.view().balance == 20000, c.offered) << f.view().balance;
  }
}

// Paused in the middle of losing the last coins, the table waits: the notice comes after Resume.
TEST(TableNewBankroll, APausedTableOffersItAfterResume) {
  TableFixture f(withCoins(25));
  loseTheLast25(f);
  f.tapNode(f.view().pauseButton);
  f.host.frames(600);
  EXPECT_EQ(newBankrollNotices(f), 0);
  EXPECT_EQ(f.view().balance, 0);
  f.tapNode(f.view().resumeButton);
  f.resolve();
  f.host.frame();
  EXPECT_EQ(newBankrollNotices(f), 1);
  EXPECT_TRUE(pressOk(f));
  EXPECT_EQ(f.view().balance, 20000);
}
