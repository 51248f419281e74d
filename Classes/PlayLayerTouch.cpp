// PlayLayerTouch.cpp - the table's touch handling: tap an area for its dialog, drag the pending
// stack onto an area, pick the dice up and flick them out of the ring to throw them.
//
// Each handler looks at one touch of the event (the first). Menus (rack, buttons, dialog buttons)
// take their touches before the table sees them.
#include <cmath>

#include "DlgNode.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Action.h"

using namespace engine;

namespace {
// The ring: around the bottom centre of the screen, radius half the marker's picture width.
bool insideRing(const PlayLayer& table, const Point& p) {
  const float radius = table.view().diceRing->getContentSize().width / 2;
  return p.distance(Point(g_winSize.width / 2, 0)) < radius;
}
}  // namespace

void PlayLayer::touchesBegan(const TouchSet& touches) {
  if (m_bPaused || m_bReplaying || touches.empty()) return;  // a replay plays itself
  const Point p = touches.front()->getLocation();
  moveProbeTo(p);
  m_bTouchMoved = false;

  if (m_bDragging) {
    // A second finger ends the drag of the first.
    endDrag();
    return;
  }
  if (tellingTouch(p)) return;

  if (m_pDlgNode) {
    if (m_pDlgNode->m_rcTouch.containsPoint(p))
      m_pDlgNode->ccTouchBegan(p);
    else
      removeDlgNode();
    return;
  }

  if (m_nState == kGameStateBet) {
    if (p.distance(m_ptDice) < 50 * g_rX) {
      if (!planHoldsDice()) pickUpDice();
      return;
    }
    m_bSetBet = false;
    if (m_nTmpBet != 0 && m_pTmpBetSprite && m_pTmpBetSprite->boundingBox().containsPoint(p)) {
      m_pTmpBetSprite->setPosition(p);
      m_bSetBet = true;
      m_bDragging = true;
    }
    if (m_bSetBet) return;
    if (!isContainPoint(p.x, p.y)) removeDlgNode();
    return;
  }

  if (m_nState == kGameStateRoll) {
    if (m_bDiceThrown) return;
    if (p.distance(m_ptThrow) < 50 * g_rX) {
      m_ptThrow = p;
      m_ptThrowPrev = p;
      m_ptLDiceThrow = Point(p.x - 20 * g_rX, p.y);
      m_ptRDiceThrow = Point(p.x + 20 * g_rX, p.y);
    }
  }
}

void PlayLayer::touchesMoved(const TouchSet& touches) {
  if (m_bPaused || touches.empty()) return;
  const Point p = touches.front()->getLocation();
  moveProbeTo(p);
  m_bTouchMoved = true;

  if (m_pDlgNode) {
    if (m_pDlgNode->m_rcTouch.containsPoint(p)) m_pDlgNode->ccTouchMoved(p);
    return;
  }

  if (m_nState == kGameStateBet) {
    hideAllAreas();
    // Only the finger that picked the stack up carries it (m_bSetBet can be left over from an
    // earlier drop or from before the table returned to the bet state).
    if (m_bDragging && !isContainPoint(p.x, p.y)) removeDlgNode();
    if (m_nTmpBet != 0 && m_pTmpBetSprite && m_bDragging) m_pTmpBetSprite->setPosition(p);
    return;
  }

  if (m_nState == kGameStateRoll && !m_bDiceThrown) {
    if (insideRing(*this, p)) {
      m_ptThrow = p;
      m_fThrowVX = (p.x - m_ptThrowPrev.x) / 15;
      m_fThrowVY = (p.y - m_ptThrowPrev.y) / 15;
      m_ptThrowPrev = p;
      m_ptLDiceThrow = Point(p.x - 20 * g_rX, p.y);
      m_ptRDiceThrow = Point(p.x + 20 * g_rX, p.y);
    } else {
      throwDice(p);
    }
  }
}

void PlayLayer::touchesEnded(const TouchSet& touches) {
  if (m_bPaused || touches.empty()) return;
  const Point p = touches.front()->getLocation();
  moveProbeTo(p);
  m_bTouchMoved = false;

  if (m_pDlgNode) return;

  if (m_nState == kGameStateBet) {
    if (m_bDragging && m_nTmpBet != 0 && m_pTmpBetSprite) {
      int lit = 0;
      for (int k = 1; k <= kBetKindCount && !lit; ++k)
        if (m_pBetAreas[k] && m_pBetAreas[k]->isVisible()) lit = k;
      // While a settlement runs the drop waits, its stack on the area (dropPendingOn).
      if (lit) {
        dropPendingOn(lit);
      } else {
        returnPendingStack();
      }
    }
    m_bDragging = false;
    hideAllAreas();
    return;
  }

  if (m_nState == kGameStateRoll && !m_bDiceThrown && insideRing(*this, p)) throwDice(p);
}

void PlayLayer::touchesCancelled(const TouchSet&) { endDrag(); }

void PlayLayer::endDrag() {
  if (!m_bDragging) return;
  m_bDragging = false;
  m_bSetBet = false;
  hideAllAreas();
  returnPendingStack();
}

void PlayLayer::throwDice(const Point& p) {
  m_ptThrow = p;
  m_fThrowVX = (p.x - m_ptThrowPrev.x) / 15;
  m_fThrowVY = (p.y - m_ptThrowPrev.y) / 15;
  launchDice();
}

void PlayLayer::launchDice() {
  m_fLDiceVX = static_cast<float>(static_cast<double>(m_fThrowVX) + 0.3 * g_rX);
  m_fLDiceVY = m_fThrowVY;
  m_fRDiceVX = static_cast<float>(static_cast<double>(m_fThrowVX) - 0.3 * g_rX);
  m_fRDiceVY = m_fThrowVY * 2 / 3;
  m_fRDiceDecel = std::fabs(m_fRDiceVX / 15);
  m_fLDiceDecel = std::fabs(m_fLDiceVX / 30);
  m_ptThrowPrev = m_ptThrow;
  m_bDiceThrown = true;
  m_nRollFrame = 0;
  cutOffPlacements();
  m_nRebetNext = -1;  // the rest of a Rebet is not placed
  hideRollCall();
  hideResultLabels();
}
