// PlayLayerResolve.cpp - the resolution passes: the roll's decisions, made once when the dice stop
// (CrapsRules' decideRoll), run pass by pass, each win or loss with its payout or loss sequence,
// until nothing is left to do.
//
// This file does the sequencing and the bookkeeping. A sequence that is running sets m_bAdding, so
// the next pass waits for a later frame; the resolution ends one pass after the last sequence
// finished.
#include <algorithm>

#include "CrapsRules.h"
#include "PlayLayer.h"
#include "ScreenControls.h"
#include "TableFile.h"
#include "TableStats.h"
#include "Tools.h"
#include "engine/Action.h"

using namespace engine;

void PlayLayer::decideShownRoll() {
  // A payout of the last roll still under way (it ran on into the bet state) is credited before
  // this roll's first pass: its kind takes no part in this roll.
  for (int k = 1; k <= kBetKindCount; ++k) m_rollStakes[k] = k == m_nPayingKind ? 0 : *betCounter(k);
  decideRoll(m_rollStakes, pointState(), m_nLDice, m_nRDice, m_roll);
  m_bRollDecided = true;
  m_nRollNext = 0;
  m_nRollPass = 0;
}

void PlayLayer::addingCoin() {
  // The statistics see the roll as the pass finds it; they change nothing here.
  TableStats& stats = *TableStats::shared();
  const bool firstPass = !m_bRollRecorded;
  const int pointBefore = m_bPointOn ? m_nPoint : 0;
  if (firstPass) {
    m_lastOneRoll.fill(0);
    m_bRollRecorded = true;
    showRollCall(pointBefore);
    stats.beginRoll(m_nLDice, m_nRDice, m_bPointOn ? m_nPoint : 0);
    if (!m_bLesson) {
      // The next-roll line's default runs out after a fresh store's first rolls.
      TableFile::shared()->countRoll();
      m_bNextRoll = TableFile::shared()->nextRollLine();
      m_pNextRollItem->setSelectedIndex(m_bNextRoll ? 1 : 0);
      m_pNextRollWord->setString(m_bNextRoll ? "Next roll: on" : "Next roll: off");
    }
  }
  // A pass runs once no payout or loss sequence holds it back; it makes the decisions the roll's
  // list gives it, in their order.
  if (!m_bAdding) {
    if (m_nRollPass == 0) {
      // The table the list was made from is the one the first pass finds (else it is made again).
      bool same = m_bRollDecided;
      for (int k = 1; same && k <= kBetKindCount; ++k) same = *betCounter(k) == m_rollStakes[k];
      const PointState p = pointState(), &from = m_roll.before;
      same = same && p.pointOn == from.pointOn && p.point == from.point && p.comePointOn == from.comePointOn &&
             p.comePoint == from.comePoint && m_roll.left == m_nLDice && m_roll.right == m_nRDice;
      if (!same) decideShownRoll();
    }
    const int pass = m_nRollPass++;
    const int total = m_nLDice + m_nRDice;
    while (m_nRollNext < m_roll.count && m_roll.list[m_nRollNext].pass == pass) {
      const RollDecision& d = m_roll.list[m_nRollNext++];
      const int k = d.kind;
      switch (d.outcome) {
        case BetOutcome::Stand:
          break;
        case BetOutcome::Win:
          noteSettledStake(k);
          stats.noteWin(k, m_rollRecord.find(k) && m_rollRecord.find(k)->net > 0);
          startPayout(k);
          break;
        case BetOutcome::Lose:
          noteSettledStake(k);
          stats.noteLoss(k);
          startLoss(k);
          break;
        case BetOutcome::EstablishLinePoint:
          establishLinePoint(total);
          break;
        case BetOutcome::EstablishComePoint:
          establishComePoint(total, k);
          break;
      }
      if (m_bPointOn && !d.points.pointOn) clearLinePoint();
      if (m_bComePointOn && !d.points.comePointOn) clearComePoint();
    }
  }

  if (m_nTmpBetCount == m_nLastTmpBetCount && !m_bAdding) {
    m_nState = kGameStateBet;
    g_betType = 0;
    m_pTempBody->SetTransform(b2Vec2(-31, -31), 0);
    m_bAdding = false;
    m_ptThrow = Point(g_winSize.width / 2, 100 * g_rY);
    removeLoseCoin();
  }
  m_nLastTmpBetCount = m_nTmpBetCount;
  // The roll's resolution is over once the table is back in the bet state: here, or at once when
  // a point was established in this pass.
  if (m_nState != kGameStateResult) {
    stats.endRoll(m_bPointOn ? m_nPoint : 0, g_nYourCoin);
    m_bRollRecorded = false;
    m_bRollDecided = false;
    showPassEndLabels();
    if (m_bHaveRoll) announce(rollAnnouncement(m_rollRecord, m_nSpokenBankroll));
  }
}

void PlayLayer::startPayout(int k) {
  const int stake = *betCounter(k);
  m_bAdding = true;
  m_nPayingKind = k;
  m_bPayingMultiplied = false;
  showResultLabel(k);
  createTmpLoseCoin(stake);
  m_pTmpLoseCoin->runAction(Sequence::create({
      MoveTo::create(paced(0.5), m_ptBetSpots[k]),
      CallFunc::create(this, &PlayLayer::setNoVisibleTmpLoseBet),
      kindCall(&PlayLayer::multiplyBet, k),
      kindCall(&PlayLayer::redrawBet, k),
      DelayTime::create(paced(0.5)),
      kindCall(&PlayLayer::slideBet, k),
      DelayTime::create(paced(1.3)),
      CallFunc::create(this, &PlayLayer::increaseTmpBetCount),
      CallFunc::create(this, &PlayLayer::removeTmpLoseCoin),
  }));
}

void PlayLayer::startLoss(int k) {
  int* counter = betCounter(k);
  const int stake = *counter;
  m_bAdding = true;
  showResultLabel(k);
  *counter = 0;
  m_nLoseCoin = addCoinsCapped(m_nLoseCoin, stake);
  // A stake whose stack is not drawn yet (its chip still flying) is settled all the same, on the
  // layer, in the same time.
  Sprite* stack = m_pBetStacks[k];
  Node* runner = stack ? static_cast<Node*>(stack) : this;
  runner->runAction(Sequence::create({
      stack ? static_cast<Action*>(MoveTo::create(paced(0.5), m_ptLoseCoin)) : DelayTime::create(paced(0.5)),
      CallFunc::create(this, &PlayLayer::createLoseCoin),
      CallFunc::create(this, &PlayLayer::increaseTmpBetCount),
      kindCall(&PlayLayer::clearBetAfterLoss, k),
  }));
}
