#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "machine/run_record.h"

// The display clock: ticks at 70.0863 Hz (25.175 MHz / (800 x 449)) from the moment the window
// opens. Tick n falls at n x 1796 / 125875 seconds.
constexpr std::int64_t TickPeriodNumerator = 1796;
constexpr std::int64_t TickPeriodDenominator = 125875;

constexpr std::int64_t TickNanoseconds(std::int64_t n) {
  return n * TickPeriodNumerator * 1'000'000'000 / TickPeriodDenominator;
}
constexpr double TickSeconds(std::int64_t n) {
  return static_cast<double>(n * TickPeriodNumerator) / TickPeriodDenominator;
}
// The first sample of tick n in a stream of rate samples a second.
constexpr std::int64_t TickSample(std::int64_t n, std::int64_t rate) {
  return n * rate * TickPeriodNumerator / TickPeriodDenominator;
}

// The waits keep a schedule, as the virtual clock does: each is due a time after the wait
// before it was due, not after the host woke the program. A late wake costs no tick, as the
// ticks it missed are latched at once; only the demo's own work, where it takes longer than a
// tick, moves the schedule on, as on a slow PC.

// Returns at the first tick after the schedule's present.
void AwaitNextTick();
// Lets that much time pass on the schedule; the ticks inside it are latched as usual.
void Pause(int milliseconds);
// Called before each copy of a whole page to the Screen: a second copy within one tick first
// waits for the next tick, so every frame that reaches the Screen is seen.
void AwaitScreenCopy();
// The number of the last tick that the schedule has passed; 0 before the first.
std::int64_t TicksPassed();
// The schedule's milliseconds since the window opened.
std::int64_t ClockMilliseconds();
// The first sample, in a stream of rate samples a second from the window's opening, that the
// schedule's present has not passed: what the virtual clock has mixed up to, and so where a
// change of the music made now begins. 0 while the clock does not run.
std::int64_t ScheduleSample(std::int64_t rate);
// Latches every tick that the schedule has passed and looks at the host's events.
void ServiceClock();

// The clock runs from the window's opening to its closing.
void StartDisplayClock();
void StopDisplayClock();
// With moves, the schedule moves by those alone (a recorded run's, by the place of each look),
// never by the host's measure of the demo's work; without, by that measure. Set for a whole run.
void FollowScheduleMoves(std::optional<std::vector<ScheduleMove>> moves);
// Called from a stop handler (os/stop.h): the next look at the clock ends the program with
// that status.
void NoteStop(int status);
