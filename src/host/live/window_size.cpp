#include "host/live/window_size.h"

#include <algorithm>

Size FitWindow(int usableW, int usableH, Decorations around) {
  constexpr Size preferred{1280, 960};
  constexpr Size smallest{640, 480};
  int w = usableW - around.left - around.right;
  int h = usableH - around.top - around.bottom;
  if (w >= preferred.w && h >= preferred.h) return preferred;
  w = std::min(w, h * 4 / 3);
  w -= w % 4;
  if (w < smallest.w) return smallest;
  return {w, w * 3 / 4};
}

Point CentreWindow(int usableX, int usableY, int usableW, int usableH, Size inside,
                   Decorations around) {
  int outerW = inside.w + around.left + around.right;
  int outerH = inside.h + around.top + around.bottom;
  return {usableX + around.left + std::max(0, (usableW - outerW) / 2),
          usableY + around.top + std::max(0, (usableH - outerH) / 2)};
}
