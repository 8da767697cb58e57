/*
 * A backend with no window and no real waiting: its clock is a number that SleepUntil moves
 * straight to the deadline. Scripted keys enter the keyboard when the window opens, for tick 0,
 * and then at each latched tick. Frames and events leave through callbacks, which may be unset.
 */
#include "platform/virtual_backend.h"

#include <algorithm>

#include "platform/keyboard.h"

namespace {

class VirtualBackend : public Backend {
 public:
  explicit VirtualBackend(VirtualOptions options) : options_(std::move(options)) {}

  std::uint64_t Seed() override { return options_.seed; }

  std::string OpenWindow() override {
    now_ = 0;
    PushKeys(0);
    return {};
  }

  void CloseWindow() override {}
  std::int64_t Now() override { return now_; }
  // The maximum keeps time from running backwards: at 50, a deadline of 30 leaves 50.
  void SleepUntil(std::int64_t deadline) override { now_ = std::max(now_, deadline); }

  void Latch(const LatchedFrame& frame) override {
    PushKeys(frame.tick);
    if (options_.onLatch) options_.onLatch(frame);
  }

  void Pump() override {}

  void Announce(std::int64_t tick, std::int64_t milliseconds, std::string_view event) override {
    if (options_.onEvent) options_.onEvent(tick, milliseconds, event);
  }

 private:
  void PushKeys(std::int64_t tick) {
    // A tick without keys gives an empty range, so nothing is pushed.
    auto [first, last] = options_.keys.equal_range(tick);
    for (auto it = first; it != last; ++it) {
      const std::vector<std::uint8_t>& codes = it->second;
      if (codes.size() == 1) KeyboardPush({codes[0]});
      if (codes.size() == 2) KeyboardPush({codes[0], codes[1]});
    }
  }

  VirtualOptions options_;
  std::int64_t now_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeVirtualBackend(VirtualOptions options) {
  return std::make_unique<VirtualBackend>(std::move(options));
}
