// Audio.cpp - the audio facade and the recording null backend.
#include "engine/Audio.h"

#include "engine/Files.h"

namespace engine {

namespace {
std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void NullAudio::playMusic(const std::string& path, bool loop) {
  m_events.push_back({"music", baseName(path), loop});
  m_music = baseName(path);
  m_playing = true;
  m_paused = false;
}
void NullAudio::stopMusic() {
  m_events.push_back({"stopMusic", "", false});
  m_music.clear();
  m_playing = false;
  m_paused = false;
}
void NullAudio::pauseMusic() {
  m_events.push_back({"pauseMusic", "", false});
  m_paused = true;
}
void NullAudio::resumeMusic() {
  m_events.push_back({"resumeMusic", "", false});
  m_paused = false;
}
void NullAudio::playEffect(const std::string& path) { m_events.push_back({"effect", baseName(path), false}); }
void NullAudio::pauseAllEffects() { m_events.push_back({"pauseEffects", "", false}); }
void NullAudio::resumeAllEffects() { m_events.push_back({"resumeEffects", "", false}); }

std::vector<std::string> NullAudio::effects() const {
  std::vector<std::string> out;
  for (const Event& e : m_events)
    if (e.op == "effect") out.push_back(e.file);
  return out;
}

Audio::Audio() : m_backend(new NullAudio()) {}

Audio& Audio::shared() {
  static Audio audio;
  return audio;
}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
  m_backend = backend ? std::move(backend) : std::unique_ptr<AudioBackend>(new NullAudio());
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) { m_backend->playMusic(Files::fullPath(file), loop); }
void Audio::stopBackgroundMusic() { m_backend->stopMusic(); }
void Audio::pauseBackgroundMusic() { m_backend->pauseMusic(); }
void Audio::resumeBackgroundMusic() { m_backend->resumeMusic(); }
bool Audio::isBackgroundMusicPlaying() const { return m_backend->isMusicPlaying(); }
void Audio::playEffect(const std::string& file) { m_backend->playEffect(Files::fullPath(file)); }
void Audio::pauseAllEffects() { m_backend->pauseAllEffects(); }
void Audio::resumeAllEffects() { m_backend->resumeAllEffects(); }

}  // namespace engine
