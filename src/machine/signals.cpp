/*
 * Routes the system's stop requests to the clock's NoteStop.
 */
#include "machine/signals.h"

#include "machine/clock.h"
#include "os/stop.h"

void InstallSignalHandlers() { InstallStopHandlers(NoteStop); }
