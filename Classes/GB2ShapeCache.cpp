// GB2ShapeCache.cpp - reading shape files into fixture definitions.
#include "GB2ShapeCache.h"

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "Tools.h"
#include "engine/Director.h"
#include "engine/Files.h"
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

// Largest coordinate accepted in a shape file, in points (and for the anchor point, in sprite
// sizes): about fifty times the widest screen the game lays out. Anything beyond is a broken file,
// and would reach Box2D as a shape of astronomical size.
constexpr double kMaxCoordinate = 1e5;

// Everything read from one file before anything is registered, so a bad file registers nothing.
struct ParsedBody {
  std::string name;
  std::unique_ptr<BodyDef> def;
};

bool isNumber(const PlistValue& v) {
  return v.type() == PlistValue::Type::Real || v.type() == PlistValue::Type::Integer;
}

// A point text whose coordinates are finite and within kMaxCoordinate.
bool readPoint(const PlistValue* v, engine::Point& out) {
  if (!v || v->type() != PlistValue::Type::String || !engine::parsePointText(v->asString(), out)) return false;
  return std::fabs(out.x) <= kMaxCoordinate && std::fabs(out.y) <= kMaxCoordinate;  // false for NaN too
}

// A real (an integer is accepted as one) that is finite, within kMaxCoordinate in size.
bool readReal(const PlistValue* v, float& out) {
  if (!v || !isNumber(*v)) return false;
  const double d = v->asDouble();
  if (!(std::fabs(d) <= kMaxCoordinate)) return false;
  out = static_cast<float>(d);
  return true;
}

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

// Box2D builds the convex hull of what it is given, so a concave or self-crossing outline would
// silently become a larger area. Convex here means every vertex lies on the inner side of every
// edge (or on it, within a hundredth of a point), in file order; this also refuses a star whose
// turns all go the same way.
bool convexPolygon(const engine::Point* p, int n) {
  double area = 0;
  for (int i = 0; i < n; ++i) area += double(p[i].x) * p[(i + 1) % n].y - double(p[(i + 1) % n].x) * p[i].y;
  const double side = area < 0 ? -1 : 1;
  for (int i = 0; i < n; ++i) {
    const engine::Point& a = p[i];
    const engine::Point& b = p[(i + 1) % n];
    const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
    const double length = std::sqrt(ex * ex + ey * ey);
    if (length == 0) continue;  // repeated vertices are judged by usablePolygon
    for (int j = 0; j < n; ++j) {
      const double cross = ex * (double(p[j].y) - a.y) - ey * (double(p[j].x) - a.x);
      if (side * cross / length < -0.01) return false;
    }
  }
  return true;
}

void append(BodyDef& body, FixtureDef*& tail, FixtureDef* fixture) {
  if (tail)
    tail->next = fixture;
  else
    body.fixtures = fixture;
  tail = fixture;
}

// Reads one shape file's bodies, checking the type of every entry. On the first fault it sets
// `error` to what is wrong and returns false; the caller then registers nothing.
class ShapeFileReader {
 public:
  explicit ShapeFileReader(float ptmRatio) : m_ptmRatio(ptmRatio) {}

  bool readBodies(const PlistValue& bodies, std::vector<ParsedBody>& parsed) {
    m_scale = engine::Director::shared().getContentScaleFactor();
    for (const auto& [name, data] : bodies.entries()) {
      m_body = name;
      if (!m_seen.insert(name).second) warn("is defined twice; the later definition replaces the earlier");
      if (!data.isDict()) return fail("is not a dictionary");
      std::unique_ptr<BodyDef> body(new BodyDef());
      if (!readPoint(data.find("anchorpoint"), body->anchorPoint)) return fail("has no usable \"anchorpoint\"");
      const PlistValue* fixtures = data.find("fixtures");
      if (fixtures && !fixtures->isArray()) return fail("has \"fixtures\" that is not an array");
      if (!fixtures || fixtures->count() == 0) continue;  // not registered
      FixtureDef* tail = nullptr;
      for (const PlistValue& fx : fixtures->elements())
        if (!readFixture(fx, *body, tail)) return false;
      parsed.push_back({name, std::move(body)});
    }
    return true;
  }

