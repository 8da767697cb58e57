/*
 * Runs the program on a clock that is just a number, which SleepUntil sets to the deadline without
 * waiting. Sound is mixed as that time passes, from SleepUntil by nanoseconds and from Latch by
 * ticks; both give PullSound a total since the opening, so no sample is mixed twice. Keys come
 * from the options, at the opening and at each latch.
 */
#include "host/virtual/virtual_backend.h"

#include "machine/clock.h"
#include "machine/exit.h"
#include "machine/keyboard.h"

namespace {

class VirtualBackend : public Backend {
 public:
  explicit VirtualBackend(VirtualOptions options) : options_(std::move(options)) {}

  std::uint64_t Seed() override { return options_.seed; }

  std::string OpenWindow() override {
    now_ = 0;
    soundSamples_ = 0;
    PushKeys(0);
    return {};
  }

  std::int64_t Now() override { return now_; }
  void SleepUntil(std::int64_t deadline) override {
    // The clock does not go back for a deadline already past.
    if (deadline <= now_) return;
    PullSound(deadline, 1'000'000'000);
    now_ = deadline;
  }

  void Latch(const LatchedFrame& frame) override {
    // Ahead of the end's test, so the sound up to this tick is handed over even when the run ends
    // here.
    PullSound(frame.tick * TickPeriodNumerator, TickPeriodDenominator);
    if (options_.end && frame.tick > options_.end->lastTick) ExitProgram(options_.end->status);
    PushKeys(frame.tick);
    if (options_.onLatch) options_.onLatch(frame);
  }

  void Announce(std::int64_t tick, std::int64_t milliseconds, std::string_view mark) override {
    if (options_.onMark) options_.onMark(tick, milliseconds, mark);
  }

  void StartSound(int rate, SoundSource source) override {
    soundRate_ = rate;
    source_ = source;
  }
  void StopSound() override { source_ = {}; }

 private:
  void PushKeys(std::int64_t tick) {
    auto [first, last] = options_.keys.equal_range(tick);
    for (auto it = first; it != last; ++it) KeyboardPush(it->second);
  }

  // Mixes the samples up to floor(rate x seconds), seconds = numerator / denominator since the
  // window opened; the tick formula and the nanosecond clock may differ by one sample.
  void PullSound(std::int64_t numerator, std::int64_t denominator) {
    if (!options_.onSound || !source_) return;
    // Taken from the whole time, so rounding does not add up: at 44100 samples a second tick 1
    // asks for 629 in all and tick 3 for 1887.
    std::int64_t target = soundRate_ * numerator / denominator;
    // This also absorbs the odd sample between the two clocks: a total already reached mixes
    // nothing.
    if (target <= soundSamples_) return;
    sound_.resize(static_cast<std::size_t>(target - soundSamples_));
    source_(sound_);
    soundSamples_ = target;
    options_.onSound(soundRate_, sound_);
  }

  VirtualOptions options_;
  std::int64_t now_ = 0;
  std::int64_t soundSamples_ = 0;
  // Used again for each block, so onSound's span holds good only during the call.
  std::vector<std::int16_t> sound_;
  int soundRate_ = 0;
  SoundSource source_;
};

}  // namespace

std::unique_ptr<Backend> MakeVirtualBackend(VirtualOptions options) {
  return std::make_unique<VirtualBackend>(std::move(options));
}
