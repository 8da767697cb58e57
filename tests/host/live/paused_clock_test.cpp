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
      {"a busy host's late wake", 200ms, 0ms, 0ms},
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

}  // namespace
