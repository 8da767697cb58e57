/*
 * Holds what the display shows: the colour indices, the palette, the text screen and the mode.
 * Callers draw straight into these buffers through the accessors, and the clock hands the same
 * buffers to the backend when it latches a tick. Both mode switches therefore service the clock
 * before they change the picture, so that ticks already due are latched with the old one. The
 * first graphics switch also opens the window and starts the clock.
 */
#include "machine/display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/exit.h"
#include "machine/keyboard.h"
#include "machine/timeline.h"

namespace {

std::array<std::uint8_t, ScreenBytes> screen{};
Palette palette{};
TextScreen text{};
bool textMode = true;
bool windowOpen = false;

}  // namespace

std::uint8_t* DisplayScreen() { return screen.data(); }
Palette& DisplayPalette() { return palette; }
bool DisplayInTextMode() { return textMode; }
const TextScreen& DisplayText() { return text; }

void DisplayGraphicsMode() {
  if (!windowOpen) {
    std::string failure = CurrentBackend().OpenWindow();
    if (!failure.empty()) {
      ReportNoWindow(failure);
      ExitProgram(1);
    }
    // ResetDisplay closes the window only when this is set, so a failed open leaves it nothing to
    // close.
    windowOpen = true;
    StartDisplayClock();
  }
  ServiceClock();
  textMode = false;
  screen.fill(0);
  palette = DefaultPalette();
}

void ReportNoWindow(const std::string& why) {
  std::fprintf(stderr,
               "quimbarone: cannot open a window: %s; quimbarone-capture renders without a "
               "display\n",
               why.c_str());
  std::fflush(stderr);
}

void DisplayTextMode() {
  ServiceClock();
  textMode = true;
  text.cells.fill(' ');
  text.cursorRow = 0;
  text.cursorColumn = 0;
  Announce("text-mode");
}

void TextWrite(std::string_view line) {
  for (char c : line) {
    // The wrap waits for the next character: a line that exactly fills the row leaves the cursor
    // one past the last column, and a TextLineEnd after it moves down one row, not two.
    if (text.cursorColumn >= TextColumns) TextLineEnd();
    text.cells[text.cursorRow * TextColumns + text.cursorColumn] = static_cast<std::uint8_t>(c);
    ++text.cursorColumn;
  }
}

void TextLineEnd() {
  text.cursorColumn = 0;
  if (text.cursorRow < TextRows - 1) {
    ++text.cursorRow;
    return;
  }
  // On the last row the cursor stays and the text scrolls up instead. Source and target overlap,
  // which memmove allows and memcpy does not.
  std::memmove(text.cells.data(), text.cells.data() + TextColumns, TextColumns * (TextRows - 1));
  std::fill(text.cells.end() - TextColumns, text.cells.end(), ' ');
}

void TextSetCursor(int row, int column) {
  text.cursorRow = std::clamp(row, 0, TextRows - 1);
  text.cursorColumn = std::clamp(column, 0, TextColumns - 1);
}

void ResetDisplay() {
  // The clock stops first, so that ServiceClock no longer asks the backend for the time or latches
  // ticks once the window is closed.
  StopDisplayClock();
  if (windowOpen) CurrentBackend().CloseWindow();
  windowOpen = false;
  KeyboardReset();
  textMode = true;
  screen.fill(0);
  palette = DefaultPalette();
  text.cells.fill(' ');
  text.cursorRow = text.cursorColumn = 0;
}

Palette DefaultPalette() {
  Palette p{};
  auto set = [&p](int i, int r, int g, int b) {
    p[3 * i] = static_cast<std::uint8_t>(r);
    p[3 * i + 1] = static_cast<std::uint8_t>(g);
    p[3 * i + 2] = static_cast<std::uint8_t>(b);
  };
  // The sixteen text colours.
  constexpr int low[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                              {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                              {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                              {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) set(i, low[i][0], low[i][1], low[i][2]);
  // A grey ramp.
  constexpr int grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) set(16 + i, grey[i], grey[i], grey[i]);
  // Nine hue circles of 24: three brightnesses, each at three saturations.
  constexpr int levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // For each of the 24 hues, the level index of red, green and blue.
  constexpr int hue[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3},
                              {4, 0, 2}, {4, 0, 1}, {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0},
                              {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0}, {0, 4, 0}, {0, 4, 1},
                              {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
  // Block 1, hue 2 is entry 32 + 24 + 2 = 58: hue {2, 0, 4} picks 47, 31 and 63 from the second
  // row of levels. The last entry set is 32 + 24 x 8 + 23 = 247.
  for (int block = 0; block < 9; ++block) {
    for (int h = 0; h < 24; ++h) {
      set(32 + 24 * block + h, levels[block][hue[h][0]], levels[block][hue[h][1]],
          levels[block][hue[h][2]]);
    }
  }
  // Entries 248..255 stay black.
  return p;
}
