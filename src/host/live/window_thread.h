#pragma once
#include "host/live/handover.h"
#include "host/live/live_bench.h"
#include "host/live/live_options.h"
#include "host/live/witness.h"

// The window's side of a live run, on the main thread: takes SDL's events, opens and closes the
// window as the program asks, and shows the newest latched frame. Returns once the program has
// ended. Each frame presented goes to witness, when it logs.
void ServeWindow(const LiveOptions& options, const LiveBench& bench, Handover& handover,
                 Witness& witness);
