// WebAudio.h - the browser's audio backend: Web Audio through the page's sound player.
//
// The page (page.js, `Module.crapsAudio`) decodes every sound with the browser's decodeAudioData
// when the data has loaded, plays music looped through its own gain node and effects as one-shot
// sources, and resumes its audio context on the first touch, click or key, as browsers require.
// CAF files cannot be decoded by browsers: the web package holds WAV copies made when it is built,
// and a ".caf" name plays its ".wav" copy. Whether music is playing is kept here, from the calls
// made, as the null backend does, so the game sees the same answers whether or not the browser
// has started its audio yet.
#pragma once

#include <string>

#include "engine/Audio.h"

namespace web {

class WebAudio : public engine::AudioBackend {
 public:
  void playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  bool isMusicPlaying() const override { return m_playing && !m_paused; }
  void playEffect(const std::string& path) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;

 private:
  bool m_playing = false;
  bool m_paused = false;
};

}  // namespace web
