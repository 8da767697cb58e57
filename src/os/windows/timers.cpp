#include "os/timers.h"

#include <windows.h>

// Windows wakes sleepers at its timer's period, 15.6 ms unless a program asks for less.
FineTimers::FineTimers() { timeBeginPeriod(1); }

FineTimers::~FineTimers() { timeEndPeriod(1); }

// A sleep of whole milliseconds that ends up to a millisecond after its time.
const std::int64_t NapMargin = 1'500'000;

bool Nap(std::int64_t nanoseconds) {
  Sleep(static_cast<DWORD>(nanoseconds / 1'000'000));
  return true;
}
