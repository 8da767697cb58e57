#pragma once
#include <cstdint>
#include <optional>

#include "host/live/scaler.h"

// How the live machine runs: its window and its seed.
struct LiveOptions {
  bool fullscreen = false;
  int width = 0;  // 0: the size that fits the desktop
  int height = 0;
  std::optional<Look> look;           // none: the remembered one, else sharp
  std::optional<std::uint64_t> seed;  // none: the time of day seeds each run
  // Runs program again after each end of its own, in the same window, until the window is
  // closed, a signal comes or a run fails.
  bool loop = false;
};
