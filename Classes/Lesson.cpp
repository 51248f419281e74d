// Lesson.cpp - the guided roll's steps, their targets and the touches they let through.
#include "Lesson.h"

#include <algorithm>

#include "CrapsRules.h"
#include "DlgNode.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Random.h"
#include "engine/String.h"

using namespace engine;

namespace {

// Reported as the guide's step name and indexed by Step, so the names must stay in the order of
// the enum.
const char* const kStepNames[Lesson::kStepCount] = {
    "chip",        "passLine",   "pickUp",     "throw",   "point",         "makePoint",
    "passLineWon", "openDialog", "readDialog", "oneRoll", "oneRollThrows", "leave",
};

// The dice of each throw of a step, in order.
struct Faces {
  int left, right;
};
const Faces kComeOut = {2, 4};                    // sets the point, 6
const Faces kPointRolls[2] = {{2, 3}, {4, 2}};    // a 5 keeps it, then the 6 the easy way
const Faces kOneRollFaces[2] = {{3, 4}, {4, 5}};  // Any Seven wins, then loses

const Color3B kIvory(251, 244, 220);
const Color3B kGold(233, 185, 73);

// A node's box in scene points.
Rect sceneBox(const Node* node) {
  // No node gives an empty rect, which unite ignores and layOut treats as no hole.
  if (!node) return Rect();
  const Rect b = node->boundingBox();
  const Node* parent = node->getParent();
  if (!parent) return b;
  // The bounding box is in the parent's coordinates. Both corners are converted and then sorted,
  // since a parent that mirrors an axis would otherwise give a negative size.
  const Point lo = parent->convertToWorldSpace(b.origin);
  const Point hi = parent->convertToWorldSpace(Point(b.maxX(), b.maxY()));
  return Rect(std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y));
}

Point middle(const Rect& r) { return Point(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2); }

Rect around(const Point& p, float half) { return Rect(p.x - half, p.y - half, 2 * half, 2 * half); }

bool isEmpty(const Rect& r) { return r.size.width <= 0 || r.size.height <= 0; }

Rect unite(const Rect& a, const Rect& b) {
  // An empty rect is neutral; taken as a point at (0, 0) it would stretch the union to the corner
  // of the scene.
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  const float x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
  const float x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect grown(const Rect& r, float by) {
  // Empty stays empty: widened, a missing hole would become a small one at the corner.
  return isEmpty(r) ? r : Rect(r.origin.x - by, r.origin.y - by, r.size.width + 2 * by, r.size.height + 2 * by);
}

// What a stake on `kind` alone gets back from the roll `f` (the line point on 6 for the Pass Line).
long long creditOf(int kind, int stake, const Faces& f) {
  // Only this kind carries a stake, and its credits come from decideRoll, so the amounts in the
  // sentences follow the rules instead of being fixed text.
  Stakes stakes{};
  stakes[kind] = stake;
  PointState points;
  if (kind == kBetPassLine) {
    // The point is on 2 + 4 = 6, so the roll {4, 2} is decided as a point made and not as a
    // come-out roll.
    points.pointOn = true;
    points.point = kComeOut.left + kComeOut.right;
  }
  RollDecisions roll;
  decideRoll(stakes, points, f.left, f.right, roll);
  long long back = 0;
  for (const RollDecision& d : roll)
    if (d.kind == kind) back += d.credited;
  return back;
}

}  // namespace

// The guide, the allowed touches and the step checks ask here, but the sentences name Any Seven
// outright and kOneRollFaces is chosen for it, so another kind needs those changed too.
int Lesson::oneRollKind() { return kBetSeuen; }

Label* putWord(MenuItem* item, const std::string& word, float scale) {
  // The table's base font size on screen (one the loading screen prepared), whatever the scale.
  Label* label = Label::create(word, "Arial Rounded MT Bold", 20 * g_rSMin);
  // The word is a child of the button and scales with it; the inverse cancels that. At 0.8 the
  // label gets 1.25, and 0.8 x 1.25 = 1. The scale must not be 0.
  label->setScale(1 / scale);
  label->setColor(kIvory);
  const Size s = item->getContentSize();
  label->setPosition(s.width / 2, s.height / 2);
  item->addChild(label, 2);
  return label;
}

