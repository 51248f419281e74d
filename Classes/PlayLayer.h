// PlayLayer.h - the craps table screen: one object owns all table state for one visit.
//
// Sections of PlayLayer.cpp and its companions:
//   PlayLayer.cpp        creation sequence, images, rack, label, pause overlay, frame step
//   PlayLayerDice.cpp    play states, the throw, the roll animation, point procedures
//   PlayLayerChips.cpp   chip stacks, the per-kind families, rack presses and chip flights
//   PlayLayerResolve.cpp the resolution pass with its payout and loss sequences
//   PlayLayerPhysics.cpp the physics world, touch probe, dice sprites, bet areas, hit test
//   PlayLayerTouch.cpp   the table's touch handling
//   PlayLayerDialog.cpp  opening and closing the bet dialog, taking its buttons' presses
//   PlayLayerPlacements.cpp  when stakes are booked and taken back: queue and cut-off
//   PlayLayerTags.cpp    the amount tags of the stacks and the roll's call
//   PlayLayerRebet.cpp   Rebet: the last roll's one-roll stakes placed again
//   PlayLayerRestore.cpp a shown roll settled at once, leaving, the table's record and its restore
// Positions are computed in the 1024 x 768 design space with g_rX, g_rY and g_rSMin (Tools.h).
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CrapsRules.h"
#include "GameState.h"
#include "Globals.h"
#include "PhysicsDebugDraw.h"
#include "RollRecord.h"
#include "StrategyLab.h"
#include "StrategyPlan.h"
#include "TableRecord.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class DlgNode;
class GuidedOffer;
class Lesson;
class PauseNode;
class TextButton;
namespace engine {
class CallFunc;
}

/// What the face timers' random draws are for (engine::Random::below), so that tests can answer them.
enum DiceDraw {
  kDrawLeftFace = 1,
  kDrawRightFace = 2,
};

/// Points per physics world unit.
constexpr float kPTMRatio = 32.f;

/// Node tags on the table screen besides the bet areas (1..24).
enum TableTag {
  kTagTouchProbe = 25,
  kTagDiceRoll = 26,
  kTagLeftDie = 27,
  kTagRightDie = 28,
};

/// Reports up to two fixtures whose shapes contain a point.
class QueryCallback : public b2QueryCallback {
 public:
  explicit QueryCallback(const b2Vec2& point) : m_point(point) {}
  bool ReportFixture(b2Fixture* fixture) override;

  b2Vec2 m_point;
  b2Fixture* m_pFirstFixture = nullptr;
  b2Fixture* m_pSecondFixture = nullptr;
  bool m_bStopAtFirst = false;
};

/// Shows the "not enough coin" message box.
void alertDialog();
/// The notice of a new bankroll, shown when every coin is lost.
extern const char* const kNewBankrollTitle;
extern const char* const kNewBankrollText;

class ControlList;

class PlayLayer : public engine::Layer {
 public:
  static engine::Scene* scene();
  static PlayLayer* create(bool lesson = false);
  /// The table for a guided roll (Lesson.h): a bankroll of its own, nothing stored, the real
  /// table left as it was.
  static engine::Scene* lessonScene();
  /// The table with the guided roll's offer showing.
  static engine::Scene* sceneOfferingGuidedRoll();
  ~PlayLayer() override;

  // The frame step, the creation sequence, the drawing hook and touches.
  void update(float dt) override;
  bool init() override;
  void draw(engine::Renderer& renderer) override;
  void touchesBegan(const engine::TouchSet& touches) override;
  void touchesMoved(const engine::TouchSet& touches) override;
  void touchesEnded(const engine::TouchSet& touches) override;
  void touchesCancelled(const engine::TouchSet& touches) override;
  /// The keyboard: each key presses what its button or the finger on the dice would press, at
  /// that place (Director::pressAt), so a key does nothing where that touch would do nothing.
  bool keyPressed(engine::Key key) override;

  // Creation steps.
  void initVariable();
  void initImages();
  void initMenuItem();
  void initLabel();
  void initPhysics();
  void createTempBody();
  void createDiceLbody();
  void createDiceRbody();
  void createDiceRoll();
  void createPlist();
  void createPlistBody(const std::string& shapeFile, engine::Sprite* sprite, const std::string& stem);
  void createPauseOverlay();
  void layOutLeaveQuestion();
  void showFullScreenControl(bool paused);
  void createRemoveRollAndThrowRoll();
  void createRebetButton();

