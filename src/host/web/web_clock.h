#pragma once
#include <cstdint>

// The page's display clock: the browser's monotonic time (milliseconds) less the time the run
// was held (the Pause key, a hidden page) and the time lost in stalls. A stalled or frozen page
// then goes on where it stopped, so neither the ticks nor the mix jump, and nothing catches up.
struct WebClock {
  // What holds the run; it goes on when nothing does.
  enum Hold : unsigned { PauseKey = 1, Hidden = 2 };
  // A wake this much later than its deadline was a stall: a busy page, a frozen one.
  static constexpr double StallMilliseconds = 100;

  double origin = 0;     // browser time of clock 0, moved on by holds and stalls
  unsigned holds = 0;    // Hold bits
  double heldSince = 0;  // browser time the run was first held

  void Start(double browserNow);
  // Nanoseconds of the display clock; it stands still while held.
  std::int64_t Now(double browserNow) const;
  // The browser time at which the clock reaches deadline; infinite while held.
  double WakeTime(std::int64_t deadline) const;
  // After a wake for deadline: a stall moves the origin by its lateness.
  void Woke(std::int64_t deadline, double browserNow);
  // Returns whether the run's held state changed.
  bool SetHold(Hold hold, bool on, double browserNow);
  bool Held() const { return holds != 0; }
};
