// WebAudio.cpp - forwards each call to the page's sound player.
#include "WebAudio.h"

#include <emscripten.h>

namespace web {

// UTF8ToString copies the path into a JavaScript string during the call, so the pointer is not
// needed afterwards; !! turns the number passed for loop into a boolean.
void WebAudio::playMusic(const std::string& path, bool loop) {
  m_playing = true;
  m_paused = false;
  EM_ASM({ Module.crapsAudio.playMusic(UTF8ToString($0), !!$1); }, path.c_str(), loop);
}

void WebAudio::stopMusic() {
  m_playing = false;
  m_paused = false;
  EM_ASM({ Module.crapsAudio.stopMusic(); });
}

void WebAudio::pauseMusic() {
  // Without this test a pause with no music would leave m_paused set.
  if (!m_playing) return;
  m_paused = true;
  EM_ASM({ Module.crapsAudio.pauseMusic(); });
}

void WebAudio::resumeMusic() {
  if (!m_playing) return;
  m_paused = false;
  EM_ASM({ Module.crapsAudio.resumeMusic(); });
}

// Effects leave m_playing and m_paused alone: those follow the music only.
void WebAudio::playEffect(const std::string& path) {
  EM_ASM({ Module.crapsAudio.playEffect(UTF8ToString($0)); }, path.c_str());
}

void WebAudio::pauseAllEffects() {
  EM_ASM({ Module.crapsAudio.pauseEffects(); });
}

void WebAudio::resumeAllEffects() {
  EM_ASM({ Module.crapsAudio.resumeEffects(); });
}

}  // namespace web
