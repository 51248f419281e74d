// A seeded player at the table, through real touches only: rack chips, drags (with a second
// finger or a cancel now and then), bet areas and both dialog buttons, the dice picked up and
// thrown by button or flick, cancelled rolls, pauses and round trips through the main menu.
//
// Every frame is checked against an account kept apart from the table: balance + pending + every
// stake changes only by what the rules pay or take for the roll that settled, in the order the
// resolution settles the kinds, and leaving the table credits what the roll on show still pays
// (and what Remove Bets is taking back), then forfeits exactly the stakes left and the pending chips. Each settled
// roll's account comes from the rules (decideBet in resolution order) with the dice the table shows.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "CrapsRules.h"
#include "DlgNode.h"
#include "MainMenuLayer.h"
#include "TableFixture.h"
#include "engine/Random.h"
#include "engine/String.h"

using namespace engine;
using testing_support::TableFixture;

namespace {

using Stakes = std::array<int, kBetKindCount + 1>;

struct RollAccount {
  std::deque<long long> changes;  // what each decided kind adds to (+) or takes from (-) the coins owned
  std::map<int, int> won;         // kinds that won, with their stakes: paid out, then on their way to the balance
  PointState points;              // the points once the roll is settled
};

// One roll as the rules settle it: each pass walks the kinds in resolution order and decides the
// first open kind that the roll decides; a point set in a pass makes that pass the roll's last.
RollAccount settleRoll(Stakes stakes, PointState p, int left, int right) {
  RollAccount account;
  const int total = left + right;
  bool resolving = true;
  while (resolving) {
    bool decided = false;
    for (int k : kResolutionOrder) {
      if (stakes[k] <= 0 || decided) continue;
      const BetDecision d = decideBet(k, left, right, p);
      switch (d.outcome) {
        case BetOutcome::Stand:
          break;
        case BetOutcome::Win:
          account.changes.push_back(static_cast<long long>(betKind(k).multiplier - 1) * stakes[k]);
          account.won[k] = stakes[k];
          stakes[k] = 0;
          decided = true;
          break;
        case BetOutcome::Lose:
          account.changes.push_back(-static_cast<long long>(stakes[k]));
          stakes[k] = 0;
          decided = true;
          break;
        case BetOutcome::EstablishLinePoint:
          p.pointOn = true;
          p.point = total;
          resolving = false;
          break;
        case BetOutcome::EstablishComePoint:
          p.comePointOn = true;
          p.comePoint = total;
          resolving = false;
          break;
      }
      if (d.clearLinePoint) p.pointOn = false, p.point = 0;
      if (d.clearComePoint) p.comePointOn = false, p.comePoint = 0;
    }
    if (!decided) resolving = false;
  }
  account.points = p;
  return account;
}

struct Snapshot {
  long long owned = 0;
  int balance = 0;
  int state = kGameStateBet;
  bool thrown = false;
  Stakes stakes{};
  PointState points;
  unsigned takingBack = 0;
};

class RandomPlayer {
 public:
  explicit RandomPlayer(uint32_t seed) : m_seed(seed), m_rng(seed) {
    Random::seed(seed);
    m_table = m_fixture.table;
  }

  void play(int steps) {
    for (m_step = 0; m_step < steps && !::testing::Test::HasFatalFailure(); ++m_step) oneStep();
    // Back at the table, unpaused, the last roll thrown and settled.
    for (int i = 0; i < 3000 && !quiet() && !::testing::Test::HasFatalFailure(); ++i) {
      if (!m_table) {
        oneStep();  // from the main menu back to the table
      } else if (m_table->view().paused) {
        tap(menuItemAt("Pause_btn_resume1"));
      } else if (m_table->view().state == kGameStateRoll && !m_table->view().diceThrown) {
        tap(TableFixture::onScreen(m_table->view().throwButton));
      } else {
        frame();
      }
    }
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(quiet()) << where();
    ASSERT_TRUE(m_account.changes.empty()) << where();
  }

  int rolls = 0, changes = 0, leaves = 0, bookings = 0;
  long long forfeited = 0;

 private:
  uint32_t pick(uint32_t n) { return m_rng() % n; }