  // Play states and the throw.
  void setStateWithBet();
  void setStateWithRoll();
  void setStateWithResult();
  void onClickThrowRoll(engine::Ref* sender);
  void onClickRemoveRoll(engine::Ref* sender);
  void getRandLDiceIndex(float dt);
  void getRandRDiceIndex(float dt);
  /// Brings the dice from their rest to the throw line (a touch on the resting dice).
  void pickUpDice();
  /// Throws from the finger's last step (a move out of the ring, or a release inside it).
  void throwDice(const engine::Point& p);
  /// Sets both dice's speeds and decels from m_fThrowVX/VY; the roll starts next frame. The dice
  /// leave the hand here: nothing is booked or taken back from now on (cutOffPlacements).
  void launchDice();
  /// One frame of a thrown roll.
  void rollStep();
  void establishLinePoint(int n);
  void clearLinePoint();
  void establishComePoint(int n, int kind);
  void clearComePoint();

  // Pause overlay.
  /// Shows the overlay as the table is now: paused or not, the keys line, the leaving question.
  void refreshPause();
  /// The pause overlay, whose column takes further buttons and switches (PauseNode::addButton).
  PauseNode* pauseOverlay() const { return m_pPause; }
  void onClickPause(engine::Ref* sender);
  /// Opens the Strategy Lab over the paused table, from the player's bankroll (StrategyLabLayer).
  void onClickStrategyLab(engine::Ref* sender);
  // Play it (PlayLayerPlan.cpp): a lab plan places its bets before each throw until turned off.
  void createPlanSwitch();
  /// The pause panel's STRATEGY LAB button and the plan's switch, made when first shown.
  void showLabButtons();
  /// Starts placing `plan`'s bets (in place of a plan given before).
  void playPlan(const Plan& plan);
  /// Stops the plan; `why` (if any) is shown as a notice.
  void stopPlan(const std::string& why);
  void onClickPlanSwitch(engine::Ref* sender);
  void refreshPlanSwitch();
  /// The dice settled: the plan's progressions hear the roll's decisions.
  void notePlanRoll(const RollDecisions& roll);
  /// Places the plan's bets once per roll, when the table is still in the bet state.
  void servePlan();
  bool planOn() const { return m_bPlanOn; }
  /// The plan's bets for the next throw are placed (or it had none to place).
  bool planPlaced() const { return m_bPlanPlaced; }
  /// The pause panel's switch of the plan (null until a plan is given).
  TextButton* planSwitch() const { return m_pPlanSwitch; }
  // Replay (PlayLayerReplay.cpp): a lab session on the table, storing nothing.
  /// Whether a replay may start now (the table at rest in the bet state).
  bool replayCanStart() const;
  /// Plays `rolls` (a session's trace) with `plan`'s bets from its bankroll; false when the table
  /// is not at rest.
  bool startReplay(const Plan& plan, const std::vector<LabRoll>& rolls);
  void serveReplay();
  /// Ends the replay: the player's bankroll, table and plan come back; `tell` shows the result.
  void endReplay(bool tell);
  bool replaying() const { return m_bReplaying; }
  /// The bankroll (stakes standing counted back) the last replay ended at.
  long long replayFinal() const { return m_nReplayFinal; }
  bool planTableStill() const;
  /// The plan's bets are being placed (or are about to be): the dice wait for them.
  bool planHoldsDice() const;
  void onClickResume(engine::Ref* sender);
  void onClickStay(engine::Ref* sender);
  void onClickFullScreen(engine::Ref* sender);
  /// Main Menu: with coins on the table (staked or pending) the first press asks whether to leave
  /// them; otherwise, and on the next press, leaveTable.
  void onClickMainMenu(engine::Ref* sender);
  /// Leaves the table for the main menu: what is on the table is forfeited.
  void leaveTable(engine::Ref* sender);
  /// The Fast payouts switch: stores the new choice, which the next sequences follow.
  void onClickFastPayouts(engine::Ref* sender);
  /// The coins leaving forfeits: the pending amount and the stakes the roll on show leaves standing.
  int coinsOnTable() const;
  /// A settlement's or the tumble's time, a third of it with Fast payouts on.
  double paced(double seconds) const;
  /// Opens the statistics page over the paused table (StatsLayer).
  void onClickStatistics(engine::Ref* sender);

