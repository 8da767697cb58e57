#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// What the stand-in for the VGA adapter holds: the Screen's 64,000 bytes, the 6-bit palette and
// the 80x25 text screen, how its colours are shown, and the memory itself, which the display
// clock latches at every tick. The mode switch that changes it and drives the backend is
// display.h's (display.cpp keeps both).
constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 200;
constexpr int ScreenBytes = ScreenWidth * ScreenHeight;
constexpr int TextColumns = 80;
constexpr int TextRows = 25;

using Palette = std::array<std::uint8_t, 768>;  // red, green, blue per entry, 0..63 each

struct TextScreen {
  std::array<std::uint8_t, TextColumns * TextRows> cells;
  int cursorRow;  // from 0
  int cursorColumn;
};

std::uint8_t* DisplayScreen();
Palette& DisplayPalette();
const TextScreen& DisplayText();
bool DisplayInTextMode();

// A 6-bit component as the display shows it in 8 bits: 0 -> 0, 63 -> 255.
constexpr std::uint8_t ExpandComponent(std::uint8_t v) {
  return static_cast<std::uint8_t>((v * 255 + 31) / 63);
}

// The whole palette as the display shows it: 8-bit red, green, blue per entry.
constexpr std::array<std::uint8_t, 768> ExpandPalette(const Palette& palette) {
  std::array<std::uint8_t, 768> expanded{};
  for (std::size_t i = 0; i < expanded.size(); ++i) expanded[i] = ExpandComponent(palette[i]);
  return expanded;
}
