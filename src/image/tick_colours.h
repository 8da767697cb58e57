#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/backend.h"
#include "machine/held_frame.h"
#include "machine/text_render.h"

// The room a text screen's RGB takes.
constexpr std::size_t TextRgbBytes = std::size_t{TextPixelWidth} * TextPixelHeight * 3;

// The colours a tick shows, as every picture of it is made: in graphics mode the 320x200 colour
// indices and the 256 colours of the palette in 8 bits, in text mode the 720x400 text screen with
// the tick's cursor, 3 bytes of RGB a pixel. Each picture puts them in its own pixel format.
struct TickColours {
  bool textMode;
  int width;
  int height;
  std::span<const std::uint8_t> indices;  // in graphics mode
  std::array<std::uint8_t, 768> colours;  // in graphics mode: red, green, blue per entry
  std::span<const std::uint8_t> rgb;      // in text mode
};

// A text screen is rendered into textRgb (TextRgbBytes, only in text mode), which the result
// points into, as it points into the frame's pixels in graphics mode.
TickColours ColoursOf(const LatchedFrame& frame, std::span<std::uint8_t> textRgb);
TickColours ColoursOf(const HeldFrame& frame, std::span<std::uint8_t> textRgb);

// The tick's picture in rgb (TextRgbBytes), 3 bytes a pixel, with its colours as ColoursOf gives
// them.
TickColours WriteRgb(const LatchedFrame& frame, std::span<std::uint8_t> rgb);
TickColours WriteRgb(const HeldFrame& frame, std::span<std::uint8_t> rgb);
