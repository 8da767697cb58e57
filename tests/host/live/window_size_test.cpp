#include "host/live/window_size.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(WindowSize, PrefersTheFullSizeElseTheLargest4To3ThatFitsWithItsDecorations) {
  struct Case {
    int usableW, usableH;
    Decorations around;
    Size fit;
  };
  for (const Case& c : std::vector<Case>{
           {1920, 1080, {30, 1, 1, 1}, {1280, 960}},
           {1282, 992, {30, 1, 1, 1}, {1280, 960}},
           {1366, 768, {0, 0, 0, 0}, {1024, 768}},
           {1366, 768, {29, 1, 1, 1}, {984, 738}},
           {1280, 1024, {30, 4, 4, 4}, {1272, 954}},
           {800, 600, {0, 0, 0, 0}, {800, 600}},
           {640, 400, {20, 0, 0, 0}, {640, 480}},
       }) {
    Size s = FitWindow(c.usableW, c.usableH, c.around);
    EXPECT_EQ(s.w, c.fit.w) << c.usableW << "x" << c.usableH;
    EXPECT_EQ(s.h, c.fit.h) << c.usableW << "x" << c.usableH;
    EXPECT_EQ(s.w * 3, s.h * 4);
  }
}

TEST(WindowSize, CentresTheFramedWindowInTheUsableArea) {
  Decorations around{29, 1, 1, 1};
  Point p = CentreWindow(0, 0, 1366, 768, {984, 738}, around);
  EXPECT_EQ(p.x, 1 + (1366 - 986) / 2);
  EXPECT_EQ(p.y, 29);
  Point big = CentreWindow(0, 24, 1366, 744, {1280, 960}, around);
  EXPECT_EQ(big.x, 1 + (1366 - 1282) / 2);
  EXPECT_EQ(big.y, 24 + 29);
}

}  // namespace
