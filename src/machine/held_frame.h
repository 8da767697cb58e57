#pragma once
#include <array>
#include <cstdint>

#include "machine/backend.h"
#include "machine/display_memory.h"

// A latched tick kept past its Latch call by whoever shows or records it.
struct HeldFrame {
  std::int64_t tick = 0;
  bool textMode = false;
  // In graphics mode; what a text-mode tick leaves here is stale.
  std::array<std::uint8_t, ScreenBytes> pixels{};
  Palette palette{};
  // In text mode.
  TextScreen text{};
  // Counts the ticks held, 0 before the first: a reader that notes the generation it has shown
  // knows whether a copy of this holds a tick it has not.
  std::uint64_t generation = 0;

  // Copies the tick in.
  void Keep(const LatchedFrame& frame);
  // Whether frame would show just what the held tick shows: the same picture and palette, or
  // the same text with the cursor in the same phase of its blink. False before the first.
  bool LooksLike(const LatchedFrame& frame) const;
};
