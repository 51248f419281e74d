// PlayLayerChips.cpp - chip stacks, the per-kind families, the chip rack and chip flights.
//
// Every amount on the table is one picture: the highest denomination not above the amount, plain
// when the amount equals it and stacked otherwise. Stacks sit at z 2, above the felt and below the
// dice.
#include <algorithm>
#include <string>
#include <vector>

#include "GameSetting.h"
#include "PlayLayer.h"
#include "TableLayout.h"
#include "Tools.h"
#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Host.h"
#include "engine/String.h"

using namespace engine;

namespace {
using table_layout::kChipCount;
using table_layout::kChipValues;

// Plays an effect of the table if the sound switch is on.
void tableSound(const char* file) {
  if (GameSetting::shared()->isEnableSound()) Audio::shared().playEffect(file);
}
}  // namespace

void alertDialog() { messageBox("Notice", "You have not enough coin."); }

const char* PlayLayer::getTmpCoinFileName(int d) {
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (int value : kChipValues) names.push_back(format("Play_Bet button_%d", value));
    return names;
  }();
  for (int i = 0; i < kChipCount; ++i)
    if (kChipValues[i] == d) return kNames[i].c_str();
  return nullptr;
}

std::string PlayLayer::stackArtName(int amount) {
  int d = kChipValues[0];
  for (int denomination : kChipValues)
    if (amount >= denomination) d = denomination;
  return amount == d ? format("Play_Bet button_%d", d) : format("Play_Bet button_%d_1", d);
}

// ---- the per-kind families ----

CallFunc* PlayLayer::kindCall(void (PlayLayer::*member)(int), int k) {
  return CallFunc::createWith(this, [this, member, k] { (this->*member)(k); });
}

void PlayLayer::redrawBet(int k) {
  int* counter = betCounter(k);
  if (!counter) return;
  if (!m_bAdding) {
    *counter = addCoinsCapped(*counter, m_nTmpBet);
    m_nTmpBet = 0;
  }
  drawBetStack(k);
}

void PlayLayer::drawBetStack(int k) {
  const int* counter = betCounter(k);
  if (!counter) return;
  tableSound("snd_increase_coin.caf");
  if (*counter < 1) {
    // Nothing to show (an amount of 0 has no picture).
    removeSprite(m_pBetStacks[k]);
    return;
  }
  tagStack(replaceSprite(m_pBetStacks[k], Tools::imageName(stackArtName(*counter)), m_ptBetSpots[k], 2), *counter);
}

void PlayLayer::slideBet(int k) {
  if (!betCounter(k)) return;
  const double duration = paced(k == kBetPassLine ? 1.0 : 1.1);
  if (m_pBetStacks[k]) {
    m_pBetStacks[k]->runAction(
        Sequence::create({MoveTo::create(duration, m_pCoinLabel->getPosition()), kindCall(&PlayLayer::creditBet, k)}));
  } else {
    // No stack drawn (yet): the credit still comes at the end of the slide's time.
    runAction(Sequence::create({DelayTime::create(duration), kindCall(&PlayLayer::creditBet, k)}));
  }
}

void PlayLayer::multiplyBet(int k) {
  int* counter = betCounter(k);
  if (counter) *counter = multiplyCoinsCapped(*counter, kindRules(k).multiplier);
  if (k == m_nPayingKind) m_bPayingMultiplied = true;
}

void PlayLayer::creditBet(int k) {
  int* counter = betCounter(k);
  if (!counter) return;
  g_nYourCoin = addCoinsCapped(g_nYourCoin, *counter);
  *counter = 0;
  removeSprite(m_pBetStacks[k]);
  if (k == m_nPayingKind) m_nPayingKind = 0;  // the payout's coins are in the bankroll
}

void PlayLayer::clearBetAfterLoss(int k) {
  m_bAdding = false;
  if (k >= 1 && k <= kBetKindCount) removeSprite(m_pBetStacks[k]);
}

// ---- pending stack, chip in flight, lose and payout stacks ----

void PlayLayer::createTmpBetSprite() {
  if (m_nTmpBet == 0) return;
  const std::string art = Tools::imageName(stackArtName(m_nTmpBet));
  if (m_pTmpBetSprite) {
    // A chip landing while the stack is held or flying to a bet must not drop it back.
    m_pTmpBetSprite->setImage(art);
    tagStack(m_pTmpBetSprite, m_nTmpBet, true);
    return;
  }
  tagStack(replaceSprite(m_pTmpBetSprite, art, m_ptTmpBet, 2), m_nTmpBet, true);
}

void PlayLayer::returnPendingStack() {
  if (m_pTmpBetSprite) m_pTmpBetSprite->runAction(MoveTo::create(0.5, m_ptTmpBet));
}

void PlayLayer::bookPendingStack(int k) {
  if (!m_pTmpBetSprite || !betCounter(k)) return;
  m_pTmpBetSprite->runAction(Sequence::create({MoveTo::create(0.3, m_ptBetSpots[k]), kindCall(&PlayLayer::redrawBet, k),
                                               CallFunc::create(this, &PlayLayer::setNOBSetBet),
                                               CallFunc::create(this, &PlayLayer::removeTmpBet)}));
}