  // The guided roll and the next-roll line (PlayLayerLesson.cpp).
  void createLessonParts();
  /// Shows the guided roll's offer.
  void offerGuidedRoll();
  void closeGuidedOffer();
  /// Leaves this table for the guided roll; the next table screen brings it back as it is.
  void startGuidedRoll();
  /// The lesson ends: the real bankroll back, and the real table (or the main menu).
  void endLesson(bool toRealTable);
  void onClickGuidedRoll(engine::Ref* sender);
  void onClickNextRoll(engine::Ref* sender);
  /// Works the next-roll line out again when the stakes or the points changed; shows it before a throw.
  void refreshNextRollLine();
  const Lesson* lesson() const { return m_pLesson; }

  // A dead end: no coin in the bankroll, none pending, none on the table, nothing running.
  bool isOutOfCoins() const;
  /// Shows the new bankroll's notice; dismissed, it starts a bankroll of the first start's amount.
  void offerNewBankroll();

  // Chip rack and flights.
  void onClickCoin1(engine::Ref* sender);
  void onClickCoin5(engine::Ref* sender);
  void onClickCoin25(engine::Ref* sender);
  void onClickCoin50(engine::Ref* sender);
  void onClickCoin75(engine::Ref* sender);
  void onClickCoin100(engine::Ref* sender);
  void onClickCoin500(engine::Ref* sender);
  void onClickCoin1000(engine::Ref* sender);
  void onClickCoin5000(engine::Ref* sender);
  void moveToPosToBet(int d, const engine::Point& from, const engine::Point& to, bool toSpot);
  /// End of a quick bet's flight: its kind's stack is drawn (the coin was booked when it left) and
  /// chips pressed meanwhile show on the pending stack.
  void landQuickBet();

  // Chip stacks.
  static const char* getTmpCoinFileName(int d);
  /// Art name of the stack picture for an amount of at least 1.
  static std::string stackArtName(int amount);
  /// Draws the pending stack for m_nTmpBet; a stack already drawn keeps its place and moves.
  void createTmpBetSprite();
  /// Sends the pending stack back to its waiting place in 0.5 s (the amount stays pending).
  void returnPendingStack();
  /// The pending stack flies to kind k's spot in 0.3 s, where the kind's redraw books it.
  void bookPendingStack(int k);
  void removeTemp();
  void removeTmpBet();
  void setNOBSetBet();
  void createTmpLoseCoin(int n);
  void removeTmpLoseCoin();
  void createLoseCoin();
  void removeLoseCoin();
  void setNoVisibleTmpLoseBet();
  void increaseTmpBetCount();

  // Resolution.
  /// The roll on show's decisions, from the stakes and points the dice find (a payout of the last
  /// roll still under way excluded); the passes run them from the first.
  void decideShownRoll();
  void addingCoin();

  // The roll on show settled at once, leaving, the table's record.
  /// Credits what the roll on show still pays and clears what it loses, by the rules and in the
  /// order of the resolution, without its animation (a payout under way included); the table is
  /// then in the bet state with the stakes the roll leaves standing.
  void settleShownRollAtOnce();
  /// The stakes still on the table and the pending chips are forfeited (leaving the table);
  /// stakes being taken back are credited first.
  void forfeitTable();
  /// What the player has on the table, as its record keeps it.
  TableRecord::Table tableNow() const;
  /// Hands the bankroll and the table to the record; `durable`: waits until it is written.
  void saveTable(bool durable);
  /// Puts an interrupted game's table back: stakes, pending chips, points, a thrown roll goes on,
  /// a shown roll is settled at once.
  void restoreTable(const TableRecord::Table& table);

  // Words and figures on the table.
  /// What a roll of `total` did: "7 - Seven out", "11 - Yo", "Point is 9", ... (the line point
  /// before the roll and after its first resolution pass; 0 for none).
  static std::string rollCall(int total, int pointBefore, int pointAfter);
  /// Puts the amount tag on a stack (replacing its tag; none below 1), at its lower right or above it.
  void tagStack(engine::Sprite* stack, int amount, bool above = false);
  /// Text on a dark backing (the label is the backing's only child), `fontSize` in window points.
  static engine::Sprite* backedText(const std::string& text, float fontSize, const engine::Color3B& ink, float padX,
                                    float padY);
  /// Shows the settled roll's call for a while (until the next throw at the latest).
  void showRollCall(int pointBefore);
  void hideRollCall();

