/*
 * Checks the arithmetic that sizes and places a 4:3 window in a desktop's usable area, without
 * opening one. Sizes and places are those of the window's inside, so the decorations around it,
 * given from the top, count against the area in each check. The calls take all they need as
 * arguments and the tests share no state, so a row can be added anywhere.
 */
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
  // With {29, 1, 1, 1} in 1366x768, 768 - 30 leaves 738 lines, hence 984 wide; in 1280x1024 the
  // width binds, 1280 - 8 = 1272. The last row is the floor: 640x480, though 400 lines cannot hold
  // it.
  for (const Case& c : std::vector<Case>{
           {1920, 1080, {30, 1, 1, 1}, {1280, 960}},
           {1282, 992, {30, 1, 1, 1}, {1280, 960}},
           {1366, 768, {0, 0, 0, 0}, {1024, 768}},
           {1366, 768, {29, 1, 1, 1}, {984, 738}},
           {1280, 1024, {30, 4, 4, 4}, {1272, 954}},
           {800, 600, {0, 0, 0, 0}, {800, 600}},
           {640, 400, {20, 0, 0, 0}, {640, 480}},
       }) {
    Size s = FitWindow(c.usableW, c.usableH, c.around, 1);
    EXPECT_EQ(s.w, c.fit.w) << c.usableW << "x" << c.usableH;
    EXPECT_EQ(s.h, c.fit.h) << c.usableW << "x" << c.usableH;
    EXPECT_EQ(s.w * 3, s.h * 4);
  }
}

// At the desktop's scale factor: twice the size at 200 % where that fits, else as large as fits;
// never smaller than at 100 %.
TEST(WindowSize, FollowsTheDesktopsScaleFactorWhereItFits) {
  struct Case {
    int usableW, usableH;
    double scale;
    Size fit;
  };
  // Sizes go in steps of 4 by 3: 1280 * 1.6354 is 2093.3, cut to 2092x1569, and 1440 - 31 = 1409
  // lines hold 469 steps, 1876x1407.
  for (const Case& c : std::vector<Case>{
           {3840, 2160, 2, {2560, 1920}},
           {3840, 2160, 1.25, {1600, 1200}},
           {3840, 2160, 1.5, {1920, 1440}},
           {2880, 1800, 1.6354, {2092, 1569}},
           {2560, 1440, 2, {1876, 1407}},
           {1920, 1080, 1.5, {1396, 1047}},
           {1920, 1080, 0.75, {1280, 960}},
           {7680, 4320, 1e9, {5716, 4287}},
       }) {
    Size s = FitWindow(c.usableW, c.usableH, {30, 1, 1, 1}, c.scale);
    EXPECT_EQ(s.w, c.fit.w) << c.usableW << "x" << c.usableH << " at " << c.scale;
    EXPECT_EQ(s.h, c.fit.h) << c.usableW << "x" << c.usableH << " at " << c.scale;
  }
}

TEST(WindowSize, KeepsTheSizeAskedForWhereItFitsElseTheLargest4To3NoLargerThanAsked) {
  struct Case {
    Size asked;
    int usableW, usableH;
    Decorations around;
    Size clamped;
  };
  // A size that fits is kept even if it is not 4:3: 1000x600 framed is just 1002x631. For 2000x500
  // the asked height binds, at 166 steps of 3 lines.
  for (const Case& c : std::vector<Case>{
           {{800, 600}, 1920, 1080, {30, 1, 1, 1}, {800, 600}},
           {{1000, 600}, 1002, 631, {30, 1, 1, 1}, {1000, 600}},
           {{4000, 3000}, 1024, 600, {30, 1, 1, 1}, {756, 567}},
           {{1000, 600}, 1000, 630, {30, 1, 1, 1}, {796, 597}},
           {{2000, 500}, 1920, 1080, {0, 0, 0, 0}, {664, 498}},
           {{4000, 3000}, 640, 400, {20, 0, 0, 0}, {640, 480}},
       }) {
    Size s = ClampWindow(c.asked, c.usableW, c.usableH, c.around);
    EXPECT_EQ(s.w, c.clamped.w) << c.asked.w << "x" << c.asked.h << " on " << c.usableW;
    EXPECT_EQ(s.h, c.clamped.h) << c.asked.w << "x" << c.asked.h << " on " << c.usableW;
  }
}

TEST(WindowSize, CentresTheFramedWindowInTheUsableArea) {
  Decorations around{29, 1, 1, 1};
  Point p = CentreWindow(0, 0, 1366, 768, {984, 738}, around);
  EXPECT_EQ(p.x, 1 + (1366 - 986) / 2);
  EXPECT_EQ(p.y, 29);
  // Framed, this is 990 high in 744 lines, so the frame's top is held at the area's top instead of
  // centred above it.
  Point big = CentreWindow(0, 24, 1366, 744, {1280, 960}, around);
  EXPECT_EQ(big.x, 1 + (1366 - 1282) / 2);
  EXPECT_EQ(big.y, 24 + 29);
}

// A remembered place counts only while the window, frame and all, is on one display.
TEST(WindowSize, ARememberedPlaceFitsOnlyWithinOneDisplay) {
  const std::vector<Area> two{{0, 0, 1920, 1050}, {1920, 0, 1366, 768}};
  Decorations around{29, 1, 1, 1};
  struct Case {
    Point at;
    Size inside;
    bool fits;
  };
  // The frame may touch the edge: from 639 it ends at 639 + 1280 + 1 = 1920, from 640 one pixel
  // past it. In the last row the place plus the size exceeds a 32-bit int.
  for (const Case& c : std::vector<Case>{
           {{1, 29}, {1280, 960}, true},
           {{0, 29}, {1280, 960}, false},
           {{1, 28}, {1280, 960}, false},
           {{639, 89}, {1280, 960}, true},
           {{640, 89}, {1280, 960}, false},
           {{1921, 29}, {1024, 738}, true},
           {{1800, 100}, {800, 600}, false},
           {{-1487, -1180}, {800, 600}, false},
           {{2147483000, 2147483000}, {16384, 16384}, false},
       }) {
    EXPECT_EQ(FitsOnOneOf(two, c.at, c.inside, around), c.fits) << c.at.x << "," << c.at.y;
  }
  EXPECT_FALSE(FitsOnOneOf({}, {1, 29}, {640, 480}, around)) << "no display known";
}

}  // namespace
