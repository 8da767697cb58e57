#pragma once
#include <cstdint>

#include "screen/pages.h"

// A line from the first point towards the second, both ends included; the exact pixels
// depend on the direction.
void DrawLine(int x1, int y1, int x2, int y2, std::uint8_t colour, Page page);
// The rectangle's outline: left, top, bottom, then right edge.
void DrawFrame(int x1, int y1, int x2, int y2, std::uint8_t colour, Page page);
// Rows y1..y2, columns x1..x2, each row one run of bytes (a run past column 319 wraps).
void FillBlock(int x1, int y1, int x2, int y2, std::uint8_t colour, Page page);
