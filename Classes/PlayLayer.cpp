// PlayLayer.cpp - the table screen: creation sequence, art, rack, label, pause overlay, frame step,
// the keyboard and the new bankroll after every coin is lost.
#include "PlayLayer.h"

#include <algorithm>
#include <cmath>

#include "DlgNode.h"
#include "Game.h"
#include "GameSetting.h"
#include "MainMenuLayer.h"
#include "NoticeLayer.h"
#include "PauseNode.h"
#include "StatsLayer.h"
#include "StrategyLabLayer.h"
#include "TableFile.h"
#include "TableStats.h"
#include "TextButton.h"
#include "Tools.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Host.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/String.h"

using namespace engine;

namespace {

// The help line of the pause overlay.
const char* const kKeysHelp =
    "Keys:  Space pick up / throw the dice    Esc pause    1-9 chips    Enter Bet    Delete Remove Bets    R Rebet";

}  // namespace

Scene* PlayLayer::scene() {
  Scene* scene = Scene::create();
  if (PlayLayer* layer = PlayLayer::create()) scene->addChild(layer);
  return scene;
}

PlayLayer* PlayLayer::create(bool lesson) { return engine::initAndAutorelease(new PlayLayer(lesson)); }

bool PlayLayer::init() {
  if (!Layer::init()) return false;
  if (GameSetting::shared()->isEnableSound()) {
    Audio::shared().stopBackgroundMusic();
    Audio::shared().playBackgroundMusic("casino_ambience_vegas_paris_casino.mp3", true);
  }
  m_bPointOn = false;
  setTouchEnabled(true);
  setKeyboardEnabled(true);
  initPhysics();
  createTempBody();
  initVariable();
  initImages();
  initMenuItem();
  initLabel();
  createExpectedMeter();
  createPlist();
  m_bPaused = false;
  createPauseOverlay();
  createRemoveRollAndThrowRoll();
  createRebetButton();
  // The history strip: the rolls kept with the table's record.
  m_history = TableRecord::shared()->history();
  drawHistoryStrip();
  createLessonParts();
  // A game interrupted at the table (not left through Main Menu) comes back as it was.
  TableRecord::Table interrupted;
  if (!m_bLesson && TableRecord::shared()->takeInterrupted(interrupted)) restoreTable(interrupted);
  scheduleUpdate();
  schedule(&PlayLayer::getRandLDiceIndex, 0.3f);
  schedule(&PlayLayer::getRandRDiceIndex, 0.1f);
  return true;
}

PlayLayer::~PlayLayer() {
  // A replay gone with its table: the player's bankroll is the one stored, and storing resumes.
  if (m_pReplay) {
    g_nYourCoin = m_pReplay->coins;
    TableRecord::shared()->setStoring(true);
    TableStats::shared()->setRecording(true);
  }
  if (m_pWorld && m_pTempBody) m_pWorld->DestroyBody(m_pTempBody);
  m_pTempBody = nullptr;
  removeAllChildrenWithCleanup(true);
  delete m_pWorld;
  m_pWorld = nullptr;
  delete m_pDebugDraw;
  m_pDebugDraw = nullptr;
}

void PlayLayer::initVariable() {
  m_bSetBet = true;
  m_bTouchMoved = false;
  m_nRollFrame = 0;
  m_nTmpBetCount = 0;
  m_nTmpBet = 0;
  m_nState = kGameStateBet;
  m_ptDice = Point(100 * g_rX, 610 * g_rY);
  m_ptLDice = m_ptDice - Point(20 * g_rX, 0);
  m_ptRDice = m_ptDice + Point(20 * g_rX, 0);
  m_ptThrow = Point(g_winSize.width * 0.5f, 100 * g_rY);
  m_ptLDiceThrow = m_ptThrow - Point(20 * g_rX, 0);
  m_ptRDiceThrow = m_ptThrow + Point(20 * g_rX, 0);
  m_ptLoseCoin = Point(512 * g_rX - 384 * g_rSMin, 384 * g_rY + 108 * g_rSMin);
  // The bankroll the last table left (leaving credits payouts and stakes taken back), as the
  // settings' float holds it: the settings themselves may still carry an older record's until
  // the newer one is written.
  g_nYourCoin = GameSetting::asStored(g_nYourCoin);
  g_betType = 0;
  clearBetLedger();
  for (int k = 1; k <= kBetKindCount; ++k) {
    const table_layout::KindPlaces& kind = kindPlaces(k);
    m_ptDlgPos[k] = Point(kind.dialog.x * g_rX, kind.dialog.y * g_rY);
    m_ptBubblePos[k] = Point(kind.bubble.x * g_rX, kind.bubble.y * g_rY);
  }
}

