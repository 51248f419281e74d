// PlayLayerHistory.cpp - the roll's record and what the table tells from it: each kind's result at
// its stack, the history strip of the last rolls on the top bar (a tap opens a roll's record), and
// the expected meter's note.
//
// The record is made once, when the dice stop, from the roll's decisions; the labels, the roll
// call, the strip, the statistics and the record file read it. A restored roll adds none: its
// record was kept when its dice stopped.
#include <algorithm>

#include "PlayLayer.h"
#include "Tools.h"
#include "engine/String.h"

using namespace engine;

namespace {
const Color3B kWinInk(150, 230, 120);
const Color3B kLoseInk(255, 140, 120);
const Color3B kNoteInk(251, 244, 220);
const Color3B kGold(233, 185, 73);
constexpr int kLabelZ = 7;  // over the stacks (2) and the roll call (6)
constexpr float kStripEntryW = 42, kStripEntryH = 50, kStripGap = 2;

Rect box(const Node* n) {
  const Size s = n->getContentSize();
  return transformRect(Rect(0, 0, s.width, s.height), n->nodeToWorldTransform());
}

bool overlap(const Rect& a, const Rect& b) {
  return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

bool inside(const Rect& r, const Rect& in) {
  return r.minX() >= in.minX() && r.maxX() <= in.maxX() && r.minY() >= in.minY() && r.maxY() <= in.maxY();
}

const Color3B& inkOf(const KindResult& r) {
  if (r.outcome == ResultOutcome::Win && r.net > 0) return kWinInk;
  if (r.outcome == ResultOutcome::Lose) return kLoseInk;
  return kNoteInk;
}

// What the record's panel says of one kind: its name, stake, outcome, credit and net.
std::string resultLine(const KindResult& r) {
  std::string outcome = outcomeWord(r.outcome);
  if (r.outcome == ResultOutcome::Establish) outcome = resultLabel(r);
  if (r.outcome == ResultOutcome::Win && r.net == 0) outcome = "win, stake back";
  return format("%s: stake %d, %s, credit %lld, net %s", kindRules(r.kind).name, r.stake, outcome.c_str(), r.credited,
                netText(r.net).c_str());
}

std::string rollTitle(const RollRecord& r) {
  std::string line = format("%d + %d = %d", r.left, r.right, r.total());
  if (r.setsPoint()) line += format(", point set: %d", r.after.point);
  if (r.makesPoint()) line += format(", point %d made", r.before.point);
  if (r.before.pointOn && !r.after.pointOn && !r.makesPoint()) line += ", point off";
  return line;
}
}  // namespace

void PlayLayer::recordShownRoll(const RollDecisions& roll) {
  m_rollRecord = makeRollRecord(roll);
  m_bHaveRoll = true;
  // The bankroll once the roll is settled: the stakes left it before the throw, the wins add.
  m_nSpokenBankroll = addCoinsCapped(g_nYourCoin, static_cast<int>(std::min<long long>(roll.credited, 2147483647LL)));
  m_history.push(m_rollRecord);
  drawHistoryStrip();
}

// ---- labels at the stacks ----

void PlayLayer::showResultLabel(int k) {
  if (!m_bHaveRoll) return;
  const KindResult* r = m_rollRecord.find(k);
  if (!r) return;
  const std::string text = resultLabel(*r);
  if (text.empty()) return;
  for (auto& [kind, label] : m_resultLabels)
    if (kind == k) removeSprite(label);
  m_resultLabels.erase(std::remove_if(m_resultLabels.begin(), m_resultLabels.end(),
                                      [](const std::pair<int, Sprite*>& e) { return e.second == nullptr; }),
                       m_resultLabels.end());

  // Where the kind's stack is (a come stack on its number), or its spot.
  Point at = m_ptBetSpots[k];
  if (r->outcome == ResultOutcome::Establish && r->comePoint) {
    if (const int n = numberKind(r->pointSet)) at = m_ptBetSpots[n];
  } else if (m_pBetStacks[k]) {
    at = m_pBetStacks[k]->getPosition();
  }
  // Larger than the stake tags (2/3 of the table's base size): 4/5 of it, a size the loading
  // screen prepares.
  Sprite* label = backedText(text, 20 * g_rSMin * 4 / 5, inkOf(*r), 5 * g_rSMin, 1.5f * g_rSMin);
  const Size size = box(label).size;
  const float lift = (m_pBetStacks[k] ? 0.5f * box(m_pBetStacks[k]).size.height : 12 * g_rSMin) + 0.5f * size.height;

  // Taken places: the other labels, every stake tag, the roll call, the strip and the top bar's words.
  std::vector<Rect> taken;
  for (auto& [kind, other] : m_resultLabels) taken.push_back(box(other));
  for (int j = 1; j <= kBetKindCount; ++j)
    if (m_pBetStacks[j])
      for (Node* child : m_pBetStacks[j]->getChildren()) taken.push_back(box(child));
  if (m_pTmpBetSprite)
    for (Node* child : m_pTmpBetSprite->getChildren()) taken.push_back(box(child));
  if (m_pRollCall) taken.push_back(box(m_pRollCall));
  if (m_pPointPuck) taken.push_back(box(m_pPointPuck));
  // The felt between the rack and the top bar: labels stay on it.
  const Rect room(0, 64 * g_rY, g_winSize.width, g_winSize.height - 128 * g_rY);

  // The nearest clear place: above the stack first, then below, beside, at its corners, and
  // further out ring by ring, on the felt between the top bar and the rack.
  const float step = size.height + 2 * g_rSMin, side = size.width * 0.5f + 14 * g_rSMin;
  std::vector<Point> tries;
  for (int ring = 0; ring < 12; ++ring) {
    const float out = static_cast<float>(ring) * step;
    for (const Point& d : {Point(0, lift + out), Point(0, -(lift + out)), Point(side + out, 0), Point(-(side + out), 0),
                           Point(side * 0.6f + out, lift + out), Point(-(side * 0.6f + out), lift + out),
                           Point(side * 0.6f + out, -(lift + out)), Point(-(side * 0.6f + out), -(lift + out))})
      tries.push_back(at + d);
  }
  std::stable_sort(tries.begin(), tries.end(),
                   [&at](const Point& a, const Point& b) { return a.distance(at) < b.distance(at); });
  Point chosen = tries.front();
  bool found = false;
  for (const Point& c : tries) {
    const Rect r(c.x - size.width / 2, c.y - size.height / 2, size.width, size.height);
    if (!inside(r, room)) continue;
    bool clear = true;
    for (const Rect& t : taken) clear = clear && !overlap(t, r);
    if (clear) {
      chosen = c;
      found = true;
      break;
    }
  }
  if (!found) {
    // Kept on the felt at least.
    chosen.x = std::clamp(chosen.x, room.minX() + size.width / 2, room.maxX() - size.width / 2);
    chosen.y = std::clamp(chosen.y, room.minY() + size.height / 2, room.maxY() - size.height / 2);
  }
  label->setPosition(chosen);
  addChild(label, kLabelZ);
  m_resultLabels.emplace_back(k, label);
}

void PlayLayer::showPassEndLabels() {
  if (!m_bHaveRoll) return;
  for (const KindResult& r : m_rollRecord)
    if (r.outcome == ResultOutcome::Establish || r.outcome == ResultOutcome::Held) showResultLabel(r.kind);
}

void PlayLayer::hideResultLabels() {
  for (auto& entry : m_resultLabels) removeSprite(entry.second);
  m_resultLabels.clear();
}

void PlayLayer::fadeRollCall() {
  if (m_pRollCall) m_bRollCallFading = true;
}

// ---- the history strip ----

void PlayLayer::drawHistoryStrip() {
  for (Sprite*& e : m_historyEntries) removeSprite(e);
  m_historyEntries.clear();
  openHistoryRecord(-1);  // the entries move along: an opened record is closed
  // On the top bar, right-aligned left of the pause button, newest at the right.
  const float w = kStripEntryW * g_rSMin, h = kStripEntryH * g_rSMin, gap = kStripGap * g_rSMin;
  const float right = m_pPauseItem ? box(m_pPauseItem).minX() - 12 * g_rSMin : g_winSize.width;
  const float y = m_ptBankroll.y;
  for (int i = 0; i < m_history.count; ++i) {
    const RollRecord& r = m_history.rolls[static_cast<size_t>(i)];
    const int slot = RollHistory::kHistoryRolls - m_history.count + i;
    const float x = right - (RollHistory::kHistoryRolls - slot) * (w + gap) + gap + w / 2;
    Sprite* entry = Sprite::create(Tools::imageName("Page_pixel"));
    const Size px = entry->getContentSize();
    if (px.width <= 0 || px.height <= 0) continue;
    // The marks, as on the statistics page: the ON puck where the point was set, a gold backing
    // where it was made.
    entry->setColor(r.makesPoint() ? Color3B(110, 84, 24) : Color3B(12, 16, 12));
    entry->setOpacity(210);
    entry->setScaleX(w / px.width);
    entry->setScaleY(h / px.height);
    entry->setPosition(x, y);
    addChild(entry, 3);
    // Children are placed in window points from the entry's middle, undoing its stretch.
    auto place = [&](Node* child, float dx, float dy, float scale) {
      child->setScaleX(scale * px.width / w);
      child->setScaleY(scale * px.height / h);
      child->setPosition(px.width * (0.5f + dx / w), px.height * (0.5f + dy / h));
      entry->addChild(child, 1);
    };
    for (int d = 0; d < 2; ++d) {
      Sprite* die = Sprite::create(Tools::imageName(format("Play_Dice%d_on", d == 0 ? r.left : r.right)));
      const float side = 15 * g_rSMin, dieW = die->getContentSize().width;
      place(die, (d == 0 ? -1.f : 1.f) * 8.5f * g_rSMin, 13 * g_rSMin, dieW > 0 ? side / dieW : 1);
    }
    Label* total = Label::create(format("%d", r.total()), "Arial Rounded MT Bold", 20 * g_rSMin * 2 / 3);
    total->setColor(r.makesPoint() ? Color3B(255, 236, 170) : kNoteInk);
    place(total, r.setsPoint() ? -6 * g_rSMin : 0, -2 * g_rSMin, 1);
    Label* net = Label::create(r.count > 0 ? netText(r.net) : "-", "Arial Rounded MT Bold", 20 * g_rSMin * 2 / 3);
    net->setColor(r.net > 0 ? kWinInk : r.net < 0 ? kLoseInk : kNoteInk);
    const float netW = net->getContentSize().width;
    place(net, 0, -16 * g_rSMin, netW > w - 4 * g_rSMin ? (w - 4 * g_rSMin) / netW : 1);
    if (r.setsPoint()) {
      Sprite* puck = Sprite::create(Tools::imageName("Play_ON"));
      const float pw = puck->getContentSize().width;
      place(puck, 10 * g_rSMin, -2 * g_rSMin, pw > 0 ? 12 * g_rSMin / pw : 1);
    }
    m_historyEntries.push_back(entry);
  }
}

void PlayLayer::openHistoryRecord(int index) {
  removeSprite(m_pHistoryRecord);
  m_nHistoryOpen = -1;
  if (index < 0 || index >= m_history.count || index >= static_cast<int>(m_historyEntries.size())) return;
  m_nHistoryOpen = index;
  const RollRecord& r = m_history.rolls[static_cast<size_t>(index)];
  std::string text = rollTitle(r);
  for (const KindResult& k : r) text += "\n" + resultLine(k);
  text += r.count > 0 ? "\nRoll net: " + netText(r.net) : "\nNo coins on the table";
  showExpectedNote(false);
  m_pHistoryRecord = backedText(text, 20 * g_rSMin * 4 / 5, kNoteInk, 10 * g_rSMin, 6 * g_rSMin);
  m_pHistoryRecord->setAnchorPoint(Point(1, 1));
  // Under the strip, its right edge at the entry's (kept inside the box).
  const Rect entry = box(m_historyEntries[static_cast<size_t>(index)]);
  const Rect self = box(m_pHistoryRecord);
  const float x = std::clamp(entry.maxX(), self.size.width, g_winSize.width);
  m_pHistoryRecord->setPosition(x, entry.minY() - 4 * g_rSMin);
  addChild(m_pHistoryRecord, 9);
}

void PlayLayer::showExpectedNote(bool shown) {
  removeSprite(m_pExpectedNote);
  if (!shown || !m_pExpectedLabel) return;
  m_pExpectedNote = backedText("The average result of the stakes on the table until each is decided.",
                               20 * g_rSMin * 4 / 5, kNoteInk, 10 * g_rSMin, 5 * g_rSMin);
  m_pExpectedNote->setAnchorPoint(Point(0, 1));
  const Rect meter = box(m_pExpectedLabel);
  m_pExpectedNote->setPosition(meter.minX(), meter.minY() - 8 * g_rSMin);
  const Rect self = box(m_pExpectedNote);
  if (self.maxX() > g_winSize.width)
    m_pExpectedNote->setPosition(g_winSize.width - self.size.width, m_pExpectedNote->getPosition().y);
  addChild(m_pExpectedNote, 9);
}

bool PlayLayer::tellingTouch(const Point& p) {
  // An open record or note: any tap closes it (a tap on another entry opens that one).
  const bool wasOpen = m_pHistoryRecord || m_pExpectedNote;
  const int open = m_nHistoryOpen;
  openHistoryRecord(-1);
  const bool noteWasOpen = m_pExpectedNote != nullptr;
  showExpectedNote(false);
  for (size_t i = 0; i < m_historyEntries.size(); ++i)
    if (box(m_historyEntries[i]).containsPoint(p)) {
      if (static_cast<int>(i) != open) openHistoryRecord(static_cast<int>(i));
      return true;
    }
  if (m_pExpectedLabel && box(m_pExpectedLabel).containsPoint(p)) {
    if (!noteWasOpen) showExpectedNote(true);
    return true;
  }
  return wasOpen;
}
