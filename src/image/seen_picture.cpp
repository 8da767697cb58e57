/*
 * Renders the tick at its own size into a buffer big enough for either mode, then box-scales that
 * to the requested size.
 */
#include "image/seen_picture.h"

#include "image/box_scaler.h"
#include "image/tick_colours.h"

std::vector<std::uint8_t> SeenPicture(const LatchedFrame& frame, int width, int height) {
  std::vector<std::uint8_t> rgb(TextRgbBytes);
  TickColours tick = WriteRgb(frame, rgb);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3);
  BoxScaler(tick.width, tick.height, width, height).Scale(rgb.data(), out.data());
  return out;
}
