/*
 * Turns a latched or held tick into colours: text is rendered to RGB at once, while graphics stays
 * as indices plus an expanded palette until WriteRgb looks each pixel up.
 */
#include "image/tick_colours.h"

namespace {

// The result points into the held frame, so it serves only while that frame lives unchanged.
LatchedFrame LatchedOf(const HeldFrame& frame) {
  return {frame.tick, frame.textMode, frame.pixels.data(), &frame.palette, &frame.text};
}

}  // namespace

TickColours ColoursOf(const LatchedFrame& frame, std::span<std::uint8_t> textRgb) {
  if (frame.textMode) {
    std::span<std::uint8_t> rgb = textRgb.first(TextRgbBytes);
    RenderTextScreen(*frame.text, frame.tick, rgb);
    return {true, TextPixelWidth, TextPixelHeight, {}, {}, rgb};
  }
  return {
      false, ScreenWidth, ScreenHeight, {frame.pixels, ScreenBytes}, ExpandPalette(*frame.palette),
      {}};
}

TickColours ColoursOf(const HeldFrame& frame, std::span<std::uint8_t> textRgb) {
  return ColoursOf(LatchedOf(frame), textRgb);
}

TickColours WriteRgb(const LatchedFrame& frame, std::span<std::uint8_t> rgb) {
  TickColours tick = ColoursOf(frame, rgb);
  // ColoursOf has already rendered the text into rgb.
  if (tick.textMode) return tick;
  for (int i = 0; i < ScreenBytes; ++i) {
    // Index 2 takes bytes 6 to 8 of colours.
    const std::uint8_t* entry = &tick.colours[3 * tick.indices[i]];
    for (int c = 0; c < 3; ++c) rgb[3 * i + c] = entry[c];
  }
  return tick;
}

TickColours WriteRgb(const HeldFrame& frame, std::span<std::uint8_t> rgb) {
  return WriteRgb(LatchedOf(frame), rgb);
}