// The button itself is not scaled here: the caller must set the same scale on it, or the word
// shows at the wrong size.
MenuItemImage* wordButton(const std::string& word, float scale, MenuItem::Callback callback) {
  MenuItemImage* item = MenuItemImage::createWith(Tools::imageName("Button_plain1"), Tools::imageName("Button_plain2"),
                                                  std::move(callback));
  putWord(item, word, scale);
  return item;
}

Lesson::~Lesson() {
  // The draws of a table after it are its own again.
  if (m_answered[0]) Random::clearAnswers();
}

Lesson* Lesson::create(PlayLayer* table) { return initAndAutorelease(new Lesson(table)); }

bool Lesson::init() {
  if (!Node::init()) return false;
  for (Sprite*& dim : m_pDims) {
    dim = Sprite::create(Tools::imageName("Pause_mask"));
    dim->setVisible(false);
    addChild(dim, 0);
  }
  for (Sprite*& back : m_pTextBack) {
    back = Sprite::create(Tools::imageName("Pause_mask"));
    addChild(back, 1);
  }
  m_pText = Label::create(" ", "Arial Rounded MT Bold", 20 * g_rSMin);
  m_pText->setColor(kIvory);
  addChild(m_pText, 2);

  const float scale = g_rSMin * 0.8f;
  m_pSkip = wordButton("Skip", scale, [this](Ref*) {
    play_effect(nullptr);
    finish(true);
  });
  m_pSkip->setPosition(g_winSize.width * 0.5f, g_winSize.height - 34 * g_rY);
  m_pLeave = wordButton("Leave", scale, [this](Ref*) {
    play_effect(nullptr);
    finish(false);
  });
  m_pRealTable = wordButton("Real table", scale, [this](Ref*) {
    play_effect(nullptr);
    finish(true);
  });
  m_pGoOn = wordButton("Go on", scale, [this](Ref*) {
    play_effect(nullptr);
    // Ignored unless the step only shows something: moving on from another step would pass over
    // the move it asks of the player.
    if (showsOnly()) enter(static_cast<Step>(m_step + 1));
  });
  for (MenuItemImage* item : {m_pSkip, m_pLeave, m_pRealTable, m_pGoOn}) item->setScale(scale);
  m_pLeave->setPosition(g_winSize.width * 0.5f - 120 * g_rSMin, g_winSize.height * 0.42f);
  m_pRealTable->setPosition(g_winSize.width * 0.5f + 120 * g_rSMin, g_winSize.height * 0.42f);
  m_pMenu = Menu::create({m_pSkip, m_pLeave, m_pRealTable, m_pGoOn});
  m_pMenu->setPosition(0, 0);
  addChild(m_pMenu, 3);
  // Comes after all nodes are built, because enter lays out the dims, the sentence and the
  // buttons. It also reads the table's view, so the table must be able to give one by now.
  enter(kChip);
  scheduleUpdate();
  return true;
}

void Lesson::enter(Step step) {
  m_step = step;
  // Throws are counted per step, which lets answerDice use the count as an index into the step's
  // own rolls.
  m_throws = 0;
  m_bWasThrown = m_table->view().diceThrown;  // the last step's throw is not this step's
  m_flash = 0;
  if (step == kPassLineWon) {
    // What the table paid, from the rules it settles with.
    const long long back = creditOf(kBetPassLine, kChipValue, kPointRolls[1]);
    m_wonText = back == kChipValue
                    ? format("The Pass Line won: your %d comes back, as a win here returns the stake.", kChipValue)
                    : format("The Pass Line won: %lld comes back for your %d.", back, kChipValue);
  }
  layOut();
}