  bool quiet() const {
    return m_table && m_table->view().state == kGameStateBet && !m_table->view().settling && !m_table->view().paused;
  }

  std::string where() const {
    std::ostringstream out;
    out << "seed " << m_seed << " step " << m_step << " frame " << m_frame << " after";
    for (const std::string& a : m_recent) out << " " << a;
    return out.str();
  }

  void note(const std::string& action) {
    m_recent.push_back(action);
    if (m_recent.size() > 8) m_recent.pop_front();
  }

  static PlayLayer* runningTable() {
    Scene* scene = Director::shared().getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<PlayLayer*>(scene->getChildren().front());
  }

  Snapshot snapshot() const {
    Snapshot s;
    s.balance = g_nYourCoin;
    s.owned = g_nYourCoin + static_cast<long long>(m_table->view().pending);
    for (int k = 1; k <= kBetKindCount; ++k) {
      s.stakes[k] = *betCounter(k);
      s.owned += s.stakes[k];
    }
    s.state = m_table->view().state;
    s.takingBack = m_table->view().takingBack;
    s.thrown = m_table->view().diceThrown;
    s.points.pointOn = m_table->view().pointOn;
    s.points.point = m_table->view().point;
    s.points.comePointOn = m_table->view().comePointOn;
    s.points.comePoint = m_table->view().comePoint;
    return s;
  }

  // ---- one checked frame ----

  void frame() {
    if (::testing::Test::HasFatalFailure()) return;
    ++m_frame;
    if (!m_table) {
      m_fixture.host.frame();
      arrive();
      return;
    }
    const Snapshot before = snapshot();
    m_fixture.host.frame();
    if (runningTable() != m_table) {
      leave(before);
      return;
    }
    const Snapshot after = snapshot();
    // The dice settled (a roll cancelled before the throw leaves the roll state too).
    if (before.state == kGameStateRoll && before.thrown && after.state != kGameStateRoll) openRollAccount(before);
    if (before.state != kGameStateBet && after.state == kGameStateBet && m_table->view().settling) m_hurry = true;
    if (::testing::Test::HasFatalFailure()) return;
    checkChange(after.owned - before.owned);
    if (before.state == kGameStateRoll && before.thrown && after.state == kGameStateRoll) {
      // The dice are out of the hand: no stake is booked or taken back until the roll settles
      // (a won stake of the last roll may still reach the balance).
      for (int k = 1; k <= kBetKindCount; ++k) {
        ASSERT_FALSE(after.stakes[k] > before.stakes[k] && after.owned == before.owned)
            << betKind(k).name << " booked after the throw; " << where();
        ASSERT_FALSE(after.stakes[k] < before.stakes[k] && !m_won.count(k))
            << betKind(k).name << " taken back after the throw; " << where();
      }
    }
    for (int k = 1; k <= kBetKindCount; ++k)
      if (after.stakes[k] > before.stakes[k] && after.owned == before.owned) ++bookings;
    // A won stake changes only by its payout and then its credit; nothing is booked into it.
    for (auto it = m_won.begin(); it != m_won.end();) {
      const int now = *betCounter(it->first), stake = it->second;
      if (now == 0) {
        it = m_won.erase(it);
        continue;
      }
      ASSERT_TRUE(now == stake || now == multiplyCoinsCapped(stake, betKind(it->first).multiplier))
          << betKind(it->first).name << " won " << stake << " and holds " << now << "; " << where();
      ++it;
    }
    checkTable();
  }

  // Frames of waiting; a player in a hurry stops waiting.
  void frames(int n) {
    for (int i = 0; i < n && !m_hurry; ++i) frame();
  }