void PlayLayer::removeTemp() { removeSprite(m_pTempSprite); }
void PlayLayer::removeTmpBet() { removeSprite(m_pTmpBetSprite); }
void PlayLayer::setNOBSetBet() { m_bSetBet = false; }

void PlayLayer::createTmpLoseCoin(int n) {
  if (n < 1) return;
  replaceSprite(m_pTmpLoseCoin, Tools::imageName(stackArtName(n)), m_ptLoseCoin, 2);
}

void PlayLayer::removeTmpLoseCoin() {
  m_bAdding = false;
  tableSound("snd_keep.mp3");
  removeSprite(m_pTmpLoseCoin);
}

void PlayLayer::createLoseCoin() {
  if (m_nLoseCoin >= 1) replaceSprite(m_pLoseCoin, Tools::imageName(stackArtName(m_nLoseCoin)), m_ptLoseCoin, 2);
  tableSound("snd_keep.mp3");
}

void PlayLayer::removeLoseCoin() {
  m_nLoseCoin = 0;
  removeSprite(m_pLoseCoin);
}

void PlayLayer::setNoVisibleTmpLoseBet() {
  if (m_pTmpLoseCoin) m_pTmpLoseCoin->setVisible(false);
}

void PlayLayer::increaseTmpBetCount() { ++m_nTmpBetCount; }

// ---- the chip rack ----

void PlayLayer::pressCoin(int d, int rackIndex) {
  if (m_bPaused || m_bReplaying || m_nState != kGameStateBet) return;
  if (g_nYourCoin < d) {
    alertDialog();
    return;
  }
  tableSound("addingCoin.mp3");
  fadeRollCall();
  g_nYourCoin -= d;
  m_nTmpBet = addCoinsCapped(m_nTmpBet, d);
  moveToPosToBet(d, m_pCoinItems[rackIndex]->getPosition(), Point(0, 0), false);
}

void PlayLayer::onClickCoin1(Ref*) { pressCoin(kChipValues[0], 0); }
void PlayLayer::onClickCoin5(Ref*) { pressCoin(kChipValues[1], 1); }
void PlayLayer::onClickCoin25(Ref*) { pressCoin(kChipValues[2], 2); }
void PlayLayer::onClickCoin50(Ref*) { pressCoin(kChipValues[3], 3); }
void PlayLayer::onClickCoin75(Ref*) { pressCoin(kChipValues[4], 4); }
void PlayLayer::onClickCoin100(Ref*) { pressCoin(kChipValues[5], 5); }
void PlayLayer::onClickCoin500(Ref*) { pressCoin(kChipValues[6], 6); }
void PlayLayer::onClickCoin1000(Ref*) { pressCoin(kChipValues[7], 7); }
void PlayLayer::onClickCoin5000(Ref*) { pressCoin(kChipValues[8], 8); }

void PlayLayer::moveToPosToBet(int d, const Point& from, const Point& to, bool toSpot) {
  if (m_pTempSprite) return;  // one chip flies at a time; the amount shows when it lands
  const char* art = getTmpCoinFileName(d);
  if (!art) return;
  static const int kSpotOrder[kBetKindCount] = {
      kBetPassLine, kBetDontPass, kBetField,   kBetBig6,  kBetBig8,    kBetCome,  kBetRec4,   kBetRec5,
      kBetRec6,     kBetRec8,     kBetRec9,    kBetRec10, kBetSeuen,   kBet9to1,  kBet9to1_1, kBet7to1,
      kBet7to1_1,   kBet30to1,    kBet30to1_1, kBet15to1, kBet15to1_1, kBetCraps, kBetCE,     kBetDontComeBar};
  int kind = 0;
  for (int k = 0; toSpot && !kind && k < kBetKindCount; ++k)
    if (m_ptBetSpots[kSpotOrder[k]] == to) kind = kSpotOrder[k];

  // The flight leaves m_bAdding alone: a settlement that runs in the bet state (a point was set
  // in the pass that started it) keeps the next roll's passes waiting until its credit.
  replaceSprite(m_pTempSprite, Tools::imageName(art), from, 2);
  if (!kind) {
    // To the pending place (a target that is not a bet spot ends there too).
    m_pTempSprite->runAction(
        Sequence::create({MoveTo::create(0.5, m_ptTmpBet), CallFunc::create(this, &PlayLayer::createTmpBetSprite),
                          CallFunc::create(this, &PlayLayer::removeTemp)}));
    return;
  }
  // The caller moved the coin to the pending amount; it goes to the kind at once.
  int* counter = betCounter(kind);
  *counter = addCoinsCapped(*counter, 1);
  m_nTmpBet = std::max(0, m_nTmpBet - 1);
  m_nFlightKind = kind;
  m_pTempSprite->runAction(Sequence::create(
      {MoveTo::create(0.5, m_ptTmpBet), MoveTo::create(0.5, to), CallFunc::create(this, &PlayLayer::landQuickBet)}));
}

void PlayLayer::landQuickBet() {
  const int k = m_nFlightKind;
  m_nFlightKind = 0;
  drawBetStack(k);
  removeTemp();
  createTmpBetSprite();
}
