/*
 * Checks the module player by rendering samples and comparing them, mostly with other renderings
 * of the same tune instead of stored sound. Playback goes through InitPlayer, StartPlayback,
 * MixPlayback and StopPlayback, either directly or by way of RenderTune. The tests cover channel
 * scaling, the length of the loop, the option to skip volume slides, and the status and rate
 * reported as playback starts, fails and stops.
 */
#include "host/audio/module_mixer.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "machine/player.h"
#include "support/tune.h"
#include "support/virtual_machine.h"

namespace {

// Counts this process's open descriptors through Linux's /proc. The iterator's own descriptor is
// counted as well, so only the difference between two calls means something.
int OpenFileCount() {
  int count = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(ModulePlayer, ChannelsPlayAtTheirVolumeTimesScaleOver256With255AsTheStoredVolume) {
  VirtualMachine machine;
  constexpr std::size_t count = 10 * TuneRate;
  std::array<std::vector<std::int16_t>, 4> alone;
  for (int k = 0; k < 4; ++k) {
    std::array<std::uint8_t, 4> scales{};
    scales[k] = 255;
    alone[k] = RenderTune(count, scales);
    ASSERT_EQ(alone[k].size(), count);
    EXPECT_GT(Rms(alone[k]), 300) << "channel " << k + 1 << " is silent";
  }
  // 254 and 255 differ; 0 silences; every step counts.
  const std::array<std::array<std::uint8_t, 4>, 4> cases{
      {{255, 128, 64, 1}, {254, 253, 2, 0}, {0, 255, 254, 127}, {100, 0, 255, 200}}};
  for (const auto& scales : cases) {
    std::vector<std::int16_t> mixed = RenderTune(count, scales);
    ASSERT_EQ(mixed.size(), count);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < count; ++i) {
      int sum = 0;
      for (int k = 0; k < 4; ++k) sum += alone[k][i] * (scales[k] == 255 ? 256 : scales[k]);
      // The scaled channels are summed first, then rounded and clamped once. A lone sample of 100
      // gives (25600 + 128) >> 8 = 100 at scale 255 and (12800 + 128) >> 8 = 50 at 128.
      if (mixed[i] != std::clamp((sum + 128) >> 8, -32768, 32767)) ++wrong;
    }
    EXPECT_EQ(wrong, 0u) << int{scales[0]} << " " << int{scales[1]} << " " << int{scales[2]} << " "
                         << int{scales[3]};
  }
}

TEST(ModulePlayer, SilentUntilTheVolumeIsSet) {
  VirtualMachine machine;
  WriteModule("tune.mod", EmbeddedModule);
  InitPlayer();
  std::int16_t status = -1;
  StartPlayback(status, 7, TuneRate, 0, 4, "tune.mod");
  ASSERT_EQ(status, 0);
  std::vector<std::int16_t> samples(5 * TuneRate);
  // Mixing succeeds and the song runs, but no SetVolume call came before, so the samples are all
  // zero.
  ASSERT_TRUE(MixPlayback(samples));
  StopPlayback();
  EXPECT_EQ(Rms(samples), 0);
}

TEST(ModulePlayer, TheSongRepeatsFromPosition0After115Point2Seconds) {
  VirtualMachine machine;
  constexpr std::size_t pass = 1'612'800;  // 15 positions x 64 rows x 6 ticks at 50 a second
  // Two passes and one second more: the loop below reads up to tune[i + pass] with i just under
  // pass + TuneRate, which is the last sample.
  std::vector<std::int16_t> tune = RenderTune(2 * pass + TuneRate);
  ASSERT_EQ(tune.size(), 2 * pass + TuneRate);
  EXPECT_GT(Rms({tune.data(), pass}), 2000);
  // The first half second of the second pass still has the first pass's last notes ringing.
  std::size_t differing = 0;
  for (std::size_t i = TuneRate / 2; i < pass + TuneRate; ++i)
    differing += tune[i] != tune[i + pass];
  EXPECT_EQ(differing, 0u);
  // ... and the song is not shorter than that: a pass shifted by a bar does not match.
  constexpr std::size_t bar = 16 * 6 * TuneRate / 50;
  differing = 0;
  for (std::size_t i = TuneRate; i < pass; ++i) differing += tune[i] != tune[i + pass - bar];
  EXPECT_GT(differing, pass / 2);
}

TEST(ModulePlayer, SkippingVolumeSlidesPlaysTheModuleWithoutItsACommands) {
  VirtualMachine machine;
  std::vector<std::uint8_t> withoutSlides(EmbeddedModule.begin(), EmbeddedModule.end());
  constexpr std::size_t firstCell = 1084;  // after the header: 5 patterns of 256 cells
  for (std::size_t cell = firstCell; cell < firstCell + 5 * 1024; cell += 4) {
    // A cell has 4 bytes. The low half of the third is the command and the fourth its parameter;
    // the high half belongs to the sample number and must survive.
    if ((withoutSlides[cell + 2] & 0x0f) != 0x0a) continue;
    withoutSlides[cell + 2] &= 0xf0;
    withoutSlides[cell + 3] = 0;
  }
  constexpr std::size_t count = 20 * TuneRate;
  std::vector<std::int16_t> skipped = RenderTune(count, FullVolume, 1);
  EXPECT_EQ(skipped, RenderTune(count, FullVolume, 0, withoutSlides));
  // Guards against an empty comparison: the slides must be audible within these 20 seconds.
  EXPECT_NE(skipped, RenderTune(count, FullVolume, 0));
}

TEST(ModulePlayer, StartPlaybackReadsAndClosesTheFileAndReportsItsStatus) {
  VirtualMachine machine;
  InitPlayer();
  SetVolume(255, 255, 255, 255);
  std::int16_t status = -1;
  StartPlayback(status, 7, TuneRate, 0, 4, "missing.mod");
  // The status starts at -1, so the 1 shows that StartPlayback wrote it.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(PlaybackRate(), 0);

  std::ofstream("noise.mod") << std::string(9418, 'x');
  StartPlayback(status, 7, TuneRate, 0, 4, "noise.mod");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(PlaybackRate(), 0);

  int files = OpenFileCount();
  WriteModule("tune.mod", EmbeddedModule);
  StartPlayback(status, 7, TuneRate, 0, 4, "tune.mod");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(OpenFileCount(), files);
  // With the file gone, mixing still has to work, which shows that the module was read in full at
  // the start.
  std::filesystem::remove("tune.mod");
  std::vector<std::int16_t> samples(5 * TuneRate);
  EXPECT_TRUE(MixPlayback(samples));
  EXPECT_GT(Rms(samples), 1000);

  StartPlayback(status, 7, TuneRate, 0, 4, "tune.mod");
  // A start during playback gives 2 and leaves the tune running. The file no longer exists, yet
  // the answer is not the 1 of a missing file.
  EXPECT_EQ(status, 2);
  EXPECT_EQ(PlaybackRate(), TuneRate);
  StopPlayback();
  EXPECT_EQ(PlaybackRate(), 0);
  EXPECT_FALSE(MixPlayback(samples));
  StopPlayback();  // nothing plays: nothing happens
}

}  // namespace
