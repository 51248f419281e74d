// PlayLayerPhysics.cpp - the table's physics world, the touch probe, the dice sprites and the
// bet areas with their hit test.
//
// The world does not move the dice; it holds the bet areas' outlines (static bodies from the
// shape files) and a small probe that follows the finger, so a point query tells which area lies
// under a touch. One world unit is 32 points, with the window's origin and axes.
#include "GB2ShapeCache.h"
#include "Lesson.h"
#include "PlayLayer.h"
#include "Tools.h"
#include "engine/Director.h"

using namespace engine;

namespace {

// Null for a body created without user data, as the frame in initPhysics is, so callers check the
// result before using it.
Sprite* spriteOf(b2Body* body) { return reinterpret_cast<Sprite*>(body->GetUserData().pointer); }

}  // namespace

// QueryAABB reports fixtures whose bounding boxes overlap, so the exact shape test comes first.
// Returning true continues the query and false ends it; at most two fixtures containing the point
// are kept, in whatever order the world reports them.
bool QueryCallback::ReportFixture(b2Fixture* fixture) {
  if (!fixture->GetShape()->TestPoint(fixture->GetBody()->GetTransform(), m_point)) return true;
  if (!m_pFirstFixture) {
    m_pFirstFixture = fixture;
    return !m_bStopAtFirst;
  }
  m_pSecondFixture = fixture;
  return false;
}

void PlayLayer::initPhysics() {
  m_pWorld = new b2World(b2Vec2(0, 0));
  m_pWorld->SetAllowSleeping(true);
  m_pWorld->SetContinuousPhysics(true);
  m_pDebugDraw = new PhysicsDebugDraw(kPTMRatio);
  m_pWorld->SetDebugDraw(m_pDebugDraw);
  // No flags set, so the debug drawer draws nothing.
  m_pDebugDraw->SetFlags(0);

  b2BodyDef frameDef;
  frameDef.position.Set(0, 0);
  b2Body* frame = m_pWorld->CreateBody(&frameDef);
  const float w = g_winSize.width / kPTMRatio, h = g_winSize.height / kPTMRatio;
  // Bottom, top, left and right of the window, in world units. An edge shape has no interior and
  // fails TestPoint, so the frame can never count as a hit in a touch query.
  const b2Vec2 edges[4][2] = {{{0, 0}, {w, 0}}, {{0, h}, {w, h}}, {{0, h}, {0, 0}}, {{w, h}, {w, 0}}};
  for (const auto& e : edges) {
    b2EdgeShape edge;
    edge.SetTwoSided(e[0], e[1]);
    frame->CreateFixture(&edge, 0.f);
  }
}

// The sprite stays off screen and serves as the body's identity: its tag tells isContainPoint
// which fixture is the probe.
void PlayLayer::createTempBody() {
  Sprite* probe = Sprite::create("blocks.png");
  probe->setPosition(-1000, -1000);
  addChild(probe, -10, kTagTouchProbe);

  b2BodyDef def;
  def.type = b2_staticBody;
  // Far outside the window until moveProbeTo places it.
  def.position.Set(-312, -312);
  def.userData.pointer = reinterpret_cast<uintptr_t>(probe);
  m_pTempBody = m_pWorld->CreateBody(&def);
  b2PolygonShape box;
  // Half extents, so the probe is one world unit, or 32 points, on a side.
  box.SetAsBox(0.5f, 0.5f);
  b2FixtureDef fixture;
  fixture.shape = &box;
  fixture.friction = 0.3f;
  fixture.restitution = 0.f;
  fixture.density = 1.0f;
  fixture.isSensor = false;
  fixture.filter.categoryBits = 1;
  fixture.filter.maskBits = 0xFFFF;
  fixture.filter.groupIndex = 0;
  m_pTempBody->CreateFixture(&fixture);
}

// Moves the body only, not its sprite. A touch at (320, 160) puts it at (10, 5).
void PlayLayer::moveProbeTo(const Point& p) {
  if (m_pTempBody) m_pTempBody->SetTransform(b2Vec2(p.x / kPTMRatio, p.y / kPTMRatio), 0);
}

// Makes sprites only, no physics body. Both share one place and z-order, so the one added later
// draws on top; just the first carries the tag.
void PlayLayer::createDiceLbody() {
  m_pLDice = Sprite::create(Tools::imageName("Play_Dice4_on"));
  m_pLDice->setPosition(m_ptLDice);
  m_pLDice->setScale(g_rSMin);
  addChild(m_pLDice, 5, kTagLeftDie);
  m_pLDiceOn = Sprite::create(Tools::imageName("Play_Dice4_on"));
  m_pLDiceOn->setPosition(m_ptLDice);
  m_pLDiceOn->setScale(g_rSMin);
  addChild(m_pLDiceOn, 5);
}

void PlayLayer::createDiceRbody() {
  m_pRDice = Sprite::create(Tools::imageName("Play_Dice5_on"));
  m_pRDice->setPosition(m_ptRDice);
  m_pRDice->setScale(g_rSMin);
  addChild(m_pRDice, 5, kTagRightDie);
  m_pRDiceOn = Sprite::create(Tools::imageName("Play_Dice5_on"));
  m_pRDiceOn->setPosition(m_ptRDice);
  m_pRDiceOn->setScale(g_rSMin);
  addChild(m_pRDiceOn, 5);
}

void PlayLayer::createDiceRoll() {
  m_pDiceRoll = Sprite::create(Tools::imageName("Play_Bet_round"));
  // The same spot addingCoin resets m_ptThrow to.
  m_pDiceRoll->setPosition(g_winSize.width / 2, 100 * g_rY);
  m_pDiceRoll->setTag(kTagDiceRoll);
  m_pDiceRoll->setVisible(true);
  m_pDiceRoll->setScale(g_rSMin);
  addChild(m_pDiceRoll, 4);
}