  // The roll's record, its labels at the stacks and the roll history strip (PlayLayerHistory.cpp).
  /// Makes the record of the roll the dice show from its decisions (once, when the dice stop) and
  /// adds it to the history; everything that tells the roll reads it.
  void recordShownRoll(const RollDecisions& roll);
  /// Kind k's result label at its stack (its payout or loss sequence starts).
  void showResultLabel(int k);
  /// The labels of the kinds that set a point or wait for the next roll (the roll's passes ended).
  void showPassEndLabels();
  void hideResultLabels();
  /// The roll call fades out (the player starts betting).
  void fadeRollCall();
  /// Draws the history strip again from the history.
  void drawHistoryStrip();
  /// A tap on the strip, the record it opened, the meter or its note; true when it took the tap.
  bool tellingTouch(const engine::Point& p);
  /// Opens roll `index` of the history (oldest 0) under the strip; -1 closes it.
  void openHistoryRecord(int index);
  /// The one-sentence note under the meter, shown or not.
  void showExpectedNote(bool shown);

  // The per-kind families: each is one member taking the kind's code, and touches only that
  // kind's counter and stack. A sequence runs one as a call step with the kind bound (kindCall).
  /// Books the pending amount onto kind k (unless a payout or loss sequence runs) and redraws its stack.
  void redrawBet(int k);
  /// Kind k's stack picture for its counter (or none for 0), with the sound; books nothing.
  void drawBetStack(int k);
  /// Slides kind k's stack to the bankroll, then credits it.
  void slideBet(int k);
  /// Multiplies kind k's counter by its multiplier (capped).
  void multiplyBet(int k);
  /// Credits kind k's counter to the balance and removes its stack.
  void creditBet(int k);
  /// Ends a loss sequence's hold and removes kind k's stack; the counter stays.
  void clearBetAfterLoss(int k);
  /// A call step running `member` for kind k.
  engine::CallFunc* kindCall(void (PlayLayer::*member)(int), int k);

  // The meter of the expected net result of the stakes on the table.
  void createExpectedMeter();
  /// The line point and the come point as the rules read them.
  PointState pointState() const;
  /// Works the figure out again when the stakes or the points changed; holds it while a roll is
  /// being resolved (a winning counter holds its payout for a moment then).
  void refreshExpectedMeter();

  // Bet areas, hit test, dialog.
  bool isContainPoint(float x, float y);
  /// Whether kind k's area takes a drop now (the bet state and its point rule).
  bool areaAcceptsNow(int k) const;

  // Rebet (PlayLayerRebet.cpp).
  /// Whether Rebet can start: the bet state, nothing pending, held, flying or settling, and a
  /// last roll that settled one-roll stakes.
  bool canRebet() const;
  /// Places again the one-roll stakes the last roll settled, one flight at a time.
  void onClickRebet(engine::Ref* sender);
  /// Presses the next of them (resolution order) into the pending amount and drops it on its kind;
  /// stops at the first the bankroll cannot cover or whose area does not take it now.
  void rebetNext();
  /// Frame step: starts the next Rebet flight once the last one is booked.
  void serveRebet();
  /// Notes kind k's stake as the roll's settled one, if k is decided by every roll.
  void noteSettledStake(int k);
  void createDlgNode(const engine::Point& dlgPos, const engine::Point& bubblePos, float bubbleRotation);
  void removeDlgNode();
  /// Takes the dialog's Bet and Remove Bets presses into the queue and serves what waits there
  /// (frame step). Outside the bet state the dialog is closed, the queue is dropped and a drag ends.
  void serveDialogRequests();

  // Placements: the dialog's Bet and Remove Bets, and drops. Each is served at once unless a
  // payout or loss runs (or, for a quick bet, a chip flies, or something queued before it still
  // waits): then it waits in m_placements with its kind and amount as they were at the press or
  // the drop, and is served in order once nothing stops it (PlayLayerPlacements.cpp).
  struct Placement {
    bool remove = false;
    int kind = 0;
    int amount = 0;                   ///< a Bet's chips, set aside from pending (0: a quick bet of one coin)
    engine::Sprite* stack = nullptr;  ///< those chips' stack, on its way to or resting on the kind's spot
    int dialog = 0;                   ///< the dialog it was pressed in (its serial; 0: a drop)
  };
  /// The dialog's Bet (or Remove Bets) for kind k, pressed in dialog `dialog` (0: none open).
  void requestPlacement(bool remove, int k, int dialog);
  /// The pending stack dropped on kind k's lit area.
  void dropPendingOn(int k);
  /// Serves the waiting placements from the front for as long as each can be served.
  void servePlacements();
  /// The table leaves the bet state: what waits is dropped, set-aside chips are pending again.
  void dropPlacements();
  /// The dice leave the hand: the queue is dropped, the pending stack flying to a kind is back at
  /// its place, a quick bet's coin in flight leaves its kind for pending, and a stake sliding to
  /// the bankroll after Remove Bets stays on its kind.
  void cutOffPlacements();
  /// Chips set aside for waiting placements (they count as pending).
  int waitingAmount() const;
  /// Ends a drag of the pending stack: it goes back to its waiting place.
  void endDrag();
  /// Hides every area highlight and the probe's sprite.
  void hideAllAreas();
  /// Moves the touch probe to a point in window points.
  void moveProbeTo(const engine::Point& p);

