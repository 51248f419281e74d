// PlayLayerRestore.cpp - a shown roll settled at once, the table handed to its record every frame,
// leaving the table, and the table of an interrupted game restored.
//
// Settling at once does what the resolution's passes and sequences would still do for the roll
// on show, by the same rules and in the same order, without the animation: a payout under way is
// credited (multiplied first if it was not yet), every kind the roll still decides is credited or
// cleared, and points are set and cleared as the passes would. Leaving through Main Menu settles
// the roll on show this way before the stakes still standing and the pending chips are forfeited;
// a restored table settles the roll its record shows.
#include <algorithm>
#include <array>

#include "CrapsRules.h"
#include "PlayLayer.h"
#include "TableStats.h"
#include "Tools.h"
#include "engine/String.h"

using namespace engine;

void PlayLayer::settleShownRollAtOnce() {
  TableStats& stats = *TableStats::shared();
  // The sequence under way. A loss took its stake when it began; a payout is credited in full.
  if (const int k = m_nPayingKind) {
    if (!m_bPayingMultiplied) multiplyBet(k);
    creditBet(k);
  }
  removeSprite(m_pTmpLoseCoin);
  for (int k = 1; k <= kBetKindCount; ++k)
    if (*betCounter(k) <= 0) removeSprite(m_pBetStacks[k]);  // a losing stack on its way out
  m_nPayingKind = 0;
  m_bAdding = false;
  if (m_nState != kGameStateResult) return;

  // The decisions still to come, at once (a restored roll's are made now, from the table the
  // record shows); the stacks of decided kinds go, the points end as the passes leave them.
  if (!m_bRollDecided) decideShownRoll();
  long long credited = 0;
  int comeKind = m_nComePointKind;
  for (int i = m_nRollNext; i < m_roll.count; ++i) {
    const RollDecision& d = m_roll.list[i];
    credited += d.credited;
    if (d.outcome == BetOutcome::Win && m_bRollRecorded)
      stats.noteWin(d.kind, m_rollRecord.find(d.kind) && m_rollRecord.find(d.kind)->net > 0);
    if (d.outcome == BetOutcome::Lose && m_bRollRecorded) stats.noteLoss(d.kind);
    if (d.outcome == BetOutcome::EstablishComePoint) comeKind = d.kind;
  }
  m_nRollNext = m_roll.count;
  m_bRollDecided = false;
  const PointState points = m_roll.after;
  for (int k = 1; k <= kBetKindCount; ++k) {
    *betCounter(k) = m_roll.standing[k];
    if (m_roll.standing[k] <= 0) removeSprite(m_pBetStacks[k]);
  }
  g_nYourCoin = addCoinsCapped(g_nYourCoin, static_cast<int>(std::min<long long>(credited, 2147483647LL)));
  if (points.pointOn && (!m_bPointOn || m_nPoint != points.point))
    establishLinePoint(points.point);
  else if (!points.pointOn && m_bPointOn)
    clearLinePoint();
  if (points.comePointOn && (!m_bComePointOn || m_nComePoint != points.comePoint))
    establishComePoint(points.comePoint, comeKind);
  else if (!points.comePointOn && m_bComePointOn)
    clearComePoint();
  // The end of the resolution.
  m_nState = kGameStateBet;
  g_betType = 0;
  if (m_pTempBody) m_pTempBody->SetTransform(b2Vec2(-31, -31), 0);
  m_ptThrow = Point(g_winSize.width / 2, 100 * g_rY);
  removeLoseCoin();
  m_nLastTmpBetCount = m_nTmpBetCount;
  if (m_bRollRecorded) {
    stats.endRoll(m_bPointOn ? m_nPoint : 0, g_nYourCoin);
    m_bRollRecorded = false;
  }
}

void PlayLayer::forfeitTable() {
  // Stakes being taken back with Remove Bets were the player's before leaving: they come back.
  for (int k = 1; k <= kBetKindCount; ++k) {
    if (!m_bRemoving[k]) continue;
    m_bRemoving[k] = false;
    creditBet(k);
  }
  dropPlacements();  // chips set aside for waiting placements are pending again
  stopAllActions();  // delayed credits the layer runs itself (nothing may land after this)
  for (int k = 1; k <= kBetKindCount; ++k) removeSprite(m_pBetStacks[k]);
  removeSprite(m_pTmpBetSprite);
  removeSprite(m_pTempSprite);
  removeSprite(m_pTmpLoseCoin);
  clearBetLedger();
  m_bRollDecided = false;
  m_nTmpBet = 0;
  m_nFlightKind = 0;
  m_bAdding = false;
  m_nPayingKind = 0;
  m_bPointOn = false;
  m_nPoint = 0;
  clearComePoint();
  m_nState = kGameStateBet;
  m_bDiceThrown = false;
  g_bClickDlgBet = false;
  g_bClickDlgRemoveBet = false;
}

