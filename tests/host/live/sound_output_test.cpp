#include "host/live/sound_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/live/live_backend.h"
#include "machine/player.h"
#include "support/tune.h"

// The host's sound libraries keep a little until exit; that is not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:snd_output_stdio_attach\n"; }

namespace {

// The live machine with whatever outputs the host has (none in a bare container) and with SDL's
// dummy output: both start and stop quietly.
TEST(SoundOutput, OnTheLiveMachineFindsAnOutputOrNoneAndPrintsNothing) {
  for (const char* driver : {"", "dummy"}) {
    std::optional<std::string> saved;
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) saved = old;
    if (*driver) {
      setenv("SDL_AUDIODRIVER", driver, 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
    auto backend = MakeLiveBackend();
    UseBackend(backend.get());
    WriteModule("tune.mod", EmbeddedModule);
    testing::internal::CaptureStderr();
    InitPlayer();
    SetVolume(0, 0, 0, 0);
    std::int16_t status = -1;
    StartPlayback(status, 7, TuneRate, 0, 4, "tune.mod");
    StopPlayback();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "driver '" << driver << "'";
    EXPECT_EQ(status, 0) << "driver '" << driver << "'";
    if (saved) {
      setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
    UseBackend(nullptr);
  }
}

}  // namespace
