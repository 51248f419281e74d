// PlayLayerDice.cpp - play states, the throw and cancel buttons, the face timers, the roll
// animation and the line and come point procedures.
//
// The dice are not physics bodies: they move by fixed steps per frame, bounce off the table's
// edges, slow down and stop; the roll's values are the faces the two timers drew last.
#include <cmath>
#include <string>
#include <vector>

#include "GameSetting.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Random.h"
#include "engine/String.h"

using namespace engine;

namespace {
// Aim points of the throw button, chosen by the frame's random value mod 6 (design points).
const Point kAimPoints[6] = {{400, 300}, {450, 400}, {500, 430}, {600, 450}, {650, 430}, {700, 300}};

}  // namespace

void PlayLayer::setStateWithBet() { m_nState = kGameStateBet; }
void PlayLayer::setStateWithRoll() { m_nState = kGameStateRoll; }
void PlayLayer::setStateWithResult() {
  m_nState = kGameStateResult;
  m_nTmpBetCount = 0;
}

void PlayLayer::createRemoveRollAndThrowRoll() {
  m_pRemoveRollItem =
      MenuItemImage::create(Tools::imageName("Play_btn_cancel roll1"), Tools::imageName("Play_btn_cancel roll2"), this,
                            &PlayLayer::onClickRemoveRoll);
  const Size c = m_pRemoveRollItem->getContentSize();
  m_pRemoveRollItem->setPosition((c.width / 2 + 20) * g_rX, (c.height / 2 + 10) * g_rY);
  m_pRemoveRollItem->setScale(g_rSMin);

  m_pThrowRollItem =
      MenuItemImage::create(Tools::imageName("Play_btn_throw dice1"), Tools::imageName("Play_btn_throw dice2"), this,
                            &PlayLayer::onClickThrowRoll);
  const Size t = m_pThrowRollItem->getContentSize();
  m_pThrowRollItem->setPosition(g_winSize.width - (t.width / 2 + 20) * g_rX, (t.height / 2 + 10) * g_rY);
  m_pThrowRollItem->setScale(g_rSMin);

  Menu* menu = Menu::create({m_pRemoveRollItem, m_pThrowRollItem});
  menu->setPosition(0, 0);
  addChild(menu, 2);
}

void PlayLayer::getRandLDiceIndex(float) {
  if (m_bReplaying) return;  // a replay's faces are its session's
  m_nRandLDice = static_cast<int>(Random::below(6, kDrawLeftFace)) + 1;
}
void PlayLayer::getRandRDiceIndex(float) {
  if (m_bReplaying) return;
  m_nRandRDice = static_cast<int>(Random::below(6, kDrawRightFace)) + 1;
}

void PlayLayer::pickUpDice() {
  m_bDiceThrown = false;
  // Picked up while still sliding home after a roll: that slide stops here.
  m_pLDice->stopAllActions();
  m_pRDice->stopAllActions();
  m_pLDice->runAction(
      Sequence::create({MoveTo::create(0.3, m_ptLDiceThrow), CallFunc::create(this, &PlayLayer::setStateWithRoll)}));
  m_pRDice->runAction(
      Sequence::create({MoveTo::create(0.3, m_ptRDiceThrow), CallFunc::create(this, &PlayLayer::setStateWithRoll)}));
}

void PlayLayer::onClickRemoveRoll(Ref*) {
  if (m_bPaused || m_bReplaying || m_bDiceThrown) return;
  play_effect(nullptr);
  m_bDiceThrown = false;
  m_pLDice->runAction(
      Sequence::create({CallFunc::create(this, &PlayLayer::setStateWithBet), MoveTo::create(0.3, m_ptLDice)}));
  m_pRDice->runAction(
      Sequence::create({CallFunc::create(this, &PlayLayer::setStateWithBet), MoveTo::create(0.3, m_ptRDice)}));
}

void PlayLayer::onClickThrowRoll(Ref*) {
  if (m_bPaused || m_bDiceThrown) return;
  play_effect(nullptr);
  const Point& aimDesign = kAimPoints[m_nThrowRand % 6];
  const Point aim(aimDesign.x * g_rX, aimDesign.y * g_rY);
  m_ptThrow = Point(g_winSize.width / 2, 100 * g_rY);
  m_fThrowVX = (aim.x - m_ptThrow.x) / 40;
  m_fThrowVY = (aim.y - m_ptThrow.y) / 40;
  launchDice();
}

namespace {

// The tumbling pictures' file names, 1 to 10, made once instead of every frame of a roll.
const std::string& tumblingPicture(int n) {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all(11);
    for (int i = 1; i <= 10; ++i) all[i] = Tools::imageName(format("Play_Dice_ani%d", i));
    return all;
  }();
  return names[n >= 1 && n <= 10 ? n : 0];
}

// Slows one die: the horizontal speed falls by the decel towards 0 and the vertical speed keeps
// its ratio to it, so both reach 0 together.
void slowDown(float& v, float& w, float d) {
  const float s = v;
  if (v > 0) v -= d;
  if (v < 0) v += d;
  if (-d <= v && v <= d) v = 0;
  if (s != 0) w = w / s * v;
}

// Bounces a die off the table's edges; each test sees the position the one before it left.
void walls(Sprite* die, float& vx, float& vy) {
  Point p = die->getPosition();
  if (p.y > 700 * g_rY) {
    vy = -vy;
    p = Point(p.x + vx, 700 * g_rY);
  }
  if (p.y < 70 * g_rY) {
    vy = -vy;
    p = Point(p.x + vx, 70 * g_rY);
  }
  if (p.x < 0) {
    vx = -vx;
    p = Point(30 * g_rX, p.y + vy);
  }
  if (p.x > 990 * g_rX) {
    vx = -vx;
    p = Point(970 * g_rX, p.y + vy);
  }
  die->setPosition(p);
}

}  // namespace

