// DlgNode.cpp - the bet dialog's layout, texts and content bounce.
#include "DlgNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "BetOdds.h"
#include "ClippingNode.h"
#include "Globals.h"
#include "Tools.h"
#include "engine/Menu.h"
#include "engine/String.h"

using namespace engine;

namespace {

// `pays` is a printf format with one %d, which init() fills with the payout, and `rule` carries
// its own line breaks because its label is given no width to wrap to.
struct DialogText {
  const char* pays;
  const char* rule;
};

// Indexed by the bet kind code, so the rows must stay in the order of CRAPS_BET_KINDS. Row 0 is an
// empty filler that lets code 1 (PassLine) sit at index 1.
const DialogText kTexts[kBetKindCount + 1] = {
    {"", ""},
    {"Pays - $%d (1 to 1)",
     "A roll of 7 of 11 wins this bet. A roll of 2, 3 of 12 \nloses this bet. Other rolls will establish the point."},
    {"Pays - $%d (1 to 1)",
     "A roll of 2 or 3 wins this bet. A roll of 7 11 \n loses this bet. Other rolls will establish the point."},
    {"Pays - $%d (1 to 1)", "A roll of 2,3,4,9,10,11 or 12 wins this bet \n A roll of 5,6,7,8 loses this bet."},
    {"Pays - $%d (1 to 1)",
     "A roll of 7 or 11 wins this bet. A roll of 2, 3 of 12\n loses this bet. Other rolls do not affect this bet."},
    {"Pays - $%d (1 to 1)",
     "A roll of 2 wins this bet. A roll of 7 11 \n loses this bet. Other rolls will establish the point."},
    {"Pays - $%d (1 to 1)",
     "A roll of 6 wins this bet. A roll of 7 loses this\n bet. Other rolls do not affect this bet."},
    {"Pays - $%d (1 to 1)",
     "A roll of 8 wins this bet. A roll of 7 loses this bet.\n Other rolls do not affect this bet."},
    {"Pays - $%d (2 to 1)",
     "A roll of 4 wins this bet. A roll of 7 loses \nthis bet. Other rolls do not affect this bet."},
    {"Pays - $%d (2 to 1)",
     "A roll of 5 wins this bet. A roll of 7 loses \nthis bet. Other rolls do not affect this bet."},
    {"Pays - $%d (2 to 1)",
     "A roll of 6 wins this bet. A roll of 7 loses\n this bet. Other rolls do not affect this bet."},
    {"Pays - $%d (2 to 1)",
     "A roll of 8 wins this bet. A roll of 7 loses this\n bet. Other rolls do not affect this bet."},
    {"Pays - $%d (2 to 1)",
     "A roll of 9 wins this bet. A roll of 7 loses this\n bet. Other rolls do not affect this bet."},
    {"Pays - $%d (2 to 1)",
     "A roll of 10 wins this bet. A roll of 7 loses this\n bet. Other rolls do not affect this bet."},
    {"Pays - $%d (7 to 1)",
     "A hard 4 roll (where both dice show a2) wins \n this bet. An easy 4 roll(where both dice\n are not a2) or a roll "
     "of 7 loses this bet. Other rolls\n do not affect this bet."},
    {"Pays - $%d (7 to 1)",
     "A hard 10 roll (where both dice show a5) wins \n this bet. An easy 10 roll(where both dice are\n not a5) or a "
     "roll "
     "of 7 loses this bet. Other rolls\n do not affect this bet."},
    {"Pays - $%d (9 to 1)",
     "A hard 6 roll (where both dice show a3) wins \n this bet. An easy 6 roll (where both dice are not a3)\n or a "
     "roll "
     "of 7 loses this bet. Other rolls do not \n affect this bet."},
    {"Pays - $%d (9 to 1)",
     "A hard 8 roll (where both dice show a4) wins\n this bet. An easy 8 roll (where both dice are not a4)\n or a roll "
     "of 7 loses this bet. Other rolls do not affect\n this bet."},
    {"Pays - $%d (15 to 1)", "A roll of 3 wins this bet. Any other roll loses\n this bet."},
    {"Pays - $%d (15 to 1)", "A roll of 11 wins this bet. Any other roll loses\n this bet."},
    {"Pays - $%d (30 to 1)", "A roll of 2 wins this bet. Any other roll loses\n this bet."},
    {"Pays - $%d (30 to 1)", "A roll of 12 wins this bet. Any other roll loses\n this bet."},
    {"Pays - $%d (4 to 1)", "A roll of 7 wins this bet. Any other roll loses\n this bet."},
    {"Pays - $%d (3 to 1)", "A roll of 2,3 of 12 wins this bet. Any other\n roll loses this bet."},
    {"Pays - $%d (7 to 1)", "A roll of 2,3 or 12 wins this bet. Any other roll\n loses this bet."},
};

// Turns a g_betType outside 1..kBetKindCount into 0, which init() takes as "no kind": empty texts,
// no counter read and no cost line.
int kind() { return g_betType >= 1 && g_betType <= kBetKindCount ? g_betType : 0; }

// `pos` is where the anchor lands: (0, 0.5) makes it the middle of the left edge, (0.5, 0.5) the
// centre. Text starts black; callers that want another colour set it on the returned label.
Label* addLabel(Node* parent, const std::string& text, const char* font, float size, const Point& pos,
                const Point& anchor, int z) {
  Label* label = Label::create(text, font, size);
  label->setAnchorPoint(anchor);
  label->setPosition(pos);
  label->setColor(Color3B(0, 0, 0));
  parent->addChild(label, z);
  return label;
}

}  // namespace

