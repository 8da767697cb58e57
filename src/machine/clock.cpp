#include "machine/clock.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include "machine/backend.h"
#include "machine/display_memory.h"
#include "machine/exit.h"
#include "machine/run_record.h"

namespace {

bool running = false;
std::int64_t ticksPassed = 0;
bool copiedSinceTick = false;
// The schedule's present: when the last wait was due. The waits count from it rather than from
// a late wake, so a busy host costs no tick; only the demo's own long work moves it on.
std::int64_t scheduled = 0;
// The clock's and the program's own time when the last wait returned.
std::int64_t returnedAt = 0;
std::int64_t workedAt = 0;
// The looks at the present so far, and the moves that a replay follows (the next one at
// nextMove) in place of the host's own measure of the work.
std::int64_t looks = 0;
std::optional<std::vector<ScheduleMove>> following;
std::size_t nextMove = 0;
// Set from a signal handler, or on Windows from the console's own thread.
std::atomic<int> pendingStop{0};

void Latch(std::int64_t tick) {
  copiedSinceTick = false;
  CurrentBackend().Latch(
      {tick, DisplayInTextMode(), DisplayScreen(), &DisplayPalette(), &DisplayText()});
}

// A latch that ends the run (a replay's end where its run was closed, a failure) leaves its tick
// unpassed: the run's last tick is the last one latched, as the record of a run closed there says.
void LatchUpTo(std::int64_t present) {
  while (TickNanoseconds(ticksPassed + 1) <= present) {
    try {
      Latch(++ticksPassed);
    } catch (const ProgramExit&) {
      --ticksPassed;
      throw;
    }
  }
}

// The demo's work since the last wait returned: the smaller of the clock's time and the
// program's own, so that a preemption in the middle is lateness and a coarse processor clock
// never reads more than has passed.
std::int64_t WorkSinceWait() {
  Backend& backend = CurrentBackend();
  std::int64_t passed = backend.Now() - returnedAt;
  if (passed <= TickNanoseconds(1)) return passed;  // too short to matter: no need to ask
  return std::min(passed, backend.ProgramTime() - workedAt);
}

// The work a replay's record counted at this look, where it moved the schedule.
std::int64_t RecordedWork(std::int64_t look) {
  const std::vector<ScheduleMove>& moves = *following;
  while (nextMove < moves.size() && moves[nextMove].look < look) ++nextMove;
  return nextMove < moves.size() && moves[nextMove].look == look ? moves[nextMove].work : 0;
}

// Work that takes longer than a tick runs late, as on a slow PC; shorter work moves nothing.
// Each move goes in the run's record with its look, so that a replay moves where this run did.
std::int64_t Present() {
  std::int64_t look = looks++;
  std::int64_t work = following ? RecordedWork(look) : WorkSinceWait();
  if (work <= TickNanoseconds(1)) return scheduled;
  RecordMove(look, work);
  return scheduled + work;
}

void LookForStops() {
  if (int status = pendingStop.exchange(0); status != 0) ExitProgram(status);
}

// Sleeps until the schedule reaches due, latching each tick on the way as the host's clock
// passes it; a late wake latches the ticks it missed at once.
void WaitUntil(std::int64_t due) {
  Backend& backend = CurrentBackend();
  for (;;) {
    LookForStops();
    std::int64_t now = backend.Now();
    LatchUpTo(std::min(now, due));
    backend.Pump();
    if (now >= due) break;
    backend.SleepUntil(std::min(due, TickNanoseconds(ticksPassed + 1)));
  }
  scheduled = due;
  returnedAt = backend.Now();
  workedAt = backend.ProgramTime();
}

}  // namespace

void StartDisplayClock() {
  running = true;
  ticksPassed = 0;
  copiedSinceTick = false;
  scheduled = 0;
  looks = 0;
  nextMove = 0;
  returnedAt = CurrentBackend().Now();
  workedAt = CurrentBackend().ProgramTime();
}

// A run that never opens its window has passed no tick, whatever the run before it passed.
void StopDisplayClock() {
  running = false;
  ticksPassed = 0;
}

void NoteStop(int status) { pendingStop = status; }

void FollowScheduleMoves(std::optional<std::vector<ScheduleMove>> moves) {
  following = std::move(moves);
  nextMove = 0;
}

void ServiceClock() {
  LookForStops();
  if (!running) return;
  LatchUpTo(Present());
  CurrentBackend().Pump();
}

void AwaitNextTick() {
  ServiceClock();
  if (!running) return;
  // Every tick up to the schedule's present is latched: the next one is the first after it.
  WaitUntil(TickNanoseconds(ticksPassed + 1));
}

void Pause(int milliseconds) {
  ServiceClock();
  if (!running) return;
  WaitUntil(Present() + std::int64_t{milliseconds} * 1'000'000);
}

void AwaitScreenCopy() {
  ServiceClock();
  if (copiedSinceTick) AwaitNextTick();
  copiedSinceTick = true;
}

std::int64_t TicksPassed() { return ticksPassed; }

std::int64_t ClockMilliseconds() { return running ? Present() / 1'000'000 : 0; }

std::int64_t ScheduleSample(std::int64_t rate) {
  if (!running) return 0;
  // The virtual clock mixes up to each tick's first sample as it latches it, and up to the
  // sample of each deadline it sleeps to.
  return std::max(Present() * rate / 1'000'000'000, TickSample(ticksPassed, rate));
}