  /// The table as the rules and the player see it, read-only: tests and the scene dump read
  /// this instead of the fields below, so those can be renamed or regrouped freely.
  struct TableView {
    int state = kGameStateBet;                    ///< a GameState
    int balance = 0;                              ///< the bankroll
    int pending = 0;                              ///< chips taken from the bankroll and not yet on a kind
    int waiting = 0;                              ///< of those, the chips set aside for waiting placements
    int placementsWaiting = 0;                    ///< Bet, Remove Bets and drops waiting to be served
    std::array<int, kBetKindCount + 1> ledger{};  ///< the stake on each kind, by code (0 unused)
    bool pointOn = false;
    int point = 0;
    bool comePointOn = false;
    int comePoint = 0;
    bool settling = false;  ///< a payout or loss sequence runs
    bool paused = false;
    bool diceThrown = false;  ///< the dice left the hand (until the next pick-up)
    bool dragging = false;    ///< a finger holds the pending stack
    int leftFace = 0;         ///< faces of the last settled roll
    int rightFace = 0;
    int nextLeftFace = 0;  ///< faces the face timers drew last (what a roll settling now shows)
    int nextRightFace = 0;
    engine::Point throwSpeed;    ///< the throw's speed, points per frame
    engine::Point leftDieSpeed;  ///< each die's speed now, points per frame
    engine::Point rightDieSpeed;
    int losing = 0;           ///< the amount the lose stack shows
    int dialogKind = 0;       ///< the kind the dialog or a placement addresses (0: none)
    unsigned takingBack = 0;  ///< kinds (bit k) whose stake flies back after Remove Bets

    // Nodes on the table (null while not shown).
    const engine::Sprite* pendingStack = nullptr;
    const engine::Sprite* chipInFlight = nullptr;  ///< a rack chip or quick-bet coin in flight
    const engine::Sprite* loseStack = nullptr;
    const engine::Sprite* loseChipInFlight = nullptr;
    std::array<const engine::Sprite*, kBetKindCount + 1> stacks{};      ///< by kind code
    std::array<const engine::Sprite*, kBetKindCount + 1> highlights{};  ///< the bet areas, by kind code
    const DlgNode* dialog = nullptr;
    const engine::Sprite* bubble = nullptr;
    const engine::Sprite* pointPuck = nullptr;
    const engine::Sprite* rollCall = nullptr;  ///< the roll's call on its backing (its label is the child)
    const RollRecord* roll = nullptr;          ///< the record of the last roll shown in this visit (or null)
    const RollHistory* history = nullptr;      ///< the last rolls' records, oldest first
    /// The result labels on show, each with its kind, on their backings (the label is the child).
    std::vector<std::pair<int, const engine::Sprite*>> resultLabels;
    std::vector<const engine::Sprite*> historyEntries;  ///< the strip's entries, oldest first
    const engine::Sprite* historyRecord = nullptr;      ///< an entry's record, opened by a tap
    int historyOpen = -1;                               ///< the opened entry (-1: none)
    const engine::Sprite* expectedNote = nullptr;       ///< the meter's note, opened by a tap
    const engine::Sprite* leftDie = nullptr;            ///< the dice (their plain faces)
    const engine::Sprite* rightDie = nullptr;
    const engine::Sprite* leftLitFace = nullptr;
    const engine::Sprite* rightLitFace = nullptr;
    const engine::Sprite* leftTumble = nullptr;
    const engine::Sprite* rightTumble = nullptr;
    const engine::Sprite* diceRing = nullptr;  ///< the half ring the dice are thrown from
    const engine::Label* bankrollLabel = nullptr;
    const engine::Label* expectedMeter = nullptr;             ///< the expected net result of the stakes
    std::array<const engine::MenuItemImage*, 9> rackChips{};  ///< 1, 5, 25, 50, 75, 100, 500, 1000, 5000
    const engine::MenuItemImage* throwButton = nullptr;
    const engine::MenuItemImage* rebetButton = nullptr;
    const engine::MenuItemImage* cancelButton = nullptr;
    const engine::MenuItemImage* pauseButton = nullptr;
    const engine::Menu* pauseMenu = nullptr;  ///< the overlay's Resume and Main Menu
    const engine::MenuItemImage* resumeButton = nullptr;
    const engine::MenuItemImage* mainMenuButton = nullptr;
    const engine::MenuItemImage* stayButton = nullptr;        ///< shown beside Main Menu while it asks
    const engine::MenuItemImage* fullScreenButton = nullptr;  ///< the host's, on the pause panel
    const engine::Sprite* pauseMask = nullptr;
    const engine::Sprite* pausePanel = nullptr;  ///< the overlay's panel, holding its column
    const engine::MenuItemImage* statisticsButton = nullptr;
    const engine::Label* keysLabel = nullptr;  ///< the overlay's line of keys
    const engine::MenuItemToggle* fastSwitch = nullptr;
    const engine::Label* leaveQuestion = nullptr;  ///< shown while a Main Menu press waits for the next
    bool fastPayouts = false;
    const Lesson* lesson = nullptr;                           ///< the guided roll running on this table
    const GuidedOffer* offer = nullptr;                       ///< the guided roll's offer, while it shows
    const engine::Label* nextRoll = nullptr;                  ///< the next-roll line
    const engine::MenuItemImage* guidedRollButton = nullptr;  ///< on the pause overlay
    const engine::MenuItemToggle* nextRollSwitch = nullptr;
    bool nextRollOn = false;
    const engine::Sprite* felt = nullptr;  ///< the betting layout
    const engine::Sprite* rackBackground = nullptr;

