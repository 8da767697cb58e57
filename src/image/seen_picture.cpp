#include "image/seen_picture.h"

#include <array>

#include "image/box_scaler.h"
#include "machine/text_render.h"

std::vector<std::uint8_t> SeenPicture(const LatchedFrame& frame, int width, int height) {
  std::vector<std::uint8_t> rgb;
  int sourceWidth = ScreenWidth, sourceHeight = ScreenHeight;
  if (frame.textMode) {
    sourceWidth = TextPixelWidth;
    sourceHeight = TextPixelHeight;
    rgb.resize(static_cast<std::size_t>(sourceWidth) * sourceHeight * 3);
    RenderTextScreen(*frame.text, frame.tick, rgb);
  } else {
    std::array<std::uint8_t, 768> colours = ExpandPalette(*frame.palette);
    rgb.resize(ScreenBytes * 3);
    for (int i = 0; i < ScreenBytes; ++i) {
      const std::uint8_t* entry = &colours[3 * frame.pixels[i]];
      for (int c = 0; c < 3; ++c) rgb[3 * i + c] = entry[c];
    }
  }
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3);
  BoxScaler(sourceWidth, sourceHeight, width, height).Scale(rgb.data(), out.data());
  return out;
}
