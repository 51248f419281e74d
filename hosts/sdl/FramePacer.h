// FramePacer.h - starts frames at the director's animation interval, whatever the display does.
//
// The game moves its dice a fixed distance per frame, so frames must start every interval
// (1/60 s) and no more often, on a 60, 144 or 240 Hz screen alike. The pacer keeps the deadline of
// the next frame; when the host falls far behind (a stall, a debugger) it starts afresh instead of
// running a burst of frames to catch up.
#pragma once

#include <algorithm>

namespace sdlhost {

class FramePacer {
 public:
  explicit FramePacer(double interval) : m_interval(interval) {}

  /// Seconds to wait, at time `now`, before the next frame may start.
  double waitBefore(double now) const { return m_started ? std::max(0.0, m_next - now) : 0.0; }
  /// A frame starts at `now`.
  void frameStarted(double now) {
    if (!m_started || now - m_next > kMaxLag) m_next = now;
    m_started = true;
    m_next += m_interval;
  }
  /// Forgets the schedule (after the application was in the background).
  void reset() { m_started = false; }
  void setInterval(double interval) { m_interval = interval; }

 private:
  static constexpr double kMaxLag = 0.25;
  double m_interval;
  double m_next = 0;
  bool m_started = false;
};

}  // namespace sdlhost
