#pragma once
#include <cstdint>

#include "demo/scenes/picture_window.h"

// The ripple's sideways shift of row y and its vertical offset of column c, from the sums of
// two table entries.
constexpr int RippleRowShift(int sum, int y) { return 6 * sum / y; }
constexpr int RippleColumnOffset(int sum, int c) { return 4 * sum / c; }
// The rippled pixel whose source spot on the Screen is (x, y), unclipped: a spot past column
// 319 reads the row below.
std::uint8_t RippledPixel(int x, int y);
// The 166 column tables, each a block taken from the heap for good.
void BuildRippleColumns();
// One ripple frame's window on WorkPage, every pixel from a displaced spot of the Screen.
void RippleWindow();
