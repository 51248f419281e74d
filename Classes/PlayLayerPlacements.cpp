// PlayLayerPlacements.cpp - when stakes are booked and taken back: the dialog's Bet and Remove
// Bets and drops of the pending stack, served at once or queued, and what is undone when the
// dice leave the hand.
//
// A placement waits while a payout or loss runs (a winning stake taken back or booked into then
// would be paid wrongly), a quick bet also while a chip flies (one flies at a time), and each
// waits behind the ones queued before it. A waiting Bet keeps the chips pending at the press or
// drop: they are set aside from the pending amount and their stack rests on the kind's spot, so
// chips pressed meanwhile stay pending. A waiting Remove Bets takes back what is still on the
// kind when it is served (a stake decided meanwhile has been paid or lost).
#include "DlgNode.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Action.h"

using namespace engine;

namespace {
bool isKind(int k) { return k >= 1 && k <= kBetKindCount; }
}  // namespace

void PlayLayer::requestPlacement(bool remove, int k, int dialog) {
  if (!isKind(k)) {
    closeDialog(dialog);
    return;
  }
  // Pressed again in the same dialog while the first press waits: it is the same request.
  for (const Placement& p : m_placements)
    if (dialog != 0 && p.dialog == dialog && p.remove == remove) return;

  Placement p;
  p.remove = remove;
  p.kind = k;
  p.dialog = dialog;
  if (!remove && m_nTmpBet > 0) {
    if (m_placements.empty() && !m_bAdding && m_pTmpBetSprite) {
      bookPendingStack(k);
      closeDialog(dialog);
      return;
    }
    p.amount = m_nTmpBet;
    p.stack = setPendingAside(k);
  }
  m_placements.push_back(p);
  servePlacements();
}

void PlayLayer::dropPendingOn(int k) {
  if (m_placements.empty() && !m_bAdding) {
    bookPendingStack(k);
    return;
  }
  Placement p;
  p.kind = k;
  p.amount = m_nTmpBet;
  p.stack = setPendingAside(k);
  m_placements.push_back(p);
}

Sprite* PlayLayer::setPendingAside(int k) {
  const std::string art = Tools::imageName(stackArtName(m_nTmpBet));
  Sprite* stack = m_pTmpBetSprite;
  m_pTmpBetSprite = nullptr;
  if (stack) {
    stack->stopAllActions();
    stack->setImage(art);  // a chip still flying to the pending place belongs to it
  } else {
    // The first chip is still flying: the stack is drawn now, at the pending place.
    replaceSprite(stack, art, m_ptTmpBet, 2);
  }
  stack->runAction(MoveTo::create(0.3, m_ptBetSpots[k]));
  tagStack(stack, m_nTmpBet);  // on the spot, its tag where a stake's is
  m_nTmpBet = 0;
  m_bSetBet = false;
  return stack;
}

bool PlayLayer::canServe(const Placement& p) const {
  if (m_bAdding) return false;
  if (p.remove) return true;
  if (p.stack) return p.stack->numberOfRunningActions() == 0;  // it has reached the spot
  return !m_pTempSprite;
}

void PlayLayer::servePlacements() {
  while (!m_placements.empty() && canServe(m_placements.front())) {
    const Placement p = m_placements.front();
    m_placements.pop_front();
    serve(p);
    closeDialog(p.dialog);
  }
}

void PlayLayer::serve(const Placement& p) {
  const int k = p.kind;
  if (p.remove) {
    removeStake(k);
  } else if (p.amount > 0) {
    int* counter = betCounter(k);
    *counter = addCoinsCapped(*counter, p.amount);
    Sprite* stack = p.stack;
    removeSprite(stack);
    drawBetStack(k);
  } else if (g_nYourCoin >= 1) {
    g_nYourCoin -= 1;
    m_nTmpBet += 1;
    moveToPosToBet(1, m_pCoinItems[0]->getPosition(), m_ptBetSpots[k], true);
  }
}

void PlayLayer::removeStake(int k) {
  if (*betCounter(k) <= 0) return;
  m_bRemoving[k] = true;
  // Credited on arrival unless the dice left the hand meanwhile (cutOffPlacements).
  Action* credit = CallFunc::createWith(this, [this, k] {
    if (!m_bRemoving[k]) return;
    m_bRemoving[k] = false;
    creditBet(k);
  });
  if (m_pBetStacks[k]) {
    m_pBetStacks[k]->runAction(Sequence::create({MoveTo::create(0.3, m_ptBankroll), credit}));
  } else {
    // The stake's chip is still flying to its spot: take it back all the same.
    runAction(Sequence::create({DelayTime::create(0.3), credit}));
  }
}

void PlayLayer::dropPlacements() {
  bool setAside = false;
  for (Placement& p : m_placements) {
    if (p.amount <= 0) continue;
    m_nTmpBet = addCoinsCapped(m_nTmpBet, p.amount);
    removeSprite(p.stack);
    setAside = true;
  }
  m_placements.clear();
  if (setAside) createTmpBetSprite();
}

void PlayLayer::cutOffPlacements() {
  dropPlacements();
  if (m_pTmpBetSprite) {
    // Flying to a kind (or back to its place): it is back at its place, the chips pending.
    m_pTmpBetSprite->stopAllActions();
    m_pTmpBetSprite->setPosition(m_ptTmpBet);
  }
  m_bSetBet = false;
  if (m_nFlightKind) {
    // The quick bet's coin went onto its kind as it left the rack; it comes off again (unless a
    // Remove Bets already took it back to the balance).
    const int k = m_nFlightKind;
    int* counter = betCounter(k);
    if (*counter >= 1) {
      *counter -= 1;
      m_nTmpBet = addCoinsCapped(m_nTmpBet, 1);
      // The stack normally still shows the stake without the coin; a redraw meanwhile showed it.
      if (*counter < 1) {
        removeSprite(m_pBetStacks[k]);
      } else if (m_pBetStacks[k]) {
        m_pBetStacks[k]->setImage(Tools::imageName(stackArtName(*counter)));
        tagStack(m_pBetStacks[k], *counter);
      }
    }
    m_nFlightKind = 0;
    removeTemp();
    createTmpBetSprite();
  }
  for (int k = 1; k <= kBetKindCount; ++k) {
    if (!m_bRemoving[k]) continue;
    m_bRemoving[k] = false;
    if (m_pBetStacks[k]) {
      m_pBetStacks[k]->stopAllActions();
      m_pBetStacks[k]->setPosition(m_ptBetSpots[k]);
    }
  }
}

int PlayLayer::waitingAmount() const {
  int amount = 0;
  for (const Placement& p : m_placements) amount = addCoinsCapped(amount, p.amount);
  return amount;
}
