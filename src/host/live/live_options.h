#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

#include "host/live/scaler.h"
#include "machine/run_record.h"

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
  // A recorded run to play again: its seed, its keys at their ticks (the viewer's own no longer
  // reach the demo) and its end. Its moves of the schedule are the program's to follow.
  std::optional<RunRecord> replay;
  // Where the window logs every frame it presents, for a check against a replay; none: no log.
  std::filesystem::path witness;
};
