#include "host/live/sound_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/tune.h"

// The host's sound libraries keep a little until exit; that is not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:snd_output_stdio_attach\n"; }

namespace {

void Silence(void*, std::span<std::int16_t> samples) {
  for (std::int16_t& s : samples) s = 0;
}

// Whatever outputs the host has (none in a bare container) and SDL's dummy output: both start
// and stop quietly.
TEST(SoundOutput, FindsAnOutputOrNoneAndPrintsNothing) {
  for (const char* driver : {"", "dummy"}) {
    std::optional<std::string> saved;
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) saved = old;
    if (*driver) {
      setenv("SDL_AUDIODRIVER", driver, 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
    testing::internal::CaptureStderr();
    OutputGain unity{UnityGain};
    std::unique_ptr<SoundOutput> output = FindSoundDevice(unity);
    bool found = output != nullptr;
    if (output) {
      output->Open(TuneRate, {Silence, nullptr});
      output->Close();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "driver '" << driver << "'";
    if (*driver) {
      EXPECT_TRUE(found);
    }
    if (saved) {
      setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
  }
}

}  // namespace

namespace {

// A sawtooth over the samples' whole range, never 0 at its start, counted as it is pulled.
std::atomic<std::int64_t> sawPulled{0};
std::int16_t Saw(std::int64_t k) { return static_cast<std::int16_t>(((k + 1) * 997) & 0xffff); }
void PullSaw(void*, std::span<std::int16_t> samples) {
  for (std::int16_t& s : samples) s = Saw(sawPulled++);
}

void AwaitPulls(std::int64_t samples) {
  std::int64_t until = sawPulled + samples;
  for (int i = 0; i < 500 && sawPulled < until; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GE(sawPulled, until) << "the device stopped pulling";
}

// The gain each sample was played at, where the sample is large enough to tell.
std::optional<double> GainAt(std::int16_t played, std::int16_t mixed) {
  if (std::abs(mixed) < 4096) return std::nullopt;
  return static_cast<double>(played) / mixed;
}

// What SDL's disk device plays of a mix over the whole range: as it is at full volume, half the
// amplitude at five tenths, rounded and unclipped, then nothing when muted, with every change a
// ramp rather than a jump.
TEST(SoundOutput, PlaysTheMixAtTheListenersVolumeAfterIt) {
  std::filesystem::path raw = std::filesystem::temp_directory_path() /
                              ("quimbarone-volume-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  OutputGain gain{GainOfVolume(VolumeSteps, false)};
  std::unique_ptr<SoundOutput> output = FindSoundDevice(gain);
  ASSERT_TRUE(output);
  sawPulled = 0;
  output->Open(TuneRate, {PullSaw, nullptr});
  const std::int64_t pull = (output->Period().count() * TuneRate + 500'000'000) / 1'000'000'000;
  output->Play(true);
  AwaitPulls(4 * pull);
  gain = GainOfVolume(VolumeSteps - 5, false);
  AwaitPulls(6 * pull);
  gain = GainOfVolume(VolumeSteps - 5, true);
  AwaitPulls(4 * pull);
  output->Close();
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_AUDIODRIVER");

  std::ifstream in(raw, std::ios::binary);
  std::vector<std::int16_t> played;
  for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) played.push_back(s);
  std::filesystem::remove(raw);
  // The held device plays silence before the first pull.
  auto first = std::find_if(played.begin(), played.end(), [](std::int16_t s) { return s != 0; });
  ASSERT_NE(first, played.end());
  std::vector<std::int16_t> heard(first, played.end());
  std::vector<std::int16_t> mixed(heard.size());
  for (std::size_t k = 0; k < mixed.size(); ++k) mixed[k] = Saw(static_cast<std::int64_t>(k));

  std::size_t step = 0;
  while (step < heard.size() && heard[step] == mixed[step]) ++step;
  EXPECT_GE(step, static_cast<std::size_t>(4 * pull)) << "full volume changed the samples";
  std::size_t half = step + static_cast<std::size_t>(pull);
  std::size_t halfEnd = half;
  for (; halfEnd < heard.size() && heard[halfEnd] == ((mixed[halfEnd] * 32768 + 32768) >> 16);
       ++halfEnd) {
  }
  ASSERT_GE(halfEnd - half, static_cast<std::size_t>(4 * pull)) << "half volume went wrong";
  std::span<const std::int16_t> heardHalf(heard.data() + half, halfEnd - half);
  std::span<const std::int16_t> mixedHalf(mixed.data() + half, halfEnd - half);
  EXPECT_NEAR(Rms(heardHalf) / Rms(mixedHalf), 0.5, 0.005);
  std::size_t silent = halfEnd + static_cast<std::size_t>(pull);
  ASSERT_LT(silent + static_cast<std::size_t>(pull), heard.size());
  EXPECT_TRUE(std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(silent), heard.end(),
                          [](std::int16_t s) { return s == 0; }))
      << "muted, yet something is heard";

  std::optional<double> last;
  double largest = 0;
  for (std::size_t k = 0; k < heard.size(); ++k) {
    std::optional<double> now = GainAt(heard[k], mixed[k]);
    if (!now) continue;
    if (last) largest = std::max(largest, std::abs(*now - *last));
    last = now;
  }
  EXPECT_LT(largest, 0.02) << "a change of volume jumped";
}

}  // namespace
