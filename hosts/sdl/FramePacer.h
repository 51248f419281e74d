// FramePacer.h - starts frames at the director's animation interval and says how many game steps
// each frame runs, whatever the display does.
//
// The game moves its dice a fixed distance per step, so steps must come every interval (1/60 s)
// and no more often, on a 60, 144 or 240 Hz screen alike. The pacer keeps the deadline of the
// next step. Keeping to the clock (a window or a page shown to a player), a frame that starts late
// runs the steps it owes, so that the game's timelines take their time on a display that misses
// frames; a frame owing more than `kMostSteps` runs that many and the schedule starts afresh from
// it (a stall, a debugger, a very slow device: the game slows down rather than jumps). With one
// step a frame (scripted runs, which must be the same on every host) a frame always runs one step,
// and a host that falls far behind starts afresh instead of running a burst of frames to catch up.
#pragma once

#include <algorithm>
#include <cmath>

namespace sdlhost {

class FramePacer {
 public:
  enum class Steps { KeepToClock, OnePerFrame };
  /// Steps a late frame runs at most.
  static constexpr int kMostSteps = 4;

  explicit FramePacer(double interval, Steps steps = Steps::KeepToClock) : m_interval(interval), m_steps(steps) {}

  /// Seconds to wait, at time `now`, before the next frame may start.
  double waitBefore(double now) const { return m_started ? std::max(0.0, m_next - now) : 0.0; }
  /// A frame starts at `now`; returns the game steps it runs (1 to kMostSteps).
  int frameStarted(double now) {
    int steps = 1;
    if (!m_started) {
      m_next = now;
    } else if (m_steps == Steps::OnePerFrame) {
      if (now - m_next > kMaxLag) m_next = now;
    } else if (now > m_next) {
      // A frame a quarter of an interval late is still on time (display rates jitter).
      const double owed = std::floor((now - m_next) / m_interval + kLateTolerance);
      if (owed >= kMostSteps) {
        steps = kMostSteps;
        m_next = now;
      } else {
        steps += static_cast<int>(owed);
        m_next += owed * m_interval;
      }
    }
    m_started = true;
    m_next += m_interval;
    return steps;
  }
  /// Forgets the schedule (after the application was in the background).
  void reset() { m_started = false; }
  void setInterval(double interval) { m_interval = interval; }

 private:
  static constexpr double kMaxLag = 0.25;
  static constexpr double kLateTolerance = 0.25;
  double m_interval;
  Steps m_steps;
  double m_next = 0;
  bool m_started = false;
};

}  // namespace sdlhost