  const std::string& error() const { return m_error; }
  /// Faults that still let the file load, each naming its body; reported only when it loads.
  const std::vector<std::string>& warnings() const { return m_warnings; }

 private:
  bool fail(const std::string& what) {
    m_error = "body \"" + m_body + "\" " + what;
    return false;
  }
  void warn(const std::string& what) { m_warnings.push_back("body \"" + m_body + "\" " + what); }

  bool readInteger(const PlistValue& fx, const char* key, int& out) {
    const PlistValue* v = fx.find(key);
    if (!v || v->type() != PlistValue::Type::Integer)
      return fail(std::string("has a fixture whose \"") + key + "\" is missing or not an integer");
    out = v->asInt();  // wraps modulo 2^32, which keeps the low 16 bits that are used
    return true;
  }

  bool readFixture(const PlistValue& fx, BodyDef& body, FixtureDef*& tail) {
    if (!fx.isDict()) return fail("has a fixture that is not a dictionary");
    int category = 0, mask = 0, group = 0, sensor = 0, id = 0;
    if (!readInteger(fx, "filter_categoryBits", category) || !readInteger(fx, "filter_maskBits", mask) ||
        !readInteger(fx, "filter_groupIndex", group) || !readInteger(fx, "isSensor", sensor))
      return false;
    if (fx.find("id") && !readInteger(fx, "id", id)) return false;
    b2FixtureDef basic;
    for (auto [key, field] : {std::pair<const char*, float*>{"friction", &basic.friction},
                              {"density", &basic.density},
                              {"restitution", &basic.restitution}})
      if (!readReal(fx.find(key), *field))
        return fail(std::string("has a fixture whose \"") + key + "\" is missing or not a sane number");
    // Only the low 16 bits of the filter values are kept.
    basic.filter.categoryBits = static_cast<uint16>(category & 0xFFFF);
    basic.filter.maskBits = static_cast<uint16>(mask & 0xFFFF);
    basic.filter.groupIndex = static_cast<int16>(static_cast<uint16>(group & 0xFFFF));
    basic.isSensor = sensor != 0;

    const PlistValue* type = fx.find("fixture_type");
    if (!type || type->type() != PlistValue::Type::String)
      return fail("has a fixture whose \"fixture_type\" is missing or not text");
    if (type->asString() == "POLYGON") return readPolygons(fx, basic, body, tail);
    if (type->asString() == "CIRCLE") return readCircle(fx, basic, body, tail);
    engine::logAssert(false, "Unknown fixtureType");
    return true;
  }

  bool readPolygons(const PlistValue& fx, const b2FixtureDef& basic, BodyDef& body, FixtureDef*& tail) {
    const PlistValue* polygons = fx.find("polygons");
    if (!polygons) {
      // Allowed (the entry yields no fixture), but it leaves the body without its shape.
      warn("has a POLYGON fixture without \"polygons\"");
      return true;
    }
    if (!polygons->isArray()) return fail("has \"polygons\" that is not an array");
    for (const PlistValue& polygon : polygons->elements()) {
      if (!polygon.isArray()) return fail("has a polygon that is not an array of vertices");
      const size_t n = polygon.count();
      if (n < 3 || n > b2_maxPolygonVertices) return fail("has a polygon of " + std::to_string(n) + " vertices");
      engine::Point points[b2_maxPolygonVertices];
      b2Vec2 vertices[b2_maxPolygonVertices];
      for (size_t i = 0; i < n; ++i) {
        if (!readPoint(polygon.at(i), points[i])) return fail("has a vertex that is not a sane point");
        vertices[i].Set(points[i].x / m_ptmRatio / m_scale * g_rSMin, points[i].y / m_ptmRatio / m_scale * g_rSMin);
      }
      if (!usablePolygon(vertices, static_cast<int>(n))) return fail("has a degenerate polygon");
      if (!convexPolygon(points, static_cast<int>(n))) return fail("has a concave or self-crossing polygon");
      auto* shape = new b2PolygonShape();
      shape->Set(vertices, static_cast<int32>(n));
      auto* def = new FixtureDef();
      def->fixture = basic;
      def->fixture.shape = shape;
      append(body, tail, def);
    }
    return true;
  }

