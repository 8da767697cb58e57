#include "host/live/sound_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Time = PausedClock::Time;
using std::chrono::nanoseconds;

constexpr int Rate = 14000;
constexpr std::int64_t Period = 140;  // samples a pull, 10 ms
constexpr nanoseconds Lead = 25ms;
constexpr nanoseconds Tick{14'268'123};

// The program's look at the clock every 5 ms and a device pulling 10 ms at a time at its own
// pace, as the live backend has them: the clock is kept by the stall rule and the lock.
class Machine {
 public:
  explicit Machine(double devicePace = 1.0) : pace_(devicePace) {
    clock_.Start(now_);
    lastLook_ = now_;
    nextPull_ = now_ + Lead;  // the device starts once the program is its lead ahead
  }

  // Runs for that long; the device's pulls and the clock's errors at them go on record.
  void Run(nanoseconds time) {
    Time end = now_ + time;
    while (now_ < end) {
      Time next = std::min({lastLook_ + 5ms, nextPull_, end});
      now_ = next;
      while (nextPull_ <= now_) Pull();
      if (now_ >= lastLook_ + 5ms) Look(lastLook_ + 5ms);
    }
  }
  // The whole process stands still: neither the program nor the device runs.
  void StopProcess(nanoseconds time) {
    Time expected = lastLook_ + 5ms;
    now_ += time;
    nextPull_ = std::max(nextPull_, now_);
    // The device thread may run first after the stop.
    while (nextPull_ <= now_ + 1ms) Pull();
    Look(expected);
  }
  // The program's thread alone stands still; the device pulls on.
  void StopProgram(nanoseconds time) {
    Time expected = lastLook_ + 5ms;
    Time end = now_ + time;
    while (nextPull_ <= end) {
      now_ = nextPull_;
      Pull();
    }
    now_ = end;
    Look(expected);
  }

  // The clock's error against the device at the pulls since the last call: the largest either
  // way.
  nanoseconds WorstSince() {
    nanoseconds worst{};
    for (nanoseconds e : errors_) {
      if (std::abs(e.count()) > std::abs(worst.count())) worst = e;
    }
    errors_.clear();
    return worst;
  }

 private:
  void Pull() {
    pulls_.push_back({nextPull_, pulled_});
    // Where the clock is against where the device's pulls put it.
    errors_.push_back(nanoseconds(clock_.Nanoseconds(nextPull_)) - Lead -
                      nanoseconds(pulled_ * 1'000'000'000 / Rate));
    pulled_ += Period;
    nextPull_ += nanoseconds(static_cast<std::int64_t>(Period * 1e9 / Rate / pace_));
  }
  void Look(Time expected) {
    std::int64_t pulledSince = pulled_ - pulledAtLook_;
    clock_.Looked(lastLook_, expected, now_,
                  nanoseconds((pulledSince + 2 * Period) * 1'000'000'000 / Rate));
    lock_.Follow(pulls_, clock_, now_);
    pulls_.clear();
    lastLook_ = now_;
    pulledAtLook_ = pulled_;
  }

  double pace_;
  Time now_{};
  PausedClock clock_;
  SoundLock lock_{Rate, Lead};
  Time lastLook_{};
  Time nextPull_{};
  std::int64_t pulled_ = 0;
  std::int64_t pulledAtLook_ = 0;
  std::vector<SoundOutput::Pull> pulls_;
  std::vector<nanoseconds> errors_;
};

TEST(SoundLock, PictureAndMusicStayWithinATickThroughStopsOfTheProcess) {
  struct Case {
    const char* name;
    int stops;
    nanoseconds shortest, longest;  // each stop's length, drawn between
    nanoseconds between;            // the run between two stops
    bool wholeProcess = true;       // else the program's thread alone
  };
  const Case cases[] = {
      {"100 stops of 50 ms", 100, 50ms, 50ms, 400ms},
      {"30 stops of 240 ms", 30, 240ms, 240ms, 500ms},
      {"50 stops of 50 to 220 ms", 50, 50ms, 220ms, 300ms},
      {"stops of a tick or two, often", 200, 10ms, 30ms, 100ms},
      {"one stop of 300 ms", 1, 300ms, 300ms, 1s},
      {"one stop of 10 s", 1, 10s, 10s, 1s},
      {"the program's thread alone, a second", 3, 1s, 1s, 1s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine;
    std::mt19937 random(7);
    machine.Run(2s);
    EXPECT_LE(std::abs(machine.WorstSince().count()), Tick.count()) << "before the stops";
    nanoseconds worstSettled{};
    for (int i = 0; i < c.stops; ++i) {
      std::uniform_int_distribution<std::int64_t> length(c.shortest.count(), c.longest.count());
      nanoseconds stop(length(random));
      if (c.wholeProcess) {
        machine.StopProcess(stop);
      } else {
        machine.StopProgram(stop);
      }
      // Set right within a few pulls, and then no further off than a tick.
      machine.Run(60ms);
      machine.WorstSince();
      machine.Run(c.between - 60ms);
      nanoseconds worst = machine.WorstSince();
      if (std::abs(worst.count()) > std::abs(worstSettled.count())) worstSettled = worst;
    }
    EXPECT_LE(std::abs(worstSettled.count()), Tick.count()) << "between the stops";
    machine.Run(3s);
    EXPECT_LE(std::abs(machine.WorstSince().count()), Tick.count() / 2) << "at the end";
  }
}

TEST(SoundLock, ADeviceFastOrSlowIsFollowedForAnHourWithinATick) {
  for (double pace : {1.001, 0.999, 1.01}) {
    SCOPED_TRACE(pace);
    Machine machine(pace);
    machine.Run(5s);
    machine.WorstSince();
    nanoseconds worst{};
    for (int minute = 0; minute < 60; ++minute) {
      machine.Run(60s);
      nanoseconds e = machine.WorstSince();
      if (std::abs(e.count()) > std::abs(worst.count())) worst = e;
    }
    EXPECT_LE(std::abs(worst.count()), Tick.count());
  }
}

TEST(SoundLock, WithoutPullsTheClockRunsOnByItself) {
  PausedClock clock;
  Time start{};
  clock.Start(start);
  SoundLock lock(Rate, Lead);
  std::vector<SoundOutput::Pull> none;
  for (Time now = start; now < start + 10s; now += 5ms) lock.Follow(none, clock, now);
  EXPECT_EQ(clock.Nanoseconds(start + 10s), nanoseconds(10s).count());
}

}  // namespace
