// SdlAudio.cpp - libsndfile decoding, SDL rate/channel conversion, and the mixing callback.
#include "SdlAudio.h"

#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/Log.h"

namespace desktop {

namespace {

constexpr int kChunkFrames = 2048;  // frames read from a music file at a time
constexpr size_t kMaxVoices = 24;   // the oldest effect gives way beyond this
constexpr int kPadFrames = 1024;    // silence fed behind the end of a file (see endOfInput)

// SDL's rate converter holds back up to a block of its input even when flushed, which would cut
// the end off every sound that is resampled; silence behind the end pushes the real samples out.
void endOfInput(SDL_AudioStream* converter, int channels) {
  std::vector<float> silence(static_cast<size_t>(kPadFrames) * channels, 0.f);
  SDL_AudioStreamPut(converter, silence.data(), static_cast<int>(silence.size() * sizeof(float)));
  SDL_AudioStreamFlush(converter);
}

struct SoundFile {
  SNDFILE* file = nullptr;
  SF_INFO info{};
  ~SoundFile() {
    if (file) sf_close(file);
  }
  bool open(const std::string& path, std::string* why) {
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
      if (why) *why = sf_strerror(nullptr);
      return false;
    }
    if (info.channels < 1 || info.samplerate <= 0) {
      if (why) *why = "no audio channels";
      return false;
    }
    return true;
  }
  SDL_AudioStream* converterTo(int rate) const {
    return SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(info.channels), info.samplerate, AUDIO_F32SYS, 2, rate);
  }
};

// One line per file that cannot be played, however often the game asks for it.
void reportOnce(const std::string& path, const std::string& why) {
  static std::set<std::string> reported;
  if (reported.insert(path).second) engine::logDebug("audio: cannot play %s: %s", path.c_str(), why.c_str());
}

}  // namespace

struct SdlAudio::Music {
  SoundFile source;
  SDL_AudioStream* converter = nullptr;
  bool loop = false;
  bool drained = false;  // the file is read to its end and will not loop
  bool ended = false;    // and everything converted has been mixed
  long played = 0;
  std::vector<float> chunk;
  ~Music() {
    if (converter) SDL_FreeAudioStream(converter);
  }
};

