// Random.cpp - a 64-bit PCG-style generator with a queue of scripted values.
#include "engine/Random.h"

#include <chrono>
#include <deque>
#include <map>
#include <random>

namespace engine {

namespace {
// Hands out random numbers from one global state, which has no lock. Random::next takes scripted
// values first and falls back to the generator, and Random::below can override the draw with an
// answer queued for its purpose.
uint64_t g_state = 0x853c49e6748fea9bULL;
std::deque<uint32_t> g_script;
std::map<int, std::deque<uint32_t>> g_answers;

uint32_t pcg32() {
  const uint64_t old = g_state;
  g_state = old * 6364136223846793005ULL + 1442695040888963407ULL;
  const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const uint32_t rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}
}  // namespace

uint32_t Random::next() {
  if (!g_script.empty()) {
    const uint32_t v = g_script.front();
    g_script.pop_front();
    return v;
  }
  return pcg32();
}

void Random::seed(uint64_t seed) {
  // Starting from 0 makes the sequence depend on the seed alone. Scripted values and answers stay
  // queued.
  g_state = 0;
  pcg32();
  g_state += seed;
  pcg32();
}

void Random::seedFromSystem() {
  std::random_device rd;
  const uint64_t s = (static_cast<uint64_t>(rd()) << 32) ^ rd() ^
                     static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  seed(s);
}

void Random::script(const std::vector<uint32_t>& values) {
  g_script.insert(g_script.end(), values.begin(), values.end());
}
void Random::clearScript() { g_script.clear(); }

uint32_t Random::below(uint32_t bound, int purpose) {
  // Drawn even when an answer replaces it, so answering one purpose doesn't shift the numbers the
  // other draws get. The bound must not be 0.
  const uint32_t drawn = next();
  const auto found = g_answers.find(purpose);
  if (found == g_answers.end() || found->second.empty()) return drawn % bound;
  std::deque<uint32_t>& queue = found->second;
  const uint32_t v = queue.front();
  // The last answer stays and repeats: answers 2, 5 give 2, 5, 5, 5 and so on.
  if (queue.size() > 1) queue.pop_front();
  return v % bound;
}

void Random::answer(int purpose, const std::vector<uint32_t>& values) {
  std::deque<uint32_t>& queue = g_answers[purpose];
  queue.insert(queue.end(), values.begin(), values.end());
}
void Random::clearAnswers() { g_answers.clear(); }

}  // namespace engine
