#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "screen/pages.h"

// How glyph values 1..5 meet the page: first byte 0 adds 2v, 1 subtracts 4v, anything else
// paints byte v of the style.
using TextStyle = std::array<std::uint8_t, 5>;
constexpr TextStyle SubtractStyle{1, 1, 1, 1, 1};
constexpr TextStyle RampStyle{80, 84, 88, 92, 96};

// The glyph of a character, 0 for none (a space).
int GlyphNumber(char character);
// Draws the text with its top-left corner at (x, y), clipped to the page pixel by pixel.
void DrawText(std::string_view text, int x, int y, TextStyle style, Page page);

// A line of text that appears at frame from and flies along one axis, at flyBase + flyStep *
// frame, until it rests at rest from frame restFrom; along the other axis it stays at stay.
struct FlyingText {
  std::string_view text;
  int from;
  int flyBase;
  int flyStep;
  int rest;
  int restFrom;
  int stay;
};
constexpr int FlyingPosition(const FlyingText& line, int frame) {
  return frame < line.restFrom ? line.flyBase + line.flyStep * frame : line.rest;
}

enum class Orientation { AsStored, Mirrored, UpsideDown };
// Frame WalkerFrame with its top-left corner at (x0, y0), only in columns leftLimit..319.
void DrawWalker(Page page, int x0, int y0, Orientation orientation, int leftLimit);
// One or two frames on, at random.
void StepWalkerFrame();
void NextWalkerFrame();