// While this holds, a step that asks for a move shows no dims, its guide says to wait and touches
// are claimed. In kMakePoint one finished throw does not wait by itself, since the dice must be
// thrown again; the second does, until update sees it settled.
bool Lesson::waiting() const {
  // A step whose throws are all made waits for their settlement, then moves on.
  if ((m_step == kThrow && m_throws >= 1) || ((m_step == kMakePoint || m_step == kOneRollThrows) && m_throws >= 2))
    return true;
  const PlayLayer::TableView v = m_table->view();
  if (v.settling || v.chipInFlight || v.placementsWaiting > 0) return true;
  if (v.state == kGameStateResult) return true;
  return v.state == kGameStateRoll && v.diceThrown;
}

// Once finished, the lesson restricts nothing. Before that two steps allow one kind each, and the
// others refuse every kind.
bool Lesson::allowsKind(int k) const {
  if (m_bFinished) return true;
  if (m_step == kPassLine) return k == kBetPassLine;
  if (m_step == kOpenDialog) return k == oneRollKind();
  return false;
}

std::string Lesson::sentence() const {
  const PlayLayer::TableView v = m_table->view();
  switch (m_step) {
    case kChip:
      return format("Press the %d chip to take %d from your bankroll.", kChipValue, kChipValue);
    case kPassLine:
      return "Drag your chips onto the Pass Line.";
    case kPickUp:
      return "Tap the dice to pick them up.";
    case kThrow:
      return "Throw: flick the dice out of the ring, or press Throw.";
    case kPoint:
      return format("The puck shows ON at %d: a %d before a 7 wins the Pass Line.", v.point, v.point);
    case kMakePoint:
      return m_throws == 0 ? format("Pick up the dice and throw until a %d comes; a 7 would lose.", v.point)
                           : format("A %d changes nothing: throw again.", v.leftFace + v.rightFace);
    case kPassLineWon:
      return m_wonText;
    case kOpenDialog:
      return "Tap Any Seven to open its dialog.";
    case kReadDialog:
      return "The dialog tells what Any Seven pays and what a coin on it costs.";
    case kOneRoll:
      return "Press Bet: one coin goes on Any Seven, for one roll.";
    case kOneRollThrows:
      if (m_throws == 0) return "Pick up the dice and throw: Any Seven wins on a 7 only.";
      // An empty counter with the table back at betting means that the first roll, 3 + 4 = 7, has
      // won and the coin has left the spot. Once Rebet has put a coin back, the last sentence
      // applies.
      if (v.ledger[oneRollKind()] == 0 && v.state == kGameStateBet && !v.settling)
        return format("Any Seven paid %lld for its coin: press Rebet to bet it again.",
                      creditOf(oneRollKind(), 1, kOneRollFaces[0]));
      return "Throw again.";
    case kLeave:
      return format("The %d lost Any Seven its coin: leave, or play at the real table.",
                    kOneRollFaces[1].left + kOneRollFaces[1].right);
    case kStepCount:
      break;
  }
  return "";
}

