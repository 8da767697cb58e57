#include "host/live/window_size.h"

#include <algorithm>

namespace {

// The largest 4:3 size within w by h, in steps of 4 columns, but never under 640x480.
Size Largest4To3(int w, int h) {
  constexpr Size smallest{640, 480};
  w = std::min(w, h * 4 / 3);
  w -= w % 4;
  if (w < smallest.w) return smallest;
  return {w, w * 3 / 4};
}

}  // namespace

Size FitWindow(int usableW, int usableH, Decorations around) {
  constexpr Size preferred{1280, 960};
  int w = usableW - around.left - around.right;
  int h = usableH - around.top - around.bottom;
  if (w >= preferred.w && h >= preferred.h) return preferred;
  return Largest4To3(w, h);
}

Size ClampWindow(Size asked, int usableW, int usableH, Decorations around) {
  int w = usableW - around.left - around.right;
  int h = usableH - around.top - around.bottom;
  if (asked.w <= w && asked.h <= h) return asked;
  return Largest4To3(std::min(w, asked.w), std::min(h, asked.h));
}

Point CentreWindow(int usableX, int usableY, int usableW, int usableH, Size inside,
                   Decorations around) {
  int outerW = inside.w + around.left + around.right;
  int outerH = inside.h + around.top + around.bottom;
  return {usableX + around.left + std::max(0, (usableW - outerW) / 2),
          usableY + around.top + std::max(0, (usableH - outerH) / 2)};
}
