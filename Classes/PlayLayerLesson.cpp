// PlayLayerLesson.cpp - the table's side of the guided roll (its offer, the table it runs on, its
// end) and the next-roll line with its switch.
#include <functional>

#include "GameSetting.h"
#include "Lesson.h"
#include "MainMenuLayer.h"
#include "PauseNode.h"
#include "PlayLayer.h"
#include "TableFile.h"
#include "TableRecord.h"
#include "TableStats.h"
#include "Tools.h"
#include "engine/Director.h"
#include "engine/String.h"

using namespace engine;

namespace {

// The real bankroll while a guided roll plays on its own.
int s_realCoins = 0;

const Color3B kIvory(251, 244, 220);

void stopEverything(Node* node) {
  node->stopAllActions();
  node->unscheduleUpdate();
  node->unscheduleAllTimers();
  for (Node* child : node->getChildren()) stopEverything(child);
}

// The faces of a total the easy way (never a pair), or a pair only where there is no other.
void easyFaces(int total, int& left, int& right) {
  left = total <= 7 ? 1 : total - 6;
  right = total - left;
  if (left == right && total != 2 && total != 12) ++left, --right;
}

std::string signedCoins(long long n) { return n > 0 ? format("+%lld", n) : format("%lld", n); }

}  // namespace

std::string nextRollLine(const Stakes& stakes, const PointState& points) {
  bool any = false;
  for (int k = 1; k <= kBetKindCount; ++k) any = any || stakes[k] > 0;
  if (!any) return std::string();
  RollDecisions seven, other;
  decideRoll(stakes, points, 3, 4, seven);
  const int total = points.pointOn ? points.point : 2;
  int left = 0, right = 0;
  easyFaces(total, left, right);
  decideRoll(stakes, points, left, right, other);
  return format("A 7 now: %s. A %d: %s.", signedCoins(seven.net).c_str(), total, signedCoins(other.net).c_str());
}

// ---- the offer ----

GuidedOffer* GuidedOffer::create(PlayLayer* table) { return initAndAutorelease(new GuidedOffer(table)); }

bool GuidedOffer::init() {
  if (!Node::init()) return false;
  const float W = g_winSize.width, H = g_winSize.height;
  const float s = g_rSMin;
  Sprite* panel = Sprite::create(Tools::imageName("Notice_ba"));
  panel->setPosition(W * 0.5f, H * 0.56f);
  panel->setScale(s);
  addChild(panel, 0);
  const float top = panel->getPositionY() + 125 * s;
  Label* question = Label::create("First time at this table? Play a guided roll", "Arial Rounded MT Bold", 20 * s);
  question->setColor(Color3B(233, 185, 73));
  // In the panel's title row, above its gold divider (as a notice's title stands).
  question->setPosition(W * 0.5f, top - 44 * s);
  const float room = 440 * s, width = question->getContentSize().width;
  if (width > room) question->setScale(room / width);
  addChild(question, 1);
  m_pQuestion = question;
  m_pYes = wordButton("Yes", s * 0.8f, [this](Ref*) { answer(true); });
  m_pNo = wordButton("No", s * 0.8f, [this](Ref*) { answer(false); });
  m_pYes->setScale(s * 0.8f);
  m_pNo->setScale(s * 0.8f);
  m_pYes->setPosition(W * 0.5f - 95 * s, top - 170 * s);
  m_pNo->setPosition(W * 0.5f + 95 * s, top - 170 * s);
  Menu* menu = Menu::create({m_pYes, m_pNo});
  menu->setPosition(0, 0);
  addChild(menu, 2);
  return true;
}

bool GuidedOffer::claimTouch(Touch*) {
  // Its buttons' menu took the touches on them; any other means the player plays on.
  m_table->closeGuidedOffer();
  return false;
}

void GuidedOffer::answer(bool yes) {
  play_effect(nullptr);
  TableFile::shared()->setGuidedRollAnswered(yes);
  PlayLayer* table = m_table;
  table->closeGuidedOffer();
  if (yes) table->startGuidedRoll();
}

// ---- the table's side ----

Scene* PlayLayer::lessonScene() {
  Scene* scene = Scene::create();
  if (PlayLayer* layer = PlayLayer::create(true)) scene->addChild(layer);
  return scene;
}

Scene* PlayLayer::sceneOfferingGuidedRoll() {
  Scene* scene = PlayLayer::scene();
  if (!scene->getChildren().empty())
    if (auto* table = dynamic_cast<PlayLayer*>(scene->getChildren().front())) table->offerGuidedRoll();
  return scene;
}