void PlayLayer::initImages() {
  const float winW = g_winSize.width, winH = g_winSize.height;

  Sprite* bg = Sprite::create(Tools::imageName("Play_play_bg"));
  bg->setPosition(winW * 0.5f, winH * 0.5f);
  bg->setScaleX(g_rX);
  bg->setScaleY(g_rY);
  addChild(bg, -10);

  Sprite* te = Sprite::create(Tools::imageName("Play_play_te"));
  te->setPosition(winW * 0.5f, winH * 0.5f);
  te->setScaleX(g_rX);
  te->setScaleY(g_rY);
  addChild(te, -10);

  Sprite* bankroll = Sprite::create(Tools::imageName("Play_bankroll"));
  const Size b = bankroll->getContentSize();
  bankroll->setPosition((b.width * 0.5f + 20) * g_rX, (768 - (b.height * 0.5f + 3)) * g_rY);
  bankroll->setScale(g_rSMin);
  addChild(bankroll, -10);
  m_ptBankroll = bankroll->getPosition();
  m_fBankrollRight = m_ptBankroll.x + 0.5f * b.width * g_rSMin;

  m_pBetTable = Sprite::create(Tools::imageName("Play_Bet"));
  m_pBetTable->setPosition(winW * 0.5f, winH * 0.5f);
  m_pBetTable->setScale(g_rSMin);
  addChild(m_pBetTable, 1);

  m_pDlgBubble = Sprite::create(Tools::imageName("dlg_bubble"));
  m_pDlgBubble->setPosition(-100, -100);
  m_pDlgBubble->setScale(g_rSMin);
  addChild(m_pDlgBubble, 3);

  m_pCoinRackBg = Sprite::create(Tools::imageName("Play_Bet buttons_ba"));
  m_pCoinRackBg->setPosition(512 * g_rX - 40 * g_rSMin, 30 * g_rY);
  m_pCoinRackBg->setScale(g_rSMin);
  addChild(m_pCoinRackBg, 1);

  m_pPointPuck = Sprite::create(Tools::imageName("Play_OFF"));
  m_pPointPuck->setPosition(static_cast<float>(winW * 0.25), static_cast<float>(winH * 0.87));
  m_pPointPuck->setScale(g_rSMin);
  addChild(m_pPointPuck, 3);  // above the stacks: a stake on the point's number leaves it in sight

  m_pToBet = Sprite::create(Tools::imageName("Play_to bet"));
  m_pToBet->setPosition(512 * g_rX + 225 * g_rSMin, 384 * g_rY - 349 * g_rSMin);
  m_pToBet->setScale(g_rSMin);
  addChild(m_pToBet, 1);
  m_ptTmpBet = Point(m_pToBet->getPositionX(), m_pToBet->getPositionY() - 5 * g_rY);

  // Bet spots, from the felt's edges.
  const Size felt = m_pBetTable->getContentSize();
  const Point c = m_pBetTable->getPosition();
  const float K = c.x - 0.5f * felt.width * g_rSMin;
  const float T = c.y + 0.5f * felt.height * g_rSMin;
  for (int k = 1; k <= kBetKindCount; ++k)
    m_ptBetSpots[k] = Point(K + kindPlaces(k).spot.a * g_rSMin, T - kindPlaces(k).spot.b * g_rY);
  m_ptBetSpots[kBetPassLine].y = T - (384 * g_rY + 68 * g_rSMin);

  createDiceLbody();
  createDiceRbody();
  createDiceRoll();
  m_nLDiceAni = 1;
  m_nRDiceAni = 5;
  m_nLDice = 4;
  m_nRDice = 5;

  m_pLDiceAni = Sprite::create(Tools::imageName("Play_Dice_ani3"));
  m_pLDiceAni->setPosition(m_pLDice->getPosition());
  m_pLDiceAni->setScale(g_rSMin);
  addChild(m_pLDiceAni, 5);
  m_pLDiceAni->setVisible(false);
  m_pRDiceAni = Sprite::create(Tools::imageName("Play_Dice_ani6"));
  m_pRDiceAni->setPosition(m_pRDice->getPosition());
  m_pRDiceAni->setScale(g_rSMin);
  addChild(m_pRDiceAni, 5);
  m_pRDiceAni->setVisible(false);
}

