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

// Stops this whole process for that long, as SIGSTOP and SIGCONT from outside do.
void StopTheProcess(useconds_t microseconds = 1'000'000) {
  pid_t self = getpid();
  pid_t waker = fork();
  if (waker == 0) {
    usleep(microseconds);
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
  RunLive({}, [&](Backend& backend) {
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

// The music the device has pulled less the picture's schedule, averaged over count retrace waits
// so that the device's steps of a pull each do not count.
std::int64_t MusicAhead(Backend& backend, int count) {
  std::int64_t sum = 0;
  for (int i = 0; i < count; ++i) {
    WaitRetrace();
    backend.Now();
    sum += samplesPulled * 1'000'000'000 / Rate - TickNanoseconds(TicksPassed());
  }
  return sum / count;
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

// The device pulls nothing until the clock runs, and starts once the program is its lead ahead,
// so that the music's first sample is heard with the first tick; then the ticks keep its pace.
TEST_F(LiveClock, TheDeviceWaitsForTheClockAndPlaysOnceTheProgramIsItsLeadAhead) {
  samplesPulled = 0;
  std::int64_t beforeTheWindow = -1, atTheFirstTick = -1, later = -1;
  std::chrono::steady_clock::duration took{};
  RunLive({}, [&](Backend& backend) {
    UseBackend(&backend);
    backend.FindSoundOutput();
    backend.StartSound(Rate, {Silence, nullptr});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    beforeTheWindow = samplesPulled;
    InitScreenLayer();
    SetGraphicsMode();
    WaitRetrace();
    atTheFirstTick = samplesPulled;
    for (int i = 0; i < 20; ++i) WaitRetrace();
    later = samplesPulled;
    // The clock follows the device's pace, which is the music's: 140 ticks take two seconds.
    auto from = std::chrono::steady_clock::now();
    for (int i = 0; i < 140; ++i) WaitRetrace();
    took = std::chrono::steady_clock::now() - from;
    backend.StopSound();
    ResetDisplay();
    UseBackend(nullptr);
    return 0;
  });
  EXPECT_EQ(beforeTheWindow, 0);
  EXPECT_EQ(atTheFirstTick, 0);
  EXPECT_GT(later, 0);
  EXPECT_LT(took, std::chrono::nanoseconds(TickNanoseconds(140)) * 5 / 4);
}

// SDL's disk device keeps its own pace as the dummy one does; a hundred stops of the whole
// process, each shorter than a stall without sound, leave picture and music together.
TEST_F(LiveClock, AHundredShortStopsLeaveTheMusicWithinATickOfThePicture) {
  // Into the test's own folder.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "music.raw", 1);
  samplesPulled = 0;
  std::int64_t before = 0, after = 0;
  RunLive({}, [&](Backend& backend) {
    UseBackend(&backend);
    backend.FindSoundOutput();
    backend.StartSound(Rate, {Silence, nullptr});
    InitScreenLayer();
    SetGraphicsMode();
    for (int i = 0; i < 70; ++i) WaitRetrace();
    before = MusicAhead(backend, 70);
    for (int stop = 0; stop < 100; ++stop) {
      StopTheProcess(50'000);
      for (int i = 0; i < 7; ++i) WaitRetrace();
    }
    for (int i = 0; i < 70; ++i) WaitRetrace();
    after = MusicAhead(backend, 70);
    backend.StopSound();
    ResetDisplay();
    UseBackend(nullptr);
    return 0;
  });
  unsetenv("SDL_DISKAUDIOFILE");
  EXPECT_NEAR(after, before, TickNanoseconds(1)) << "picture and music parted";
}

}  // namespace
