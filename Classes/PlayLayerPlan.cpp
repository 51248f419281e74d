// PlayLayerPlan.cpp - Play it: a Strategy Lab plan placing its bets on the table before each of
// the player's throws, from the real bankroll, until the player turns it off on the pause panel
// or the plan's goal, its floor or a bankroll too small for its bets stops it.
//
// The bets go on as Rebet's do (each pressed into the pending amount and flown to its spot, in
// the resolution order); the plan's progressions hear each roll's decisions as decideRoll makes
// them from the stakes and points the dice found.
#include "NoticeLayer.h"
#include "PauseNode.h"
#include "PlayLayer.h"
#include "StrategyLab.h"
#include "TextButton.h"
#include "Tools.h"
#include "engine/String.h"

using namespace engine;

void PlayLayer::createPlanSwitch() {
  // On the pause panel between Fast payouts and Main Menu; shown once a plan is given.
  m_pPlanSwitch = TextButton::create("PLAN", 300 * g_rSMin, 30 * g_rSMin, 13.333f * g_rSMin, Color3B(46, 92, 66),
                                     [this] { onClickPlanSwitch(nullptr); });
  m_pPlanSwitch->setVisible(false);
  m_pPause->addItem(m_pPlanSwitch, 30, -1, 0);  // the column's foot
}

void PlayLayer::playPlan(const Plan& plan) {
  m_pPlanBettor = std::make_unique<PlanBettor>(plan);
  if (!m_pPlanSwitch) createPlanSwitch();
  m_planToPlay = plan;
  m_bPlanOn = true;
  m_bPlanPlaced = false;
  refreshPlanSwitch();
}

void PlayLayer::stopPlan(const std::string& why) {
  if (!m_bPlanOn) return;
  m_bPlanOn = false;
  refreshPlanSwitch();
  if (m_bReplaying) return;  // the replay ends where the lab's session ended
  if (!why.empty()) NoticeLayer::show("Plan stopped", why);
}

void PlayLayer::onClickPlanSwitch(Ref*) {
  play_effect(nullptr);
  if (!m_pPlanBettor) return;
  if (m_bPlanOn) {
    stopPlan("");
    return;
  }
  m_bPlanOn = true;
  m_bPlanPlaced = false;
  m_pPlanBettor->reset();
  refreshPlanSwitch();
}

void PlayLayer::refreshPlanSwitch() {
  if (!m_pPlanSwitch) return;
  m_pPlanSwitch->setText("PLAY PLAN \"" + m_planToPlay.name + "\": " + (m_bPlanOn ? "ON" : "OFF"));
}

void PlayLayer::notePlanRoll(const RollDecisions& roll) {
  if (!m_bPlanOn || !m_pPlanBettor) return;
  m_pPlanBettor->heard(roll);
  m_bPlanPlaced = false;
}

bool PlayLayer::planTableStill() const {
  // Nothing settling, pending, held, flying or being placed.
  return m_nState == kGameStateBet && !m_bPaused && !m_bAdding && m_nRebetNext < 0 && m_nTmpBet == 0 &&
         !m_pTmpBetSprite && !m_pTempSprite && !m_nFlightKind && !m_bDragging && m_placements.empty();
}

bool PlayLayer::planHoldsDice() const {
  // The plan's bets go on before the throw: the dice wait while they are placed or about to be.
  // Only the player's own chips in hand let the throw go first (the plan places nothing then).
  if (!m_bPlanOn || !m_pPlanBettor || m_nState != kGameStateBet) return false;
  const bool playerBusy = m_nTmpBet != 0 || m_pTmpBetSprite || m_pTempSprite || m_bDragging || !m_placements.empty();
  return m_nRebetNext >= 0 || (!m_bPlanPlaced && !playerBusy);
}

void PlayLayer::servePlan() {
  if (!m_bPlanOn || !m_pPlanBettor || m_bPlanPlaced || !planTableStill()) return;
  Stakes stakes{};
  long long worth = g_nYourCoin;
  for (int k = 1; k <= kBetKindCount; ++k) {
    stakes[k] = std::max(0, *betCounter(k));
    worth += stakes[k];
  }
  if (m_planToPlay.hasGoal && worth >= m_planToPlay.goal) {
    stopPlan("The bankroll reached the plan's goal of " + format("%lld", static_cast<long long>(m_planToPlay.goal)) +
             ".");
    return;
  }
  if (m_planToPlay.hasFloor && worth <= m_planToPlay.floor) {
    stopPlan("The bankroll fell to the plan's floor of " + format("%lld", static_cast<long long>(m_planToPlay.floor)) +
             ".");
    return;
  }
  Stakes wanted{};
  long long need = 0;
  m_pPlanBettor->forEachPlacement(stakes, pointState(), [&](int kind, int coins) {
    wanted[kind] = coins;
    need += coins;
  });
  if (need > g_nYourCoin) {
    stopPlan("The bankroll cannot cover the plan's bets.");
    return;
  }
  m_bPlanPlaced = true;
  if (need == 0) return;
  m_rebetStakes = wanted;
  m_nRebetNext = 0;
  rebetNext();
}