void PlayLayer::initMenuItem() {
  const float winW = g_winSize.width, winH = g_winSize.height;

  MenuItemImage* pause = MenuItemImage::create(Tools::imageName("Play_btn_pause1"), Tools::imageName("Play_btn_pause2"),
                                               this, &PlayLayer::onClickPause);
  const Size p = pause->getContentSize();
  pause->setPosition(winW - 10 * g_rX - 0.5f * p.width, winH - (0.5f * p.height + 10) * g_rY);
  pause->setScale(g_rSMin);
  m_pPauseItem = pause;
  Menu* pauseMenu = Menu::create({pause});
  pauseMenu->setPosition(0, 0);
  addChild(pauseMenu, 1);

  using Handler = void (PlayLayer::*)(Ref*);
  static const Handler kHandlers[table_layout::kChipCount] = {
      &PlayLayer::onClickCoin1,   &PlayLayer::onClickCoin5,    &PlayLayer::onClickCoin25,
      &PlayLayer::onClickCoin50,  &PlayLayer::onClickCoin75,   &PlayLayer::onClickCoin100,
      &PlayLayer::onClickCoin500, &PlayLayer::onClickCoin1000, &PlayLayer::onClickCoin5000};
  std::vector<MenuItem*> rack;
  float x = 512 * g_rX + 225 * g_rSMin - 65 * g_rSMin;
  for (int i = 0; i < table_layout::kChipCount; ++i) {
    const std::string picture = Tools::imageName(format("Play_Bet button_%d", table_layout::kChipValues[i]));
    MenuItemImage* chip = MenuItemImage::create(picture, picture, this, kHandlers[i]);
    if (i > 0) x = x - chip->getContentSize().width * g_rSMin - 3 * g_rX;
    chip->setPosition(x, 30 * g_rY);
    chip->setScale(g_rSMin);
    m_pCoinItems[i] = chip;
    rack.push_back(chip);
  }
  Menu* rackMenu = Menu::create(rack);
  rackMenu->setPosition(0, 0);
  addChild(rackMenu, 1);
}

void PlayLayer::initLabel() {
  m_nCoinShown = g_nYourCoin;
  m_pCoinLabel = Label::create(format("%d", m_nCoinShown), "Arial Rounded MT Bold", 20 * g_rSMin);
  m_pCoinLabel->setPosition(m_ptBankroll + Point(40 * g_rX, 4 * g_rY));
  addChild(m_pCoinLabel, 2);
}

// ---- pause overlay ----

void PlayLayer::createPauseOverlay() {
  m_bPaused = false;
  m_pPause = PauseNode::create();
  addChild(m_pPause, 20);
  m_pPauseMask = m_pPause->mask();
  m_pPauseBg = m_pPause->panel();
  m_pPauseMenu = m_pPause->menu();

  // The column, top to bottom: the Fast payouts switch (it shows the stored choice), the question
  // a Main Menu press asks when coins are on the table, Main Menu, Resume and Statistics. The
  // buttons are added in the order the menu has always held them.
  auto call = [this](void (PlayLayer::*handler)(Ref*)) {
    return [this, handler](Ref* sender) { (this->*handler)(sender); };
  };
  m_pMainMenuItem =
      m_pPause->addButton(Tools::imageName("Pause_btn_main menu1"), Tools::imageName("Pause_btn_main menu2"),
                          call(&PlayLayer::onClickMainMenu), -1, 77);
  m_pResumeItem = m_pPause->addButton(Tools::imageName("Pause_btn_resume1"), Tools::imageName("Pause_btn_resume2"),
                                      call(&PlayLayer::onClickResume), -1, 120);
  m_pStatisticsItem =
      m_pPause->addButton(Tools::imageName("Pause_btn_statistics1"), Tools::imageName("Pause_btn_statistics2"),
                          call(&PlayLayer::onClickStatistics), -1, 136);
  m_bFastPayouts = TableFile::shared()->fastPayouts();
  m_pFastItem = m_pPause->addSwitch(Tools::imageName("Pause_btn_fast_off"), Tools::imageName("Pause_btn_fast_on"),
                                    m_bFastPayouts, call(&PlayLayer::onClickFastPayouts), 0, 0);
  const float F = 20 * g_rSMin;
  m_pLeaveQuestion = m_pPause->addLine(" ", F * 4 / 5, Color3B(240, 150, 120), 1, 67);
  // The keyboard's help, on the mask below the panel, in a size the loading screen rasterised;
  // shown once a key has been pressed.
  m_pKeysLabel = m_pPause->setKeysLine(kKeysHelp, F * 4 / 5, Color3B(251, 244, 220));
  // Shown as the first frame step finds the table (refreshPause).
}

