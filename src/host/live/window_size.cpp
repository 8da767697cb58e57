#include "host/live/window_size.h"

#include <algorithm>
#include <cstdint>

namespace {

// The largest 4:3 size within w by h, in steps of 4 columns, but never under 640x480.
Size Largest4To3(int w, int h) {
  constexpr Size smallest{640, 480};
  w = std::min(w, h * 4 / 3);
  // A width divisible by 4 makes the height exact: 1366 by 700 gives min(1366, 933) = 933, cut to
  // 932, so 932x699.
  w -= w % 4;
  // Testing the width is enough, since 640 or more gives a height of at least 480.
  if (w < smallest.w) return smallest;
  return {w, w * 3 / 4};
}

}  // namespace

Size FitWindow(int usableW, int usableH, Decorations around, double scale) {
  constexpr Size unscaled{1280, 960};
  int w = usableW - around.left - around.right;
  int h = usableH - around.top - around.bottom;
  // In steps of 4 columns, so that it stays 4:3 exactly; a scale past any desktop's is a
  // desktop's size too large.
  double wanted = unscaled.w * (scale > 1 ? std::min(scale, 16.0) : 1.0);
  int preferredW = static_cast<int>(wanted + 0.5);
  preferredW -= preferredW % 4;
  Size preferred{preferredW, preferredW * 3 / 4};
  if (w >= preferred.w && h >= preferred.h) return preferred;
  return Largest4To3(w, h);
}

Size ClampWindow(Size asked, int usableW, int usableH, Decorations around) {
  int w = usableW - around.left - around.right;
  int h = usableH - around.top - around.bottom;
  // A size that fits is kept in whatever shape it has; 4:3 is imposed only when it must shrink.
  if (asked.w <= w && asked.h <= h) return asked;
  return Largest4To3(std::min(w, asked.w), std::min(h, asked.h));
}

bool FitsOnOneOf(std::span<const Area> usable, Point at, Size inside, Decorations around) {
  // In 64 bits: a remembered place may be far off any desktop.
  std::int64_t left = std::int64_t{at.x} - around.left;
  std::int64_t top = std::int64_t{at.y} - around.top;
  std::int64_t right = std::int64_t{at.x} + inside.w + around.right;
  std::int64_t bottom = std::int64_t{at.y} + inside.h + around.bottom;
  for (const Area& a : usable) {
    if (left >= a.x && top >= a.y && right <= std::int64_t{a.x} + a.w &&
        bottom <= std::int64_t{a.y} + a.h) {
      return true;
    }
  }
  return false;
}

Point CentreWindow(int usableX, int usableY, int usableW, int usableH, Size inside,
                   Decorations around) {
  int outerW = inside.w + around.left + around.right;
  int outerH = inside.h + around.top + around.bottom;
  return {usableX + around.left + std::max(0, (usableW - outerW) / 2),
          usableY + around.top + std::max(0, (usableH - outerH) / 2)};
}
