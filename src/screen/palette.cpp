#include "screen/palette.h"

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"

std::uint8_t LastKey = 255;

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

void WaitRetrace() { AwaitNextTick(); }

void PollKey() {
  LastKey = 255;
  if (KeyWaiting()) LastKey = ReadKey();
}

void FlushKeys() {
  do {
    PollKey();
  } while (LastKey != 255);
}
