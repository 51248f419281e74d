// PlayLayerRebet.cpp - Rebet: the one-roll stakes the last roll settled, placed again.
//
// Each is pressed into the pending amount and booked as a player's drop books it: the pending
// stack flies to the kind's spot and the kind's redraw books it; then the next one, in the
// resolution order. It stops at the first the bankroll cannot cover or whose area does not take it
// now, and when the table leaves the bet state.
#include "CrapsRules.h"
#include "GameSetting.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Action.h"
#include "engine/Audio.h"

using namespace engine;

namespace {
// Kinds decided by every roll.
bool isOneRoll(int k) {
  switch (k) {
    case kBetField:
    case kBet15to1:
    case kBet15to1_1:
    case kBet30to1:
    case kBet30to1_1:
    case kBetSeuen:
    case kBetCraps:
    case kBetCE:
      return true;
    default:
      return false;
  }
}
}  // namespace

void PlayLayer::createRebetButton() {
  m_pRebetItem = MenuItemImage::create(Tools::imageName("Play_btn_rebet1"), Tools::imageName("Play_btn_rebet2"), this,
                                       &PlayLayer::onClickRebet);
  const Size s = m_pRebetItem->getContentSize();
  // Right of the rack and the pending place, in the corner the throw button takes during a roll.
  m_pRebetItem->setPosition(g_winSize.width - (s.width / 2 + 20) * g_rX, (s.height / 2 + 4) * g_rY);
  m_pRebetItem->setScale(g_rSMin);
  m_pRebetItem->setVisible(false);
  Menu* menu = Menu::create({m_pRebetItem});
  menu->setPosition(0, 0);
  addChild(menu, 2);
}

void PlayLayer::noteSettledStake(int k) {
  if (isOneRoll(k)) m_lastOneRoll[k] = std::max(0, *betCounter(k));
}

bool PlayLayer::canRebet() const {
  if (m_bPaused || m_nState != kGameStateBet || m_bAdding || m_nRebetNext >= 0) return false;
  if (m_nTmpBet != 0 || m_pTmpBetSprite || m_pTempSprite || m_nFlightKind || m_bDragging) return false;
  for (int k = 1; k <= kBetKindCount; ++k)
    if (m_lastOneRoll[k] > 0) return true;
  return false;
}

void PlayLayer::onClickRebet(Ref*) {
  if (m_bReplaying || !canRebet()) return;
  play_effect(nullptr);
  fadeRollCall();
  // Once per roll: the stakes go to the running Rebet, the button until the next roll settles.
  m_rebetStakes = m_lastOneRoll;
  m_lastOneRoll.fill(0);
  m_nRebetNext = 0;
  rebetNext();
}

void PlayLayer::rebetNext() {
  int i = m_nRebetNext;
  while (i >= 0 && i < kBetKindCount && m_rebetStakes[kResolutionOrder[i]] <= 0) ++i;
  const int k = i >= 0 && i < kBetKindCount ? kResolutionOrder[i] : 0;
  if (!k || m_bPaused || m_bAdding || g_nYourCoin < m_rebetStakes[k] || !areaAcceptsNow(k)) {
    m_nRebetNext = -1;
    return;
  }
  const int stake = m_rebetStakes[k];
  m_nRebetNext = i + 1;
  if (GameSetting::shared()->isEnableSound()) Audio::shared().playEffect("addingCoin.mp3");
  g_nYourCoin -= stake;
  m_nTmpBet = stake;
  createTmpBetSprite();
  dropPendingOn(k);
}

void PlayLayer::serveRebet() {
  // The next flight starts once the last one is booked (nothing pending, held or waiting).
  if (m_nRebetNext < 0 || m_nState != kGameStateBet) return;
  if (m_nTmpBet != 0 || m_pTmpBetSprite || !m_placements.empty()) return;
  rebetNext();
}
