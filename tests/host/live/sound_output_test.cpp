#include "host/live/sound_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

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
    std::unique_ptr<SoundOutput> output = FindSoundDevice();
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
