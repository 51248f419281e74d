// TableFixture.h - a table screen running in the headless host, with helpers that drive it the
// way a player does: rack chips pressed, stacks dragged, dice tapped and thrown, the faces the
// table's timers draw answered by the random source. Situations are set up by play (the line
// point apart); tests read the table through PlayLayer::view().
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "Game.h"
#include "GameDocuments.h"
#include "GameSetting.h"
#include "Globals.h"
#include "HeadlessHost.h"
#include "PlayLayer.h"
#include "TableRecord.h"
#include "Tools.h"
#include "engine/Director.h"
#include "engine/Random.h"
#include "engine/Scheduler.h"
#include "engine/Settings.h"

namespace testing_support {

struct TableOptions {
  engine::Size size{1024.f, 768.f};
  int coins = 20000;
  bool sound = true;
  bool music = true;
  std::string settingsPath;  // empty: in memory
  /// The table's record beside the settings file is read before the table is built and written
  /// from then on, as a launch does (an interrupted game is restored).
  bool tableRecord = false;
  /// The settings file is taken as stored (a restart) instead of being seeded with the values above.
  bool asStored = false;
  /// Runs once the files are open, before the table is built (to set what the table reads).
  std::function<void()> beforeTable;
};

inline headless::Options hostOptions(const TableOptions& o) {
  headless::Options h;
  h.size = o.size;
  h.settingsPath = o.settingsPath;
  h.designSize = game::designSize();
  return h;
}

struct TableFixture {
  explicit TableFixture(const TableOptions& options = TableOptions()) : host(hostOptions(options)) {
    engine::Settings& s = engine::Settings::shared();
    if (!options.asStored) {
      s.setBool(kSettingFirstRun, true);
      s.setFloat(kSettingCoins, static_cast<float>(options.coins));
      s.setBool(kSettingMusic, options.music);
      s.setBool(kSettingSound, options.sound);
    }
    computeScreenMetrics();
    GameSetting::shared()->load();
    // Without a file the record is kept in memory, afresh: nothing of an earlier table (its roll
    // history) comes into this one.
    recordOpen = true;
    TableRecord::shared()->open(options.tableRecord ? documentBesideSettings(options.settingsPath, "table") : "");
    if (options.beforeTable) options.beforeTable();
    startFrame = engine::Director::shared().frameCount();
    engine::Scene* scene = PlayLayer::scene();
    table = static_cast<PlayLayer*>(scene->getChildren().front());
    engine::Director::shared().runWithScene(scene);
    host.frame();
  }

  ~TableFixture() {
    if (recordOpen) TableRecord::shared()->close();
  }

  /// The table as tests read it.
  PlayLayer::TableView view() const { return table->view(); }

  // ---- the dice: the face timers' draws answered ----

  /// Runs one frame in which every face the table's timers draw is (left, right); the random
  /// source answers those draws only, so every other draw is the seeded one.
  void frameWithFaces(int left, int right) {
    engine::Random::answer(kDrawLeftFace, {static_cast<uint32_t>(left - 1)});
    engine::Random::answer(kDrawRightFace, {static_cast<uint32_t>(right - 1)});
    host.frame();
    engine::Random::clearAnswers();
  }

  /// Runs frames with forced faces until the thrown dice settle; checks they show (left, right).
  void settleOn(int left, int right, int limit = 1000) {
    for (int i = 0; i < limit && table->view().state == kGameStateRoll; ++i) frameWithFaces(left, right);
    const PlayLayer::TableView v = view();
    if (v.state == kGameStateRoll || v.leftFace != left || v.rightFace != right)
      ADD_FAILURE() << "the dice settled on " << v.leftFace << "+" << v.rightFace << ", not " << left << "+" << right
                    << " (the faces the timers drew were answered)";
  }

  // ---- real touches ----

