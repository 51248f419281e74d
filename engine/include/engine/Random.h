// Random.h - the uniform 32-bit random source.
//
// Seeded from the system at start-up; tests and the headless host seed it, or script the exact
// values the next calls return. A draw may name what it is for (`below(bound, purpose)`), so that
// a test answers the draws of one purpose (a die's face) without knowing when or how often they
// happen, while every other draw goes on as it would.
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

  /// A value in [0, bound) drawn for `purpose`: `next() % bound`, unless answers are queued for
  /// that purpose; then the first of them (modulo bound), and the generator still advances, so
  /// the draws of other purposes are the ones they would have been.
  static uint32_t below(uint32_t bound, int purpose);
  /// Queues the answers the next draws of `purpose` give, in order; the last one keeps answering
  /// until `clearAnswers`. An empty list answers nothing.
  static void answer(int purpose, const std::vector<uint32_t>& values);
  /// Forgets every queued answer.
  static void clearAnswers();
};

}  // namespace engine