const char* DlgNode::titleText(int k) { return k >= 1 && k <= kBetKindCount ? kindRules(k).name : ""; }
const char* DlgNode::paysFormat(int k) { return k >= 1 && k <= kBetKindCount ? kTexts[k].pays : ""; }
const char* DlgNode::ruleText(int k) { return k >= 1 && k <= kBetKindCount ? kTexts[k].rule : ""; }

// Compares two figures: the net result of one coin alone on kind k, and the change one more coin
// makes to the whole table. If back is 0.95, the lone coin nets -0.05. A table change of -0.05 too
// gives the house edge text with 5.0%, while a change of -0.08 differs by 0.03 and is printed
// instead.
std::string DlgNode::costText(int k, const PointState& points, const Stakes& stakes) {
  if (k < 1 || k > kBetKindCount) return std::string();
  const double back = expectedReturn(k, points);
  // One more coin here, worked out as the meter works out the table (expectedNet).
  Stakes more = stakes;
  // A stake already at the int maximum is not raised, since that would overflow; `more` then
  // equals `stakes` and the change comes out as 0.
  if (more[k] < std::numeric_limits<int>::max()) ++more[k];
  double change = expectedNet(points, more) - expectedNet(points, stakes);
  // Half a unit of the second decimal, the last one printed, so rounding noise in the two
  // expectations does not switch the text.
  if (std::fabs(change - (back - 1)) > 0.005) {
    if (std::fabs(change) < 0.005) change = 0;  // no "-0.00"
    return format("One more coin here: %.2f coins on average", change);
  }
  return format("House edge %.1f%%: a coin staked here comes back as %.2f on average", 100 * (1 - back), back);
}

// Measures each space's distance from the middle and keeps the smallest; on a tie the earlier
// space stays. In "aa bb cc" the middle is 4 and the spaces are at 2 and 5, so the break falls at
// 5 and gives "aa bb" and "cc". The newline replaces the space.
std::string DlgNode::twoLines(const std::string& text) {
  const size_t middle = text.size() / 2;
  size_t best = std::string::npos;
  for (size_t i = text.find(' '); i != std::string::npos; i = text.find(' ', i + 1))
    if (best == std::string::npos ||
        (i > middle ? i - middle : middle - i) < (best > middle ? best - middle : middle - best))
      best = i;
  if (best == std::string::npos) return text;
  return text.substr(0, best) + "\n" + text.substr(best + 1);
}

