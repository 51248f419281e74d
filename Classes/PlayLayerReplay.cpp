// PlayLayerReplay.cpp - Replay: one session the Strategy Lab simulated, played on the table with
// its real animations and Fast payouts. The dice are the session's; the plan's bets go on as Play
// it places them (so the table decides every roll itself, by its own passes); nothing is stored:
// the table's record and the statistics are held while it runs, and the player's bankroll, table
// and plan come back as they were when it ends.
#include "NoticeLayer.h"
#include "PlayLayer.h"
#include "TableStats.h"
#include "engine/String.h"

using namespace engine;

namespace {
void holdStores(bool held) {
  TableRecord::shared()->setStoring(!held);
  TableStats::shared()->setRecording(!held);
}
}  // namespace

bool PlayLayer::replayCanStart() const {
  return m_nState == kGameStateBet && !m_bReplaying && !m_bAdding && m_nRebetNext < 0 && !m_nFlightKind &&
         !m_bDragging && m_placements.empty() && !m_nPayingKind && !m_pTmpLoseCoin && m_nLoseCoin == 0;
}

bool PlayLayer::startReplay(const Plan& plan, const std::vector<LabRoll>& rolls) {
  if (!replayCanStart() || rolls.empty()) return false;
  m_pReplay = std::make_unique<Replay>();
  Replay& r = *m_pReplay;
  r.table = tableNow();
  r.coins = g_nYourCoin;
  r.fast = m_bFastPayouts;
  r.bettor = std::move(m_pPlanBettor);
  r.plan = m_planToPlay;
  r.planOn = m_bPlanOn;
  for (const LabRoll& roll : rolls) r.dice.emplace_back(roll.left, roll.right);
  r.labFinal = rolls.back().bankroll;
  holdStores(true);
  forfeitTable();
  clearLinePoint();
  g_nYourCoin = static_cast<int>(std::min<int64_t>(plan.bankroll, 2147483647LL));
  Plan played = plan;
  played.hasGoal = played.hasFloor = false;  // the session's dice end where its stop rules ended it
  m_pPlanBettor = std::make_unique<PlanBettor>(played);
  m_planToPlay = played;
  m_bPlanOn = true;
  m_bPlanPlaced = false;
  m_bFastPayouts = true;
  m_bReplaying = true;
  refreshPlanSwitch();
  return true;
}

void PlayLayer::serveReplay() {
  if (!m_bReplaying || m_bPaused) return;
  Replay& r = *m_pReplay;
  if (m_nState == kGameStateRoll) {
    if (!m_bDiceThrown) onClickThrowRoll(nullptr);  // the dice reached the throw line
    return;
  }
  if (m_nState != kGameStateBet || !planTableStill() || m_pLDice->numberOfRunningActions() > 0) return;
  // Over once its dice are thrown and settled, or once the plan stops (its bets not covered).
  if (r.next >= r.dice.size() || !m_bPlanOn) {
    endReplay(true);
    return;
  }
  if (!m_bPlanPlaced) return;  // the plan places its bets first
  const auto [left, right] = r.dice[r.next++];
  m_nRandLDice = left;
  m_nRandRDice = right;
  pickUpDice();
}

void PlayLayer::endReplay(bool tell) {
  if (!m_bReplaying) return;
  Replay& r = *m_pReplay;
  long long worth = g_nYourCoin;
  for (int k = 1; k <= kBetKindCount; ++k) worth += std::max(0, *betCounter(k));
  const int rolls = static_cast<int>(r.next);
  forfeitTable();
  clearLinePoint();
  g_nYourCoin = r.coins;
  m_bFastPayouts = r.fast;
  m_pPlanBettor = std::move(r.bettor);
  m_planToPlay = r.plan;
  m_bPlanOn = r.planOn;
  m_bPlanPlaced = false;
  m_bReplaying = false;
  m_nReplayFinal = worth;
  restoreTable(r.table);
  m_history = r.table.history;  // the strip showed the replay's rolls meanwhile
  drawHistoryStrip();
  const long long labFinal = r.labFinal;
  m_pReplay.reset();
  holdStores(false);
  refreshPlanSwitch();
  if (tell)
    NoticeLayer::show("Replay over", format("The session ended at %lld coins after %d rolls%s.", worth, rolls,
                                            worth == labFinal ? ", as the lab played it"
                                                              : format(" (the lab's: %lld)", labFinal).c_str()));
}
