#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <span>

#include "host/live/paused_clock.h"
#include "host/live/sound_output.h"

// Keeps the display clock with the sound device, so that picture and music stay together
// through the device's own pace, stops of the whole process and gaps of the server. The device
// should begin each pull at the clock's reading lead ahead of the samples pulled before it (the
// program then sets the volume of samples the device has not yet mixed). Where it runs behind by
// more than a tick, the clock stands still until it is back; where it runs ahead, the clock skips
// on; smaller errors and the device's own rate are followed by running a little fast or slow.
// Without pulls (no sound, a device that stopped for good) the clock runs on by itself.
class SoundLock {
 public:
  using Duration = PausedClock::Duration;
  // An error this large is set right at once.
  static constexpr std::chrono::nanoseconds StepLimit{14'268'123};
  // How long the smaller errors take to die away.
  static constexpr std::chrono::seconds SlewTime{1};

  SoundLock(int rate, std::chrono::nanoseconds lead) : rate_(rate), lead_(lead) {}

  // At a look at the clock: the pulls since the last look. Holds, skips or slews clock.
  void Follow(std::span<const SoundOutput::Pull> pulls, PausedClock& clock, PausedClock::Time now);
  // After a hold, or when the device starts anew: the errors seen so far no longer count.
  void Forget();

 private:
  // The least error in a span of the device's time: pulls begin late, never early.
  struct Span {
    std::int64_t index = -1;
    std::int64_t least = 0;
  };
  static constexpr std::chrono::milliseconds SpanLength{100};
  static constexpr std::size_t Spans = 5;

  int rate_;
  std::chrono::nanoseconds lead_;
  // The errors of the last pulls, for the steps.
  std::array<std::int64_t, 3> recent_{};
  std::size_t recentCount_ = 0;
  // The least errors of the last half second, for the slew.
  std::array<Span, Spans> spans_{};
};
