/*
 * Naps and reads processor time through POSIX calls; a FineTimers sharpens the naps of the thread
 * that makes it, and its end undoes nothing.
 */
#include "os/timers.h"

#include <time.h>

#include "os/posix/unix.h"

FineTimers::FineTimers() { KeepFineTimers(); }
FineTimers::~FineTimers() = default;

std::int64_t NapMargin() { return 20'000; }

bool Nap(std::int64_t nanoseconds) {
  timespec nap{static_cast<time_t>(nanoseconds / 1'000'000'000),
               static_cast<long>(nanoseconds % 1'000'000'000)};
  // Also false when a signal cuts the nap short.
  return nanosleep(&nap, nullptr) == 0;
}

std::int64_t ThreadProcessorTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}