DlgNode* DlgNode::create(const PointState& points) {
  DlgNode* dialog = new DlgNode();
  // Must be set before init() runs, because init() works out the cost line from m_points.
  dialog->m_points = points;
  return engine::initAndAutorelease(dialog);
}

DlgNode::~DlgNode() { removeAllChildrenWithCleanup(true); }

// Lays everything out around the dialog's centre, measuring heights down from the top edge at H /
// 2. The background and title are children of the dialog and stay put; the rest hangs under
// m_pContent, which update() moves inside the clip. The kind and its coins are read once here, so
// a later bet does not change the texts of an open dialog.
bool DlgNode::init() {
  if (!Layer::init()) return false;
  const int k = kind();
  const char* ARB = "Arial Rounded MT Bold";
  // Base text size; the headings use 4/5 of it and the body texts 2/3. With g_rSMin at 1 that is
  // 20, 16 and about 13.3.
  const float F = 20 * g_rSMin;

  m_pBackground = Sprite::create(Tools::imageName("dlg_bk"));
  m_pBackground->setPosition(0, 0);
  m_pBackground->setScaleX(g_rX);
  m_pBackground->setScaleY(g_rY);
  addChild(m_pBackground, 10);
  // The content size does not include the node's scale, so the scale is applied again by hand.
  const float W = m_pBackground->getContentSize().width * g_rX;
  const float H = m_pBackground->getContentSize().height * g_rY;
  m_fW = W;
  m_fH = H;

  m_pTitleLabel = Label::create(titleText(k), ARB, F);
  m_pTitleLabel->setPosition(0, H / 2 - 22 * g_rY);
  addChild(m_pTitleLabel, 11);

  m_pClip = ClippingNode::create();
  // The region starts 10 units above the bottom edge and ends at H / 2 - 45 (both times g_rY),
  // below the title's centre at H / 2 - 22, so content that bounces up is cut off before it
  // reaches the title.
  m_pClip->initWithRect(Rect(-W / 2, -H / 2 + 10 * g_rY, W, H - 55 * g_rY));
  m_pClip->setPosition(0, 0);
  addChild(m_pClip, 10);
  m_pContent = Node::create();
  m_pContent->setPosition(0, 0);
  m_pClip->addChild(m_pContent, 10);

  // Without coins on the kind the dialog quotes a single coin: amount 1, and a payout equal to the
  // multiplier. With 5 coins and a multiplier of 2 it shows 5 and 10. The tests on k keep code 0
  // away from betCounter and kindRules.
  const int ledger = k ? *betCounter(k) : 0;
  const int multiplier = k ? kindRules(k).multiplier : 0;
  const int amount = ledger > 0 ? ledger : 1;
  const int pays = ledger > 0 ? multiplyCoinsCapped(ledger, multiplier) : multiplier;

  m_pHeadingLabel = addLabel(m_pContent, ledger > 0 ? "Exist Bets" : "Quick Bets", ARB, F * 4 / 5,
                             Point(-W / 2 + 10 * g_rX, H / 2 - 75 * g_rY), Point(0, 0.5f), 11);

  // Shared centre line of the strip, the Bet button and the two labels, which sit 10 units above
  // and below it.
  const float stripY = H / 2 - 120 * g_rY;
  m_pBetRowBg = Sprite::create(Tools::imageName("dlg_bk2"));
  m_pBetRowBg->setPosition(0, stripY);
  m_pBetRowBg->setScale(1.3f * g_rSMin);
  m_pContent->addChild(m_pBetRowBg, 10);

  MenuItemImage* bet = MenuItemImage::create(Tools::imageName("dlg_btn_bet"), Tools::imageName("dlg_btn_bet"), this,
                                             &DlgNode::onClickBet);
  bet->setPosition(-W / 2 + 40 * g_rX, stripY);
  bet->setScale(g_rSMin);
  m_pBetItem = bet;
  Menu* betMenu = Menu::create({bet});
  betMenu->setPosition(0, 0);
  m_pContent->addChild(betMenu, 11);

  m_pBetLabel = addLabel(m_pContent, format("Pass Line Bets - $%d.", amount), ARB, F * 2 / 3,
                         Point(-W / 2 + 85 * g_rX, stripY + 10 * g_rY), Point(0, 0.5f), 11);
  m_pPaysLabel = addLabel(m_pContent, k ? format(paysFormat(k), pays) : std::string(), "Arial", F * 2 / 3,
                          Point(-W / 2 + 85 * g_rX, stripY - 10 * g_rY), Point(0, 0.5f), 11);

  const float rollInfoY = H / 2 - 171 * g_rY;
  m_pRollInfoLabel =
      addLabel(m_pContent, "Roll Info", ARB, F * 4 / 5, Point(-W / 2 + 10 * g_rX, rollInfoY), Point(0, 0.5f), 11);
  Sprite* ruleStrip = Sprite::create(Tools::imageName("dlg_bk2"));
  ruleStrip->setPosition(0, rollInfoY - 56 * g_rY);
  ruleStrip->setScale(1.3f * g_rSMin);
  m_pContent->addChild(ruleStrip, 11);
  m_pRuleLabel =
      addLabel(m_pContent, ruleText(k), "Arial", F * 2 / 3, Point(0, rollInfoY - 56 * g_rY), Point(0.5f, 0.5f), 11);
  // A rule of four lines (the hard ways') is shrunk to stay on its strip.
  const Size stripSize(ruleStrip->getContentSize().width * ruleStrip->getScaleX(),
                       ruleStrip->getContentSize().height * ruleStrip->getScaleY());
  const Size ruleSize = m_pRuleLabel->getContentSize();
  const float room = stripSize.height - 6 * g_rSMin;
  // The height test also guards the division: an empty text has no height, and `room` could be
  // negative on a very small scale.
  if (ruleSize.height > room && ruleSize.height > 0) m_pRuleLabel->setScale(room / ruleSize.height);

  m_pActionLabel =
      addLabel(m_pContent, "Action", ARB, F * 4 / 5, Point(-W / 2 + 10 * g_rX, H / 2 - 306 * g_rY), Point(0, 0.5f), 11);

  // What a coin staked here costs: in the band between the rule strip and "Action", in the rule's
  // own size, on two lines when one is wider than the panel (shrunk only should even they not fit).
  if (k) {
    // The whole table's stakes are needed, not just this kind's, because costText measures the
    // effect of one more coin beside them. Inside the loop `kind` is the counter and hides the
    // function of that name.
    Stakes stakes{};
    for (int kind = 1; kind <= kBetKindCount; ++kind) stakes[kind] = *betCounter(kind);
    const std::string text = costText(k, m_points, stakes);
    m_pCostLabel = addLabel(m_pContent, text, "Arial", F * 2 / 3, Point(0, 0), Point(0.5f, 0.5f), 11);
    // The break has to come before the size is read below, as the scale and position are worked
    // out from the final text.
    if (m_pCostLabel->getContentSize().width > W - 20 * g_rX) m_pCostLabel->setString(twoLines(text));
    m_pCostLabel->setColor(Color3B(128, 0, 0));
    const float stripBottom =
        ruleStrip->getPositionY() - 0.5f * ruleStrip->getContentSize().height * ruleStrip->getScaleY();
    // No scale factor here, unlike for the strip, because the action label is left unscaled.
    const float actionTop = m_pActionLabel->getPositionY() + 0.5f * m_pActionLabel->getContentSize().height;
    const Size size = m_pCostLabel->getContentSize();
    float scale = 1;
    if (size.width > W - 20 * g_rX) scale = (W - 20 * g_rX) / size.width;
    // The height is tested after the width's scale is applied, and a new scale can only be
    // smaller, so the width still fits. A 350 x 40 text with 280 x 24 available first gets 0.8, is
    // then 32 high, and ends at 0.6. The max keeps the scale from turning negative if the strip
    // reaches below the top of "Action".
    if (size.height * scale > stripBottom - actionTop) scale = std::max(0.f, stripBottom - actionTop) / size.height;
    m_pCostLabel->setScale(scale);
    m_pCostLabel->setPosition(0, (stripBottom + actionTop) / 2);
  }
  // The button is a bare strip image; its caption is a separate label placed at the same point
  // below, so the two positions must be changed together.
  MenuItemImage* remove =
      MenuItemImage::create(Tools::imageName("dlg_bk2"), Tools::imageName("dlg_bk2"), this, &DlgNode::onClickRemoveBet);
  remove->setPosition(0, H / 2 - 353 * g_rY);
  remove->setScaleX(1.3f * g_rX);
  remove->setScaleY(1.3f * g_rY);
  m_pRemoveItem = remove;
  Menu* removeMenu = Menu::create({remove});
  removeMenu->setPosition(0, 0);
  m_pContent->addChild(removeMenu, 11);
  Label* removeLabel =
      addLabel(m_pContent, "Remove Bets", ARB, F * 4 / 5, Point(0, H / 2 - 353 * g_rY), Point(0.5f, 0.5f), 11);
  removeLabel->setColor(Color3B(0, 0, 255));

  // Without this update() would not be called each frame: the content would not move and m_rcTouch
  // would stay empty.
  scheduleUpdate();
  return true;
}

