/*
 * Steers the display clock by each pull's error, positive when the clock is ahead of the device.
 * Three large errors in a row on one side make it hold or skip at once, and the record is wiped.
 * Otherwise the least errors of recent spans set a gentle change of speed.
 */
#include "host/live/sound_lock.h"

#include <algorithm>

void SoundLock::Follow(std::span<const SoundOutput::Pull> pulls, PausedClock& clock,
                       PausedClock::Time now) {
  if (clock.Stopped()) return;
  for (const SoundOutput::Pull& pull : pulls) {
    // How far the clock is ahead of where the device's pace puts it.
    std::int64_t error =
        clock.Nanoseconds(pull.at) - lead_.count() - pull.before * 1'000'000'000 / rate_;
    recent_[recentCount_++ % recent_.size()] = error;
    std::int64_t index = pull.at.time_since_epoch() / SpanLength;
    Span& span = spans_[static_cast<std::size_t>(index) % Spans];
    // Spans 12 and 17 share slot 2, so a newer index replaces the old entry.
    if (span.index != index) span = {index, error};
    span.least = std::min(span.least, error);
    if (recentCount_ < recent_.size()) continue;
    std::int64_t least = *std::min_element(recent_.begin(), recent_.end());
    // The least of three exceeds the limit only if all do, so one late pull causes no hold.
    if (least > StepLimit.count()) {
      clock.Hold(std::chrono::nanoseconds(least), now);
      Forget();
      return;
    }
    if (std::int64_t most = *std::max_element(recent_.begin(), recent_.end());
        most < -StepLimit.count()) {
      clock.Skip(std::chrono::nanoseconds(-most), now);
      Forget();
      return;
    }
  }
  // The slew follows the least error of the last half second, once there is most of it.
  std::int64_t newest = now.time_since_epoch() / SpanLength;
  std::size_t counted = 0;
  std::int64_t least = 0;
  for (const Span& span : spans_) {
    if (span.index < 0 || newest - span.index >= static_cast<std::int64_t>(Spans)) continue;
    least = counted == 0 ? span.least : std::min(least, span.least);
    ++counted;
  }
  if (counted < Spans - 1) return;
  // A least error of 1 ms gives -1000, a slightly slower clock.
  clock.Slew(-least * 1'000'000 / std::chrono::nanoseconds(SlewTime).count(), now);
}

void SoundLock::Forget() {
  recentCount_ = 0;
  spans_.fill({});
}
