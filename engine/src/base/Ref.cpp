// Ref.cpp - reference counts and the automatic-release pool.
#include "engine/Ref.h"

#include <cassert>

namespace engine {

namespace {
int g_liveObjects = 0;
}

Ref::Ref() { ++g_liveObjects; }
Ref::~Ref() { --g_liveObjects; }

void Ref::retain() { ++m_refCount; }

void Ref::release() {
  assert(m_refCount > 0);
  if (--m_refCount == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::shared().add(this);
  return this;
}

int Ref::liveObjects() { return g_liveObjects; }

AutoreleasePool& AutoreleasePool::shared() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::add(Ref* object) {
  if (object) m_objects.push_back(object);
}

void AutoreleasePool::drain() {
  // Releasing may destroy objects whose destructors autorelease others: those wait for the next drain.
  std::vector<Ref*> batch;
  batch.swap(m_objects);
  for (Ref* object : batch) object->release();
}

}  // namespace engine