void PlayLayer::refreshPause() {
  m_pPause->show(m_bPaused, Director::shared().keyboardUsed());
  m_pLeaveQuestion->setVisible(m_bPaused && m_bLeaveAsked);
  layOutLeaveQuestion();
  if (m_bPaused) showFullScreenControl(true);
  if (m_bPaused) showLabButtons();
}

void PlayLayer::onClickPause(Ref*) {
  m_bPaused = true;
  endDrag();  // touches are ignored while paused: the held stack would stay where the finger was
  play_effect(nullptr);
  refreshPause();
}

void PlayLayer::onClickResume(Ref*) {
  m_bPaused = false;
  m_bLeaveAsked = false;
  play_effect(nullptr);
  refreshPause();
}

void PlayLayer::onClickStay(Ref*) {
  m_bLeaveAsked = false;
  play_effect(nullptr);
  refreshPause();
}

// The Main Menu row: one button, or (while the question is open) Main Menu and Stay side by side,
// each a little smaller so that both keep inside the panel. Stay joins the pause menu the first
// time the question is asked.
void PlayLayer::layOutLeaveQuestion() {
  const float centreX = g_winSize.width * 0.5f;
  const bool asked = m_bPaused && m_bLeaveAsked;
  if (!m_pStayItem && !asked) return;
  if (!m_pStayItem) {
    m_pStayItem = MenuItemImage::create(Tools::imageName("Pause_btn_stay1"), Tools::imageName("Pause_btn_stay2"), this,
                                        &PlayLayer::onClickStay);
    m_pPauseMenu->addChild(m_pStayItem);
  }
  // The column's scale for its rows (less than full size when many rows press it together).
  const float row = m_pResumeItem->getScaleX();
  const float scale = asked ? 0.78f * row : row;
  const float half = 104 * g_rSMin;
  const float y = m_pMainMenuItem->getPosition().y;
  m_pMainMenuItem->setScale(scale);
  m_pMainMenuItem->setPosition(asked ? centreX - half : centreX, y);
  m_pStayItem->setScale(scale);
  m_pStayItem->setPosition(centreX + half, y);
  m_pStayItem->setVisible(asked);
}

// The host's full-screen control, on the panel's lower right corner beside Statistics, while the
// host has one for the game to show (game::setFullScreenControl).
void PlayLayer::showFullScreenControl(bool paused) {
  const bool wanted = paused && static_cast<bool>(game::fullScreenControl());
  if (!m_pFullScreenItem) {
    if (!wanted) return;
    m_pFullScreenItem =
        MenuItemImage::create(Tools::imageName("Pause_btn_fullscreen1"), Tools::imageName("Pause_btn_fullscreen2"),
                              this, &PlayLayer::onClickFullScreen);
    const Size panel = m_pPauseBg->getContentSize();
    const Point corner =
        m_pPauseBg->getPosition() + Point(0.5f * panel.width - 44, -0.5f * panel.height + 44) * g_rSMin;
    m_pFullScreenItem->setPosition(corner);
    m_pFullScreenItem->setScale(g_rSMin);
    m_pPauseMenu->addChild(m_pFullScreenItem);
  }
  m_pFullScreenItem->setVisible(wanted);
}

void PlayLayer::onClickFullScreen(Ref*) {
  play_effect(nullptr);
  if (const std::function<void()>& go = game::fullScreenControl()) go();
}

void PlayLayer::onClickFastPayouts(Ref*) {
  play_effect(nullptr);
  m_bFastPayouts = m_pFastItem->getSelectedIndex() == 1;
  TableFile::shared()->setFastPayouts(m_bFastPayouts);
}

int PlayLayer::coinsOnTable() const {
  // What leaving forfeits: the pending chips and the stakes the roll on show leaves standing (what
  // it pays is credited, and stakes flying back after Remove Bets come back).
  const TableRecord::Table t = tableNow();
  std::array<int, kBetKindCount + 1> stakes = t.stakes;
  if (t.payingKind) stakes[t.payingKind] = 0;
  if (t.state == kGameStateResult) {
    // What the roll on show leaves standing once its decisions have all run.
    if (m_bRollDecided) {
      stakes = m_roll.standing;
    } else {
      PointState points;
      points.pointOn = t.pointOn;
      points.point = t.point;
      points.comePointOn = t.comePointOn;
      points.comePoint = t.comePoint;
      RollDecisions roll;
      decideRoll(stakes, points, t.left, t.right, roll);
      stakes = roll.standing;
    }
  }
  long long coins = t.pending;
  for (int k = 1; k <= kBetKindCount; ++k)
    if (!m_bRemoving[k]) coins += stakes[k];
  return static_cast<int>(std::min<long long>(coins, 2147483647LL));
}

