#include "os/timers.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>

// What Sleep does, in 100 ns steps instead of whole milliseconds (negative: from now).
extern "C" NTSTATUS NTAPI NtDelayExecution(BOOLEAN alertable, PLARGE_INTEGER interval);

namespace {

// How late the naps end differs by far: up to a timer period on Windows, a tenth of a
// millisecond under wine. The margin is learned from each batch of naps: its fourth latest, so
// that one nap held up on a busy machine does not set it.
struct Lateness {
  std::array<std::int64_t, 64> batch{};
  std::size_t taken = 0;
  std::int64_t margin = 1'500'000;  // a timer period and a half, until the first batch is in
};
thread_local Lateness lateness;

void Learn(std::int64_t late) {
  lateness.batch[lateness.taken++] = late;
  if (lateness.taken < lateness.batch.size()) return;
  lateness.taken = 0;
  auto fourth = lateness.batch.begin() + 3;
  std::nth_element(lateness.batch.begin(), fourth, lateness.batch.end(), std::greater<>());
  lateness.margin = std::clamp<std::int64_t>(*fourth + 50'000, 50'000, 2'000'000);
}

}  // namespace

// Windows wakes sleepers at its timer's period, 15.6 ms unless a program asks for less.
FineTimers::FineTimers() { timeBeginPeriod(1); }

FineTimers::~FineTimers() { timeEndPeriod(1); }

std::int64_t NapMargin() { return lateness.margin; }

bool Nap(std::int64_t nanoseconds) {
  auto start = std::chrono::steady_clock::now();
  LARGE_INTEGER interval;
  interval.QuadPart = -(nanoseconds / 100);
  NtDelayExecution(FALSE, &interval);
  std::chrono::nanoseconds slept = std::chrono::steady_clock::now() - start;
  Learn(slept.count() - nanoseconds);
  return true;
}

std::int64_t ThreadProcessorTime() {
  FILETIME created{}, ended{}, system{}, user{};
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &system, &user)) return 0;
  auto steps = [](FILETIME t) {
    return (static_cast<std::int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return 100 * (steps(user) + steps(system));
}
