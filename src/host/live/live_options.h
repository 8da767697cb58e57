#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

// How the live machine runs: its window, its seed, and the stand-ins that make it slow.
struct LiveOptions {
  bool fullscreen = false;
  int width = 0;  // 0: the size that fits the desktop
  int height = 0;
  std::optional<std::uint64_t> seed;  // none: the time of day seeds each run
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
