#include "host/web/web_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr std::int64_t Ms = 1'000'000;

TEST(WebClock, StandsStillWhileHeldAndGoesOnWhereItStopped) {
  WebClock clock;
  clock.Start(1000);
  EXPECT_EQ(clock.Now(1250), 250 * Ms);
  EXPECT_TRUE(clock.SetHold(WebClock::PauseKey, true, 1250));
  EXPECT_FALSE(clock.SetHold(WebClock::Hidden, true, 1300));
  EXPECT_EQ(clock.Now(5000), 250 * Ms);
  EXPECT_TRUE(std::isinf(clock.WakeTime(300 * Ms)));
  // Showing the page again leaves it paused; the Pause key then lets it go on.
  EXPECT_FALSE(clock.SetHold(WebClock::Hidden, false, 6000));
  EXPECT_EQ(clock.Now(6000), 250 * Ms);
  EXPECT_TRUE(clock.SetHold(WebClock::PauseKey, false, 7000));
  EXPECT_EQ(clock.Now(7000), 250 * Ms);
  EXPECT_EQ(clock.WakeTime(300 * Ms), 7050);
}

TEST(WebClock, AStallMovesTheOriginAndALateTimerDoesNot) {
  struct Case {
    double wake;  // browser time of the wake for a deadline due at 1100
    std::int64_t after;
  };
  const Case cases[] = {
      {1100, 100 * Ms},  // on time
      {1104, 104 * Ms},  // a timer's usual lateness: the ticks on the way are latched
      {1200, 200 * Ms},  // as late as a stall may be without being one
      {4100, 100 * Ms},  // a 3 s stall: the clock goes on from the deadline
  };
  for (const Case& c : cases) {
    WebClock clock;
    clock.Start(1000);
    clock.Woke(100 * Ms, c.wake);
    EXPECT_EQ(clock.Now(c.wake), c.after) << c.wake;
  }
}

}  // namespace
