/*
 * Draws straight into a page's bytes without clipping. Lines advance one pixel at a time, a frame
 * is four such lines, and a block is filled row by row.
 */
#include "screen/draw.h"

#include <cstdlib>
#include <cstring>

namespace {

int Sign(double value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

}  // namespace

void DrawLine(int x1, int y1, int x2, int y2, std::uint8_t colour, Page page) {
  int dx = x2 - x1;
  int dy = y2 - y1;
  int diagonalX = Sign(dx);
  int diagonalY = Sign(dy);
  int straightX = 0;
  int straightY = diagonalY;
  int longSide = std::abs(dy);
  int shortSide = std::abs(dx);
  // On a tie the vertical branch stays, but then both sides are equal and every step is diagonal.
  if (std::abs(dx) > std::abs(dy)) {
    straightX = diagonalX;
    straightY = 0;
    longSide = std::abs(dx);
    shortSide = std::abs(dy);
  }
  // Starting at half centres the steps: (0,0) to (4,2) starts at 2 and plots (0,0), (1,1), (2,1),
  // (3,2), (4,2).
  int accumulator = longSide / 2;
  int x = x1;
  int y = y1;
  for (int i = 0; i <= longSide; ++i) {
    PutPixel(x, y, colour, page);
    accumulator += shortSide;
    if (accumulator >= longSide) {
      accumulator -= longSide;
      x += diagonalX;
      y += diagonalY;
    } else {
      x += straightX;
      y += straightY;
    }
  }
}

void DrawFrame(int x1, int y1, int x2, int y2, std::uint8_t colour, Page page) {
  DrawLine(x1, y1, x1, y2, colour, page);
  DrawLine(x1, y1, x2, y1, colour, page);
  DrawLine(x1, y2, x2, y2, colour, page);
  DrawLine(x2, y1, x2, y2, colour, page);
}

void FillBlock(int x1, int y1, int x2, int y2, std::uint8_t colour, Page page) {
  int width = x2 - x1 + 1;
  for (int y = y1; y <= y2; ++y) std::memset(page + RowOffsetTable[y] + x1, colour, width);
}
