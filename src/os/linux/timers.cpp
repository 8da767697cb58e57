#include <sys/prctl.h>

#include "os/posix/unix.h"

// Linux lets a sleep run 50 µs late by default; a microsecond keeps the naps short. The slack
// belongs to the thread, and stays.
void KeepFineTimers() { prctl(PR_SET_TIMERSLACK, 1000UL); }