TableRecord::Table PlayLayer::tableNow() const {
  TableRecord::Table t;
  for (int k = 1; k <= kBetKindCount; ++k) t.stakes[k] = *betCounter(k);
  t.pending = addCoinsCapped(m_nTmpBet, waitingAmount());  // chips set aside for a waiting Bet are pending
  t.pointOn = m_bPointOn;
  t.point = m_bPointOn ? m_nPoint : 0;
  t.comePointOn = m_bComePointOn;
  t.comePoint = m_bComePointOn ? m_nComePoint : 0;
  t.comePointKind = m_bComePointOn ? m_nComePointKind : 0;
  if (m_nState == kGameStateResult) {
    t.state = kGameStateResult;
    t.left = m_nLDice;
    t.right = m_nRDice;
  } else if (m_nState == kGameStateRoll && m_bDiceThrown) {
    t.state = kGameStateRoll;
    t.throwX = m_fThrowVX;
    t.throwY = m_fThrowVY;
  }
  t.payingKind = m_nPayingKind;
  t.payingMultiplied = m_nPayingKind && m_bPayingMultiplied;
  t.history = m_history;
  return t;
}

void PlayLayer::saveTable(bool durable) { TableRecord::shared()->save(g_nYourCoin, tableNow(), durable); }

void PlayLayer::restoreTable(const TableRecord::Table& t) {
  for (int k = 1; k <= kBetKindCount; ++k) *betCounter(k) = t.stakes[k];
  m_nTmpBet = t.pending;
  if (t.pointOn) establishLinePoint(t.point);
  if (t.comePointOn) {
    m_bComePointOn = true;
    m_nComePoint = t.comePoint;
    m_nComePointKind = t.comePointKind;
  }
  // The stacks, quietly; a come stack sits on its number.
  for (int k = 1; k <= kBetKindCount; ++k) {
    if (t.stakes[k] < 1) continue;
    Point spot = m_ptBetSpots[k];
    if (t.comePointOn && k == t.comePointKind)
      if (const int n = numberKind(t.comePoint)) spot = m_ptBetSpots[n];
    tagStack(replaceSprite(m_pBetStacks[k], Tools::imageName(stackArtName(t.stakes[k])), spot, 2), t.stakes[k]);
  }
  createTmpBetSprite();
  m_nPayingKind = t.payingKind;
  m_bPayingMultiplied = t.payingMultiplied;
  m_nState = kGameStateBet;

  if (t.state == kGameStateRoll) {
    // The dice had left the hand: the throw goes on from the throw line (its faces were never shown).
    m_nState = kGameStateRoll;
    m_pLDice->setPosition(m_ptLDiceThrow);
    m_pRDice->setPosition(m_ptRDiceThrow);
    m_fThrowVX = t.throwX;
    m_fThrowVY = t.throwY;
    launchDice();
    return;
  }
  if (t.state == kGameStateResult) {
    // The dice show the roll at rest, and what it still decides is settled now.
    m_nLDice = t.left;
    m_nRDice = t.right;
    replaceSprite(m_pLDice, Tools::imageName(format("Play_Dice%d_off", m_nLDice)), m_ptLDice, 5);
    replaceSprite(m_pRDice, Tools::imageName(format("Play_Dice%d_off", m_nRDice)), m_ptRDice, 5);
    m_pLDice->setTag(kTagLeftDie);
    m_pRDice->setTag(kTagRightDie);
    replaceSprite(m_pLDiceOn, Tools::imageName(format("Play_Dice%d_on", m_nLDice)), m_ptLDice, 5);
    replaceSprite(m_pRDiceOn, Tools::imageName(format("Play_Dice%d_on", m_nRDice)), m_ptRDice, 5);
    m_nState = kGameStateResult;
  }
  settleShownRollAtOnce();
}
