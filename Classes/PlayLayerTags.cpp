// PlayLayerTags.cpp - what the table says in words and figures: the amount beside every stack
// and the roll's call after the dice stop.
//
// A stack is one picture for its whole amount (a 55 stack is one "50" chip), so each stack carries
// a tag with the amount on a dark backing; the tag is the stack's child and moves, slides and goes
// with it. The call ("7 - Winner: +50", "Point is 9: even") shows at the top of the felt until the
// next throw, and fades once the player starts betting.
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Action.h"
#include "engine/String.h"

using namespace engine;

namespace {
constexpr int kTagAmount = 41;  // the tag among a stack's children
const Color3B kTagInk(251, 244, 220);
const Color3B kCallInk(233, 185, 73);

}  // namespace

// A label on a dark rounded-off backing, the backing a tinted plain picture.
Sprite* PlayLayer::backedText(const std::string& text, float fontSize, const Color3B& ink, float padX, float padY) {
  Sprite* backing = Sprite::create(Tools::imageName("Page_pixel"));
  Label* label = Label::create(text, "Arial Rounded MT Bold", fontSize);
  label->setColor(ink);
  const Size px = backing->getContentSize();
  const Size size = label->getContentSize();
  const float w = size.width + 2 * padX, h = size.height + 2 * padY;
  backing->setColor(Color3B(12, 16, 12));
  backing->setOpacity(200);
  if (px.width > 0 && px.height > 0) {
    backing->setScaleX(w / px.width);
    backing->setScaleY(h / px.height);
    // The label is the backing's child: it undoes the backing's stretch.
    label->setScaleX(px.width / w);
    label->setScaleY(px.height / h);
  }
  label->setPosition(0.5f * px.width, 0.5f * px.height);
  backing->addChild(label, 1);
  return backing;
}

std::string PlayLayer::rollCall(int total, int pointBefore, int pointAfter) {
  if (pointBefore != 0) {
    if (total == 7) return "7 - Seven out";
    if (total == pointBefore) return format("%d - Point made", total);
    return format("%d", total);
  }
  switch (total) {
    case 7:
      return "7 - Winner";
    case 11:
      return "11 - Yo";
    case 2:
    case 3:
    case 12:
      return format("%d - Craps", total);
    default:
      return pointAfter != 0 ? format("Point is %d", pointAfter) : format("%d", total);
  }
}

void PlayLayer::tagStack(Sprite* stack, int amount, bool above) {
  if (!stack) return;
  if (Node* old = stack->getChildByTag(kTagAmount)) stack->removeChild(old);
  if (amount < 1) return;
  // In window points the tag is 2/3 of the table's base size (20 points at 1024 x 768); the stack
  // is scaled by g_rSMin, so the tag's own size is given in the stack's points.
  const float scale = g_rSMin > 0 ? g_rSMin : 1;
  Sprite* tag = backedText(format("%d", amount), 20 * scale * 2 / 3, kTagInk, 4 * scale, 1 * scale);
  const Size chip = stack->getContentSize();
  // Over the stack's lower right edge, so that the stacks keep their spots and their neighbours;
  // above it for the pending stack, which waits at the window's bottom edge.
  tag->setAnchorPoint(Point(0.5f, 0.5f));
  if (above)
    tag->setPosition(0.5f * chip.width, 1.08f * chip.height);
  else
    tag->setPosition(0.78f * chip.width, 0.12f * chip.height);
  tag->setScaleX(tag->getScaleX() / scale);
  tag->setScaleY(tag->getScaleY() / scale);
  stack->addChild(tag, 1, kTagAmount);
}

void PlayLayer::showRollCall(int pointBefore) {
  hideRollCall();
  const int pointAfter =
      m_bHaveRoll ? (m_rollRecord.after.pointOn ? m_rollRecord.after.point : 0) : (m_bPointOn ? m_nPoint : 0);
  std::string text = rollCall(m_nLDice + m_nRDice, pointBefore, pointAfter);
  // The roll's net when it won or lost coins, and once the kinds it held back.
  bool decided = false;
  if (m_bHaveRoll)
    for (const KindResult& r : m_rollRecord)
      decided = decided || r.outcome == ResultOutcome::Win || r.outcome == ResultOutcome::Lose;
  if (decided) text += ": " + netText(m_rollRecord.net);
  if (m_bHaveRoll) {
    const std::string held = heldLine(m_rollRecord);
    if (!held.empty()) text += "\n" + held;
  }
  m_pRollCall = backedText(text, 20 * g_rSMin, kCallInk, 14 * g_rSMin, 4 * g_rSMin);
  // Never wider than the felt's middle (a long line of held kinds is counted, but stay safe).
  const float width = m_pRollCall->getContentSize().width * m_pRollCall->getScaleX(), most = 760 * g_rX;
  if (width > most) {
    m_pRollCall->setScaleX(m_pRollCall->getScaleX() * most / width);
    m_pRollCall->setScaleY(m_pRollCall->getScaleY() * most / width);
  }
  // Its top edge stays where a one-line call's is: a second line grows it downwards.
  const float lines = text.find('\n') == std::string::npos ? 1.f : 2.f;
  m_pRollCall->setPosition(512 * g_rX, 670 * g_rY - (lines - 1) * 12 * g_rSMin);
  addChild(m_pRollCall, 6);
}

void PlayLayer::hideRollCall() {
  removeSprite(m_pRollCall);
  m_bRollCallFading = false;
}
