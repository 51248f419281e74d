// fuzz_shapes - libFuzzer target over the property-list reader and the shape file loader.
//
// Each input is parsed as a property list and then loaded as a shape file (through a scratch
// file, the way the game reads them) and its bodies are attached to a Box2D body. A crash, a
// sanitizer report or a leak fails the run.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "GB2ShapeCache.h"
#include "Tools.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"

namespace {
std::string g_path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::setLogQuiet(true);
  g_rSMin = 1.f;
  g_path = "/tmp/craps-fuzz-" + std::to_string(::getpid()) + ".plist";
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
  GB2ShapeCache* cache = GB2ShapeCache::sharedGB2ShapeCache();
  cache->addShapesWithFile(g_path);
  b2World world(b2Vec2(0, 0));
  b2BodyDef def;
  b2Body* body = world.CreateBody(&def);
  if (v.isDict())
    if (const engine::PlistValue* bodies = v.find("bodies"))
      for (const auto& [name, unused] : bodies->entries()) {
        (void)unused;
        cache->addFixturesToBody(body, name);
        (void)cache->anchorPointForShape(name);
      }
  cache->reset();
  return 0;
}
