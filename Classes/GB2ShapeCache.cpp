// GB2ShapeCache.cpp - reading shape files into fixture definitions.
#include "GB2ShapeCache.h"

#include <cmath>
#include <memory>
#include <vector>

#include "Tools.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"

using engine::PlistValue;

FixtureDef::~FixtureDef() {
  delete fixture.shape;
  // The rest of the list, deleted iteratively so long lists cannot exhaust the stack.
  FixtureDef* rest = next;
  next = nullptr;
  while (rest) {
    FixtureDef* after = rest->next;
    rest->next = nullptr;
    delete rest;
    rest = after;
  }
}

GB2ShapeCache* GB2ShapeCache::sharedGB2ShapeCache() {
  static GB2ShapeCache* cache = new GB2ShapeCache();
  return cache;
}

namespace {

// Fixture keys every entry must have (the "id" key is optional; "polygons" may be absent).
const char* const kRequiredFixtureKeys[] = {"filter_categoryBits", "filter_maskBits", "filter_groupIndex", "friction",
                                            "density", "restitution", "isSensor", "fixture_type"};

// Everything read from one file before anything is registered, so a bad file registers nothing.
struct ParsedBody {
  std::string name;
  std::unique_ptr<BodyDef> def;
};

// Box2D replaces a polygon it cannot build (fewer than three distinct points, no area) by a
// 2 m box; such a polygon is refused here instead.
bool usablePolygon(const b2Vec2* v, int n) {
  const float weld = 0.25f * b2_linearSlop * b2_linearSlop;
  int distinct = 0;
  for (int i = 0; i < n; ++i) {
    bool unique = true;
    for (int j = 0; j < i; ++j)
      if (b2DistanceSquared(v[i], v[j]) < weld) unique = false;
    if (unique) ++distinct;
  }
  float area = 0;
  for (int i = 0; i < n; ++i) area += b2Cross(v[i], v[(i + 1) % n]);
  return distinct >= 3 && std::fabs(area) * 0.5f > 1e-6f;
}

void append(BodyDef& body, FixtureDef*& tail, FixtureDef* fixture) {
  if (tail)
    tail->next = fixture;
  else
    body.fixtures = fixture;
  tail = fixture;
}

}  // namespace

