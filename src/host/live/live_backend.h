#pragma once
#include <functional>

#include "host/live/live_options.h"
#include "machine/backend.h"

// The real machine: a window on the desktop and the monotonic clock. SDL wants its window, its
// events and its renderer on the main thread, so this thread keeps them and presents the newest
// latched frame, while program runs on the live backend on a thread of its own, and its clock
// never waits for the window. Needs ProbeDisplay to have succeeded. Returns what program returns.
int RunLive(const LiveOptions& options, const std::function<int(Backend&)>& program);