  // The dice settled in this frame: the rules' account of the roll opens before the first pass's
  // effects are compared.
  void openRollAccount(const Snapshot& before) {
    ASSERT_TRUE(m_account.changes.empty()) << "the last roll was not fully settled; " << where();
    ASSERT_TRUE(m_won.empty() || m_table->view().settling) << "a won stake never reached the balance; " << where();
    if (m_havePoints) {
      ASSERT_EQ(before.points.pointOn, m_account.points.pointOn) << where();
      ASSERT_EQ(before.points.point, m_account.points.point) << where();
      ASSERT_EQ(before.points.comePointOn, m_account.points.comePointOn) << where();
      ASSERT_EQ(before.points.comePoint, m_account.points.comePoint) << where();
    }
    const int left = m_table->view().leftFace, right = m_table->view().rightFace;
    ASSERT_EQ(m_table->view().leftLitFace->getImage(), format("Play_Dice%d_on-ipad.png", left)) << where();
    ASSERT_EQ(m_table->view().rightLitFace->getImage(), format("Play_Dice%d_on-ipad.png", right)) << where();
    // A stake already won is the player's: it is sliding to the balance, not judged again.
    Stakes stakes = before.stakes;
    for (const auto& [k, stake] : m_won) stakes[k] = 0;
    RollAccount account = settleRoll(stakes, before.points, left, right);
    for (long long c : account.changes)
      if (c != 0) m_account.changes.push_back(c);
    m_account.points = account.points;
    m_havePoints = true;
    m_won.insert(account.won.begin(), account.won.end());
    ++rolls;
  }

  void checkChange(long long change) {
    if (change == 0) return;
    long long sum = 0;
    size_t n = 0;
    while (n < m_account.changes.size() && sum != change) sum += m_account.changes[n++];
    ASSERT_EQ(change, sum) << "coins owned changed by what the rules did not pay or take; " << where();
    m_account.changes.erase(m_account.changes.begin(), m_account.changes.begin() + static_cast<long>(n));
    changes += static_cast<int>(n);
  }

  void checkTable() {
    const PlayLayer::TableView v = m_table->view();
    ASSERT_GE(v.balance, 0) << where();
    ASSERT_GE(v.pending, 0) << where();
    for (int k = 1; k <= kBetKindCount; ++k) ASSERT_GE(v.ledger[k], 0) << where();
    if (v.pending > v.waiting && !v.chipInFlight) {
      ASSERT_NE(v.pendingStack, nullptr) << "pending chips with no stack to drag; " << where();
    }
    if (!v.paused && v.state != kGameStateBet) {
      ASSERT_EQ(v.dialog, nullptr) << "a dialog open outside the bet state; " << where();
    }
  }

  // The table was left in this frame (Main Menu). What the roll on show won and has not credited
  // yet is credited in full, stakes being taken back come back, and the other stakes and the
  // pending chips are forfeited; the balance stored by the press is what the next visit starts with.
  void leave(const Snapshot& before) {
    m_table = nullptr;
    m_stored = static_cast<int>(Settings::shared().getFloat(kSettingCoins));
    long long credited = 0;
    for (const auto& [k, stake] : m_won) credited += multiplyCoinsCapped(stake, betKind(k).multiplier);
    for (int k = 1; k <= kBetKindCount; ++k)
      if ((before.takingBack & (1u << k)) && !m_won.count(k)) credited += before.stakes[k];
    ASSERT_EQ(m_stored, before.balance + credited) << where();
    forfeited += before.owned - m_stored;
    ++leaves;
    m_account = RollAccount();
    m_havePoints = false;
    m_won.clear();
  }

  void arrive() {
    m_table = runningTable();
    if (!m_table) return;
    m_fixture.table = m_table;
    ASSERT_EQ(g_nYourCoin, m_stored) << where();
    ASSERT_EQ(m_table->view().pending, 0) << where();
    for (int k = 1; k <= kBetKindCount; ++k) ASSERT_EQ(*betCounter(k), 0) << where();
  }

  // ---- touches ----

  void down(const Point& p, intptr_t id = 1) { m_fixture.host.touchDown(p.x, p.y, id); }
  void move(const Point& p, intptr_t id = 1) { m_fixture.host.touchMove(p.x, p.y, id); }
  void up(const Point& p, intptr_t id = 1) { m_fixture.host.touchUp(p.x, p.y, id); }
  void tap(const Point& p) {
    down(p);
    frame();
    up(p);
    frame();
  }
  Point menuItemAt(const char* image) {
    const std::vector<Node*> found = m_fixture.host.findByImage(Tools::imageName(image));
    return found.empty() ? Point(-100, -100) : TableFixture::onScreen(found.front());
  }
  Point anywhere() { return Point(static_cast<float>(pick(1024)), static_cast<float>(pick(768))); }

