#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

// The live display clock's reading: the time since the window opened, less the time it was
// stopped (while the Pause key held the run) and the time the program stood still in stalls.
// Stopped it stands still, so the ticks, the frames and the music go on from where they were. On
// the program's thread only.
class PausedClock {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  // A look at the clock this much later than the program's naps and work explain was a stall:
  // the process was stopped, the machine suspended, or the thread held up.
  static constexpr std::chrono::milliseconds StallLimit{250};

  void Start(Time now) {
    start_ = now;
    stoppedAt_.reset();
  }
  std::int64_t Nanoseconds(Time now) const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(stoppedAt_.value_or(now) - start_)
        .count();
  }
  bool Stopped() const { return stoppedAt_.has_value(); }
  void Stop(Time now) {
    if (!stoppedAt_) stoppedAt_ = now;
  }
  void Resume(Time now) {
    if (!stoppedAt_) return;
    start_ += now - *stoppedAt_;
    stoppedAt_.reset();
  }

  // A look at now, where the program expected to look again by expected after its last look at
  // since. A stall is a pause as far as the music stood still in it: the clock moves on by the
  // part of the lateness in which the sound device pulled nothing, so picture and music stay
  // together whether the whole process stopped (both stood still) or the program's thread alone
  // (the picture catches up). Without sound (none), by all of it.
  void Looked(Time since, Time expected, Time now, std::optional<Duration> soundPulled) {
    Duration late = now - expected;
    if (Stopped() || late <= StallLimit) return;
    Duration still = soundPulled ? std::max(Duration{0}, now - since - *soundPulled) : late;
    start_ += std::min(late, still);
  }

 private:
  Time start_{};
  std::optional<Time> stoppedAt_;
};