double PlayLayer::paced(double seconds) const { return m_bFastPayouts ? seconds / 3 : seconds; }

void PlayLayer::onClickStatistics(Ref*) {
  play_effect(nullptr);
  StatsLayer::show();
}

void PlayLayer::showLabButtons() {
  // Made the first time the panel shows (the table's first frames build nothing they do not need).
  if (!m_pLabItem) {
    m_pLabItem = TextButton::create("STRATEGY LAB", 200 * g_rSMin, 36 * g_rSMin, 16 * g_rSMin, Color3B(46, 92, 66),
                                    [this] { onClickStrategyLab(nullptr); });
    m_pPause->addItem(m_pLabItem, 36, -1, 0);  // below Statistics
  }
  if (m_pPlanBettor && !m_pPlanSwitch) createPlanSwitch();
  if (m_pPlanSwitch) m_pPlanSwitch->setVisible(m_pPlanBettor && !m_bLeaveAsked);
}

void PlayLayer::onClickStrategyLab(Ref*) {
  play_effect(nullptr);
  StrategyLabLayer::show(g_nYourCoin);
}

void PlayLayer::onClickMainMenu(Ref* sender) {
  // With coins on the table the first press asks; the next one leaves.
  const int coins = coinsOnTable();
  if (coins > 0 && !m_bLeaveAsked) {
    play_effect(nullptr);
    m_bLeaveAsked = true;
    m_pLeaveQuestion->setString(coins == 1 ? std::string("Leave the table? The 1 coin on it is lost.")
                                           : format("Leave the table? The %d coins on it are lost.", coins));
    refreshPause();
    return;
  }
  leaveTable(sender);
}

void PlayLayer::leaveTable(Ref*) {
  play_effect(nullptr);
  endReplay(false);  // the player's own table is the one left
  // Coins already credited (for example by a payout that finished during the pause) are kept, and
  // so is what the roll on show pays: it is credited now. The stakes left on the table and the
  // pending amount are forfeited; the record keeps the empty table with the bankroll, written
  // through like a roll's change of state: once the player is at the menu, no interruption may
  // bring back the stakes given up, nor take back what leaving credited.
  settleShownRollAtOnce();
  forfeitTable();
  saveTable(true);
  Director::shared().replaceScene(MainMenuLayer::scene());
}

// ---- the frame step ----

