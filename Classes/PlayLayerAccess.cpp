// PlayLayerAccess.cpp - the table as a list of controls (game::describeControls) and its
// announcements: the rack's chips, every area that takes a stake now (its dialog is the way to bet
// without dragging), the pending stack, the dice or Throw, Rebet, the bankroll and pause.
#include <cstdio>

#include "DlgNode.h"
#include "Lesson.h"
#include "PlayLayer.h"
#include "ScreenControls.h"
#include "Tools.h"
#include "engine/Label.h"
#include "engine/Menu.h"

using namespace engine;

namespace {
std::string coins(int n) {
  if (n == 0) return "no coins";
  return n == 1 ? "1 coin" : std::to_string(n) + " coins";
}

// "PASS LINE" reads as "Pass Line"; the other names are written as the player reads them.
std::string areaName(int k) {
  std::string name = kindRules(k).name;
  if (name == "PASS LINE") name = "Pass Line";
  return name;
}
}  // namespace

std::string PlayLayer::screenPart() const {
  if (m_bPaused) return "Paused";
  if (m_pDlgNode) return "Bet";
  return "Table";
}

void PlayLayer::describeControls(ControlList& list) {
  // A guided roll: its sentence first; what a finger reaches through it is what the lesson lets by.
  if (m_pLesson) list.text(m_pLesson->guide().text, m_pLesson->textBox());
  if (m_pOffer) list.text(m_pOffer->question()->getString(), sceneBox(m_pOffer->question()));
  // Paused or in a dialog, the table's own buttons are left out: a press of one does nothing then
  // (paused), or belongs to the table behind the dialog the player is reading.
  auto tableButtons = {static_cast<Node*>(m_pThrowRollItem), static_cast<Node*>(m_pRemoveRollItem),
                       static_cast<Node*>(m_pRebetItem), static_cast<Node*>(m_pPauseItem)};
  if (m_bPaused || m_pDlgNode) {
    for (Node* chip : m_pCoinItems) list.leaveOut(chip);
    for (Node* button : tableButtons) list.leaveOut(button);
  }
  if (m_bPaused) return;  // the panel's buttons are listed as the screen's menu items
  if (m_pDlgNode) {
    // The dialog: what it says, its buttons, and a tap beside it closes it.
    for (const Label* label : {m_pDlgNode->m_pTitleLabel, m_pDlgNode->m_pBetLabel, m_pDlgNode->m_pPaysLabel,
                               m_pDlgNode->m_pRuleLabel, m_pDlgNode->m_pCostLabel})
      if (label && label->isVisible() && !label->getString().empty()) list.text(label->getString(), sceneBox(label));
    list.item(m_pDlgNode->m_pBetItem, "Bet");
    list.item(m_pDlgNode->m_pRemoveItem, "Remove Bets");
    const Rect& inside = m_pDlgNode->m_rcTouch;
    for (const Point& at : {Point(4, 4), Point(g_winSize.width - 4, 4), Point(4, g_winSize.height / 2)}) {
      if (inside.containsPoint(at)) continue;
      list.tap("Close", Rect(at.x - 2, at.y - 2, 4, 4), at);
      break;
    }
    return;
  }
  for (MenuItemImage* chip : m_pCoinItems) list.item(chip, "");
  if (m_nState == kGameStateBet) {
    for (int k = 1; k <= kBetKindCount; ++k) {
      if (!areaAcceptsNow(k) || !m_pBetAreas[k]) continue;
      list.tap(areaName(k) + ", " + coins(*betCounter(k)), sceneBox(m_pBetAreas[k]), areaTapPoint(k));
    }
  }
  if (m_nTmpBet > 0 && m_pTmpBetSprite) list.text("Pending chips, " + coins(m_nTmpBet), sceneBox(m_pTmpBetSprite));
  if (m_nState == kGameStateBet) {
    const float r = 50 * g_rX;
    list.tap("Pick up the dice", Rect(m_ptDice.x - r, m_ptDice.y - r, 2 * r, 2 * r), m_ptDice);
  }
  list.item(m_pThrowRollItem, "Throw");
  list.item(m_pRemoveRollItem, "Put the dice back");
  list.item(m_pRebetItem, "Rebet");
  if (m_pCoinLabel) list.text("Bankroll " + coins(g_nYourCoin), sceneBox(m_pCoinLabel));
  if (m_pExpectedLabel && m_pExpectedLabel->isVisible() && !m_pExpectedLabel->getString().empty())
    list.text(m_pExpectedLabel->getString(), sceneBox(m_pExpectedLabel));
  list.item(m_pPauseItem, "Pause");
}

