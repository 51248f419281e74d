// Audio.cpp - the audio facade and the recording null backend.
#include "engine/Audio.h"

#include "engine/Files.h"

namespace engine {

namespace {
// Passes audio requests to a replaceable backend, with a silent one as the default. The facade
// turns file names into full paths first. The silent backend plays nothing: it logs each request
// in a bounded list, under the file name without its directories, and tracks the music state in
// separate fields.
std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void NullAudio::record(const char* op, std::string file, bool loop) {
  // Drops the oldest event to bound the list, while m_eventCount goes on counting the dropped
  // ones.
  if (m_events.size() >= kKeptEvents) m_events.pop_front();
  m_events.push_back({op, std::move(file), loop});
  ++m_eventCount;
}

void NullAudio::clear() {
  m_events.clear();
  // The music name and its playing and paused flags are left as they are.
  m_eventCount = m_effectCount = 0;
}

void NullAudio::playMusic(const std::string& path, bool loop) {
  record("music", baseName(path), loop);
  m_music = baseName(path);
  m_playing = true;
  m_paused = false;
}
void NullAudio::stopMusic() {
  record("stopMusic", "", false);
  m_music.clear();
  m_playing = false;
  m_paused = false;
}
void NullAudio::pauseMusic() {
  record("pauseMusic", "", false);
  m_paused = true;
}
void NullAudio::resumeMusic() {
  record("resumeMusic", "", false);
  m_paused = false;
}
void NullAudio::playEffect(const std::string& path) {
  record("effect", baseName(path), false);
  ++m_effectCount;
}
void NullAudio::pauseAllEffects() { record("pauseEffects", "", false); }
void NullAudio::resumeAllEffects() { record("resumeEffects", "", false); }

// Lists only the effects still in the log, oldest first, so it can be shorter than m_effectCount
// once events have been dropped.
std::vector<std::string> NullAudio::effects() const {
  std::vector<std::string> out;
  for (const Event& e : m_events)
    if (e.op == "effect") out.push_back(e.file);
  return out;
}

// Starting with a backend lets the forwarding calls below skip a null check.
Audio::Audio() : m_backend(new NullAudio()) {}

Audio& Audio::shared() {
  static Audio audio;
  return audio;
}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
  // Null brings back the silent backend, which keeps m_backend non-null. The previous backend is
  // destroyed here, and music it was playing is not started on the new one.
  m_backend = backend ? std::move(backend) : std::unique_ptr<AudioBackend>(new NullAudio());
}

void Audio::playBackgroundMusic(const std::string& file, bool loop) {
  m_backend->playMusic(Files::fullPath(file), loop);
}
void Audio::stopBackgroundMusic() { m_backend->stopMusic(); }
void Audio::pauseBackgroundMusic() { m_backend->pauseMusic(); }
void Audio::resumeBackgroundMusic() { m_backend->resumeMusic(); }
bool Audio::isBackgroundMusicPlaying() const { return m_backend->isMusicPlaying(); }
void Audio::playEffect(const std::string& file) { m_backend->playEffect(Files::fullPath(file)); }
void Audio::pauseAllEffects() { m_backend->pauseAllEffects(); }
void Audio::resumeAllEffects() { m_backend->resumeAllEffects(); }
void Audio::preloadEffect(const std::string& file) { m_backend->preloadEffect(Files::fullPath(file)); }

}  // namespace engine