void PlayLayer::rollStep() {
  // 1. Next tumbling frames every fifth step.
  if (m_nRollFrame % 5 == 0) {
    if (++m_nRDiceAni > 10) m_nRDiceAni = 1;
    if (++m_nLDiceAni > 10) m_nLDiceAni = 1;
  }
  // 2. New tumbling pictures over the dice.
  replaceSprite(m_pLDiceAni, tumblingPicture(m_nLDiceAni), m_pLDice->getPosition(), 5);
  replaceSprite(m_pRDiceAni, tumblingPicture(m_nRDiceAni), m_pRDice->getPosition(), 5);
  // 3. Count the frame.
  const int f = m_nRollFrame;
  m_nRollFrame = f + 1;
  const int n = f + 1;
  // 4. Grow, then shrink back; the rattle.
  if (f <= 38) {
    m_fDiceScale = static_cast<float>(std::min(1.5, static_cast<double>(m_fDiceScale) + 0.1));
  } else {
    if (n > 40) m_fDiceScale = static_cast<float>(std::max(1.0, static_cast<double>(m_fDiceScale) - 0.1));
    if (n > 80) m_fDiceScale = 1.0f;
    if (n % 30 == 29 && GameSetting::shared()->isEnableSound()) Audio::shared().playEffect("snd_diceroll.caf");
  }
  // 5. The tumbling pictures take the scale (of the design size, so times the sprite scale).
  m_pLDiceAni->setScale(m_fDiceScale * g_rSMin);
  m_pRDiceAni->setScale(m_fDiceScale * g_rSMin);
  // 6. Slow down after the first second.
  if (n > 60) {
    slowDown(m_fLDiceVX, m_fLDiceVY, m_fLDiceDecel);
    slowDown(m_fRDiceVX, m_fRDiceVY, m_fRDiceDecel);
  }
  // 7. Move.
  m_pLDice->setPosition(m_pLDice->getPosition() + Point(m_fLDiceVX, m_fLDiceVY));
  m_pRDice->setPosition(m_pRDice->getPosition() + Point(m_fRDiceVX, m_fRDiceVY));
  // 8. Walls.
  walls(m_pLDice, m_fLDiceVX, m_fLDiceVY);
  walls(m_pRDice, m_fRDiceVX, m_fRDiceVY);
  // 9. A die that stopped shows its face again.
  if (m_fLDiceVX == 0) m_pLDiceAni->setVisible(false);
  if (m_fRDiceVX == 0) m_pRDiceAni->setVisible(false);
  // 10. Settle once both have stopped.
  if (m_fLDiceVX == 0 && m_fRDiceVX == 0) {
    setStateWithResult();
    m_nLDice = m_nRandLDice;
    m_nRDice = m_nRandRDice;
    // The roll's decisions, once, from the stakes and points the dice find; its record is made
    // from them.
    decideShownRoll();
    recordShownRoll(m_roll);
    notePlanRoll(m_roll);
    const Point left = m_pLDice->getPosition(), right = m_pRDice->getPosition();
    replaceSprite(m_pLDice, Tools::imageName(format("Play_Dice%d_off", m_nLDice)), left, 5);
    replaceSprite(m_pRDice, Tools::imageName(format("Play_Dice%d_off", m_nRDice)), right, 5);
    m_pLDice->setTag(kTagLeftDie);
    m_pRDice->setTag(kTagRightDie);
    replaceSprite(m_pLDiceOn, Tools::imageName(format("Play_Dice%d_on", m_nLDice)), left, 5)->setVisible(false);
    replaceSprite(m_pRDiceOn, Tools::imageName(format("Play_Dice%d_on", m_nRDice)), right, 5)->setVisible(false);
    m_pLDice->runAction(Sequence::create({DelayTime::create(1.0), MoveTo::create(0.5, m_ptLDice)}));
    m_pRDice->runAction(Sequence::create({DelayTime::create(1.0), MoveTo::create(0.5, m_ptRDice)}));
  }
}

void PlayLayer::establishLinePoint(int n) {
  m_nState = kGameStateBet;
  m_pPointPuck->setImage(Tools::imageName("Play_ON"));
  m_bPointOn = true;
  m_nPoint = n;
  if (const int k = numberKind(n)) m_pPointPuck->setPosition(m_ptBetSpots[k]);
}

void PlayLayer::clearLinePoint() {
  m_pPointPuck->setImage(Tools::imageName("Play_OFF"));
  m_bPointOn = false;
  m_nPoint = 0;
  m_pPointPuck->setPosition(static_cast<float>(g_winSize.width * 0.25), static_cast<float>(g_winSize.height * 0.87));
}

void PlayLayer::establishComePoint(int n, int kind) {
  m_nState = kGameStateBet;
  m_bComePointOn = true;
  m_nComePoint = n;
  m_nComePointKind = kind;
  createTmpBetSprite();
  const int k = numberKind(n);
  if (k && m_pBetStacks[kind]) m_pBetStacks[kind]->runAction(MoveTo::create(0.1, m_ptBetSpots[k]));
}

void PlayLayer::clearComePoint() {
  m_bComePointOn = false;
  m_nComePoint = 0;
  m_nComePointKind = 0;
}
