// Lesson.h - the guided roll: the table played once on play money and chosen dice, one step at a
// time.
//
// The lesson is a node over a table screen that runs on a bankroll of its own (PlayLayer's
// lessonScene): it stores nothing, and the real table comes back as it was when it ends. Each
// step dims everything but its target, names it in one sentence and lets through only the
// touches that begin on the target (any other touch shows the sentence again and does nothing
// else); it moves on when the table shows the step done. A step that only shows something goes on
// with a tap anywhere. The dice of each throw are answered through the random source's face draws.
//
// Steps and their dice:
//   chip          press the 25 chip
//   passLine      drag the chips onto the Pass Line
//   pickUp        tap the dice
//   throw         throw (flick or Throw)                       2 + 4: the point is 6
//   point         (shows) the point and the puck
//   makePoint     pick up and throw until the point is made    2 + 3 (stays), then 4 + 2
//   passLineWon   (shows) the Pass Line settled and what it paid
//   openDialog    tap Any Seven for its dialog
//   readDialog    (shows) what it pays and what it costs
//   oneRoll       press Bet: one coin on Any Seven
//   oneRollThrows throw; Rebet; throw                          3 + 4 (wins), then 4 + 5 (loses)
//   leave         Leave or Real table
#pragma once

#include <string>

#include "CrapsRules.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/TouchTarget.h"

class PlayLayer;

class Lesson : public engine::Node, public engine::TouchTarget {
 public:
  enum Step {
    kChip,
    kPassLine,
    kPickUp,
    kThrow,
    kPoint,
    kMakePoint,
    kPassLineWon,
    kOpenDialog,
    kReadDialog,
    kOneRoll,
    kOneRollThrows,
    kLeave,
    kStepCount,
  };
  /// The lesson's own bankroll.
  static constexpr int kBankroll = 1000;
  /// The chip the first step presses (rack index 2, the 25) and the one-roll bet's kind.
  static constexpr int kChipIndex = 2;
  static constexpr int kChipValue = 25;
  static int oneRollKind();

  /// What the player is to do now, as a script reads it: the step's name, "tap", "drag" or
  /// "wait", where a drag starts and where the tap or drop goes (scene points), and the sentence.
  struct Guide {
    const char* step = "";
    const char* action = "wait";
    bool hasFrom = false, hasTarget = false;
    engine::Point from, target;
    std::string text;
  };

  static Lesson* create(PlayLayer* table);
  bool init() override;
  void update(float dt) override;
  ~Lesson() override;

  Step step() const { return m_step; }
  Guide guide() const;
  /// Times a wrong touch showed the sentence again.
  int repeats() const { return m_repeats; }
  /// Whether kind k's area may take a drop or open its dialog now.
  bool allowsKind(int k) const;
  /// Ends the lesson: the real table (or the main menu) in its place.
  void finish(bool toRealTable);

  const engine::MenuItemImage* skipButton() const { return m_pSkip; }
  const engine::MenuItemImage* leaveButton() const { return m_pLeave; }
  const engine::MenuItemImage* realTableButton() const { return m_pRealTable; }

  // As a touch target over the whole table.
  engine::Node* touchNode() override { return this; }
  bool claimsTouches() const override { return !m_bFinished; }
  bool claimTouch(engine::Touch* touch) override;
  /// What claimTouch would do, asked without doing it (the hosts' list of controls reads it).
  bool wouldClaim(const engine::Point& world) const override;
  /// The sentence on screen, in scene points.
  engine::Rect textBox() const;

 private:
  explicit Lesson(PlayLayer* table) : m_table(table) {}
  void enter(Step step);
  /// The rectangle touches may begin in (empty: none), in scene points.
  engine::Rect allowedRect() const;
  bool waiting() const;
  bool showsOnly() const { return m_step == kPoint || m_step == kPassLineWon || m_step == kReadDialog; }
  void answerDice();
  void layOut();
  std::string sentence() const;

  PlayLayer* m_table;
  Step m_step = kChip;
  /// Throws made in the step, and whether the dice were in the air last frame.
  int m_throws = 0;
  bool m_bWasThrown = false;
  int m_repeats = 0;
  int m_answered[2] = {0, 0};  // the faces the draws answer now
  float m_flash = 0.f;
  bool m_bFinished = false;
  std::string m_wonText;
  // Each dim is two layers of the overlay's mask (one alone lets too much through).
  engine::Sprite* m_pDims[8] = {};
  engine::Sprite* m_pTextBack[2] = {};
  engine::Label* m_pText = nullptr;
  engine::Menu* m_pMenu = nullptr;
  engine::MenuItemImage* m_pSkip = nullptr;
  engine::MenuItemImage* m_pLeave = nullptr;
  engine::MenuItemImage* m_pRealTable = nullptr;
  engine::MenuItemImage* m_pGoOn = nullptr;  ///< a show-only step's way on besides a tap anywhere
};

/// Writes `word` over a plain-picture item drawn at `scale` (the word is the item's label).
engine::Label* putWord(engine::MenuItem* item, const std::string& word, float scale);
/// A button of the plain picture with its word written over it (the word is the item's label),
/// for an item drawn at `scale` (the caller sets it, on the item or on the toggle holding it).
engine::MenuItemImage* wordButton(const std::string& word, float scale, engine::MenuItem::Callback callback = nullptr);

/// The guided roll's offer over the table: its question and the Yes and No buttons. It takes no
/// touch but its buttons'; a touch elsewhere (the player plays on) puts it away unanswered.
class GuidedOffer : public engine::Node, public engine::TouchTarget {
 public:
  static GuidedOffer* create(PlayLayer* table);
  bool init() override;
  const engine::MenuItemImage* yesButton() const { return m_pYes; }
  const engine::MenuItemImage* noButton() const { return m_pNo; }
  const engine::Label* question() const { return m_pQuestion; }

  engine::Node* touchNode() override { return this; }
  bool claimsTouches() const override { return true; }
  bool claimTouch(engine::Touch* touch) override;
  /// It never claims a touch (a touch elsewhere goes on to the table).
  bool wouldClaim(const engine::Point&) const override { return false; }

 private:
  explicit GuidedOffer(PlayLayer* table) : m_table(table) {}
  void answer(bool yes);
  PlayLayer* m_table;
  engine::MenuItemImage* m_pYes = nullptr;
  engine::MenuItemImage* m_pNo = nullptr;
  engine::Label* m_pQuestion = nullptr;
};

/// The next-roll line for the stakes on the table: what a 7 would do and what the point made the
/// easy way would do (a 2 on a come-out), as the rules decide those rolls: "A 7 now: -60. A 6: +20.".
/// Empty when nothing is staked.
std::string nextRollLine(const Stakes& stakes, const PointState& points);
