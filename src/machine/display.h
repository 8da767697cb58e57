#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The stand-in for the VGA adapter: the Screen's 64,000 bytes, the 6-bit palette and the
// 80x25 text screen. What the viewer sees is latched from these at every display tick.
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

// The graphics-mode switch; the first one opens the window and starts the display clock.
// Like the adapter's mode set it clears the Screen and loads the default palette.
void DisplayGraphicsMode();
void DisplayTextMode();
// The one line on stderr when the window cannot open, and why.
void ReportNoWindow(const std::string& why);
bool DisplayInTextMode();
// Closes the window and forgets the clock, the display and the keys: the end of a run.
void ResetDisplay();

// Text output at the cursor; a line end moves the cursor to column 0 of the next row.
void TextWrite(std::string_view text);
void TextLineEnd();
void TextSetCursor(int row, int column);  // from 0
const TextScreen& DisplayText();

// The palette the adapter loads with the 320x200x256 mode.
Palette DefaultPalette();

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
