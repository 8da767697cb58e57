#pragma once
#include <cstdint>

// While it lives, the system's timers wake the calling thread's naps close to when they were
// asked for, not at their own coarser steps.
class FineTimers {
 public:
  FineTimers();
  ~FineTimers();
  FineTimers(const FineTimers&) = delete;
  FineTimers& operator=(const FineTimers&) = delete;
};

// How early before a deadline a nap must be asked to end so as not to end after it, with fine
// timers: the rest is spun. On Windows it is learned from how late the calling thread's naps
// have lately ended.
std::int64_t NapMargin();

// Sleeps about that long; false when a stop request cut it short (POSIX signals; on Windows the
// nap runs its length, a tick at most).
bool Nap(std::int64_t nanoseconds);

// The calling thread's own processor time in nanoseconds, user and system. Windows counts it in
// scheduler quanta, so a short stretch may read none or a whole quantum.
std::int64_t ThreadProcessorTime();
