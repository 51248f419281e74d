// SdlAudio.h - the desktop audio backend: an SDL2 output device and a small float mixer.
//
// Files are decoded with libsndfile (WAV, CAF with linear PCM, MP3) and converted by SDL to the
// device's rate and to stereo. Effects are decoded whole when preloaded or on first use, and kept (they are short);
// music streams from its file in the audio callback, so a long track costs a few kilobytes. All
// state the callback reads is changed under the device lock. Without an output device the host
// falls back to the null backend (`openAudioOrNull`), saying so in one log line.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"

namespace desktop {

class SdlAudio : public engine::AudioBackend {
 public:
  /// Opens the default output device; null with the reason in `why` when there is none.
  static std::unique_ptr<SdlAudio> open(std::string* why = nullptr);
  ~SdlAudio() override;

  void playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  bool isMusicPlaying() const override;
  void playEffect(const std::string& path) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  /// Decodes an effect now (the loading screen), so that its first play costs no decoding.
  void preloadEffect(const std::string& path) override;

  int sampleRate() const { return m_rate; }
  /// Effects sounding now.
  int effectsPlaying() const;
  /// Frames of music mixed since the track started (tests watch it advance and stop).
  long musicFramesPlayed() const;

  /// One decoded sound: interleaved stereo floats at the device rate.
  struct Clip {
    std::vector<float> samples;
    size_t frames() const { return samples.size() / 2; }
  };
  /// Decodes a whole file for a device of `rate` Hz; null when libsndfile cannot read it.
  static std::shared_ptr<const Clip> decode(const std::string& path, int rate, std::string* why = nullptr);

 private:
  SdlAudio() = default;
  struct Music;
  struct Voice {
    std::shared_ptr<const Clip> clip;
    size_t position = 0;  // frames
  };
  static void callback(void* self, Uint8* stream, int bytes);
  void mix(float* out, int frames);
  /// The decoded effect of `path`, decoding it on first use; null when it cannot be read.
  const std::shared_ptr<const Clip>* clip(const std::string& path);

  SDL_AudioDeviceID m_device = 0;
  int m_rate = 44100;
  std::map<std::string, std::shared_ptr<const Clip>> m_clips;  // main thread only
  // Shared with the callback, under the device lock.
  std::vector<Voice> m_voices;
  std::unique_ptr<Music> m_music;
  bool m_musicPaused = false;
  bool m_effectsPaused = false;
  std::vector<float> m_scratch;
};

/// The SDL backend, or the null backend after one log line when there is no output device.
std::unique_ptr<engine::AudioBackend> openAudioOrNull();

/// A backend whose device opens later (`open`, after the first frame is on screen): SDL's search
/// for an audio driver takes about 100 ms where there is no sound server, which would otherwise
/// come before the first frame. Until then it keeps the music asked for (paused or not) and the
/// effects to preload, and hands them to the device when it opens; effects played before that
/// are not heard.
class DeferredAudio : public engine::AudioBackend {
 public:
  /// Opens the device (openAudioOrNull); later calls do nothing.
  void open();
  void playMusic(const std::string& path, bool loop) override;
  void stopMusic() override;
  void pauseMusic() override;
  void resumeMusic() override;
  bool isMusicPlaying() const override;
  void playEffect(const std::string& path) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void preloadEffect(const std::string& path) override;

 private:
  std::unique_ptr<engine::AudioBackend> m_device;
  std::string m_music;  // until open: the music asked for, empty for none
  bool m_loop = false, m_paused = false;
  std::vector<std::string> m_preloads;
};

}  // namespace desktop
