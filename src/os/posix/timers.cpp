#include "os/timers.h"

#include <sys/prctl.h>
#include <time.h>

// Linux lets a sleep run 50 µs late by default; a microsecond keeps the naps short. The slack
// belongs to the thread, and stays.
FineTimers::FineTimers() { prctl(PR_SET_TIMERSLACK, 1000UL); }

FineTimers::~FineTimers() = default;

std::int64_t NapMargin() { return 20'000; }

bool Nap(std::int64_t nanoseconds) {
  timespec nap{static_cast<time_t>(nanoseconds / 1'000'000'000),
               static_cast<long>(nanoseconds % 1'000'000'000)};
  return nanosleep(&nap, nullptr) == 0;
}

std::int64_t ThreadProcessorTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}
