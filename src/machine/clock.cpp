#include "machine/clock.h"

#include <algorithm>
#include <csignal>

#include "machine/backend.h"
#include "machine/display.h"
#include "machine/exit.h"

namespace {

bool running = false;
std::int64_t ticksPassed = 0;
bool copiedSinceTick = false;
volatile std::sig_atomic_t pendingSignal = 0;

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
}

void StopDisplayClock() { running = false; }

void NoteSignal(int signal) { pendingSignal = signal; }

void ServiceClock() {
  if (pendingSignal != 0) {
    int signal = pendingSignal;
    pendingSignal = 0;
    ExitProgram(128 + signal);
  }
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
}

void Pause(int milliseconds) {
  if (!running) return ServiceClock();
  Backend& backend = CurrentBackend();
  std::int64_t end = backend.Now() + std::int64_t{milliseconds} * 1'000'000;
  ServiceClock();
  while (backend.Now() < end) {
    backend.SleepUntil(std::min(end, TickNanoseconds(ticksPassed + 1)));
    ServiceClock();
  }
}

void AwaitScreenCopy() {
  ServiceClock();
  if (copiedSinceTick) AwaitNextTick();
  copiedSinceTick = true;
}

std::int64_t TicksPassed() { return ticksPassed; }

std::int64_t ClockMilliseconds() { return running ? CurrentBackend().Now() / 1'000'000 : 0; }