Point PlayLayer::areaTapPoint(int k) {
  if (m_areaTapPoints[k].x != 0 || m_areaTapPoints[k].y != 0) return m_areaTapPoints[k];
  // A tap is taken for an area where its outline and no other area's lies: the stack spot when it
  // is such a place, else the point of that kind nearest the middle of the outline's bounds.
  auto inside = [this](const b2Vec2& p, int& only) {
    int count = 0;
    for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext()) {
      auto* sprite = reinterpret_cast<Sprite*>(body->GetUserData().pointer);
      const int tag = sprite ? sprite->getTag() : 0;
      if (tag < 1 || tag > kBetKindCount) continue;
      for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        if (f->TestPoint(p)) {
          ++count;
          only = tag;
          break;
        }
    }
    return count;
  };
  auto takes = [&](const Point& at) {
    int only = 0;
    return inside(b2Vec2(at.x / kPTMRatio, at.y / kPTMRatio), only) == 1 && only == k;
  };
  Point best = m_ptBetSpots[k];
  if (!takes(best)) {
    b2AABB bounds;
    bool any = false;
    for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext()) {
      auto* sprite = reinterpret_cast<Sprite*>(body->GetUserData().pointer);
      if (!sprite || sprite->getTag() != k) continue;
      for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        const b2AABB box = f->GetAABB(0);
        if (!any) bounds = box;
        bounds.Combine(box);
        any = true;
      }
    }
    if (!any) return best;
    const Point mid((bounds.lowerBound.x + bounds.upperBound.x) / 2 * kPTMRatio,
                    (bounds.lowerBound.y + bounds.upperBound.y) / 2 * kPTMRatio);
    float nearest = -1;
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i) {
      for (int j = 0; j <= kSteps; ++j) {
        const Point at((bounds.lowerBound.x + (bounds.upperBound.x - bounds.lowerBound.x) * i / kSteps) * kPTMRatio,
                       (bounds.lowerBound.y + (bounds.upperBound.y - bounds.lowerBound.y) * j / kSteps) * kPTMRatio);
        const float d = at.distance(mid);
        if ((nearest < 0 || d < nearest) && takes(at)) {
          nearest = d;
          best = at;
        }
      }
    }
  }
  m_areaTapPoints[k] = best;
  return best;
}

std::string PlayLayer::rollAnnouncement(const RollRecord& roll, int bankroll) {
  static const char* const kWords[13] = {"",      "",      "Two",  "Three", "Four",   "Five",  "Six",
                                         "Seven", "Eight", "Nine", "Ten",   "Eleven", "Twelve"};
  const int total = roll.total();
  const int pointBefore = roll.before.pointOn ? roll.before.point : 0;
  const int pointAfter = roll.after.pointOn ? roll.after.point : 0;
  const std::string call = rollCall(total, pointBefore, pointAfter);
  // "7 - Winner" is said "Seven, winner"; "Point is 6" as "Six, point is 6".
  std::string said = total >= 2 && total <= 12 ? kWords[total] : std::to_string(total);
  const size_t dash = call.find(" - ");
  std::string rest = dash != std::string::npos ? call.substr(dash + 3) : (call.rfind("Point", 0) == 0 ? call : "");
  if (!rest.empty()) {
    rest[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
    said += ", " + rest;
  }
  said += ".";
  for (const KindResult& r : roll) {
    const std::string name = areaName(r.kind);
    switch (r.outcome) {
      case ResultOutcome::Win:
        said += " " + name + (r.net > 0 ? ": plus " + std::to_string(r.net) + "." : ": stake back.");
        break;
      case ResultOutcome::Lose:
        said += " " + name + ": minus " + std::to_string(r.stake) + ".";
        break;
      case ResultOutcome::Establish:
        if (r.comePoint)
          said += " " + name + ": come point " + std::to_string(r.pointSet) + ".";
        else if (rest.rfind("point is", 0) != 0)
          said += " Point " + std::to_string(r.pointSet) + " set.";
        break;
      case ResultOutcome::Held:
      case ResultOutcome::Stand:
        break;
    }
  }
  const std::string held = heldLine(roll);
  if (!held.empty()) said += " " + held + ".";
  said += " Bankroll " + coins(bankroll) + ".";
  return said;
}
