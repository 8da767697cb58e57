#include "host/live/paused_clock.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace std::chrono_literals;

TEST(PausedClock, AStallIsAPauseAsFarAsTheMusicStoodStillInIt) {
  struct Case {
    const char* name;
    std::chrono::milliseconds late;                   // past the end of a 10 ms nap
    std::optional<std::chrono::milliseconds> pulled;  // music pulled meanwhile; none: no sound
    std::chrono::milliseconds moved;                  // how far the clock stands back
  };
  const Case cases[] = {
      {"a busy host's late wake, the device pulling on", 200ms, 210ms, 0ms},
      {"a late wake within the sound's limit", 30ms, 0ms, 0ms},
      {"the whole process stopped a little: both held", 50ms, 0ms, 50ms},
      {"the whole process stopped: both held", 1000ms, 0ms, 1000ms},
      {"stopped, the device refilled after", 3000ms, 60ms, 2950ms},
      {"the program's thread alone: the picture catches up", 1000ms, 1010ms, 0ms},
      {"the thread alone, some sound lost", 1000ms, 500ms, 510ms},
      {"no sound: all of it", 1000ms, std::nullopt, 1000ms},
      {"no sound, not a stall", 240ms, std::nullopt, 0ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PausedClock clock;
    PausedClock::Time start{};
    clock.Start(start);
    PausedClock::Time napFrom = start + 1s;
    PausedClock::Time expected = napFrom + 10ms;
    PausedClock::Time now = expected + c.late;
    std::optional<PausedClock::Duration> pulled;
    if (c.pulled) pulled = *c.pulled;
    clock.Looked(napFrom, expected, now, pulled);
    EXPECT_EQ(clock.Nanoseconds(now), std::chrono::nanoseconds(now - start - c.moved).count());
  }
}

TEST(PausedClock, StandsStillWhileStoppedAndAStallThenMovesNothing) {
  PausedClock clock;
  PausedClock::Time start{};
  clock.Start(start);
  clock.Stop(start + 1s);
  clock.Looked(start + 1s, start + 1s, start + 5s, std::nullopt);
  EXPECT_EQ(clock.Nanoseconds(start + 5s), std::chrono::nanoseconds(1s).count());
  clock.Resume(start + 6s);
  EXPECT_EQ(clock.Nanoseconds(start + 7s), std::chrono::nanoseconds(2s).count());
}

// However the clock is kept with the sound, its reading never goes back, and holds, skips and
// slews do what they say.
TEST(PausedClock, HoldsSkipsAndSlewsWithoutGoingBack) {
  PausedClock clock;
  PausedClock::Time start{};
  clock.Start(start);
  auto at = [&](std::chrono::nanoseconds t) { return clock.Nanoseconds(start + t); };
  clock.Hold(50ms, start + 1s);
  EXPECT_EQ(at(1s + 30ms), std::chrono::nanoseconds(1s).count()) << "stands still";
  EXPECT_EQ(at(1s + 80ms), std::chrono::nanoseconds(1s + 30ms).count()) << "then goes on";
  clock.Skip(20ms, start + 2s);
  EXPECT_EQ(at(2s), std::chrono::nanoseconds(2s - 50ms + 20ms).count());
  clock.Slew(10'000, start + 3s);  // 1 % fast
  EXPECT_EQ(at(4s), std::chrono::nanoseconds(4s - 30ms + 10ms).count());
  clock.Slew(-1'000'000'000, start + 4s);  // far past the limit: 2 % slow
  EXPECT_EQ(clock.SlewMillionths(), -PausedClock::SlewLimit);
  EXPECT_EQ(at(5s), std::chrono::nanoseconds(5s - 20ms - 20ms).count());
  // A hold that is still under way when the run is held goes on after it.
  clock.Hold(100ms, start + 6s);
  clock.Stop(start + 6s + 50ms);
  clock.Resume(start + 8s);
  EXPECT_EQ(at(8s + 50ms), at(6s));
  std::int64_t last = 0;
  for (auto t = 0ms; t < 10s; t += 1ms) {
    EXPECT_GE(at(t), last);
    last = at(t);
  }
}

}  // namespace
