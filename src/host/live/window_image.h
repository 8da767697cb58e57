#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "image/tick_colours.h"
#include "machine/held_frame.h"

// The window's copy of a tick, in the 0x00RRGGBB pixels its texture takes. Under the palette it
// converted last, a graphics tick converts only the rows that changed: most ticks change few.
class WindowImage {
 public:
  void Convert(const HeldFrame& frame);

  const std::uint32_t* Pixels() const { return pixels_.data(); }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  std::vector<std::uint32_t> pixels_ =
      std::vector<std::uint32_t>(std::size_t{TextPixelWidth} * TextPixelHeight);
  std::vector<std::uint8_t> textRgb_ = std::vector<std::uint8_t>(TextRgbBytes);
  int width_ = ScreenWidth;  // black until the first tick
  int height_ = ScreenHeight;
  // The graphics tick that pixels_ holds, and its colours; a text tick leaves it invalid.
  bool rowsValid_ = false;
  std::array<std::uint8_t, ScreenBytes> rows_{};
  std::array<std::uint8_t, 768> colours_{};
  std::array<std::uint32_t, 256> packed_{};
};
