#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "machine/backend.h"

struct LiveOptions {
  bool fullscreen = false;
  int width = 0;  // 0: the size that fits the desktop
  int height = 0;
  std::optional<std::uint64_t> seed;  // none: the time of day
  // Runs program again after each end of its own, in the same window, until the window is
  // closed, a signal comes or a run fails.
  bool loop = false;
  // Stand-ins for a slow host, for the pacing benchmark: each presentation and each full-screen
  // switch takes this much longer.
  std::chrono::milliseconds presentDelay{0};
  std::chrono::milliseconds toggleDelay{0};
  // Called on the window's thread once the first frame is shown.
  std::function<void()> onFirstFrame;
};

// The real machine: a window on the desktop and the monotonic clock. SDL wants its window, its
// events and its renderer on the main thread, so this thread keeps them and presents the newest
// latched frame, while program runs on the live backend on a thread of its own, and its clock
// never waits for the window. Needs ProbeDisplay to have succeeded. Returns what program
// returns.
int RunLive(const LiveOptions& options, const std::function<int(Backend&)>& program);

// From any thread while RunLive runs: a full-screen switch as F11 asks for one, or the end of
// the run as the window's close button asks for it.
void RequestFullscreenToggle();
void RequestClose();
