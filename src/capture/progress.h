#pragma once
#include <chrono>
#include <cstdint>
#include <string_view>

// A run's length in ticks, for the progress line: a whole run takes about 3,080 ticks, and the
// end screen, which Esc brings on, about 180.
constexpr std::int64_t WholeRunTicks = 3080;
constexpr std::int64_t EndScreenTicks = 180;

// One line on stderr that updates itself: the phase and the tick or frame it is at, the share
// done, the time taken and the time left. Only when stderr is a terminal and not asked to be quiet.
class Progress {
 public:
  explicit Progress(bool wanted);
  ~Progress() { Clear(); }
  // "WHAT DONE of TOTAL" (total an estimate while the run goes on), and the rest; drawn at
  // most a few times a second.
  void Show(std::string_view what, std::int64_t done, std::int64_t total);
  // Takes the line away, for other output to the terminal.
  void Clear();

 private:
  bool shown_ = false, wanted_, clears_;
  int drawnLength_ = 0;
  std::chrono::steady_clock::time_point start_, drawn_;
};
