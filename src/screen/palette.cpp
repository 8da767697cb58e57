/*
 * Reads and writes colours in the display's palette, three consecutive bytes per index, so index 2
 * uses bytes 6 to 8; writing keeps six bits, so 64 becomes 0.
 */
#include "screen/palette.h"

#include "machine/display.h"

void SetPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  Palette& palette = DisplayPalette();
  palette[3 * index] = red & 63;
  palette[3 * index + 1] = green & 63;
  palette[3 * index + 2] = blue & 63;
}

void GetPaletteEntry(std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
                     std::uint8_t& blue) {
  const Palette& palette = DisplayPalette();
  red = palette[3 * index];
  green = palette[3 * index + 1];
  blue = palette[3 * index + 2];
}