Lesson::Guide Lesson::guide() const {
  Guide g;
  g.step = kStepNames[m_step];
  g.text = sentence();
  if (m_bFinished) return g;
  const PlayLayer::TableView v = m_table->view();
  auto tap = [&g](const Point& p) {
    g.action = "tap";
    g.hasTarget = true;
    g.target = p;
  };
  if (waiting() && !showsOnly() && m_step != kLeave) return g;  // "wait"
  switch (m_step) {
    case kChip:
      tap(middle(sceneBox(v.rackChips[kChipIndex])));
      break;
    case kPassLine:
      g.action = "drag";
      g.hasFrom = g.hasTarget = true;
      // Without a stack sprite, the table's place for pending chips serves as the start of the
      // drag.
      g.from = v.pendingStack ? v.pendingStack->getPosition() : v.pendingPlace;
      g.target = v.spots[kBetPassLine];
      break;
    case kPickUp:
    case kThrow:
    case kMakePoint:
    case kOneRollThrows:
      // One branch serves both picking up and throwing: in the roll state the next move is Throw,
      // otherwise the dice at home, except after the Any Seven win, when the coin must be bet
      // again first.
      if (v.state == kGameStateRoll)
        tap(middle(sceneBox(v.throwButton)));
      else if (m_step == kOneRollThrows && m_throws == 1 && v.ledger[oneRollKind()] == 0)
        tap(middle(sceneBox(v.rebetButton)));
      else
        tap(v.diceHome);
      break;
    case kPoint:
      tap(v.pointPuck->getPosition());
      break;
    case kPassLineWon:
      tap(middle(sceneBox(v.bankrollLabel)));
      break;
    case kOpenDialog:
      tap(v.spots[oneRollKind()]);
      break;
    case kReadDialog:
      if (v.dialog) tap(middle(sceneBox(v.dialog->m_pBackground)));
      break;
    case kOneRoll:
      if (v.dialog) tap(middle(sceneBox(v.dialog->m_pBetItem)));
      break;
    case kLeave:
      tap(middle(sceneBox(m_pRealTable)));
      break;
    case kStepCount:
      break;
  }
  return g;
}

// The area whose touches are left to the table; an empty rect leaves none. layOut starts its hole
// from the same rect, so the undimmed area takes in what reacts.
Rect Lesson::allowedRect() const {
  const PlayLayer::TableView v = m_table->view();
  const float dice = 35 * g_rX;  // inside the table's pick-up circle
  switch (m_step) {
    case kChip:
      return sceneBox(v.rackChips[kChipIndex]);
    case kPassLine:
      // Covers just the start of the drag; the spot it goes to comes from guide.
      return v.pendingStack ? sceneBox(v.pendingStack) : Rect();
    case kPickUp:
    case kThrow:
    case kMakePoint:
    case kOneRollThrows:
      // unite gives a bounding box, so the space between the button and the dice handle is let
      // through as well.
      if (v.state == kGameStateRoll) return unite(sceneBox(v.throwButton), around(v.throwHandle, dice));
      if (m_step == kOneRollThrows && m_throws == 1 && v.ledger[oneRollKind()] == 0) return sceneBox(v.rebetButton);
      return around(v.diceHome, dice);
    case kOpenDialog:
      return around(v.spots[oneRollKind()], 30 * g_rSMin);
    case kOneRoll:
      return v.dialog ? sceneBox(v.dialog->m_pBetItem) : Rect();
    default:
      return Rect();
  }
}

// Gives the answer of claimTouch without its effects (no step forward, no flash), so the two
// conditions must be changed together.
bool Lesson::wouldClaim(const Point& world) const {
  if (m_bFinished) return false;
  if (showsOnly() || waiting() || m_step == kLeave) return true;
  return !allowedRect().containsPoint(world);
}

Rect Lesson::textBox() const { return sceneBox(m_pTextBack[0]); }

// True keeps the touch from the table. On a step that only shows something, a tap anywhere moves
// on.
bool Lesson::claimTouch(Touch* touch) {
  if (m_bFinished) return false;
  const Point p = touch->getLocation();
  if (showsOnly()) {
    enter(static_cast<Step>(m_step + 1));
    return true;
  }
  if (!waiting() && m_step != kLeave && allowedRect().containsPoint(p)) return false;
  // Anything else: the sentence again, and nothing happens.
  ++m_repeats;
  // layOut draws the sentence in gold until update has counted this down to 0.
  m_flash = 0.6f;
  return true;
}