    // Places, in window points.
    std::array<engine::Point, kBetKindCount + 1> spots{};  ///< each kind's stack spot, by code
    std::array<engine::Point, kBetKindCount + 1> dialogPlaces{};
    std::array<engine::Point, kBetKindCount + 1> bubblePlaces{};
    engine::Point diceHome;  ///< where the dice rest between rolls (their middle)
    engine::Point leftDieHome;
    engine::Point throwHandle;  ///< the middle of the dice in the hand (moves with the finger)
    engine::Point leftDieThrowPlace;
    engine::Point pendingPlace;      ///< the pending stack's waiting place
    engine::Point probe;             ///< the touch probe's body, in physics units
    const b2World* world = nullptr;  ///< the physics world: the border, the probe, the areas' bodies
  };
  TableView view() const;

  /// The table's part of the screen's controls (ScreenControls.h) and which part shows.
  void describeControls(ControlList& list);
  std::string screenPart() const;
  /// A roll said in words: the call, each kind's result, the point, the bankroll after it.
  static std::string rollAnnouncement(const RollRecord& roll, int bankroll);

 protected:
  explicit PlayLayer(bool lesson = false) : m_bLesson(lesson) {}

 private:
  // ---- state (zero at construction unless the creation sequence sets it); tests and the scene
  // dump read it through view() ----
  engine::Sprite* m_pBetTable = nullptr;
  engine::Point m_ptBankroll;
  float m_fBankrollRight = 0.f;  // the right edge of the bankroll box
  engine::Label* m_pCoinLabel = nullptr;
  int m_nCoinShown = 0;  // the bankroll the label shows (formatted again only when it changes)
  engine::Label* m_pExpectedLabel = nullptr;
  // The stakes and points the meter's figure is for (entry 0 of the stakes: 1 before the first).
  std::array<int, kBetKindCount + 1> m_nExpectedStakes{};
  std::array<int, 4> m_nExpectedPoints{};
  engine::Sprite* m_pCoinRackBg = nullptr;
  engine::Sprite* m_pToBet = nullptr;
  engine::Point m_ptTmpBet;
  engine::MenuItemImage* m_pCoinItems[9] = {};
  engine::Sprite* m_pPointPuck = nullptr;
  engine::Sprite* m_pDlgBubble = nullptr;
  engine::Point m_ptBetSpots[kBetKindCount + 1];
  engine::Sprite* m_pBetStacks[kBetKindCount + 1] = {};