void PlayLayer::createLessonParts() {
  // The next-roll line, on the felt's bottom edge right of the throw line (the top bar holds the
  // meter and the history strip).
  m_bNextRoll = TableFile::shared()->nextRollLine();
  m_pNextRollLabel = Label::create(" ", "Arial Rounded MT Bold", 20 * g_rSMin * 4 / 5);
  m_pNextRollLabel->setColor(kIvory);
  m_pNextRollLabel->setPosition(820 * g_rX, 112 * g_rY);
  m_pNextRollLabel->setVisible(false);
  addChild(m_pNextRollLabel, 2);
  m_nNextRollStakes[0] = 1;

  // On the pause panel, side by side in one row of the column below Resume: Guided roll and the
  // line's switch.
  const float s = g_rSMin * 0.85f;
  m_pGuidedItem = wordButton("Guided roll", s, [this](Ref* sender) { onClickGuidedRoll(sender); });
  m_pGuidedItem->setScale(s);
  const std::string plain = Tools::imageName("Button_plain1");
  m_pNextRollItem = MenuItemToggle::create(this, &PlayLayer::onClickNextRoll,
                                           {MenuItemImage::create(plain, plain), MenuItemImage::create(plain, plain)});
  m_pNextRollItem->setSelectedIndex(m_bNextRoll ? 1 : 0);
  m_pNextRollWord = putWord(m_pNextRollItem, m_bNextRoll ? "Next roll: on" : "Next roll: off", s);
  m_pNextRollItem->setScale(s);
  m_pPause->addPair(m_pGuidedItem, m_pNextRollItem, m_pGuidedItem->getContentSize().height * 0.85f, 184,
                    m_pPause->rowOf(m_pResumeItem) + 1);

  if (m_bLesson) {
    // Play money: the real bankroll is what the store holds (written out first).
    TableRecord::shared()->flush();
    s_realCoins = GameSetting::shared()->getCoins();
    g_nYourCoin = Lesson::kBankroll;
    m_history = RollHistory();  // the real table's rolls are not the lesson's
    drawHistoryStrip();
    m_nCoinShown = g_nYourCoin;
    m_pCoinLabel->setString(format("%d", m_nCoinShown));
    TableStats::shared()->setRecording(false);
    m_pLesson = Lesson::create(this);
    addChild(m_pLesson, 40);
  } else if (TableFile::shared()->guidedRollOffered()) {
    TableFile::shared()->noteGuidedRollOfferShown();
    offerGuidedRoll();
  }
}

void PlayLayer::offerGuidedRoll() {
  if (m_bLesson) return;
  closeGuidedOffer();
  m_pOffer = GuidedOffer::create(this);
  addChild(m_pOffer, 30);
}

void PlayLayer::closeGuidedOffer() {
  if (!m_pOffer) return;
  m_pOffer->removeFromParentAndCleanup(true);
  m_pOffer = nullptr;
}

void PlayLayer::startGuidedRoll() {
  // The table as it stands is written through and comes back on the next table screen.
  saveTable(true);
  TableRecord::shared()->keepForNextTable(tableNow());
  stopEverything(this);  // until the scene is replaced, this table stores nothing more
  Director::shared().replaceScene(lessonScene());
}

void PlayLayer::endLesson(bool toRealTable) {
  // Nothing the lesson's table still runs may touch the real bankroll.
  stopEverything(this);
  clearBetLedger();
  m_nTmpBet = 0;
  g_nYourCoin = s_realCoins;
  TableStats::shared()->setRecording(true);
  Director::shared().replaceScene(toRealTable ? PlayLayer::scene() : MainMenuLayer::scene());
}

void PlayLayer::onClickGuidedRoll(Ref*) {
  play_effect(nullptr);
  onClickResume(nullptr);
  offerGuidedRoll();
}

void PlayLayer::onClickNextRoll(Ref*) {
  play_effect(nullptr);
  m_bNextRoll = m_pNextRollItem->getSelectedIndex() == 1;
  m_pNextRollWord->setString(m_bNextRoll ? "Next roll: on" : "Next roll: off");
  TableFile::shared()->setNextRollLine(m_bNextRoll);
}

void PlayLayer::refreshNextRollLine() {
  const bool beforeThrow = m_nState == kGameStateBet || (m_nState == kGameStateRoll && !m_bDiceThrown);
  const bool shown = m_bNextRoll && !m_bLesson && beforeThrow && !m_bAdding;
  if (!shown) {
    m_pNextRollLabel->setVisible(false);
    return;
  }
  std::array<int, kBetKindCount + 1> stakes{};
  for (int k = 1; k <= kBetKindCount; ++k) stakes[k] = *betCounter(k);
  const PointState points = pointState();
  const bool same = stakes == m_nNextRollStakes && points.pointOn == m_nextRollPoints.pointOn &&
                    points.point == m_nextRollPoints.point && points.comePointOn == m_nextRollPoints.comePointOn &&
                    points.comePoint == m_nextRollPoints.comePoint;
  if (!same) {
    m_nNextRollStakes = stakes;
    m_nextRollPoints = points;
    const std::string line = nextRollLine(stakes, points);
    m_pNextRollLabel->setString(line.empty() ? std::string(" ") : line);
  }
  m_pNextRollLabel->setVisible(m_pNextRollLabel->getString() != " ");
}
