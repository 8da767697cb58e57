/*
 * Turns a held frame into packed pixels, through a table of the palette for graphics and straight
 * from RGB bytes for text.
 */
#include "host/live/window_image.h"

#include <cstring>

namespace {

std::uint32_t Packed(const std::uint8_t* rgb) {
  return std::uint32_t{rgb[0]} << 16 | std::uint32_t{rgb[1]} << 8 | rgb[2];
}

}  // namespace

void WindowImage::Convert(const HeldFrame& frame) {
  TickColours tick = ColoursOf(frame, textRgb_);
  width_ = tick.width;
  height_ = tick.height;
  if (tick.textMode) {
    for (std::size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = Packed(&tick.rgb[3 * i]);
    // pixels_ no longer matches rows_, so the next graphics tick has to convert every row.
    rowsValid_ = false;
    return;
  }
  bool all = !rowsValid_ || tick.colours != colours_;
  if (all) {
    for (int i = 0; i < 256; ++i) packed_[i] = Packed(&tick.colours[3 * i]);
    colours_ = tick.colours;
  }
  for (int y = 0; y < ScreenHeight; ++y) {
    const std::uint8_t* in = &tick.indices[y * ScreenWidth];
    std::uint8_t* was = &rows_[y * ScreenWidth];
    // Under an unchanged palette, an equal row of indices means that its pixels are still right.
    if (!all && std::memcmp(in, was, ScreenWidth) == 0) continue;
    std::memcpy(was, in, ScreenWidth);
    std::uint32_t* out = &pixels_[y * ScreenWidth];
    for (int x = 0; x < ScreenWidth; ++x) out[x] = packed_[in[x]];
  }
  rowsValid_ = true;
}