  // Dice.
  engine::Sprite* m_pLDice = nullptr;
  engine::Sprite* m_pRDice = nullptr;
  engine::Sprite* m_pLDiceOn = nullptr;
  engine::Sprite* m_pRDiceOn = nullptr;
  engine::Sprite* m_pLDiceAni = nullptr;
  engine::Sprite* m_pRDiceAni = nullptr;
  engine::Sprite* m_pDiceRoll = nullptr;
  int m_nLDiceAni = 0;
  int m_nRDiceAni = 0;
  int m_nLDice = 0;
  int m_nRDice = 0;
  int m_nRandLDice = 0;
  int m_nRandRDice = 0;
  int m_nThrowRand = 0;
  engine::Point m_ptDice;
  engine::Point m_ptLDice;
  engine::Point m_ptRDice;
  engine::Point m_ptThrow;
  engine::Point m_ptThrowPrev;
  engine::Point m_ptLDiceThrow;
  engine::Point m_ptRDiceThrow;
  bool m_bDiceThrown = false;
  float m_fThrowVX = 0.f;
  float m_fThrowVY = 0.f;
  float m_fLDiceVX = 0.f;
  float m_fLDiceVY = 0.f;
  float m_fRDiceVX = 0.f;
  float m_fRDiceVY = 0.f;
  float m_fLDiceDecel = 0.f;
  float m_fRDiceDecel = 0.f;
  int m_nRollFrame = 0;
  float m_fDiceScale = 0.f;
  engine::MenuItemImage* m_pRemoveRollItem = nullptr;
  engine::MenuItemImage* m_pThrowRollItem = nullptr;

  // Play state and points.
  int m_nState = kGameStateBet;
  bool m_bPointOn = false;
  int m_nPoint = 0;
  bool m_bComePointOn = false;
  int m_nComePoint = 0;
  /// The kind (Come or Don't Come Bar) that set the come point: its stack sits on the number.
  int m_nComePointKind = 0;

  // Money on the table.
  int m_nTmpBet = 0;
  /// A payout or loss sequence runs: no kind is judged and nothing is booked until it ends.
  bool m_bAdding = false;
  /// The kind the quick-bet coin in flight was booked to (0 for a rack chip or no flight).
  int m_nFlightKind = 0;
  int m_nTmpBetCount = 0;
  int m_nLastTmpBetCount = 0;
  int m_nLoseCoin = 0;
  /// The kind whose payout is under way and not credited yet (0: none), and whether its stake
  /// was multiplied already.
  int m_nPayingKind = 0;
  bool m_bPayingMultiplied = false;
  engine::Point m_ptLoseCoin;
  engine::Sprite* m_pLoseCoin = nullptr;
  engine::Sprite* m_pTmpLoseCoin = nullptr;
  engine::Sprite* m_pTmpBetSprite = nullptr;
  engine::Sprite* m_pTempSprite = nullptr;

  // Touch.
  bool m_bSetBet = false;
  /// A finger holds the pending stack (from the touch that picked it up until it ends).
  bool m_bDragging = false;
  bool m_bTouchMoved = false;

  // Pause overlay (its parts are the PauseNode's).
  bool m_bPaused = false;
  PauseNode* m_pPause = nullptr;
  /// The overlay was shown as the table is (by the first frame step; then on every change).
  bool m_bPauseShown = false;
  engine::Sprite* m_pPauseMask = nullptr;
  engine::Sprite* m_pPauseBg = nullptr;
  engine::Menu* m_pPauseMenu = nullptr;
  engine::MenuItemImage* m_pPauseItem = nullptr;
  TextButton* m_pLabItem = nullptr;
  TextButton* m_pPlanSwitch = nullptr;
  std::unique_ptr<PlanBettor> m_pPlanBettor;
  Plan m_planToPlay;
  bool m_bPlanOn = false;
  bool m_bPlanPlaced = false;
  struct Replay {
    TableRecord::Table table;  // the player's, as the replay found it
    int coins = 0;
    bool fast = false;
    std::unique_ptr<PlanBettor> bettor;
    Plan plan;
    bool planOn = false;
    std::vector<std::pair<int, int>> dice;
    size_t next = 0;
    int64_t labFinal = 0;
  };
  std::unique_ptr<Replay> m_pReplay;
  bool m_bReplaying = false;
  long long m_nReplayFinal = 0;
  engine::MenuItemImage* m_pResumeItem = nullptr;
  engine::MenuItemImage* m_pMainMenuItem = nullptr;
  engine::MenuItemImage* m_pStayItem = nullptr;
  engine::MenuItemImage* m_pFullScreenItem = nullptr;
  /// The keyboard's help line on the pause overlay.
  engine::Label* m_pKeysLabel = nullptr;
  /// The new bankroll's notice was shown for the dead end the table is in.
  bool m_bNewBankrollOffered = false;
  engine::MenuItemImage* m_pStatisticsItem = nullptr;
  /// The Fast payouts switch (off, on) and its value.
  engine::MenuItemToggle* m_pFastItem = nullptr;
  bool m_bFastPayouts = false;
  /// A Main Menu press asked whether to leave the coins on the table (until the overlay closes).
  bool m_bLeaveAsked = false;
  engine::Label* m_pLeaveQuestion = nullptr;

