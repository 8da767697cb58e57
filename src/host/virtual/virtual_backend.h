#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "machine/backend.h"

// Where a recorded run ended by itself or was ended (its window closed, a signal): its last tick
// and its status.
struct RunEnd {
  std::int64_t lastTick = 0;
  int status = 0;
};

// The same machine on a clock that jumps instantly: a whole run takes a moment and, with a
// fixed seed, is the same every time.
struct VirtualOptions {
  std::uint64_t seed = 1;
  // Key codes put in the buffer when the tick is latched (tick 0: when the window opens).
  std::multimap<std::int64_t, std::vector<std::uint8_t>> keys;
  // A replay's end: the run ends with its status where it would latch a later tick.
  std::optional<RunEnd> end;
  std::function<void(const LatchedFrame&)> onLatch;
  std::function<void(std::int64_t tick, std::int64_t milliseconds, std::string_view mark)> onMark;
  // The music as mixed, in step with the clock: tick n spans the samples from
  // floor(n x rate x 1796 / 125875) on. Without it nothing is mixed.
  std::function<void(int rate, std::span<const std::int16_t> samples)> onSound;
};

std::unique_ptr<Backend> MakeVirtualBackend(VirtualOptions options);