// Called each frame so that the faces are queued before a throw draws them. The tests below
// overlap and the last one that holds wins, which relies on the order of Step: kMakePoint also
// passes the kPoint test, then picks by its own count.
void Lesson::answerDice() {
  const PlayLayer::TableView v = m_table->view();
  if (v.diceThrown) return;  // the throw in the air keeps the faces it was answered
  // The faces of the next throw the lesson makes.
  Faces f = kComeOut;
  if (m_step >= kPoint) f = kPointRolls[0];
  // The cap keeps the index at 1 once both throws are made.
  if (m_step == kMakePoint) f = kPointRolls[std::min(m_throws, 1)];
  if (m_step >= kPassLineWon) f = kOneRollFaces[0];
  if (m_step >= kOneRollThrows) f = kOneRollFaces[std::min(m_throws, 1)];
  // Unchanged faces leave the queue alone, or every frame would refill it. Successive throws
  // therefore need different pairs, as {2, 4}, {2, 3}, {4, 2}, {3, 4} and {4, 5} are; a repeated
  // pair would not be queued again.
  if (f.left == m_answered[0] && f.right == m_answered[1]) return;
  // Answers queue up: the ones asked for before are dropped first.
  Random::clearAnswers();
  // The draws count from 0: face 2 is answered as 1.
  Random::answer(kDrawLeftFace, {static_cast<uint32_t>(f.left - 1)});
  Random::answer(kDrawRightFace, {static_cast<uint32_t>(f.right - 1)});
  m_answered[0] = f.left;
  m_answered[1] = f.right;
}

void Lesson::update(float dt) {
  if (m_bFinished) return;
  const PlayLayer::TableView v = m_table->view();
  // Counts the moment the flag rises, so dice that stay thrown for many frames count once.
  if (v.diceThrown && !m_bWasThrown) ++m_throws;
  m_bWasThrown = v.diceThrown;
  answerDice();
  // Steps that depend on a stake or a roll end only with the table at rest, so chips in flight or
  // an unfinished settlement cannot end them early.
  const bool calm = v.state == kGameStateBet && !v.settling && !v.chipInFlight && v.placementsWaiting == 0;
  switch (m_step) {
    case kChip:
      if (v.pending >= kChipValue && v.pendingStack && calm) enter(kPassLine);
      break;
    case kPassLine:
      if (v.ledger[kBetPassLine] > 0 && v.pending == 0 && calm) enter(kPickUp);
      break;
    case kPickUp:
      if (v.state == kGameStateRoll && !v.diceThrown) m_step = kThrow;  // the throw's dice already answer
      break;
    case kThrow:
      if (m_throws >= 1 && calm && v.pointOn) enter(kPoint);
      break;
    case kMakePoint:
      if (m_throws >= 2 && calm && !v.pointOn) enter(kPassLineWon);
      break;
    case kOpenDialog:
      if (v.dialog && v.dialogKind == oneRollKind()) enter(kReadDialog);
      break;
    case kOneRoll:
      if (v.ledger[oneRollKind()] > 0 && calm) enter(kOneRollThrows);
      break;
    case kOneRollThrows:
      if (m_throws >= 2 && calm) enter(kLeave);
      break;
    // The table does not end the remaining steps: a tap or Go on moves the showing ones along, and
    // Leave or Real table ends the last.
    default:
      break;
  }
  if (m_flash > 0) m_flash = std::max(0.f, m_flash - dt);
  layOut();
}