void PlayLayer::update(float dt) {
  // 1. Pause. The overlay is shown and hidden as the table pauses and resumes; the first step
  // shows it as the table is, and a key pressed or the host's full-screen control coming or going
  // meanwhile shows it again.
  const bool fullScreenWanted = static_cast<bool>(game::fullScreenControl());
  if (!m_bPauseShown || (m_bPaused && (m_pPause->keysLineShown() != Director::shared().keyboardUsed() ||
                                       fullScreenWanted != (m_pFullScreenItem && m_pFullScreenItem->isVisible())))) {
    m_bPauseShown = true;
    refreshPause();
  }
  if (m_bPaused) return;
  m_bLeaveAsked = false;

  // 2. The random value the throw button aims with.
  m_nThrowRand = Random::nextInt();

  // 3. Physics, and the sprites of the bodies follow them.
  m_pWorld->Step(dt, 8, 1);
  for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext()) {
    auto* sprite = reinterpret_cast<Sprite*>(body->GetUserData().pointer);
    if (!sprite) continue;
    sprite->setPosition(body->GetPosition().x * kPTMRatio, body->GetPosition().y * kPTMRatio);
    sprite->setRotation(-(body->GetAngle() * 57.29578f));
  }

  // 4-6. The dialog's requests and the bubble.
  serveDialogRequests();
  if (!m_pDlgNode && m_pDlgBubble) removeSprite(m_pDlgBubble);

  // 7. Bankroll label (formatted when the bankroll changed).
  if (g_nYourCoin != m_nCoinShown) {
    m_nCoinShown = g_nYourCoin;
    m_pCoinLabel->setString(format("%d", m_nCoinShown));
  }
  refreshExpectedMeter();
  if (m_bRollCallFading && m_pRollCall) {
    // Betting started: the call fades out in a third of a second.
    const int opacity = static_cast<int>(m_pRollCall->getOpacity()) - static_cast<int>(dt * 600);
    if (opacity <= 0) {
      hideRollCall();
    } else {
      // The backing thins out; the words go towards the felt's green with it.
      m_pRollCall->setOpacity(static_cast<uint8_t>(opacity));
      const float t = 1.f - static_cast<float>(opacity) / 200.f;
      auto mix = [t](int from, int to) { return static_cast<uint8_t>(static_cast<float>(from) + (to - from) * t); };
      for (Node* child : m_pRollCall->getChildren())
        if (auto* label = dynamic_cast<Label*>(child))
          label->setColor(Color3B(mix(233, 30), mix(185, 100), mix(73, 45)));
    }
  }

  // 8. Betting.
  if (m_nState == kGameStateBet) {
    m_pDiceRoll->setVisible(false);
    m_pCoinRackBg->setVisible(true);
    m_pToBet->setVisible(true);
    for (MenuItemImage* item : m_pCoinItems) item->setVisible(true);
    if (m_pTempSprite) m_pTempSprite->setVisible(true);
    if (m_pTmpBetSprite) m_pTmpBetSprite->setVisible(true);
    if (m_pThrowRollItem->isVisible()) m_pThrowRollItem->setVisible(false);
    if (m_pRemoveRollItem->isVisible()) m_pRemoveRollItem->setVisible(false);
    m_ptThrow = Point(g_winSize.width / 2, 100 * g_rY);
    m_ptLDiceThrow = m_ptThrow - Point(20 * g_rX, 0);
    m_ptRDiceThrow = m_ptThrow + Point(20 * g_rX, 0);
  }

  // 9. Rolling.
  if (m_nState == kGameStateRoll) {
    m_pDiceRoll->setVisible(true);
    m_pCoinRackBg->setVisible(false);
    m_pToBet->setVisible(false);
    for (MenuItemImage* item : m_pCoinItems) item->setVisible(false);
    if (m_pTempSprite) m_pTempSprite->setVisible(false);
    if (m_pTmpBetSprite) m_pTmpBetSprite->setVisible(false);
    if (!m_pThrowRollItem->isVisible()) m_pThrowRollItem->setVisible(true);
    if (!m_pRemoveRollItem->isVisible()) m_pRemoveRollItem->setVisible(true);
    if (!m_bDiceThrown) {
      m_pLDice->setPosition(m_ptLDiceThrow);
      m_pRDice->setPosition(m_ptRDiceThrow);
    } else {
      // Fast payouts: the tumble runs three of its steps a frame (up to the settle).
      for (int i = 0, steps = m_bFastPayouts ? 3 : 1; i < steps && m_nState == kGameStateRoll; ++i) rollStep();
    }
  }

  // 10. Resolving (also in the frame the dice settled).
  if (m_nState == kGameStateResult) {
    m_pDiceRoll->setVisible(false);
    for (MenuItemImage* item : m_pCoinItems) item->setVisible(false);
    if (m_pTempSprite) m_pTempSprite->setVisible(false);
    if (m_pLDiceOn) m_pLDiceOn->setVisible(true);
    if (m_pRDiceOn) m_pRDiceOn->setVisible(true);
    addingCoin();
  }

  // 10b. A lab plan's bets for the next throw (Play it), and a replay's next throw.
  servePlan();
  serveReplay();

  // 11. Faces for the state as it is now.
  if (m_nState == kGameStateBet) {
    for (auto [die, lit] : {std::pair<Sprite*, Sprite*>(m_pLDice, m_pLDiceOn), {m_pRDice, m_pRDiceOn}}) {
      if (!die || !lit) continue;
      lit->setPosition(die->getPosition());
      die->setVisible(false);
      lit->setVisible(true);
    }
  } else if (m_nState == kGameStateRoll) {
    for (auto [die, lit] : {std::pair<Sprite*, Sprite*>(m_pLDice, m_pLDiceOn), {m_pRDice, m_pRDiceOn}}) {
      if (!die || !lit) continue;
      lit->setPosition(die->getPosition());
      die->setVisible(true);
      lit->setVisible(false);
    }
  }

  // 12. The lit faces follow the dice (while they slide home after a roll).
  if (m_pLDice && m_pLDiceOn) m_pLDiceOn->setPosition(m_pLDice->getPosition());
  if (m_pRDice && m_pRDiceOn) m_pRDiceOn->setPosition(m_pRDice->getPosition());

  // Rebet: its next flight, and its button while it can start.
  serveRebet();
  m_pRebetItem->setVisible(canRebet());
  refreshNextRollLine();

  // 13. Every coin lost: the notice of a new bankroll, once each time it happens.
  if (!isOutOfCoins()) {
    m_bNewBankrollOffered = false;
  } else if (!m_bNewBankrollOffered) {
    m_bNewBankrollOffered = true;
    offerNewBankroll();
  }

  // 14. Store the balance with the table (the frame of a throw and the frame a roll shows wait
  // until it is written, see TableRecord::save); a guided roll stores nothing.
  if (!m_bLesson) saveTable(false);
}

