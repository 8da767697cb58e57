#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

// The live display clock's reading: the time since the window opened, less the time the Pause
// key held it. While held it stands still, so the ticks, the frames and the music go on from
// where they were. On the program's thread only.
class PausedClock {
 public:
  using Time = std::chrono::steady_clock::time_point;

  void Start(Time now) {
    start_ = now;
    heldAt_.reset();
  }
  std::int64_t Nanoseconds(Time now) const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(heldAt_.value_or(now) - start_)
        .count();
  }
  bool Held() const { return heldAt_.has_value(); }
  void Hold(Time now) {
    if (!heldAt_) heldAt_ = now;
  }
  void Release(Time now) {
    if (!heldAt_) return;
    start_ += now - *heldAt_;
    heldAt_.reset();
  }

 private:
  Time start_{};
  std::optional<Time> heldAt_;
};