namespace {
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// SDL's ALSA driver loads the ALSA library, whose configuration search prints a line for each
// step that fails (nine on a machine without a sound card) before SDL reports one error, which
// is ours to print. The library is loaded here first, with its error lines off; SDL's load then
// finds it loaded. Without ALSA there is nothing to quiet.
void quietAlsa() {
  static const bool done = [] {
    void* lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept loaded
    if (!lib) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto setHandler = reinterpret_cast<int (*)(Handler)>(::dlsym(lib, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(&ignoreAlsaError);
    return true;
  }();
  (void)done;
}
}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::open(std::string* why) {
  quietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudio> audio(new SdlAudio());
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudio::callback;
  want.userdata = audio.get();
  audio->m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (audio->m_device == 0) {
    if (why) *why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;  // with no device the destructor leaves the subsystem alone
  }
  audio->m_rate = have.freq;
  SDL_PauseAudioDevice(audio->m_device, 0);
  return audio;
}

SdlAudio::~SdlAudio() {
  if (!m_device) return;
  SDL_CloseAudioDevice(m_device);  // the callback has stopped when this returns
  m_music.reset();
  m_voices.clear();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<const SdlAudio::Clip> SdlAudio::decode(const std::string& path, int rate, std::string* why) {
  SoundFile f;
  if (!f.open(path, why)) return nullptr;
  std::vector<float> raw(static_cast<size_t>(f.info.frames > 0 ? f.info.frames : kChunkFrames) * f.info.channels);
  size_t frames = 0;
  for (;;) {
    if ((frames + kChunkFrames) * f.info.channels > raw.size()) raw.resize((frames + kChunkFrames) * f.info.channels);
    const sf_count_t got = sf_readf_float(f.file, raw.data() + frames * f.info.channels, kChunkFrames);
    if (got <= 0) break;
    frames += static_cast<size_t>(got);
  }
  SDL_AudioStream* converter = f.converterTo(rate);
  if (!converter) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  auto clip = std::make_shared<Clip>();
  if (frames > 0) SDL_AudioStreamPut(converter, raw.data(), static_cast<int>(frames * f.info.channels * sizeof(float)));
  endOfInput(converter, f.info.channels);
  // After the flush the converter may hand its output over in several pieces.
  for (int available; (available = SDL_AudioStreamAvailable(converter)) > 0;) {
    const size_t at = clip->samples.size();
    clip->samples.resize(at + static_cast<size_t>(available) / sizeof(float));
    const int got = SDL_AudioStreamGet(converter, clip->samples.data() + at, available);
    clip->samples.resize(at + (got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0));
    if (got <= 0) break;
  }
  SDL_FreeAudioStream(converter);
  // Exactly the file's length at the device rate; the padding goes.
  const size_t length = static_cast<size_t>(std::llround(static_cast<double>(frames) * rate / f.info.samplerate));
  if (clip->frames() > length) clip->samples.resize(length * 2);
  return clip;
}

void SdlAudio::playMusic(const std::string& path, bool loop) {
  auto music = std::make_unique<Music>();
  std::string why;
  if (!music->source.open(path, &why) || !(music->converter = music->source.converterTo(m_rate))) {
    reportOnce(path, why.empty() ? SDL_GetError() : why);
    stopMusic();
    return;
  }
  music->loop = loop;
  music->chunk.resize(static_cast<size_t>(kChunkFrames) * music->source.info.channels);
  SDL_LockAudioDevice(m_device);
  m_music.swap(music);
  m_musicPaused = false;
  SDL_UnlockAudioDevice(m_device);
  // The previous track (now in `music`) closes here, outside the lock.
}

void SdlAudio::stopMusic() {
  std::unique_ptr<Music> old;
  SDL_LockAudioDevice(m_device);
  old.swap(m_music);
  m_musicPaused = false;
  SDL_UnlockAudioDevice(m_device);
}

void SdlAudio::pauseMusic() {
  SDL_LockAudioDevice(m_device);
  m_musicPaused = true;
  SDL_UnlockAudioDevice(m_device);
}

void SdlAudio::resumeMusic() {
  SDL_LockAudioDevice(m_device);
  m_musicPaused = false;
  SDL_UnlockAudioDevice(m_device);
}

bool SdlAudio::isMusicPlaying() const {
  SDL_LockAudioDevice(m_device);
  const bool playing = m_music && !m_music->ended && !m_musicPaused;
  SDL_UnlockAudioDevice(m_device);
  return playing;
}

long SdlAudio::musicFramesPlayed() const {
  SDL_LockAudioDevice(m_device);
  const long played = m_music ? m_music->played : 0;
  SDL_UnlockAudioDevice(m_device);
  return played;
}

const std::shared_ptr<const SdlAudio::Clip>* SdlAudio::clip(const std::string& path) {
  auto it = m_clips.find(path);
  if (it == m_clips.end()) {
    std::string why;
    std::shared_ptr<const Clip> decoded = decode(path, m_rate, &why);
    if (!decoded) {
      reportOnce(path, why);
      return nullptr;
    }
    it = m_clips.emplace(path, std::move(decoded)).first;
  }
  return &it->second;
}

void SdlAudio::preloadEffect(const std::string& path) { clip(path); }

void SdlAudio::playEffect(const std::string& path) {
  const std::shared_ptr<const Clip>* c = clip(path);
  if (!c) return;
  SDL_LockAudioDevice(m_device);
  if (m_voices.size() >= kMaxVoices) m_voices.erase(m_voices.begin());
  m_voices.push_back({*c, 0});
  SDL_UnlockAudioDevice(m_device);
}

void SdlAudio::pauseAllEffects() {
  SDL_LockAudioDevice(m_device);
  m_effectsPaused = true;
  SDL_UnlockAudioDevice(m_device);
}

void SdlAudio::resumeAllEffects() {
  SDL_LockAudioDevice(m_device);
  m_effectsPaused = false;
  SDL_UnlockAudioDevice(m_device);
}

int SdlAudio::effectsPlaying() const {
  SDL_LockAudioDevice(m_device);
  const int n = static_cast<int>(m_voices.size());
  SDL_UnlockAudioDevice(m_device);
  return n;
}

void SdlAudio::callback(void* self, Uint8* stream, int bytes) {
  static_cast<SdlAudio*>(self)->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

// Runs on SDL's audio thread with the device locked.
void SdlAudio::mix(float* out, int frames) {
  const size_t samples = static_cast<size_t>(frames) * 2;
  std::fill(out, out + samples, 0.f);

  if (m_music && !m_musicPaused && !m_music->ended) {
    Music& m = *m_music;
    const int need = static_cast<int>(samples * sizeof(float));
    bool lapHadFrames = true;
    while (SDL_AudioStreamAvailable(m.converter) < need && !m.drained) {
      const sf_count_t got = sf_readf_float(m.source.file, m.chunk.data(), kChunkFrames);
      if (got > 0) {
        SDL_AudioStreamPut(m.converter, m.chunk.data(), static_cast<int>(got * m.source.info.channels * sizeof(float)));
        lapHadFrames = true;
      } else if (m.loop && lapHadFrames && sf_seek(m.source.file, 0, SEEK_SET) == 0) {
        lapHadFrames = false;  // an empty file must not loop forever
      } else {
        endOfInput(m.converter, m.source.info.channels);
        m.drained = true;
      }
    }
    m_scratch.resize(samples);
    const int got = SDL_AudioStreamGet(m.converter, m_scratch.data(), need);
    const size_t mixed = got > 0 ? static_cast<size_t>(got) / sizeof(float) : 0;
    for (size_t i = 0; i < mixed; ++i) out[i] += m_scratch[i];
    m.played += static_cast<long>(mixed / 2);
    if (m.drained && SDL_AudioStreamAvailable(m.converter) == 0) m.ended = true;
  }

  if (!m_effectsPaused) {
    for (Voice& v : m_voices) {
      const size_t left = v.clip->frames() - std::min(v.position, v.clip->frames());
      const size_t n = std::min(left, static_cast<size_t>(frames));
      const float* src = v.clip->samples.data() + v.position * 2;
      for (size_t i = 0; i < n * 2; ++i) out[i] += src[i];
      v.position += n;
    }
    m_voices.erase(
        std::remove_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.position >= v.clip->frames(); }),
        m_voices.end());
  }

  for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

std::unique_ptr<engine::AudioBackend> openAudioOrNull() {
  std::string why;
  if (std::unique_ptr<SdlAudio> audio = SdlAudio::open(&why)) return audio;
  engine::logDebug("audio: no output device (%s); sound is off", why.c_str());
  return std::make_unique<engine::NullAudio>();
}

void DeferredAudio::open() {
  if (m_device) return;
  m_device = openAudioOrNull();
  for (const std::string& path : m_preloads) m_device->preloadEffect(path);
  m_preloads.clear();
  if (!m_music.empty()) {
    m_device->playMusic(m_music, m_loop);
    if (m_paused) m_device->pauseMusic();
  }
}

void DeferredAudio::playMusic(const std::string& path, bool loop) {
  if (m_device) return m_device->playMusic(path, loop);
  m_music = path;
  m_loop = loop;
  m_paused = false;
}
void DeferredAudio::stopMusic() {
  if (m_device) return m_device->stopMusic();
  m_music.clear();
}
void DeferredAudio::pauseMusic() {
  if (m_device) return m_device->pauseMusic();
  m_paused = !m_music.empty();
}
void DeferredAudio::resumeMusic() {
  if (m_device) return m_device->resumeMusic();
  m_paused = false;
}
bool DeferredAudio::isMusicPlaying() const {
  return m_device ? m_device->isMusicPlaying() : !m_music.empty() && !m_paused;
}
void DeferredAudio::playEffect(const std::string& path) {
  if (m_device) m_device->playEffect(path);
}
void DeferredAudio::pauseAllEffects() {
  if (m_device) m_device->pauseAllEffects();
}
void DeferredAudio::resumeAllEffects() {
  if (m_device) m_device->resumeAllEffects();
}
void DeferredAudio::preloadEffect(const std::string& path) {
  if (m_device) return m_device->preloadEffect(path);
  m_preloads.push_back(path);
}

}  // namespace desktop
