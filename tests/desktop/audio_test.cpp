// Sounds through SDL_mixer, heard through SDL's "disk" audio driver, which
// writes what the device would play to a file.

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <future>
#include <thread>

#include "content/GameAssets.h"
#include "desktop/SdlAudio.h"
#include "desktop_support.h"
#include "platform/Engine.h"

namespace {

using namespace flume;
namespace fs = std::filesystem;

// The disk driver writes a buffer, then waits this long: about twice real time,
// so a test's few frames hear enough, yet a test slowed down by a loaded
// machine (or the sanitizers) does not fill the disk (with no wait at all it
// writes as fast as the disk takes it: 20 GB in one slow run).
constexpr const char* kDiskAudioDelayMs = "10";

// Peak of the signed 16-bit samples in a file.
int Peak(const std::string& bytes) {
  int peak = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
    peak = std::max(peak, std::abs(static_cast<int>(v)));
  }
  return peak;
}

// What the device plays; the engine's registry holds the game's sounds unless
// `withGameSounds` is false.
std::string Heard(const fs::path& file, const std::function<void(Engine&, AudioSource&)>& play,
                  bool withGameSounds = true) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", kDiskAudioDelayMs, 1);
  {
    SdlAudio audio;
    EXPECT_TRUE(audio.Open());
    EngineConfig c;
    c.audio = &audio;
    Engine engine(c);
    if (withGameSounds) RegisterGameAssets();
    // Nothing made ahead: every clip is made when it is first played.
    auto* source = Objects::Create("Speaker")->AddComponent<AudioSource>();
    play(engine, *source);
    for (int i = 0; i < 20; ++i) {
      engine.Frame(1.0f / 60);
      audio.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(15));  // let the device pull samples
    }
  }
  unsetenv("SDL_AUDIODRIVER");
  return flume::testing::Slurp(file);
}

TEST(SdlAudio, SourcesAndOneShotsAreHeard) {
  const fs::path dir = flume::testing::TempDir("audio");
  const std::string bytes = Heard(dir / "out.raw", [](Engine&, AudioSource& s) {
    s.clip = "menu_music";
    s.loop = true;
    s.Play();
    s.PlayOneShot("coin");
  });
  EXPECT_GT(bytes.size(), 4096u);
  EXPECT_GT(Peak(bytes), 1000);
  fs::remove_all(dir);
}

TEST(SdlAudio, ClipsComeFromTheEnginesAssetRegistry) {
  const fs::path dir = flume::testing::TempDir("audio-registry");
  const std::string bytes = Heard(
      dir / "out.raw",
      [](Engine&, AudioSource& s) {
        s.clip = "menu_music";
        s.loop = true;
        s.Play();
      },
      /*withGameSounds=*/false);
  EXPECT_LT(Peak(bytes), 8);  // nothing registered: nothing to play
  fs::remove_all(dir);
}

TEST(SdlAudio, TheGlobalPauseHoldsEverySound) {
  const fs::path dir = flume::testing::TempDir("audio-pause");
  const std::string bytes = Heard(dir / "out.raw", [](Engine&, AudioSource& s) {
    Audio::SetPaused(true);
    s.clip = "gameplay_music";
    s.loop = true;
    s.Play();
    s.PlayOneShot("crash");
  });
  EXPECT_LT(Peak(bytes), 8);
  fs::remove_all(dir);
}

// A tune asked for before the device is open, and made slowly in the
// background: silence until it is made, then it plays without being asked again.
TEST(SdlAudio, ALoopingSourceStartsOnceTheDeviceIsOpenAndItsClipIsMade) {
  const fs::path dir = flume::testing::TempDir("audio-late");
  const fs::path file = dir / "out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", kDiskAudioDelayMs, 1);
  std::promise<void> made;
  std::shared_future<void> madeNow = made.get_future().share();
  int quietPeak = -1;
  {
    SdlAudio audio;
    EngineConfig c;
    c.audio = &audio;
    Engine engine(c);
    engine.assets().SetSounds({"tune"}, [madeNow](std::string_view, int rate) {
      madeNow.wait();
      std::vector<float> s(static_cast<size_t>(rate));
      for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * static_cast<float>(std::sin(i * 0.05));
      return s;
    });
    auto* source = Objects::Create("Speaker")->AddComponent<AudioSource>();
    source->clip = "tune";
    source->loop = true;
    source->Play();  // no device yet
    ASSERT_TRUE(audio.Open());
    audio.StartPreparing(engine.assets());
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        engine.Frame(1.0f / 60);
        audio.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
      }
    };
    frames(10);
    quietPeak = Peak(flume::testing::Slurp(file));
    made.set_value();
    frames(20);
  }
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_LT(quietPeak, 8);
  EXPECT_GT(Peak(flume::testing::Slurp(file)), 1000);
  fs::remove_all(dir);
}

// The player's volumes: a group's reaches its own sources only, at their
// start and while they play.
TEST(SdlAudio, GroupVolumesReachTheirOwnSources) {
  const fs::path dir = flume::testing::TempDir("audio-groups");
  std::string bytes = Heard(dir / "silenced.raw", [](Engine&, AudioSource& s) {
    Audio::SetGroupVolume(AudioGroup::Music, 0);
    s.clip = "menu_music";
    s.loop = true;
    s.group = AudioGroup::Music;
    s.Play();
  });
  EXPECT_LT(Peak(bytes), 8);
  bytes = Heard(dir / "other.raw", [](Engine&, AudioSource& s) {
    Audio::SetGroupVolume(AudioGroup::Effects, 0);
    s.clip = "menu_music";
    s.loop = true;
    s.volume = 0.8f;
    s.group = AudioGroup::Music;
    s.Play();
    // A sound already playing follows a change at once: its channel's volume.
    const int before = mixer::Load(nullptr)->Volume(0, -1);  // the first source's channel
    Audio::SetGroupVolume(AudioGroup::Music, 0.5f);
    EXPECT_EQ(before, static_cast<int>(0.8f * MIX_MAX_VOLUME + 0.5f));
    EXPECT_EQ(mixer::Load(nullptr)->Volume(0, -1), static_cast<int>(0.4f * MIX_MAX_VOLUME + 0.5f));
  });
  EXPECT_GT(Peak(bytes), 1000);
  fs::remove_all(dir);
}

}  // namespace
