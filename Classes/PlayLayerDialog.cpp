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

void PlayLayer::serveDialogBet() {
  if (m_pDlgNode) removeDlgNode();
  // A request that waited for a chip in flight keeps the kind it was made for.
  const int k = m_nDeferredDlgBet ? m_nDeferredDlgBet : g_betType;
  m_nDeferredDlgBet = 0;
  if (k < 1 || k > kBetKindCount) {
    g_bClickDlgBet = false;
    return;
  }
  if (m_nTmpBet > 0) {
    if (!m_pTmpBetSprite) {
      // The first chip of this selection is still flying to the pending place: serve the request
      // once it has landed and the pending stack is drawn.
      if (m_pTempSprite) {
        m_nDeferredDlgBet = k;
        return;
      }
      g_bClickDlgBet = false;
      return;
    }
    bookPendingStack(k);
  } else if (g_nYourCoin >= 1) {
    g_nYourCoin -= 1;
    m_nTmpBet += 1;
    moveToPosToBet(1, m_pCoinItems[0]->getPosition(), m_ptBetSpots[k], true);
  }
  g_bClickDlgBet = false;
}

void PlayLayer::serveDialogRemoveBet() {
  if (m_pDlgNode) removeDlgNode();
  const int k = g_betType;
  if (k >= 1 && k <= kBetKindCount && *betCounter(k) > 0) {
    Action* credit = CallFunc::create(this, creditMember(k));
    if (m_pBetStacks[k]) {
      m_pBetStacks[k]->runAction(Sequence::create({MoveTo::create(0.3, m_ptBankroll), credit}));
    } else {
      // The stake's chip is still flying to its spot: take it back all the same.
      runAction(Sequence::create({DelayTime::create(0.3), credit}));
    }
  }
  g_bClickDlgRemoveBet = false;
}
