#pragma once
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

// The live display clock's reading: the time since the window opened, less the time it was
// stopped (while the run was held) and the time the program stood still in stalls, and kept with
// the sound device by standing still, skipping or running a little fast or slow. Stopped it
// stands still, so the ticks, the frames and the music go on from where they were. Never goes
// back. Written on the program's thread; the window's thread reads a copy.
class PausedClock {
 public:
  using Time = std::chrono::steady_clock::time_point;
  using Duration = std::chrono::steady_clock::duration;

  // Without sound, a look at the clock this much later than the program's naps and work explain
  // was a stall: the process was stopped, the machine suspended, or the thread held up.
  static constexpr std::chrono::milliseconds StallLimit{250};
  // With sound the device tells a stop from a late wake, so a shorter stop counts too.
  static constexpr std::chrono::milliseconds SoundStallLimit{30};
  // The most the clock runs fast or slow to follow the sound device, in millionths: far below
  // what an eye sees in the picture's pace.
  static constexpr std::int64_t SlewLimit = 20'000;

  void Start(Time now) {
    base_ = now;
    baseReading_ = 0;
    slew_ = 0;
    stoppedAt_.reset();
    ++version_;
  }
  std::int64_t Nanoseconds(Time now) const { return Reading(stoppedAt_.value_or(now)); }
  bool Stopped() const { return stoppedAt_.has_value(); }
  void Stop(Time now) {
    if (stoppedAt_) return;
    stoppedAt_ = now;
    ++version_;
  }
  void Resume(Time now) {
    if (!stoppedAt_) return;
    Rebase(*stoppedAt_);
    // A stand-still that was under way goes on after the stop.
    base_ += std::max(Duration{0}, now - *stoppedAt_);
    stoppedAt_.reset();
    ++version_;
  }

  // Stands still for that long from now, then goes on.
  void Hold(Duration time, Time now) {
    Rebase(now);
    base_ += time;
    ++version_;
  }
  // Moves on by that much at once: what a pending stand-still has left goes first.
  void Skip(Duration time, Time now) {
    Rebase(now);
    Duration waiting = std::min(time, std::max(Duration{0}, base_ - now));
    base_ -= waiting;
    baseReading_ += std::chrono::duration_cast<std::chrono::nanoseconds>(time - waiting).count();
    ++version_;
  }
  // Runs that many millionths fast (negative: slow) from now on.
  void Slew(std::int64_t millionths, Time now) {
    millionths = std::clamp(millionths, -SlewLimit, SlewLimit);
    if (millionths == slew_) return;
    Rebase(now);
    slew_ = millionths;
    ++version_;
  }
  std::int64_t SlewMillionths() const { return slew_; }

  // A look at now, where the program expected to look again by expected after its last look at
  // since. The lateness is a pause as far as the music stood still in it: the clock moves on by
  // the part of it in which the sound device pulled nothing, so picture and music stay together
  // whether the whole process stopped (both stood still) or the program's thread alone (the
  // picture catches up). Without sound (none), by all of it. Shorter lateness than the limits
  // above is a late wake, which moves nothing.
  void Looked(Time since, Time expected, Time now, std::optional<Duration> soundPulled) {
    Duration late = now - expected;
    if (Stopped() || late <= (soundPulled ? Duration{SoundStallLimit} : Duration{StallLimit})) {
      return;
    }
    Duration still = soundPulled ? std::max(Duration{0}, now - since - *soundPulled) : late;
    Duration moved = std::min(late, still);
    if (moved <= Duration{0}) return;
    base_ += moved;
    ++version_;
  }

  // Changes with every change of the reading's course: the window's copy is due anew.
  std::uint64_t Version() const { return version_; }

 private:
  std::int64_t Reading(Time at) const {
    if (at <= base_) return baseReading_;
    std::int64_t passed = std::chrono::duration_cast<std::chrono::nanoseconds>(at - base_).count();
    return baseReading_ + passed + passed / 1'000'000 * slew_ +
           passed % 1'000'000 * slew_ / 1'000'000;
  }
  // The reading goes on from at as it has come to at; a stand-still still ahead stays.
  void Rebase(Time at) {
    if (at <= base_) return;
    baseReading_ = Reading(at);
    base_ = at;
  }

  // Before base_ the reading stands at baseReading_; after it, it runs at 1 + slew_ millionths.
  Time base_{};
  std::int64_t baseReading_ = 0;
  std::int64_t slew_ = 0;
  std::optional<Time> stoppedAt_;
  std::uint64_t version_ = 0;
};
