// The desktop audio backend: libsndfile decoding of WAV, CAF and MP3, and real playback through
// SDL's disk audio driver, whose output file holds exactly what the mixer sent to the device.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "GLFixture.h"
#include "SdlAudio.h"
#include "engine/Log.h"

using desktop::SdlAudio;

namespace {

// Short enough to keep the playback tests quick, yet long enough to count: 0.25 s is 11025 frames
// at 44100 Hz, the figure that the frame limits below build on.
constexpr double kToneSeconds = 0.25;
constexpr float kAmplitude = 0.5f;

struct Format {
  const char* name;
  int format;
  int rate;
  int channels;
};
// The rates lie below, above and at the 44100 Hz the decoding test asks for, and both mono and
// stereo occur, so resampling up and down, no resampling, and widening to two channels are all
// exercised.
const Format kFormats[] = {
    {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1},
    {"tone.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 48000, 2},
    {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 1},
};

// A 440 Hz sine of kAmplitude, written with libsndfile.
void writeTone(const std::string& path, const Format& f) {
  SF_INFO info{};
  info.samplerate = f.rate;
  info.channels = f.channels;
  info.format = f.format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // A failure here leaves only this function; SetUp goes on to the next format, and gtest then
  // skips the test body.
  ASSERT_TRUE(file) << path << ": " << sf_strerror(nullptr);
  // The cast drops a half frame: 0.25 * 22050 = 5512.5 gives 5512 frames.
  const int frames = static_cast<int>(kToneSeconds * f.rate);
  std::vector<float> samples(static_cast<size_t>(frames) * f.channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < f.channels; ++c)
      samples[static_cast<size_t>(i) * f.channels + c] =
          kAmplitude * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / f.rate));
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
}

struct Loudness {
  float peak = 0;
  long loudFrames = 0;  // frames above a whisper
};
// `frames` counts left/right pairs, so `stereo` must hold twice as many floats. The louder channel
// decides for a frame, so a tone on one side alone would still count.
Loudness measure(const float* stereo, size_t frames) {
  Loudness l;
  for (size_t i = 0; i < frames; ++i) {
    const float s = std::max(std::fabs(stereo[i * 2]), std::fabs(stereo[i * 2 + 1]));
    l.peak = std::max(l.peak, s);
    // A sine of amplitude 0.5 falls below 0.01 only near its zero crossings, about 1.3% of the
    // time, so a whole tone keeps well over the 90% of frames the tests ask for.
    if (s > 0.01f) ++l.loudFrames;
  }
  return l;
}

// Polls every 5 ms and tests the condition before the deadline, so one that already holds returns
// at once. False means that time ran out.
template <class Pred>
bool waitFor(Pred done, double seconds = 5.0) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class Audio : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = host_tests::scratchFolder("audio");
    for (const Format& f : kFormats) writeTone(dir + "/" + f.name, f);
  }
  void TearDown() override {
    // The environment belongs to the whole process; left set, these would steer the device opened
    // by a later test.
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove_all(dir);
  }
  // Opens a real device on SDL's disk driver, writing to `out`.
  std::unique_ptr<SdlAudio> openDisk(const std::string& out) {
    // Both variables must be in place before the open below, which is when SDL picks its driver
    // and output file.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    std::string why;
    std::unique_ptr<SdlAudio> audio = SdlAudio::open(&why);
    // ASSERT cannot be used in a function that returns a value, so a failed open returns null and
    // callers check the pointer themselves.
    EXPECT_TRUE(audio) << why;
    return audio;
  }
  std::vector<float> readRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The division drops a trailing partial sample, so the copy below never reads past `bytes`.
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
  }
  std::string dir;
};

}  // namespace

TEST_F(Audio, EachFileTypeDecodesToStereoAtTheDeviceRate) {
  for (const Format& f : kFormats) {
    std::string why;
    auto clip = SdlAudio::decode(dir + "/" + f.name, 44100, &why);
    ASSERT_TRUE(clip) << f.name << ": " << why;
    // 11025 frames; the tolerance is about 110 for the PCM files and about 1654 for MP3.
    const double expected = kToneSeconds * 44100;
    // MP3 frames add encoder delay and padding; the PCM files convert to the exact length.
    EXPECT_NEAR(static_cast<double>(clip->frames()), expected, expected * (f.format & SF_FORMAT_MPEG ? 0.15 : 0.01))
        << f.name;
    const Loudness l = measure(clip->samples.data(), clip->frames());
    EXPECT_NEAR(l.peak, kAmplitude, 0.06) << f.name;
    EXPECT_GT(l.loudFrames, expected * 0.9) << f.name;
  }
  std::string why;
  EXPECT_FALSE(SdlAudio::decode(dir + "/missing.wav", 44100, &why));
  EXPECT_FALSE(why.empty());
}