// ---- bet areas ----

void PlayLayer::createPlist() {
  isIpad = true;
  m_fHighRes = false;
  const float H = g_winSize.height;
  for (int k = 1; k <= kBetKindCount; ++k) {
    const table_layout::KindPlaces& kind = kindPlaces(k);
    const std::string stem = kind.stem;
    Sprite* area = Sprite::create(Tools::imageName(stem));
    m_pBetAreas[k] = area;
    // The height is halfway between mid-window and the kind's own offset: with H 768, g_rY 1 and c
    // 100 it is (384 + 100) / 2 = 242.
    area->setPosition(512 * g_rX + kind.area.a * g_rSMin, (H / 2 + kind.area.c * g_rY) / 2);
    // The tag is the kind number; the hit test gets from a fixture back to its kind through it.
    area->setTag(k);
    area->setVisible(false);
    area->setScale(g_rSMin);
    addChild(area, 0);
    // Must follow setPosition, because the body is placed from the sprite's position.
    createPlistBody(stem + "-ipad.plist", area, stem);
  }
}

void PlayLayer::createPlistBody(const std::string& shapeFile, Sprite* sprite, const std::string& stem) {
  GB2ShapeCache* cache = GB2ShapeCache::sharedGB2ShapeCache();
  // The shape file has to be loaded before its fixtures and anchor point can be looked up by name
  // below.
  cache->addShapesWithFile(shapeFile);
  const float s = Director::shared().getContentScaleFactor();
  b2BodyDef def;
  def.type = b2_staticBody;
  def.position.Set(sprite->getPositionX() / kPTMRatio / s, sprite->getPositionY() / kPTMRatio / s);
  def.angle = 0;
  def.awake = true;
  def.allowSleep = true;
  def.fixedRotation = false;
  def.bullet = false;
  def.enabled = true;
  def.gravityScale = 1;
  def.userData.pointer = reinterpret_cast<uintptr_t>(sprite);
  b2Body* body = m_pWorld->CreateBody(&def);
  cache->addFixturesToBody(body, Tools::imageShapeName(stem));
  // The shape's own anchor makes the picture line up with the outline around the body's origin.
  sprite->setAnchorPoint(cache->anchorPointForShape(Tools::imageShapeName(stem)));
}

void PlayLayer::hideAllAreas() {
  for (b2Body* body = m_pWorld->GetBodyList(); body; body = body->GetNext()) {
    Sprite* sprite = spriteOf(body);
    // The upper bound takes in the probe's sprite along with the bet areas; the frame has no
    // sprite and is skipped.
    if (sprite && sprite->getTag() >= 1 && sprite->getTag() <= kTagTouchProbe) sprite->setVisible(false);
  }
}

// The range check also refuses 0, the value rebetNext uses for no kind.
bool PlayLayer::areaAcceptsNow(int k) const {
  if (k < 1 || k > kBetKindCount || m_nState != kGameStateBet) return false;
  return kindAccepts(k, m_bPointOn);
}

// True when the point lies in both the probe and an area that takes a bet now, so the probe must
// already have been moved to the touch. The query box is only 0.1 units wide, 3.2 points;
// ReportFixture does the exact test.
bool PlayLayer::isContainPoint(float x, float y) {
  QueryCallback query(b2Vec2(x / kPTMRatio, y / kPTMRatio));
  b2AABB box;
  box.lowerBound = query.m_point - b2Vec2(0.05f, 0.05f);
  box.upperBound = query.m_point + b2Vec2(0.05f, 0.05f);
  m_pWorld->QueryAABB(&query, box);
  // Cleared before any return, so a refused touch leaves no kind selected.
  g_betType = 0;

  Sprite* first = query.m_pFirstFixture ? spriteOf(query.m_pFirstFixture->GetBody()) : nullptr;
  Sprite* second = query.m_pSecondFixture ? spriteOf(query.m_pSecondFixture->GetBody()) : nullptr;
  if (query.m_pFirstFixture && query.m_pSecondFixture && first && second) {
    if (m_nState != kGameStateBet) return false;
    Sprite* area = nullptr;
    // Either fixture may have been reported first, so both pairings are tried. Two fixtures
    // without the probe among them leave area null.
    if (second->getTag() == kTagTouchProbe && first->getTag() >= 1 && first->getTag() <= kBetKindCount) area = first;
    if (first->getTag() == kTagTouchProbe && second->getTag() >= 1 && second->getTag() <= kBetKindCount) area = second;
    if (!area) return false;
    const int k = area->getTag();
    if (!kindAccepts(k, m_bPointOn)) return false;
    if (m_pLesson && !m_pLesson->allowsKind(k)) return false;  // a guided roll's step names its kind
    // A moving finger only highlights the area; otherwise the highlight goes and the kind's dialog
    // opens.
    if (m_bTouchMoved) {
      m_pBetAreas[k]->setVisible(true);
      g_betType = k;
      return true;
    }
    m_pBetAreas[k]->setVisible(false);
    g_betType = k;
    createDlgNode(m_ptDlgPos[k], m_ptBubblePos[k], kindPlaces(k).area.bubbleRotation);
    return true;
  }
  // Only the probe is under the finger, so it is off every area and the highlights go out.
  if (query.m_pFirstFixture && !query.m_pSecondFixture && m_nState == kGameStateBet && first &&
      first->getTag() == kTagTouchProbe) {
    hideAllAreas();
    return false;
  }
  return false;
}