  /// The roll being resolved was reported to TableStats (its first pass ran).
  bool m_bRollRecorded = false;
  /// The roll on show's decisions (valid from the dice's stop to the end of its resolution), the
  /// stakes they were made from, the next decision to run and the next pass.
  RollDecisions m_roll;
  bool m_bRollDecided = false;
  Stakes m_rollStakes{};
  int m_nRollNext = 0;
  int m_nRollPass = 0;
  /// The settled roll's call, while it shows; it fades once betting starts.
  engine::Sprite* m_pRollCall = nullptr;
  bool m_bRollCallFading = false;
  /// The last roll's record (m_bHaveRoll: one was made), the history, the labels on show, the
  /// strip, the opened record and the meter's note.
  RollRecord m_rollRecord;
  bool m_bHaveRoll = false;
  RollHistory m_history;
  std::vector<std::pair<int, engine::Sprite*>> m_resultLabels;
  std::vector<engine::Sprite*> m_historyEntries;
  engine::Sprite* m_pHistoryRecord = nullptr;
  int m_nHistoryOpen = -1;
  engine::Sprite* m_pExpectedNote = nullptr;
  /// The one-roll stakes the last roll settled, by kind; the Rebet button; the place in the
  /// resolution order of the next Rebet flight (-1: none running).
  std::array<int, kBetKindCount + 1> m_lastOneRoll{};
  std::array<int, kBetKindCount + 1> m_rebetStakes{};  ///< what the running Rebet places
  engine::MenuItemImage* m_pRebetItem = nullptr;
  int m_nRebetNext = -1;

  // Physics.
  b2World* m_pWorld = nullptr;
  PhysicsDebugDraw* m_pDebugDraw = nullptr;
  b2Body* m_pTempBody = nullptr;

  // Bet areas and the dialog.
  engine::Sprite* m_pBetAreas[kBetKindCount + 1] = {};
  /// Where a tap opens each kind's dialog (inside its outline only), found on first use.
  engine::Point m_areaTapPoints[kBetKindCount + 1];
  engine::Point areaTapPoint(int k);
  /// The bankroll the roll on show leaves (said when its resolution ends).
  int m_nSpokenBankroll = 0;
  engine::Point m_ptDlgPos[kBetKindCount + 1];
  engine::Point m_ptBubblePos[kBetKindCount + 1];
  DlgNode* m_pDlgNode = nullptr;
  /// Counts the dialogs opened; the open one's serial is this count.
  int m_nDialogSerial = 0;
  std::deque<Placement> m_placements;
  /// Kinds whose stake slides to the bankroll after Remove Bets (credited when it arrives).
  std::array<bool, kBetKindCount + 1> m_bRemoving{};

  // The guided roll and the next-roll line.
  bool m_bLesson = false;
  Lesson* m_pLesson = nullptr;
  GuidedOffer* m_pOffer = nullptr;
  engine::MenuItemImage* m_pGuidedItem = nullptr;
  engine::MenuItemToggle* m_pNextRollItem = nullptr;
  engine::Label* m_pNextRollWord = nullptr;  ///< the switch's word, "Next roll: on" or "...: off"
  bool m_bNextRoll = false;
  engine::Label* m_pNextRollLabel = nullptr;
  // The stakes and points the line is for (entry 0 of the stakes: 1 before the first).
  std::array<int, kBetKindCount + 1> m_nNextRollStakes{};
  PointState m_nextRollPoints;

  void pressCoin(int d, int rackIndex);
  bool canServe(const Placement& p) const;
  void serve(const Placement& p);
  void removeStake(int k);
  /// Takes the pending chips off the pending stack for a placement that waits; their stack goes
  /// to kind k's spot and rests there.
  engine::Sprite* setPendingAside(int k);
  /// Closes the dialog with this serial if it is the open one.
  void closeDialog(int dialog);
  void startPayout(int k);
  void startLoss(int k);
  /// Replaces a sprite slot: removes the old sprite and adds `file` at `pos` with z, scaled by g_rSMin.
  engine::Sprite* replaceSprite(engine::Sprite*& slot, const std::string& file, const engine::Point& pos, int z);
  void removeSprite(engine::Sprite*& slot);
};