// ---- a dead end ----

const char* const kNewBankrollTitle = "Out of Coins";
const char* const kNewBankrollText = "You have lost every coin. OK starts a new bankroll of 20000.";

bool PlayLayer::isOutOfCoins() const {
  if (m_bReplaying) return false;  // a replay's coins are not the player's
  if (g_nYourCoin > 0 || m_nTmpBet > 0 || m_nState != kGameStateBet || m_bAdding) return false;
  if (!m_placements.empty()) return false;
  if (m_pTempSprite || m_nFlightKind || m_nLoseCoin > 0) return false;
  for (int k = 1; k <= kBetKindCount; ++k)
    if (*betCounter(k) > 0) return false;
  return true;
}

void PlayLayer::offerNewBankroll() {
  // The handler may run after this screen has gone (a page's box closed later): it touches only
  // the balance, the store and the sound, never the table.
  NoticeLayer::showOwn(kNewBankrollTitle, kNewBankrollText, [] {
    if (g_nYourCoin > 0) return;  // coins came back meanwhile
    g_nYourCoin = GameSetting::kFirstStartCoins;
    GameSetting::shared()->saveCoins();
    if (GameSetting::shared()->isEnableSound()) Audio::shared().playEffect("addingCoin.mp3");
  });
}

// ---- the keyboard ----

bool PlayLayer::keyPressed(Key key) {
  Director& director = Director::shared();
  auto press = [&director](MenuItem* item) { director.pressItem(item); };
  // A replay plays itself: only the pause overlay's keys work meanwhile.
  if (m_bReplaying && !m_bPaused && key != Key::Escape) return true;
  switch (key) {
    case Key::Space:
      // The finger on the dice at rest, or the Throw button.
      if (m_nState == kGameStateBet)
        director.pressAt(m_ptDice);
      else
        press(m_pThrowRollItem);
      break;
    case Key::Escape:
      press(m_bPaused ? m_pResumeItem : m_pPauseItem);
      break;
    case Key::Enter:
      if (m_pDlgNode) press(m_pDlgNode->m_pBetItem);
      break;
    case Key::Delete:
      if (m_pDlgNode) press(m_pDlgNode->m_pRemoveItem);
      break;
    case Key::R:
      press(m_pRebetItem);
      break;
    default:
      if (const int digit = keyDigit(key)) press(m_pCoinItems[digit - 1]);
      break;
  }
  return true;
}

void PlayLayer::draw(Renderer& renderer) {
  Layer::draw(renderer);
  if (!m_pWorld || !m_pDebugDraw) return;
  renderer.pushMatrix();
  m_pDebugDraw->setRenderer(&renderer);
  m_pWorld->DebugDraw();
  m_pDebugDraw->setRenderer(nullptr);
  renderer.popMatrix();
}

// ---- helpers shared by the table's files ----

Sprite* PlayLayer::replaceSprite(Sprite*& slot, const std::string& file, const Point& pos, int z) {
  removeSprite(slot);
  slot = Sprite::create(file);
  slot->setPosition(pos);
  slot->setScale(g_rSMin);
  addChild(slot, z);
  return slot;
}

void PlayLayer::removeSprite(Sprite*& slot) {
  if (!slot) return;
  slot->removeFromParentAndCleanup(true);
  slot = nullptr;
}

