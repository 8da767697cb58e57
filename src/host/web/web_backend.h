#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "machine/backend.h"

// The browser as the machine: the page's canvas is the window, the browser's monotonic clock
// the time, its key presses the keyboard and Web Audio the sound. The scenes' sleeps hand the
// page back to the browser (Asyncify), which shows the newest latched tick on each animation
// frame. Without a seed the time of day seeds the run.
std::unique_ptr<Backend> MakeWebBackend(std::optional<std::uint64_t> seed);