TEST_F(Audio, EffectsOfEachTypePlayThroughARealDevice) {
  for (const Format& f : kFormats) {
    const std::string out = dir + "/out-" + f.name + ".raw";
    {
      // The inner scope destroys the device before the file is read back, so the output is closed
      // and complete by then.
      std::unique_ptr<SdlAudio> audio = openDisk(out);
      ASSERT_TRUE(audio);
      audio->playEffect(dir + "/" + f.name);
      EXPECT_EQ(audio->effectsPlaying(), 1) << f.name;
      EXPECT_TRUE(waitFor([&] { return audio->effectsPlaying() == 0; })) << f.name << " never finished";
    }
    const std::vector<float> played = readRaw(out);
    const Loudness l = measure(played.data(), played.size() / 2);
    EXPECT_NEAR(l.peak, kAmplitude, 0.06) << f.name;
    EXPECT_GT(l.loudFrames, kToneSeconds * 44100 * 0.9) << f.name;
    // 1.2 tones is 13230 frames, while a second playing would bring about 21800.
    EXPECT_LT(l.loudFrames, kToneSeconds * 44100 * 1.2) << f.name << " played more than once";
  }
}

TEST_F(Audio, MusicStreamsLoopsPausesAndStops) {
  std::unique_ptr<SdlAudio> audio = openDisk(dir + "/music.raw");
  ASSERT_TRUE(audio);
  // Measured at the device's own rate, since the played frames are compared with it.
  const long tone = static_cast<long>(kToneSeconds * audio->sampleRate());

  audio->playMusic(dir + "/tone.mp3", false);
  EXPECT_TRUE(audio->isMusicPlaying());
  ASSERT_TRUE(waitFor([&] { return !audio->isMusicPlaying(); })) << "a track that does not loop must end";
  EXPECT_NEAR(audio->musicFramesPlayed(), tone, tone * 0.15);

  audio->playMusic(dir + "/tone.wav", true);
  ASSERT_TRUE(waitFor([&] { return audio->musicFramesPlayed() > tone * 2; })) << "a looped track must go round";
  EXPECT_TRUE(audio->isMusicPlaying());

  audio->pauseMusic();
  EXPECT_FALSE(audio->isMusicPlaying());
  // Read after the pause, so frames mixed before it do not count. At 44100 Hz, music still running
  // would add about 5300 frames during the 120 ms sleep.
  const long paused = audio->musicFramesPlayed();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(audio->musicFramesPlayed(), paused) << "paused music went on";
  audio->resumeMusic();
  EXPECT_TRUE(waitFor([&] { return audio->musicFramesPlayed() > paused; })) << "resumed music stayed still";

  audio->stopMusic();
  EXPECT_FALSE(audio->isMusicPlaying());
  audio->playMusic(dir + "/missing.mp3", true);  // reported in the log, nothing plays
  EXPECT_FALSE(audio->isMusicPlaying());
}

TEST_F(Audio, NoDeviceFallsBackToTheNullBackendWithOneLogLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::vector<std::string> lines;
  // The sink holds a reference to the local `lines`, so it has to be replaced before this test
  // returns.
  engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
  engine::setLogQuiet(true);
  std::unique_ptr<engine::AudioBackend> backend = desktop::openAudioOrNull();
  engine::setLogSink({});
  engine::setLogQuiet(false);
  EXPECT_TRUE(dynamic_cast<engine::NullAudio*>(backend.get()));
  // Fatal, because the next check indexes the first line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("sound is off"), std::string::npos) << lines[0];
}

// The desktop opens its device after the first frame: what the game asked for before that (the
// loading screen's music, paused or not) reaches the device when it opens.
TEST_F(Audio, DeferredDeviceGetsTheMusicAskedForBeforeItOpened) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  for (const bool pausedFirst : {false, true}) {
    // Set anew in each round before open(), so the two rounds write to separate files.
    setenv("SDL_DISKAUDIOFILE", (dir + (pausedFirst ? "/paused.raw" : "/playing.raw")).c_str(), 1);
    desktop::DeferredAudio audio;
    audio.preloadEffect(dir + "/tone.caf");
    audio.playMusic(dir + "/tone.wav", true);
    if (pausedFirst) audio.pauseMusic();
    // No device is open yet, so this answer can come only from the remembered requests.
    EXPECT_EQ(audio.isMusicPlaying(), !pausedFirst);
    audio.open();
    EXPECT_EQ(audio.isMusicPlaying(), !pausedFirst) << "the device took the music as it was asked for";
    // In the round without a pause this resumes music that is already playing, which must leave it
    // playing.
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
  }
}
