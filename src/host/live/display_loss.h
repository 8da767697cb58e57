#pragma once
#include "host/live/handover.h"

// From the start of the window's thread on: a display connection that breaks ends the run
// through the program's exit path, with one line saying so and status 1, and then the process.
// Xlib's own answer is exit(1) on whichever thread noticed, whose static destructors free what
// the program and the sound still use.
void EndRunOnLostDisplay(Handover& handover);
