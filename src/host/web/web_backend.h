#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "machine/backend.h"
#include "machine/run_record.h"

// How a run on the page goes: its seed (none: the time of day); for a replay, the record whose
// seed, keys and end it takes, the viewer's keys then dropped; and whether the page is asked
// for its witness.
struct WebRun {
  std::optional<std::uint64_t> seed;
  std::optional<RunRecord> replay;
  bool witness = false;
};

// The browser as the machine: the page's canvas is the window, the browser's monotonic clock
// the time, its key presses the keyboard and Web Audio the sound. The scenes' sleeps hand the
// page back to the browser (Asyncify), which shows the newest latched tick on each animation
// frame.
std::unique_ptr<Backend> MakeWebBackend(WebRun run);
