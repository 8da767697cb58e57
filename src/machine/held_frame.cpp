/*
 * Keeps a copy of a latched tick and tells whether another tick would look the same.
 */
#include "machine/held_frame.h"

#include <cstring>

#include "machine/text_render.h"

void HeldFrame::Keep(const LatchedFrame& frame) {
  tick = frame.tick;
  textMode = frame.textMode;
  if (frame.textMode) {
    text = *frame.text;
  } else {
    std::memcpy(pixels.data(), frame.pixels, ScreenBytes);
    palette = *frame.palette;
  }
  ++generation;
}

bool HeldFrame::LooksLike(const LatchedFrame& frame) const {
  // The modes must match first, since Keep leaves the other mode's fields stale.
  if (generation == 0 || frame.textMode != textMode) return false;
  if (frame.textMode) {
    // Ticks 3 and 15 share a blink phase, 15 and 16 do not.
    return CursorShown(frame.tick) == CursorShown(tick) &&
           std::memcmp(&text, frame.text, sizeof(TextScreen)) == 0;
  }
  return std::memcmp(pixels.data(), frame.pixels, ScreenBytes) == 0 && palette == *frame.palette;
}
