// Ref.h - reference counting and the automatic-release pool.
//
// Every engine object derives from Ref. A new object starts with one reference owned by its
// creator; `autorelease()` hands that reference to the pool, which drops it when the pool is
// drained at the end of the frame. Parents retain their children, actions retain themselves while
// they run, and the scheduler retains a target for the duration of each call it makes.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

class Ref {
 public:
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref();

  /// Adds one reference.
  void retain();
  /// Drops one reference; the object is deleted when the count reaches zero.
  void release();
  /// Hands one reference to the automatic-release pool (released at the end of the frame).
  Ref* autorelease();
  /// Current number of references.
  int referenceCount() const { return m_refCount; }

  /// Number of engine objects alive in the process; tests use it to prove nothing leaks.
  static int liveObjects();

 protected:
  Ref();

 private:
  int m_refCount = 1;
};

/// The pool of objects whose creator reference is dropped at the end of each frame.
class AutoreleasePool {
 public:
  static AutoreleasePool& shared();
  void add(Ref* object);
  /// Releases every object added since the last drain (objects added while draining wait for the next).
  void drain();
  size_t size() const { return m_objects.size(); }

 private:
  std::vector<Ref*> m_objects;
};

/// Retains an object for the lifetime of a scope (used around call-backs that may remove it).
class RefGuard {
 public:
  explicit RefGuard(Ref* object) : m_object(object) {
    if (m_object) m_object->retain();
  }
  ~RefGuard() {
    if (m_object) m_object->release();
  }
  RefGuard(const RefGuard&) = delete;
  RefGuard& operator=(const RefGuard&) = delete;

 private:
  Ref* m_object;
};

/// The end of every `create()`: runs `init()` on a new object and hands it to the pool, or deletes
/// it and returns null when initialisation fails.
template <class T>
T* initAndAutorelease(T* object) {
  if (object && object->init()) {
    object->autorelease();
    return object;
  }
  delete object;
  return nullptr;
}

}  // namespace engine
