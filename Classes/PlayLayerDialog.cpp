// PlayLayerDialog.cpp - opening and closing the bet dialog, and taking its two buttons' presses.
//
// The dialog's buttons only raise flags; the frame step takes them here into the placements
// (PlayLayerPlacements.cpp), so a button press and a touch never act on the table at the same
// moment.
#include "DlgNode.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Action.h"

using namespace engine;

void PlayLayer::createDlgNode(const Point& dlgPos, const Point& bubblePos, float bubbleRotation) {
  if (!m_pDlgNode) {
    m_pDlgNode = DlgNode::create(pointState());
    if (m_pDlgNode) {
      ++m_nDialogSerial;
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
    dropPlacements();
    endDrag();
    return;
  }
  const int dialog = m_pDlgNode ? m_nDialogSerial : 0;
  if (g_bClickDlgBet) {
    g_bClickDlgBet = false;
    requestPlacement(false, g_betType, dialog);
  }
  if (g_bClickDlgRemoveBet) {
    g_bClickDlgRemoveBet = false;
    requestPlacement(true, g_betType, dialog);
  }
  servePlacements();
}

void PlayLayer::closeDialog(int dialog) {
  if (dialog != 0 && m_pDlgNode && dialog == m_nDialogSerial) removeDlgNode();
}
