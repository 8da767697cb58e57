#include "os/timers.h"

#include <sys/prctl.h>

// Linux lets a sleep run 50 µs late by default; a microsecond keeps the naps short. The slack
// belongs to the thread, and stays.
FineTimers::FineTimers() { prctl(PR_SET_TIMERSLACK, 1000UL); }