  // ---- what the player does ----

  void oneStep() {
    if (!m_table) {
      // On the main menu: back to the table.
      frames(static_cast<int>(pick(30)));
      auto* menu = dynamic_cast<MainMenuLayer*>(Director::shared().getRunningScene()->getChildren().front());
      ASSERT_NE(menu, nullptr) << where();
      note("play");
      tap(TableFixture::onScreen(menu->m_pPlayItem));
      frame();
      ASSERT_NE(m_table, nullptr) << where();
      return;
    }
    // Between steps no finger is down: a pending stack at rest waits at its place.
    if (m_table->view().pendingStack && m_table->view().pendingStack->numberOfRunningActions() == 0) {
      ASSERT_EQ(m_table->view().pendingStack->getPosition(), m_table->view().pendingPlace) << where();
    }

    if (m_hurry) {
      // A point was just set while a payout or loss still runs: mostly the player bets a chip and
      // throws again at once, before that settlement is over.
      m_hurry = false;
      if (pick(4)) {
        note("in a hurry");
        frames(2 + static_cast<int>(pick(3)));  // the rack shows again
        pressChip();
        throwDice(/*quick=*/true);
        return;
      }
    }
    const uint32_t roll = pick(100);
    if (roll < 35) {
      // Betting: the player waits for the table to take bets (mostly), then places one to three
      // stacks of a few chips each, dragging each once its first chip has landed.
      if (pick(4)) {
        note("wait for bets");
        for (int i = 0; i < 400 && m_table && m_table->view().state != kGameStateBet; ++i) frame();
        if (m_hurry) return;
      }
      for (uint32_t stacks = 1 + pick(3); stacks > 0 && m_table; --stacks) {
        for (uint32_t n = 1 + pick(3); n > 0; --n) pressChip();
        if (pick(10) < 8) {
          frames(30);
          drag();
        }
      }
    } else if (roll < 40) {
      pressChip();
    } else if (roll < 46) {
      drag();
    } else if (roll < 62) {
      area();
    } else if (roll < 78) {
      throwDice();
    } else if (roll < 81) {
      note("dice");
      tap(m_table->view().diceHome);
    } else if (roll < 84) {
      note("throw button");
      tap(TableFixture::onScreen(m_table->view().throwButton));
    } else if (roll < 86) {
      note("cancel roll");
      tap(TableFixture::onScreen(m_table->view().cancelButton));
    } else if (roll < 91) {
      pause();
    } else {
      note("wait");
      frames(static_cast<int>(pick(90)));
    }
    frames(static_cast<int>(pick(12)));
  }

  void pressChip() {
    if (!m_table) return;
    static const int kChips[] = {0, 0, 1, 1, 2, 2, 3, 5};
    const int chip = kChips[pick(8)];
    note("chip " + std::to_string(chip));
    tap(TableFixture::onScreen(m_table->view().rackChips[chip]));
  }

  void drag() {
    if (!m_table) return;
    const Point from = m_table->view().pendingPlace;
    // Mostly the line, Field, Come and the big numbers, as players do; now and then any area or none.
    static const int kFavourites[] = {kBetPassLine,    kBetDontPass, kBetField, kBetCome,
                                      kBetDontComeBar, kBetBig6,     kBetBig8};
    const uint32_t where = pick(10);
    const Point to = where < 5   ? m_table->view().spots[kFavourites[pick(7)]]
                     : where < 9 ? m_table->view().spots[1 + pick(kBetKindCount)]
                                 : anywhere();
    const uint32_t how = pick(8);
    note(how == 0 ? "drag, second finger" : how == 1 ? "drag, cancelled" : "drag");
    down(from);
    frame();
    move((from + to) * 0.5f);
    frame();
    if (how == 0) {
      const Point other = anywhere();
      m_fixture.host.touchDown(other.x, other.y, 2);
      frame();
      m_fixture.host.touchUp(other.x, other.y, 2);
      frame();
    }
    move(to);
    frame();
    if (how == 1)
      m_fixture.host.touchCancel(to.x, to.y);
    else
      up(to);
    frame();
  }