  bool readCircle(const PlistValue& fx, const b2FixtureDef& basic, BodyDef& body, FixtureDef*& tail) {
    const PlistValue* circle = fx.find("circle");
    float radius = 0;
    engine::Point centre;
    if (!circle || !circle->isDict() || !readReal(circle->find("radius"), radius) || !(radius > 0) ||
        !readPoint(circle->find("position"), centre))
      return fail("has a circle without a sane radius and position");
    auto* shape = new b2CircleShape();
    shape->m_radius = radius / m_ptmRatio;
    shape->m_p.Set(centre.x / m_ptmRatio, centre.y / m_ptmRatio);
    auto* def = new FixtureDef();
    def->fixture = basic;
    def->fixture.shape = shape;
    append(body, tail, def);
    return true;
  }

  const float m_ptmRatio;
  float m_scale = 1.f;
  std::string m_body;
  std::string m_error;
  std::vector<std::string> m_warnings;
  std::set<std::string> m_seen;
};

}  // namespace

void GB2ShapeCache::addShapesWithFile(const std::string& plist) {
  // The table is built again at every visit and adds its areas' files each time; the loading
  // screen added them already. A file is read again only after a reset, at another scale, or when
  // another file replaced one of its bodies. Files are known by their full path (another asset
  // folder holds other files of the same names).
  const std::string path = engine::Files::fullPath(plist);
  const float contentScale = engine::Director::shared().getContentScaleFactor();
  auto seen = added.find(path);
  if (seen != added.end() && seen->second.spriteScale == g_rSMin && seen->second.contentScale == contentScale) {
    bool current = true;
    for (const std::string& name : seen->second.bodies) {
      auto it = bodyFile.find(name);
      current = current && it != bodyFile.end() && it->second == path;
    }
    if (current) {
      ptmRatio = seen->second.ptmRatio;
      return;
    }
  }
  added.erase(path);
  const PlistValue& dict = engine::readAssetPlist(plist);
  if (dict.isNull()) {
    engine::logAssert(false, "Shape-file not found");
    return;
  }
  if (!dict.isDict() || dict.count() == 0) {
    engine::logAssert(false, "plist file empty or not existing");
    return;
  }
  auto malformed = [&](const std::string& why) {
    engine::logDebug("shape file %s: %s; nothing loaded", plist.c_str(), why.c_str());
  };
  const PlistValue* metadata = dict.find("metadata");
  if (!metadata || !metadata->isDict()) return malformed("no metadata");
  const PlistValue* format = metadata->find("format");
  if (!format || format->type() != PlistValue::Type::Integer) return malformed("no integer \"format\" in metadata");
  // A ratio below one point per metre would blow a one-point shape up beyond the world's size.
  const PlistValue* ratio = metadata->find("ptm_ratio");
  if (!ratio || !isNumber(*ratio) || !(ratio->asDouble() >= 1 && ratio->asDouble() <= kMaxCoordinate))
    return malformed("\"ptm_ratio\" in metadata is missing or not a number from 1 to 100000");
  ptmRatio = ratio->asFloat();
  if (format->asDouble() != 1) engine::logAssert(false, "Format not supported");
  const PlistValue* bodyDict = dict.find("bodies");
  if (!bodyDict) return;
  if (!bodyDict->isDict()) return malformed("\"bodies\" is not a dictionary");

  std::vector<ParsedBody> parsed;
  ShapeFileReader reader(ptmRatio);
  if (!reader.readBodies(*bodyDict, parsed)) return malformed(reader.error());
  for (const std::string& warning : reader.warnings())
    engine::logDebug("shape file %s: warning: %s", plist.c_str(), warning.c_str());
  Added& record = added[path];
  record.spriteScale = g_rSMin;
  record.contentScale = contentScale;
  record.ptmRatio = ptmRatio;
  for (ParsedBody& p : parsed) {
    BodyDef*& slot = bodies[p.name];
    delete slot;
    slot = p.def.release();
    record.bodies.push_back(p.name);
    bodyFile[p.name] = path;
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
  added.clear();
  bodyFile.clear();
}
