// PlayLayerDialog.cpp - opening and closing the bet dialog, and serving its two buttons.
//
// The dialog's buttons only raise flags; the frame step serves them here, so a button press and a
// touch never act on the table at the same moment.
#include "DlgNode.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Action.h"

using namespace engine;

void PlayLayer::createDlgNode(const Point& dlgPos, const Point& bubblePos, float bubbleRotation) {
  if (!m_pDlgNode) {
    m_pDlgNode = DlgNode::create();
    if (m_pDlgNode) {
      addChild(m_pDlgNode, 10);
      m_pDlgNode->setPosition(dlgPos);
    }
  }
  removeSprite(m_pDlgBubble);
  m_pDlgBubble = Sprite::create(Tools::imageName("dlg_bubble"));
  m_pDlgBubble->setPosition(bubblePos);
  m_pDlgBubble->setRotation(bubbleRotation);
  m_pDlgBubble->setScale(g_rSMin);
  addChild(m_pDlgBubble, 3);
}

void PlayLayer::removeDlgNode() {
  if (m_pDlgNode) {
    m_pDlgNode->removeFromParentAndCleanup(true);
    m_pDlgNode = nullptr;
  }
  removeSprite(m_pDlgBubble);
}

void PlayLayer::serveDialogRequests() {
  if (m_nState != kGameStateBet) {
    // Once the dice are picked up nothing may be placed or taken back: the dialog closes and its
    // requests, waiting ones included, are dropped (nothing was charged for them yet).
    removeDlgNode();
    g_bClickDlgBet = false;
    g_bClickDlgRemoveBet = false;
    m_nDeferredDlgBet = 0;
    m_nDeferredDlgRemove = 0;
    endDrag();
    return;
  }
  if (g_bClickDlgBet) serveDialogBet();
  if (g_bClickDlgRemoveBet) serveDialogRemoveBet();
}

namespace {
bool isKind(int k) { return k >= 1 && k <= kBetKindCount; }
}  // namespace

void PlayLayer::serveDialogBet() {
  removeDlgNode();
  // A request that waited keeps the kind it was made for.
  const int k = m_nDeferredDlgBet ? m_nDeferredDlgBet : g_betType;
  if (isKind(k) && (m_pTempSprite || m_bAdding)) {
    // A chip in flight or a running settlement: wait. The flag stays raised, so further presses
    // are refused and charge nothing.
    m_nDeferredDlgBet = k;
    return;
  }
  m_nDeferredDlgBet = 0;
  g_bClickDlgBet = false;
  if (!isKind(k)) return;
  if (m_nTmpBet > 0) {
    bookPendingStack(k);
  } else if (g_nYourCoin >= 1) {
    g_nYourCoin -= 1;
    m_nTmpBet += 1;
    moveToPosToBet(1, m_pCoinItems[0]->getPosition(), m_ptBetSpots[k], true);
  }
}

void PlayLayer::serveDialogRemoveBet() {
  removeDlgNode();
  const int k = m_nDeferredDlgRemove ? m_nDeferredDlgRemove : g_betType;
  if (isKind(k) && m_bAdding) {
    // Taken back during a settlement, a winning stake would lose its payout: wait for the end.
    m_nDeferredDlgRemove = k;
    return;
  }
  m_nDeferredDlgRemove = 0;
  g_bClickDlgRemoveBet = false;
  if (!isKind(k) || *betCounter(k) <= 0) return;
  m_uTakingBack |= 1u << k;
  Action* credit = CallFunc::create(this, creditMember(k));
  if (m_pBetStacks[k]) {
    m_pBetStacks[k]->runAction(Sequence::create({MoveTo::create(0.3, m_ptBankroll), credit}));
  } else {
    // The stake's chip is still flying to its spot: take it back all the same.
    runAction(Sequence::create({DelayTime::create(0.3), credit}));
  }
}
