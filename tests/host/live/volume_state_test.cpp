#include "host/live/volume_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/live/sound_gain.h"

namespace {

TEST(VolumeState, EveryVolumeComesBackAndNothingElseIsOurs) {
  for (int tenths = 0; tenths <= VolumeSteps; ++tenths) {
    EXPECT_EQ(ParseVolume(FormatVolume(tenths)), tenths);
  }
  EXPECT_EQ(FormatVolume(6), "quimbarone volume 1\npercent 60\n");
  for (const char* text :
       {"", "quimbarone volume 1\npercent 65\n", "quimbarone volume 1\npercent 110\n",
        "quimbarone volume 1\npercent -10\n", "quimbarone volume 1\npercent 60",
        "quimbarone volume 1\npercent 60\nx", "quimbarone volume 2\npercent 60\n"}) {
    EXPECT_EQ(ParseVolume(text), std::nullopt) << text;
  }
}

// The gain's steps are linear, and the ends are silence and the mix exactly; a ramp from one to
// the other reaches its end on the last sample and never leaves the samples' range.
TEST(VolumeState, GainsAreLinearTenthsAndRampWithinRange) {
  EXPECT_EQ(GainOfVolume(VolumeSteps, false), UnityGain);
  EXPECT_EQ(GainOfVolume(5, false), UnityGain / 2);
  EXPECT_EQ(GainOfVolume(VolumeSteps, true), 0u);
  EXPECT_EQ(GainOfVolume(0, false), 0u);
  std::vector<std::int16_t> samples(256, -32768);
  samples[1] = 32767;
  std::vector<std::int16_t> same = samples;
  ApplyGain(samples, UnityGain, UnityGain);
  EXPECT_EQ(samples, same);
  std::vector<std::int16_t> down(256, -32768);
  ApplyGain(down, UnityGain, 0);
  EXPECT_LT(down.front(), -32000) << "the ramp began with a jump";
  EXPECT_EQ(down.back(), 0);
  EXPECT_TRUE(std::is_sorted(down.begin(), down.end())) << "the ramp went back";
  std::vector<std::int16_t> up(256, 32767);
  ApplyGain(up, 0, UnityGain);
  EXPECT_EQ(up.back(), 32767);
  EXPECT_TRUE(std::is_sorted(up.begin(), up.end())) << "the ramp went back";
}

}  // namespace
