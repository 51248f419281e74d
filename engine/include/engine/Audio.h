// Audio.h - background music and sound effects behind one narrow backend interface.
//
// One music stream (looped or not; stop, pause, resume) and fire-and-forget effects (never
// looped; pause and resume all). File names are resolved in the asset folder. Backends: SDL2 on
// the desktop and the recording null backend used headless and in tests. `preloadEffect` lets a
// backend that decodes sounds do it before they are first played (the loading screen calls it).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void playMusic(const std::string& path, bool loop) = 0;
  virtual void stopMusic() = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual bool isMusicPlaying() const = 0;
  virtual void playEffect(const std::string& path) = 0;
  virtual void pauseAllEffects() = 0;
  virtual void resumeAllEffects() = 0;
  /// Gets an effect ready to play at once (decoded, converted); backends that need nothing skip it.
  virtual void preloadEffect(const std::string& path) { (void)path; }
};

/// Records the calls: the last `kKeptEvents` of them, and how many there were in all, so that a
/// long headless session keeps a fixed amount of memory. `isMusicPlaying` follows
/// play/stop/pause/resume. Preloading is not recorded.
class NullAudio : public AudioBackend {
 public:
  static constexpr size_t kKeptEvents = 256;
  struct Event {
    std::string op;    // "music", "stopMusic", "pauseMusic", "resumeMusic", "effect", ...
    std::string file;  // plain file name for music and effects
    bool loop = false;
  };
  void playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  bool isMusicPlaying() const override { return m_playing && !m_paused; }
  void playEffect(const std::string& path) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;

  /// The most recent calls, oldest first (at most kKeptEvents).
  const std::deque<Event>& events() const { return m_events; }
  /// Calls recorded since the start or the last `clear`, including those no longer kept.
  uint64_t eventCount() const { return m_eventCount; }
  /// Effects played since the start or the last `clear`.
  uint64_t effectCount() const { return m_effectCount; }
  void clear();
  /// Plain names of the kept effects, in order.
  std::vector<std::string> effects() const;
  /// The music file last started ("" if none or stopped).
  const std::string& currentMusic() const { return m_music; }

 private:
  void record(const char* op, std::string file, bool loop);
  std::deque<Event> m_events;
  uint64_t m_eventCount = 0;
  uint64_t m_effectCount = 0;
  std::string m_music;
  bool m_playing = false;
  bool m_paused = false;
};

/// The game's audio entry point.
class Audio {
 public:
  static Audio& shared();
  /// Installs a backend (the audio engine owns it); null installs a NullAudio.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *m_backend; }

  void playBackgroundMusic(const std::string& file, bool loop);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  bool isBackgroundMusicPlaying() const;
  void playEffect(const std::string& file);
  void pauseAllEffects();
  void resumeAllEffects();
  void preloadEffect(const std::string& file);

 private:
  Audio();
  std::unique_ptr<AudioBackend> m_backend;
};

}  // namespace engine