PlayLayer::TableView PlayLayer::view() const {
  TableView v;
  v.state = m_nState;
  v.balance = g_nYourCoin;
  v.waiting = waitingAmount();
  v.pending = addCoinsCapped(m_nTmpBet, v.waiting);
  v.placementsWaiting = static_cast<int>(m_placements.size());
  for (int k = 1; k <= kBetKindCount; ++k) v.ledger[k] = *betCounter(k);
  v.pointOn = m_bPointOn;
  v.point = m_nPoint;
  v.comePointOn = m_bComePointOn;
  v.comePoint = m_nComePoint;
  v.settling = m_bAdding;
  v.paused = m_bPaused;
  v.diceThrown = m_bDiceThrown;
  v.dragging = m_bDragging;
  v.leftFace = m_nLDice;
  v.rightFace = m_nRDice;
  v.nextLeftFace = m_nRandLDice;
  v.nextRightFace = m_nRandRDice;
  v.throwSpeed = Point(m_fThrowVX, m_fThrowVY);
  v.leftDieSpeed = Point(m_fLDiceVX, m_fLDiceVY);
  v.rightDieSpeed = Point(m_fRDiceVX, m_fRDiceVY);
  v.losing = m_nLoseCoin;
  v.dialogKind = g_betType;
  for (int k = 1; k <= kBetKindCount; ++k)
    if (m_bRemoving[k]) v.takingBack |= 1u << k;

  v.pendingStack = m_pTmpBetSprite;
  v.chipInFlight = m_pTempSprite;
  v.loseStack = m_pLoseCoin;
  v.loseChipInFlight = m_pTmpLoseCoin;
  for (int k = 0; k <= kBetKindCount; ++k) {
    v.stacks[k] = m_pBetStacks[k];
    v.highlights[k] = m_pBetAreas[k];
    v.spots[k] = m_ptBetSpots[k];
    v.dialogPlaces[k] = m_ptDlgPos[k];
    v.bubblePlaces[k] = m_ptBubblePos[k];
  }
  v.dialog = m_pDlgNode;
  v.bubble = m_pDlgBubble;
  v.pointPuck = m_pPointPuck;
  v.rollCall = m_pRollCall;
  v.roll = m_bHaveRoll ? &m_rollRecord : nullptr;
  v.history = &m_history;
  for (const auto& [kind, label] : m_resultLabels) v.resultLabels.emplace_back(kind, label);
  v.historyEntries.assign(m_historyEntries.begin(), m_historyEntries.end());
  v.historyRecord = m_pHistoryRecord;
  v.historyOpen = m_nHistoryOpen;
  v.expectedNote = m_pExpectedNote;
  v.leftDie = m_pLDice;
  v.rightDie = m_pRDice;
  v.leftLitFace = m_pLDiceOn;
  v.rightLitFace = m_pRDiceOn;
  v.leftTumble = m_pLDiceAni;
  v.rightTumble = m_pRDiceAni;
  v.diceRing = m_pDiceRoll;
  v.bankrollLabel = m_pCoinLabel;
  v.expectedMeter = m_pExpectedLabel;
  for (int i = 0; i < 9; ++i) v.rackChips[i] = m_pCoinItems[i];
  v.throwButton = m_pThrowRollItem;
  v.rebetButton = m_pRebetItem;
  v.cancelButton = m_pRemoveRollItem;
  v.pauseButton = m_pPauseItem;
  v.pauseMenu = m_pPauseMenu;
  v.resumeButton = m_pResumeItem;
  v.stayButton = m_pStayItem && m_pStayItem->isVisible() ? m_pStayItem : nullptr;
  v.fullScreenButton = m_pFullScreenItem && m_pFullScreenItem->isVisible() ? m_pFullScreenItem : nullptr;
  v.pauseMask = m_pPauseMask;
  v.pausePanel = m_pPauseBg;
  v.statisticsButton = m_pStatisticsItem;
  v.mainMenuButton = m_pMainMenuItem;
  v.keysLabel = m_pKeysLabel;
  v.fastSwitch = m_pFastItem;
  v.leaveQuestion = m_bPaused && m_bLeaveAsked ? m_pLeaveQuestion : nullptr;
  v.fastPayouts = m_bFastPayouts;
  v.lesson = m_pLesson;
  v.offer = m_pOffer;
  v.nextRoll = m_pNextRollLabel;
  v.guidedRollButton = m_pGuidedItem;
  v.nextRollSwitch = m_pNextRollItem;
  v.nextRollOn = m_bNextRoll;
  v.felt = m_pBetTable;
  v.rackBackground = m_pCoinRackBg;

  v.diceHome = m_ptDice;
  v.leftDieHome = m_ptLDice;
  v.throwHandle = m_ptThrow;
  v.leftDieThrowPlace = m_ptLDiceThrow;
  v.pendingPlace = m_ptTmpBet;
  v.world = m_pWorld;
  if (m_pTempBody) v.probe = Point(m_pTempBody->GetPosition().x, m_pTempBody->GetPosition().y);
  return v;
}