  /// Where a node is in the window (menus and the dialog's content are not at the origin).
  static engine::Point onScreen(const engine::Node* node) {
    const engine::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
  }
  void tapAt(const engine::Point& p) { host.tap(p.x, p.y); }
  void tapNode(const engine::Node* node) { tapAt(onScreen(node)); }
  /// Presses rack chip `index` (0 is the 1-coin chip, 8 the 5000).
  void pressChip(int index) { tapNode(view().rackChips[index]); }
  /// Presses rack chips worth `amount` (largest first).
  void pressChipsFor(int amount) {
    using table_layout::kChipValues;
    for (int i = table_layout::kChipCount - 1; i >= 0; --i)
      for (; amount >= kChipValues[i]; amount -= kChipValues[i]) pressChip(i);
  }
  /// Drags the pending stack from its waiting place to `to` in two steps and lets go there.
  void dragPendingTo(const engine::Point& to) {
    const engine::Point from = view().pendingPlace;
    host.touchDown(from.x, from.y);
    host.frame();
    host.touchMove((from.x + to.x) / 2, (from.y + to.y) / 2);
    host.frame();
    host.touchMove(to.x, to.y);
    host.frame();
    host.touchUp(to.x, to.y);
    host.frame();
  }
  /// Stakes `amount` on `kind` the way a player does: rack chips, then the pending stack dragged
  /// onto the kind's spot; returns once the stake is booked. Nothing may be pending before.
  void book(int kind, int amount) {
    const PlayLayer::TableView before = view();
    if (before.pending != 0) ADD_FAILURE() << "book() needs nothing pending; " << before.pending << " is";
    pressChipsFor(amount);
    if (framesUntil([&] { return view().pending == amount && view().pendingStack && !view().chipInFlight; }, 120) < 0)
      ADD_FAILURE() << "the chips for " << amount << " never reached the pending place";
    dragPendingTo(view().spots[kind]);
    if (framesUntil([&] { return view().ledger[kind] == before.ledger[kind] + amount; }, 60) < 0)
      ADD_FAILURE() << "kind " << kind << " did not take " << amount;
  }
  /// Taps the dice at their resting place and waits for the roll state.
  void pickUp() {
    tapAt(view().diceHome);
    for (int i = 0; i < 60 && view().state != kGameStateRoll; ++i) host.frame();
  }
  /// Picks the dice up by touch, presses the throw button and runs frames until they settle on
  /// (left, right); returns the frames from the first tap to the settle frame.
  int rollTo(int left, int right) {
    const uint64_t start = engine::Director::shared().frameCount();
    pickUp();
    tapNode(view().throwButton);
    settleOn(left, right);
    return static_cast<int>(engine::Director::shared().frameCount() - start);
  }

  /// Puts the line point on `n` as a Pass Line decision does, whatever is staked. Play cannot
  /// always reach this: the roll that sets a point also decides the kinds staked before it (Don't
  /// Pass loses on it), so tests that need stakes from before a point call the table's own step.
  void establishPoint(int n) { table->establishLinePoint(n); }
  /// Takes `amount` from the balance into pending by pressing rack chips; returns once the
  /// pending stack rests at its place.
  void makePending(int amount) {
    pressChipsFor(amount);
    if (framesUntil([&] { return view().pending == amount && view().pendingStack && !view().chipInFlight; }, 240) < 0)
      ADD_FAILURE() << "the chips for " << amount << " never reached the pending place";
  }

  /// Runs frames until the table is back in the bet state; returns how many it took.
  int resolve(int limit = 3000) {
    int frames = 0;
    while (view().state != kGameStateBet && frames < limit) {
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

  /// Coins the player owns: balance + pending + every stake.
  long long coinsOwned() const {
    const PlayLayer::TableView v = view();
    long long total = static_cast<long long>(v.balance) + v.pending;
    for (int k = 1; k <= kBetKindCount; ++k) total += v.ledger[k];
    return total;
  }

  headless::HeadlessHost host;
  PlayLayer* table = nullptr;
  uint64_t startFrame = 0;  // the frame count before the table's first frame
  bool recordOpen = false;
};

}  // namespace testing_support
