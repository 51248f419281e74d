// ScriptPlayer.h - plays a script frame by frame through a host's own input path.
//
// The host calls `step` before each frame. The player hands the host every command due before
// that frame and says whether the script wants the frame drawn. The timing is the same on every
// host: `wait N` covers N frames; a tap is finger 1 down, one frame, finger 1 up, one frame;
// touches, keys, resizes, dumps, shots, background and foreground take no frame. What a command does is the
// host's (ScriptTarget): the desktop pushes the SDL events a person would cause, the headless
// driver queues the touches on the director.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Script.h"

namespace host {

/// What a host does for each kind of command. Touches are in scene points (origin bottom-left).
class ScriptTarget {
 public:
  virtual ~ScriptTarget() = default;
  virtual void touchDown(float x, float y, intptr_t finger) = 0;
  virtual void touchMove(float x, float y, intptr_t finger) = 0;
  virtual void touchUp(float x, float y, intptr_t finger) = 0;
  /// Write the node tree as JSON now.
  virtual void dump(const std::string& file) = 0;
  /// Write a PNG; which frame it shows is the host's (see docs/HOSTS.md).
  virtual void shot(const std::string& file) = 0;
  virtual void background() = 0;
  virtual void foreground() = 0;
  /// A key pressed and let go; `name` is a script name (Keys.h), window keys included.
  virtual void key(const std::string& name) = 0;
  /// The window takes this size in points; hosts without a window ignore it.
  virtual void resize(int width, int height) {
    (void)width;
    (void)height;
  }
};

class ScriptPlayer {
 public:
  ScriptPlayer(std::vector<ScriptCommand> commands, ScriptTarget& target)
      : m_commands(std::move(commands)), m_target(target) {}

  /// Hands `target` the commands due before the next frame. True when the script wants that
  /// frame (a frame of a wait, or of a tap); false once every command has been handed over.
  bool step();
  /// True when every command has been handed over and no frame of a wait or tap is left.
  bool done() const { return m_next >= m_commands.size() && !m_pendingUp && m_wait == 0; }

  /// What the script asks for after the frame `step` said is due: another frame, a picture of this
  /// frame before any other frame runs (a `shot`, or a `background`, after which frames stop and a
  /// shot would show this one), or nothing more (the end of the script).
  enum class Next { Frame, Picture, End };
  Next afterFrame() const;

 private:
  std::vector<ScriptCommand> m_commands;
  ScriptTarget& m_target;
  size_t m_next = 0;
  long m_wait = 0;  // frames of the current wait still to come after this one
  bool m_pendingUp = false;
  float m_upX = 0, m_upY = 0;
};

}  // namespace host
