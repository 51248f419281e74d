// fuzz_shapes - libFuzzer target over the property-list reader and the shape file loader.
//
// Each input is parsed as a property list and then loaded as a shape file (through a scratch
// file, the way the game reads them) and its bodies are attached to a Box2D body. Every shape that
// was registered must be one Box2D can use as given: finite, of sane size. A crash, a sanitizer
// report, a leak or such a shape fails the run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "GB2ShapeCache.h"
#include "Tools.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"

namespace {
std::string g_path;

// The loader refuses coordinates beyond 1e5 points; at 1 point per metre or more that bounds metres.
bool sane(const b2Vec2& v) { return std::fabs(v.x) <= 1e5f && std::fabs(v.y) <= 1e5f; }

void checkShapes(const BodyDef* def) {
  for (const FixtureDef* fd = def ? def->fixtures : nullptr; fd; fd = fd->next) {
    const b2Shape* shape = fd->fixture.shape;
    if (shape->GetType() == b2Shape::e_polygon) {
      const auto* poly = static_cast<const b2PolygonShape*>(shape);
      if (poly->m_count < 3 || poly->m_count > b2_maxPolygonVertices) std::abort();
      for (int i = 0; i < poly->m_count; ++i)
        if (!sane(poly->m_vertices[i])) std::abort();
    } else {
      const auto* circle = static_cast<const b2CircleShape*>(shape);
      if (!sane(circle->m_p) || !(circle->m_radius > 0 && circle->m_radius <= 1e5f)) std::abort();
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogQuiet(true);
  g_rSMin = 1.f;
  g_path = "/tmp/craps-fuzz-" + std::to_string(::getpid()) + ".plist";
  std::atexit([] { std::remove(g_path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const engine::PlistValue v = engine::parsePlist(reinterpret_cast<const char*>(data), size);
  (void)v.count();
  if (const engine::PlistValue* p = v.find("anchorpoint")) (void)p->asPoint();

  if (FILE* f = std::fopen(g_path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  // The asset reader keeps a parse while the file's size and time stay; every input gets a time
  // of its own so that each one is read. The shape cache forgets the last input's bodies.
  static long inputs = 0;
  const timespec times[2] = {{0, UTIME_OMIT}, {++inputs, 0}};
  ::utimensat(AT_FDCWD, g_path.c_str(), times, 0);
  GB2ShapeCache* cache = GB2ShapeCache::sharedGB2ShapeCache();
  cache->reset();
  cache->addShapesWithFile(g_path);
  b2World world(b2Vec2(0, 0));
  b2BodyDef def;
  b2Body* body = world.CreateBody(&def);
  if (v.isDict())
    if (const engine::PlistValue* bodies = v.find("bodies"))
      for (const auto& [name, unused] : bodies->entries()) {
        (void)unused;
        checkShapes(cache->bodyDef(name));
        cache->addFixturesToBody(body, name);
        (void)cache->anchorPointForShape(name);
      }
  cache->reset();
  return 0;
}