  void area() {
    const int k = 1 + static_cast<int>(pick(kBetKindCount));
    note(std::string("area ") + betKind(k).name);
    tap(m_table->view().spots[k]);
    if (!m_table || !m_table->view().dialog) return;
    frames(static_cast<int>(pick(20)));
    if (!m_table || !m_table->view().dialog) return;
    const uint32_t button = pick(5);
    if (button < 2) {
      note("dialog Bet");
      tap(TableFixture::onScreen(m_table->view().dialog->m_pBetItem));
    } else if (button < 4) {
      note("dialog Remove Bets");
      tap(TableFixture::onScreen(m_table->view().dialog->m_pRemoveItem));
    } else {
      note("outside the dialog");
      tap(m_table->view().diceHome);
    }
  }

  void throwDice(bool quick = false) {
    note("pick up and throw");
    tap(m_table->view().diceHome);
    for (int i = 0; i < 25 && m_table && m_table->view().state != kGameStateRoll; ++i) frame();
    if (!m_table || m_table->view().state != kGameStateRoll) return;
    if (!quick) frames(static_cast<int>(pick(10)));
    if (!m_table) return;
    if (quick || pick(2)) {
      tap(TableFixture::onScreen(m_table->view().throwButton));
      return;
    }
    // A flick: down on the handle, two steps up, out of the ring.
    const Point handle = m_table->view().throwHandle;
    const float radius = m_table->view().diceRing->getContentSize().width / 2;
    const Point aim(handle.x + static_cast<float>(pick(200)) - 100, radius + 5 + static_cast<float>(pick(60)));
    down(handle);
    frame();
    move(handle + (aim - handle) * 0.3f);
    frame();
    move(aim);
    frame();
    up(aim);
    frame();
  }

  void pause() {
    note("pause");
    tap(menuItemAt("Play_btn_pause1"));
    frames(static_cast<int>(pick(40)));
    if (pick(3) == 0) {
      note("chip while paused");
      tap(TableFixture::onScreen(m_table->view().rackChips[1]));
    }
    if (pick(6) == 0) {
      note("main menu");
      tap(menuItemAt("Pause_btn_main menu1"));
      if (m_table && m_table->view().leaveQuestion) {
        note("main menu again: the coins on the table are left");
        tap(menuItemAt("Pause_btn_main menu1"));
      }
    } else {
      note("resume");
      tap(menuItemAt("Pause_btn_resume1"));
    }
  }

  uint32_t m_seed;
  std::mt19937 m_rng;
  TableFixture m_fixture;
  PlayLayer* m_table = nullptr;
  RollAccount m_account;
  bool m_havePoints = false;
  bool m_hurry = false;
  std::map<int, int> m_won;
  int m_stored = 0;
  int m_step = 0;
  long long m_frame = 0;
  std::deque<std::string> m_recent;
};

}  // namespace

TEST(RandomPlay, CoinsAreConservedAndEveryRollPaysWhatTheRulesSay) {
  int rolls = 0, changes = 0, leaves = 0, bookings = 0;
  long long forfeited = 0;
  for (uint32_t seed : {1u, 7u, 2024u}) {
    RandomPlayer player(seed);
    player.play(300);
    if (::testing::Test::HasFatalFailure()) return;
    rolls += player.rolls;
    changes += player.changes;
    leaves += player.leaves;
    forfeited += player.forfeited;
    bookings += player.bookings;
  }
  // The run went through what it is meant to cover.
  EXPECT_GT(rolls, 60);
  EXPECT_GT(bookings, 80);
  EXPECT_GT(changes, 40) << "payouts and losses";
  EXPECT_GT(leaves, 4);
  EXPECT_GT(forfeited, 0);
}

TEST(RandomPlay, SeedsThatOnceBookedOrTookBackAfterTheThrow) {
  // A drop or a dialog Bet during the pick-up landed after the throw (27, 45); a Remove Bets did
  // the same (22, 318).
  for (uint32_t seed : {22u, 27u, 45u, 318u}) {
    RandomPlayer player(seed);
    player.play(300);
    if (::testing::Test::HasFatalFailure()) return;
  }
}
