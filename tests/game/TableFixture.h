// TableFixture.h - a table screen running in the headless host, with helpers that drive it the
// way the game does: bets booked through the stack redraw, dice picked up and thrown, faces set.
#pragma once

#include <functional>
#include <string>

#include "GameSetting.h"
#include "Globals.h"
#include "HeadlessHost.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Director.h"
#include "engine/Settings.h"

namespace testing_support {

struct TableOptions {
  engine::Size size{1024.f, 768.f};
  int coins = 20000;
  bool sound = true;
  bool music = true;
  std::string settingsPath;  // empty: in memory
};

inline headless::Options hostOptions(const TableOptions& o) {
  headless::Options h;
  h.size = o.size;
  h.settingsPath = o.settingsPath;
  return h;
}

struct TableFixture {
  explicit TableFixture(const TableOptions& options = TableOptions()) : host(hostOptions(options)) {
    engine::Settings& s = engine::Settings::shared();
    s.setBool(kSettingFirstRun, true);
    s.setFloat(kSettingCoins, static_cast<float>(options.coins));
    s.setBool(kSettingMusic, options.music);
    s.setBool(kSettingSound, options.sound);
    computeScreenMetrics();
    GameSetting::shared()->load();
    engine::Scene* scene = PlayLayer::scene();
    table = static_cast<PlayLayer*>(scene->getChildren().front());
    engine::Director::shared().runWithScene(scene);
    host.frame();
  }

  /// Books `amount` on `kind` the way a drop does: the coins leave the balance as pending, then
  /// the kind's stack redraw books them.
  void book(int kind, int amount) {
    g_nYourCoin -= amount;
    table->m_nTmpBet += amount;
    (table->*PlayLayer::redrawMember(kind))();
  }

  /// Brings the dice to the throw line and waits for the roll state.
  void pickUp() {
    table->pickUpDice();
    for (int i = 0; i < 60 && table->m_nState != kGameStateRoll; ++i) host.frame();
  }

  /// Throws with the button and runs frames until the dice settle on (left, right); returns the
  /// number of frames the roll took (the settle frame included).
  int rollTo(int left, int right) {
    pickUp();
    table->onClickThrowRoll(nullptr);
    int frames = 0;
    while (table->m_nState == kGameStateRoll && frames < 1000) {
      table->m_nRandLDice = left;
      table->m_nRandRDice = right;
      host.frame();
      ++frames;
    }
    return frames;
  }

  /// Runs frames until the table is back in the bet state; returns how many it took.
  int resolve(int limit = 3000) {
    int frames = 0;
    while (table->m_nState != kGameStateBet && frames < limit) {
      host.frame();
      ++frames;
    }
    return frames;
  }

  /// Frames until `done` holds (at most `limit`); -1 if it never does.
  int framesUntil(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 1; i <= limit; ++i) {
      host.frame();
      if (done()) return i;
    }
    return -1;
  }

  // ---- real touches ----

  /// Where a node is in the window (menus and the dialog's content are not at the origin).
  static engine::Point onScreen(engine::Node* node) {
    engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
  }
  void tapAt(const engine::Point& p) { host.tap(p.x, p.y); }
  void tapNode(engine::Node* node) { tapAt(onScreen(node)); }
  /// Presses rack chip `index` (0 is the 1-coin chip, 8 the 5000).
  void pressChip(int index) { tapNode(table->m_pCoinItems[index]); }
  /// Drags the pending stack from its waiting place to `to` in two steps and lets go there.
  void dragPendingTo(const engine::Point& to) {
    const engine::Point from = table->m_ptTmpBet;
    host.touchDown(from.x, from.y);
    host.frame();
    host.touchMove((from.x + to.x) / 2, (from.y + to.y) / 2);
    host.frame();
    host.touchMove(to.x, to.y);
    host.frame();
    host.touchUp(to.x, to.y);
    host.frame();
  }
  /// Taps the dice at their resting place and waits for the roll state.
  void pickUpByTouch() {
    tapAt(table->m_ptDice);
    for (int i = 0; i < 60 && table->m_nState != kGameStateRoll; ++i) host.frame();
  }
  /// Picks the dice up by touch, presses the throw button and runs frames until they settle on
  /// (left, right); returns the frames from the first tap to the settle frame.
  int throwByTouch(int left, int right) {
    const uint64_t start = engine::Director::shared().frameCount();
    auto elapsed = [&] { return static_cast<int>(engine::Director::shared().frameCount() - start); };
    pickUpByTouch();
    tapNode(table->m_pThrowRollItem);
    while (table->m_nState == kGameStateRoll && elapsed() < 1000) {
      table->m_nRandLDice = left;
      table->m_nRandRDice = right;
      host.frame();
    }
    return elapsed();
  }

  /// Coins the player owns: balance + pending + every stake.
  long long coinsOwned() const {
    long long total = static_cast<long long>(g_nYourCoin) + table->m_nTmpBet;
    for (int k = 1; k <= kBetKindCount; ++k) total += *betCounter(k);
    return total;
  }

  headless::HeadlessHost host;
  PlayLayer* table = nullptr;
};

}  // namespace testing_support
