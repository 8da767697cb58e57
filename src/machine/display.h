#pragma once
#include <string>
#include <string_view>

#include "machine/display_memory.h"

// The stand-in for the VGA adapter at work: the mode switch that opens the window through the
// backend, and text output.

// The graphics-mode switch; the first one opens the window and starts the display clock.
// Like the adapter's mode set it clears the Screen and loads the default palette.
void DisplayGraphicsMode();
void DisplayTextMode();
// The one line on stderr when the window cannot open, and why.
void ReportNoWindow(const std::string& why);
// Closes the window and forgets the clock, the display and the keys: the end of a run.
void ResetDisplay();

// Text output at the cursor; a line end moves the cursor to column 0 of the next row.
void TextWrite(std::string_view text);
void TextLineEnd();
void TextSetCursor(int row, int column);  // from 0

// The palette the adapter loads with the 320x200x256 mode.
Palette DefaultPalette();