// The flag stays up until it is cleared elsewhere, so further taps before then count as one.
void DlgNode::onClickBet(Ref*) {
  play_effect(nullptr);
  if (!g_bClickDlgBet) g_bClickDlgBet = true;
}

void DlgNode::onClickRemoveBet(Ref*) {
  play_effect(nullptr);
  if (!g_bClickDlgRemoveBet) g_bClickDlgRemoveBet = true;
}

// Resetting the previous point makes the first move measure from this touch and not from where the
// last one ended; clearing the speed stops a glide still under way.
void DlgNode::ccTouchBegan(const Point& p) {
  m_ptTouch = p;
  m_ptTouchPrev = p;
  m_fScrollSpeed = 0;
}

// The speed is the vertical step of the latest move alone. If several moves arrive between two
// frames, update() sees only the last one's step.
void DlgNode::ccTouchMoved(const Point& p) {
  m_ptTouch = p;
  m_fScrollSpeed = p.y - m_ptTouchPrev.y;
  m_ptTouchPrev = p;
}

// Leaves the speed as it is, so the content glides on after the finger lifts until update() has
// worn it down.
void DlgNode::ccTouchEnded(const Point&) {}

// Works per frame and ignores the elapsed time, so the motion depends on the frame rate. The speed
// loses 1 a frame and stops at 0 without changing sign; then the content moves by half of it and
// is pulled back towards 0. With g_rY at 1, a speed of 21 from rest becomes 20, moves the content
// to 10, and the pull leaves it at 5.
void DlgNode::update(float) {
  if (m_fScrollSpeed > 0) {
    m_fScrollSpeed -= 1;
    if (m_fScrollSpeed <= 0) m_fScrollSpeed = 0;
  } else if (m_fScrollSpeed < 0) {
    m_fScrollSpeed += 1;
    if (m_fScrollSpeed >= 0) m_fScrollSpeed = 0;
  }
  float y = m_pContent->getPositionY() + m_fScrollSpeed / 2;
  // The pull comes before the limits, and a pull that overshoots rest is set to 0, so the content
  // settles instead of trembling around it. A step to 4 goes to -1 and ends at 0.
  if (y > 0) {
    y -= 5 * g_rY;
    if (y > 30 * g_rY) y = 30 * g_rY;
    if (y < 0) y = 0;
  } else if (y < 0) {
    y += 5 * g_rY;
    // Downward travel may reach 50 units, against 30 upward.
    if (y < -50 * g_rY) y = -50 * g_rY;
    if (y > 0) y = 0;
  }
  m_pContent->setPosition(m_pContent->getPositionX(), y);
  const Point& pos = getPosition();
  // Rebuilt each frame from the dialog's position, taken as its centre, so the rectangle follows a
  // dialog that is being moved. It is in the parent's coordinates and is empty until the first
  // update.
  m_rcTouch = Rect(pos.x - m_fW / 2, pos.y - m_fH / 2, m_fW, m_fH);
}
