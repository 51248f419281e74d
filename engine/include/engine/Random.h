// Random.h - the uniform 32-bit random source.
//
// Seeded from the system at start-up; tests and the headless host seed it, or script the exact
// values the next calls return.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Random {
 public:
  /// A uniform value over the full 32-bit range (a scripted value first, if any are queued).
  static uint32_t next();
  /// A uniform non-negative int (31 bits).
  static int nextInt() { return static_cast<int>(next() & 0x7fffffffu); }
  static void seed(uint64_t seed);
  static void seedFromSystem();
  /// Queues values that the next calls of `next` return, in order, before the generator resumes.
  static void script(const std::vector<uint32_t>& values);
  static void clearScript();
};

}  // namespace engine