void GB2ShapeCache::addShapesWithFile(const std::string& plist) {
  const PlistValue& dict = engine::readAssetPlist(plist);
  if (dict.isNull()) {
    engine::logAssert(false, "Shape-file not found");
    return;
  }
  if (!dict.isDict() || dict.count() == 0) {
    engine::logAssert(false, "plist file empty or not existing");
    return;
  }
  const PlistValue* metadata = dict.find("metadata");
  if (!metadata || !metadata->isDict() || !metadata->find("format") || !metadata->find("ptm_ratio")) {
    engine::logDebug("shape file %s: no metadata; nothing loaded", plist.c_str());
    return;
  }
  const int format = metadata->find("format")->asInt();
  ptmRatio = metadata->find("ptm_ratio")->asFloat();
  if (format != 1) engine::logAssert(false, "Format not supported");
  if (!(ptmRatio > 0.f)) {
    engine::logDebug("shape file %s: bad ptm_ratio; nothing loaded", plist.c_str());
    return;
  }
  const PlistValue* bodyDict = dict.find("bodies");
  if (!bodyDict || !bodyDict->isDict()) return;

  const float scale = engine::Director::shared().getContentScaleFactor();
  std::vector<ParsedBody> parsed;
  for (const auto& [name, data] : bodyDict->entries()) {
    std::unique_ptr<BodyDef> body(new BodyDef());
    if (const PlistValue* anchor = data.find("anchorpoint")) body->anchorPoint = anchor->asPoint();
    const PlistValue* fixtures = data.find("fixtures");
    if (!fixtures || !fixtures->isArray() || fixtures->count() == 0) continue;
    FixtureDef* tail = nullptr;
    bool registered = false;
    for (const PlistValue& fx : fixtures->elements()) {
      if (!fx.isDict()) break;  // a missing element ends the list
      for (const char* key : kRequiredFixtureKeys) {
        if (!fx.find(key)) {
          engine::logDebug("shape file %s: fixture of %s lacks \"%s\"; nothing loaded", plist.c_str(), name.c_str(), key);
          return;
        }
      }
      b2FixtureDef basic;
      basic.filter.categoryBits = static_cast<uint16>(fx.find("filter_categoryBits")->asInt());
      basic.filter.maskBits = static_cast<uint16>(fx.find("filter_maskBits")->asInt());
      basic.filter.groupIndex = static_cast<int16>(fx.find("filter_groupIndex")->asInt());
      basic.friction = fx.find("friction")->asFloat();
      basic.density = fx.find("density")->asFloat();
      basic.restitution = fx.find("restitution")->asFloat();
      basic.isSensor = fx.find("isSensor")->asInt() != 0;

      const std::string type = fx.find("fixture_type")->asString();
      if (type == "POLYGON") {
        if (const PlistValue* polygons = fx.find("polygons")) {
          for (const PlistValue& polygon : polygons->elements()) {
            const size_t n = polygon.count();
            if (n < 3 || n > b2_maxPolygonVertices) {
              engine::logDebug("shape file %s: polygon of %s has %zu vertices; nothing loaded", plist.c_str(),
                               name.c_str(), n);
              return;
            }
            b2Vec2 vertices[b2_maxPolygonVertices];
            for (size_t i = 0; i < n; ++i) {
              engine::Point p;
              if (!engine::parsePointText(polygon.elements()[i].asString(), p)) {
                engine::logDebug("shape file %s: bad vertex in %s; nothing loaded", plist.c_str(), name.c_str());
                return;
              }
              vertices[i].Set(p.x / ptmRatio / scale * g_rSMin, p.y / ptmRatio / scale * g_rSMin);
            }
            if (!usablePolygon(vertices, static_cast<int>(n))) {
              engine::logDebug("shape file %s: degenerate polygon in %s; nothing loaded", plist.c_str(), name.c_str());
              return;
            }
            auto* shape = new b2PolygonShape();
            shape->Set(vertices, static_cast<int32>(n));
            auto* def = new FixtureDef();
            def->fixture = basic;
            def->fixture.shape = shape;
            append(*body, tail, def);
          }
        }
      } else if (type == "CIRCLE") {
        const PlistValue* circle = fx.find("circle");
        if (!circle || !circle->find("radius") || !circle->find("position")) {
          engine::logDebug("shape file %s: circle of %s incomplete; nothing loaded", plist.c_str(), name.c_str());
          return;
        }
        auto* shape = new b2CircleShape();
        shape->m_radius = circle->find("radius")->asFloat() / ptmRatio;
        const engine::Point c = circle->find("position")->asPoint();
        shape->m_p.Set(c.x / ptmRatio, c.y / ptmRatio);
        auto* def = new FixtureDef();
        def->fixture = basic;
        def->fixture.shape = shape;
        append(*body, tail, def);
      } else {
        engine::logAssert(false, "Unknown fixtureType");
      }
      registered = true;
    }
    if (registered) parsed.push_back({name, std::move(body)});
  }
  for (ParsedBody& p : parsed) {
    auto it = bodies.find(p.name);
    if (it != bodies.end()) {
      delete it->second;
      it->second = p.def.release();
    } else {
      bodies[p.name] = p.def.release();
    }
  }
}

void GB2ShapeCache::addFixturesToBody(b2Body* body, const std::string& shape) {
  if (!body) return;
  auto it = bodies.find(shape);
  if (it == bodies.end()) return;
  for (FixtureDef* fd = it->second->fixtures; fd; fd = fd->next) body->CreateFixture(&fd->fixture);
}

engine::Point GB2ShapeCache::anchorPointForShape(const std::string& shape) {
  auto it = bodies.find(shape);
  return it == bodies.end() ? engine::Point() : it->second->anchorPoint;
}

const BodyDef* GB2ShapeCache::bodyDef(const std::string& shape) const {
  auto it = bodies.find(shape);
  return it == bodies.end() ? nullptr : it->second;
}

void GB2ShapeCache::reset() {
  for (auto& [name, def] : bodies) delete def;
  bodies.clear();
}
