// ScriptPlayer.cpp - the frame timing of scripts.
#include "ScriptPlayer.h"

namespace host {

bool ScriptPlayer::step() {
  // The release takes a frame of its own, and commands behind the tap wait for the call after it.
  // For `tap` then `dump`, the first call presses, the second lifts and the third dumps.
  if (m_pendingUp) {
    m_pendingUp = false;
    m_target.touchUp(m_upX, m_upY, 1);
    return true;
  }
  // `wait 3` gets its first frame from the loop below, which leaves m_wait at 2, and the other two
  // from here.
  if (m_wait > 0) {
    --m_wait;
    return true;
  }
  while (m_next < m_commands.size()) {
    const ScriptCommand& c = m_commands[m_next++];
    switch (c.kind) {
      case ScriptCommand::Wait:
        // A wait of 0 frames is passed over, and the next command is handed out in the same call.
        if (c.frames > 0) {
          m_wait = c.frames - 1;  // the coming frame is the first
          return true;
        }
        break;
      case ScriptCommand::Tap:
        m_target.touchDown(c.x, c.y, 1);
        m_upX = c.x;
        m_upY = c.y;
        m_pendingUp = true;
        return true;
      case ScriptCommand::Down:
        m_target.touchDown(c.x, c.y, c.finger);
        break;
      case ScriptCommand::Move:
        m_target.touchMove(c.x, c.y, c.finger);
        break;
      case ScriptCommand::Up:
        m_target.touchUp(c.x, c.y, c.finger);
        break;
      case ScriptCommand::Dump:
        m_target.dump(c.file);
        break;
      case ScriptCommand::Shot:
        m_target.shot(c.file);
        break;
      case ScriptCommand::Background:
        m_target.background();
        break;
      case ScriptCommand::Foreground:
        m_target.foreground();
        break;
      case ScriptCommand::Key:
        m_target.key(c.file);
        break;
      case ScriptCommand::Resize:
        m_target.resize(c.width, c.height);
        break;
    }
  }
  // Commands may have been handed over in this very call, although no frame follows them.
  return false;
}

ScriptPlayer::Next ScriptPlayer::afterFrame() const {
  if (m_pendingUp || m_wait > 0) return Next::Frame;
  // Looks ahead without moving m_next. Commands that need neither a frame nor a picture, such as a
  // dump, are skipped, and the first that does decides.
  for (size_t i = m_next; i < m_commands.size(); ++i) {
    const ScriptCommand& c = m_commands[i];
    if ((c.kind == ScriptCommand::Wait && c.frames > 0) || c.kind == ScriptCommand::Tap) return Next::Frame;
    if (c.kind == ScriptCommand::Shot || c.kind == ScriptCommand::Background) return Next::Picture;
  }
  return Next::End;
}

}  // namespace host
