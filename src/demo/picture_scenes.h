#pragma once
#include <cstdint>

#include "setup/assets.h"

// The window the picture is shown in: page columns 97..264, rows 15..154.
constexpr int WindowLeft = 97;
constexpr int WindowRight = 264;
constexpr int WindowTop = 15;
constexpr int WindowBottom = 154;

// The picture's outline colour, written into its outer rows and columns; also the seed colour.
constexpr std::uint8_t PictureFrameColour = 147;

// Picture pixel (px, py), row 0 being the top of the image.
inline std::uint8_t PicturePixel(int px, int py) { return Picture[px + PictureWidth * py]; }

// How the picture sits in the window.
enum class Placing { UpsideDown, Upright };

// The slide's offset in its frame: 0 at frame 18, 3 columns more each frame after.
constexpr int SlideOffset(int frame) { return 3 * frame - 54; }
// WorkPage = BackPage plus the relief, moved offset columns left; what would land on the bar
// (columns 0..41) is not drawn.
void DrawRelief(int offset, Placing placing);

// One settle frame over the window: each BackPage pixel a step nearer 40, and WorkPage the
// relief on it.
void SettleWindow();

// A true colour component c at step k (0..63) of the fade through grey to the negative.
constexpr int NegativeComponent(int c, int k) { return c + (32 - c) * k / 32; }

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

// The sweep's vertical wave at sweep position v; flat for v < 1.
int WaveDy(int v);
// The picture's columns on WorkPage for the sweep frame FrameCounter.
void DrawSweepColumns();
