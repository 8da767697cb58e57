#include "demo/scenes/wipes.h"

#include <cstdint>

#include "demo/scenes.h"
#include "screen/pages.h"

namespace {

// 28 frames, s = 4 .. 112. No retrace wait: each copy to the Screen is shown at its own tick.
void CornerWipe(Corner corner, bool skipBlack) {
  for (int k = 1; k <= 28; ++k) {
    FoldCorner(corner, 4 * k, skipBlack);
    CopyPage(WorkPage, Screen);
  }
}

}  // namespace

void FoldCorner(Corner corner, int s, bool skipBlack) {
  auto x = [corner](int u) { return corner.x0 + corner.dx * u; };
  auto y = [corner](int v) { return corner.y0 + corner.dy * v; };
  for (int a = 0; a < s; ++a) {
    for (int b = 0; b < s - a; ++b) {
      std::uint8_t c = GetPixel(x(b), y(a), BackPage);
      if (!skipBlack || c != 0) PutPixel(x(s - a), y(s - b), c, WorkPage);
      PutPixel(x(a), y(b), 0, WorkPage);
    }
  }
}

void FoldRowBands(int s) {
  for (int x = 0; x <= 319; ++x) {
    for (int y = 0; y <= s; ++y) {
      std::uint8_t c = GetPixel(x, y, BackPage);
      if (c != 0) PutPixel(x, 2 * s - y, c, WorkPage);
      PutPixel(x, y, 0, WorkPage);
      c = GetPixel(x, 199 - y, BackPage);
      if (c != 0) PutPixel(x, 199 - 2 * s + y, c, WorkPage);
      PutPixel(x, 199 - y, 0, WorkPage);
    }
  }
}

void FoldColumnBands(int s) {
  for (int y = 50; y <= 149; ++y) {
    for (int x = 0; x <= s; ++x) {
      std::uint8_t c = GetPixel(x, y, BackPage);
      if (c != 0) PutPixel(2 * s - x, y, c, WorkPage);
      PutPixel(x, y, 0, WorkPage);
      c = GetPixel(319 - x, y, BackPage);
      if (c != 0) PutPixel(319 - 2 * s + x, y, c, WorkPage);
      PutPixel(319 - x, y, 0, WorkPage);
    }
  }
}

void PlayWipes() {
  // WorkPage is never reset: every frame folds over the one before. BackPage, the source, is
  // brought up to date between the wipes.
  CornerWipe(TopLeft, false);
  CornerWipe(BottomRight, false);
  CopyPage(Screen, BackPage);
  CornerWipe(TopRight, true);
  CornerWipe(BottomLeft, true);
  CopyPage(Screen, BackPage);
  for (int k = 1; k <= 16; ++k) {
    FoldRowBands(4 * k);
    CopyPage(WorkPage, Screen);
  }
  CopyPage(Screen, BackPage);
  for (int k = 1; k <= 24; ++k) {
    FoldColumnBands(4 * k);
    CopyPage(WorkPage, Screen);
  }
  CopyPage(Screen, BackPage);
}
