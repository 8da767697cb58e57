#include "machine/clock.h"

#include <algorithm>
#include <atomic>

#include "machine/backend.h"
#include "machine/display.h"
#include "machine/exit.h"

namespace {

bool running = false;
std::int64_t ticksPassed = 0;
bool copiedSinceTick = false;
// When the last wait was due. A pause counts from there rather than from a late wake, so the
// display clock stays the schedule and lateness does not add up.
std::int64_t lastDue = 0;
// Set from a signal handler, or on Windows from the console's own thread.
std::atomic<int> pendingStop{0};

void Latch(std::int64_t tick) {
  copiedSinceTick = false;
  CurrentBackend().Latch(
      {tick, DisplayInTextMode(), DisplayScreen(), &DisplayPalette(), &DisplayText()});
}

}  // namespace

void StartDisplayClock() {
  running = true;
  ticksPassed = 0;
  copiedSinceTick = false;
  lastDue = 0;
}

void StopDisplayClock() { running = false; }

void NoteStop(int status) { pendingStop = status; }

void ServiceClock() {
  if (int status = pendingStop.exchange(0); status != 0) ExitProgram(status);
  if (!running) return;
  Backend& backend = CurrentBackend();
  std::int64_t now = backend.Now();
  while (TickNanoseconds(ticksPassed + 1) <= now) Latch(++ticksPassed);
  backend.Pump();
}

void AwaitNextTick() {
  ServiceClock();
  if (!running) return;
  std::int64_t target = ticksPassed + 1;
  while (ticksPassed < target) {
    CurrentBackend().SleepUntil(TickNanoseconds(target));
    ServiceClock();
  }
  lastDue = TickNanoseconds(target);
}

void Pause(int milliseconds) {
  if (!running) return ServiceClock();
  Backend& backend = CurrentBackend();
  std::int64_t end = lastDue + std::int64_t{milliseconds} * 1'000'000;
  ServiceClock();
  while (backend.Now() < end) {
    backend.SleepUntil(std::min(end, TickNanoseconds(ticksPassed + 1)));
    ServiceClock();
  }
  lastDue = end;
}

void AwaitScreenCopy() {
  ServiceClock();
  if (copiedSinceTick) AwaitNextTick();
  copiedSinceTick = true;
}

std::int64_t TicksPassed() { return ticksPassed; }

std::int64_t ClockMilliseconds() { return running ? CurrentBackend().Now() / 1'000'000 : 0; }