// Rebuilds the picture from the step and the table's view, both on entering a step and at the end
// of each frame, so the hole follows a target that moves.
void Lesson::layOut() {
  const float W = g_winSize.width, H = g_winSize.height;
  const PlayLayer::TableView v = m_table->view();
  const bool wait = waiting() && !showsOnly() && m_step != kLeave;
  // The hole: the target and, for a drag, where it starts; what a step shows.
  Rect hole;
  if (!wait) {
    hole = allowedRect();
    const Guide g = guide();
    // For the Pass Line drag this joins the stack and the spot it goes to in one hole.
    if (g.hasTarget && m_step != kLeave) hole = unite(hole, around(g.target, 30 * g_rSMin));
    if (m_step == kPoint) hole = sceneBox(v.pointPuck);
    if (m_step == kPassLineWon) hole = unite(sceneBox(v.bankrollLabel), sceneBox(v.stacks[kBetPassLine]));
    if (m_step == kReadDialog && v.dialog) hole = sceneBox(v.dialog->m_pBackground);
    if (m_step == kLeave) hole = Rect();
    hole = grown(hole, 8 * g_rSMin);
  }
  // Four dims around the hole (one over everything when there is none; none while waiting).
  Rect parts[4];
  if (wait) {
  } else if (isEmpty(hole)) {
    parts[0] = Rect(0, 0, W, H);
  } else {
    // The bands below and above take the full width, and the side pieces only the hole's height,
    // so none overlap. On 1024 x 768 with a hole at (400, 300) sized 200 x 100, they are 1024 x
    // 300, 1024 x 368, 400 x 100 and 424 x 100. The zero limits cover a hole that reaches past an
    // edge.
    parts[0] = Rect(0, 0, W, std::max(0.f, hole.minY()));
    parts[1] = Rect(0, hole.maxY(), W, std::max(0.f, H - hole.maxY()));
    parts[2] = Rect(0, hole.minY(), std::max(0.f, hole.minX()), hole.size.height);
    parts[3] = Rect(hole.maxX(), hole.minY(), std::max(0.f, W - hole.maxX()), hole.size.height);
  }
  auto cover = [](Sprite* sprite, const Rect& r) {
    sprite->setVisible(!isEmpty(r));
    if (isEmpty(r)) return;
    const Size c = sprite->getContentSize();
    sprite->setPosition(middle(r));
    // The size counts as at least 1, so a picture without one does not divide by zero.
    sprite->setScaleX(r.size.width / std::max(1.f, c.width));
    sprite->setScaleY(r.size.height / std::max(1.f, c.height));
  };
  // Eight sprites share four parts, two stacked on each: sprites 1 and 5 cover the same one.
  for (int i = 0; i < 8; ++i) cover(m_pDims[i], parts[i % 4]);
  // The sentence, away from the hole.
  const std::string text = sentence();
  if (m_pText->getString() != text) m_pText->setString(text);
  const float holeY = isEmpty(hole) ? H * 0.5f : middle(hole).y;
  // A hole in the upper half sends the sentence low, otherwise it goes high; no hole counts as the
  // middle and gives 0.66 H.
  float y = holeY > H * 0.5f ? H * 0.3f : H * 0.66f;
  // Leave and Real table stand at 0.42 H, so the last sentence goes just above them.
  if (m_step == kLeave) y = H * 0.56f;
  m_pText->setPosition(W * 0.5f, y);
  // Back to 1 first, or the shrinking of a long sentence would stay on the next short one.
  m_pText->setScale(1);
  const float room = W - 40 * g_rSMin, width = m_pText->getContentSize().width;
  // With 984 points of room, a sentence 1230 wide is scaled to 0.8.
  if (width > room) m_pText->setScale(room / width);
  m_pText->setColor(m_flash > 0 ? kGold : kIvory);
  const Size t = m_pText->getContentSize();
  const float tw = t.width * m_pText->getScaleX() + 24 * g_rSMin, th = t.height * m_pText->getScaleY() + 12 * g_rSMin;
  for (Sprite* back : m_pTextBack) cover(back, Rect(W * 0.5f - tw / 2, y - th / 2, tw, th));
  m_pLeave->setVisible(m_step == kLeave);
  m_pRealTable->setVisible(m_step == kLeave);
  // Go on: under the sentence, or above it when the sentence is low.
  m_pGoOn->setVisible(showsOnly());
  // With H at 768 and g_rSMin at 1, a sentence at 230.4 puts the button at 278.4, and one at
  // 506.88 puts it at 458.88.
  m_pGoOn->setPosition(W * 0.5f, y + (y < H * 0.5f ? 1 : -1) * 48 * g_rSMin);
}

void Lesson::finish(bool toRealTable) {
  if (m_bFinished) return;
  // Set before the table is told, so a second press or a call back into the lesson does not end it
  // twice. From here on update does nothing and touches pass to the table.
  m_bFinished = true;
  Random::clearAnswers();
  m_table->endLesson(toRealTable);
}
