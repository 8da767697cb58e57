// The live display clock in this process, on SDL's offscreen video and dummy sound, when the
// program's thread alone is held up for a second, or the whole process is stopped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <span>
#include <thread>

#include "host/live/display_probe.h"
#include "host/live/live_backend.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/display.h"
#include "screen/pages.h"
#include "screen/retrace.h"

namespace {

// The dummy device pulls 256 samples and then sleeps their length in whole milliseconds: at this
// rate that is exactly 8 ms, so the music it pulls neither runs ahead nor comes in large steps.
constexpr int Rate = 32000;
std::atomic<std::int64_t> samplesPulled{0};

void Silence(void*, std::span<std::int16_t> samples) {
  std::fill(samples.begin(), samples.end(), std::int16_t{0});
  samplesPulled += static_cast<std::int64_t>(samples.size());
}

struct Reading {
  std::int64_t ticks;
  std::int64_t schedule;  // nanoseconds
  std::int64_t host;      // the backend's clock
  std::int64_t music;     // nanoseconds of music pulled, less the schedule
  std::int64_t wall;      // the steady clock
};

// Stops this whole process for a second, as SIGSTOP from outside does.
void StopTheProcess() {
  pid_t self = getpid();
  pid_t waker = fork();
  if (waker == 0) {
    usleep(1'000'000);
    kill(self, SIGCONT);
    _exit(0);
  }
  kill(self, SIGSTOP);
  waitpid(waker, nullptr, 0);
}

// 70 retrace waits, a second in which the program's thread alone sleeps (or the process is
// stopped), then 140 more: the readings before it, at the first wait after it, once the schedule
// is within a tick of the clock again, and at the end.
std::array<Reading, 4> HoldUp(bool withSound, bool wholeProcess = false) {
  std::array<Reading, 4> readings{};
  RunLive({}, [&](Backend& backend, Handover&) {
    UseBackend(&backend);
    if (withSound) {
      backend.FindSoundOutput();
      backend.StartSound(Rate, {Silence, nullptr});
    }
    InitScreenLayer();
    SetGraphicsMode();
    auto read = [&] {
      std::int64_t schedule = TickNanoseconds(TicksPassed());
      return Reading{TicksPassed(), schedule, backend.Now(),
                     samplesPulled * 1'000'000'000 / Rate - schedule,
                     std::chrono::steady_clock::now().time_since_epoch().count()};
    };
    for (int i = 0; i < 70; ++i) WaitRetrace();
    readings[0] = read();
    if (wholeProcess) {
      StopTheProcess();
    } else {
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    WaitRetrace();
    readings[1] = read();
    int waits = 1;
    for (; backend.Now() - TickNanoseconds(TicksPassed()) > TickNanoseconds(1); ++waits) {
      WaitRetrace();
    }
    readings[2] = read();
    for (; waits < 140; ++waits) WaitRetrace();
    readings[3] = read();
    if (withSound) backend.StopSound();
    ResetDisplay();
    UseBackend(nullptr);
    return 0;
  });
  return readings;
}

class LiveClock : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(ProbeDisplay(), "");
  }
};

// With the music playing on, the picture catches up with it: the clock runs on through the
// second, no tick is lost, and the demo runs its frames at once until it is on time again.
TEST_F(LiveClock, AThreadHeldUpAloneCatchesUpWithTheMusicAndLosesNoTick) {
  auto [before, after, caught, end] = HoldUp(true);
  EXPECT_EQ(after.ticks, before.ticks + 1);
  EXPECT_GT(after.host - after.schedule, 500'000'000) << "the clock stood still";
  EXPECT_LT(caught.wall - after.wall, 100'000'000) << "the catching up took its time";
  EXPECT_NEAR(caught.music, before.music, 50'000'000) << "picture and music parted";
  EXPECT_EQ(end.ticks, before.ticks + 140);
}

// Stopped whole, picture and music both hold: the clock goes on where it was, with the music.
TEST_F(LiveClock, AStoppedProcessGoesOnWhereItWasWithTheMusic) {
  auto [before, after, caught, end] = HoldUp(true, true);
  EXPECT_EQ(after.ticks, before.ticks + 1);
  EXPECT_LT(after.host - after.schedule, 500'000'000) << "the clock ran on through the stop";
  EXPECT_NEAR(after.music, before.music, 50'000'000) << "picture and music parted";
  EXPECT_EQ(end.ticks, before.ticks + 140);
}

// Without sound a held-up thread is a pause: the clock moves on by it and nothing catches up.
TEST_F(LiveClock, WithoutSoundAThreadHeldUpIsAPause) {
  auto [before, after, caught, end] = HoldUp(false);
  EXPECT_EQ(after.ticks, before.ticks + 1);
  EXPECT_LT(after.host - after.schedule, 500'000'000) << "the clock ran on through the stall";
  EXPECT_EQ(end.ticks, before.ticks + 140);
}

}  // namespace
