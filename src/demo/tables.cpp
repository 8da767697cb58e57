/*
 * Fills the palette and the lookup tables. InitTablesAndPalettes does the start-up part in a fixed
 * order, as later steps read or overwrite entries of earlier ones; the picture's palette and its
 * shade table are built by separate calls.
 */
#include "demo/tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "machine/random.h"
#include "screen/palette.h"

std::array<std::int16_t, 256> SineTable{};
std::array<std::int16_t, 256> CosineTable{};
std::array<std::uint8_t, 256> ShadeTable{};

void InitTablesAndPalettes() {
  int a = 14 + Random(14);
  int b = Random(14);
  for (int i = 1; i <= 31; ++i) SetPaletteEntry(Byte(i), Byte(a + i), Byte(b + i), Byte(i));
  int b2 = Random(14);
  int c = Random(28);
  for (int i = 0; i <= 31; ++i) SetPaletteEntry(Byte(32 + i), Byte(i), Byte(b2 + i), Byte(c + i));
  // Needs entry 63 from the loop above, since the ramp climbs from it.
  BrightenRamp();
  // Entry 0 gets the same colour as entry 48, where i is 16.
  SetPaletteEntry(0, 16, Byte(b2 + 16), Byte(c + 16));
  for (int i = 0; i < 256; ++i) {
    CosineTable[i] =
        static_cast<std::int16_t>(std::lround(-128.0 * std::cos(i * std::numbers::pi / 128)));
  }
  for (int i = 0; i < 256; ++i) {
    SineTable[i] =
        static_cast<std::int16_t>(std::lround(128.0 * std::sin(i * std::numbers::pi / 128)));
  }
  // Comes after BrightenRamp, which would otherwise overwrite these entries.
  SetFigureColours();
}

void BrightenRamp() {
  for (int i = 64; i <= 104; ++i) {
    std::uint8_t r, g, b;
    // Reads the entry the previous pass wrote: red is 31 at entry 63, 32 at 64, and stays 63 from
    // entry 95 on.
    GetPaletteEntry(Byte(i - 1), r, g, b);
    SetPaletteEntry(Byte(i), Byte(std::min(r + 1, 63)), Byte(std::min(g + 1, 63)),
                    Byte(std::min(b + 1, 63)));
  }
}

void SetFigureColours() {
  SetPaletteEntry(99, 0, 0, 0);
  SetPaletteEntry(100, 32, 16, 0);
  SetPaletteEntry(102, 8, 8, 48);
  SetPaletteEntry(103, 54, 54, 48);
  SetPaletteEntry(104, 63, 48, 40);
}

void SetPicturePalette() {
  for (int c = 105; c <= 255; ++c) {
    SetPaletteEntry(Byte(c), PictureRed(c), PictureGreen(c), PictureBlue(c));
  }
}

void BuildShadeTable() {
  ShadeTable.fill(0);
  for (int c = 105; c <= 255; ++c) {
    ShadeTable[c] = Byte((PictureRed(c) + PictureGreen(c) + PictureBlue(c)) / 5);
  }
}
