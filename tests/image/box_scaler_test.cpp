// A frame's picture (a video's, a screenshot's as seen): 4:3 between black bars at any frame
// size, scaled by area.
#include "image/box_scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BoxScaler, ThePictureIs4To3CentredBetweenBlackBarsWithEvenSides) {
  struct Case {
    int width, height;
    PictureArea area;
  };
  for (const Case& c : std::vector<Case>{
           {960, 720, {0, 0, 960, 720}},
           {2880, 2160, {0, 0, 2880, 2160}},
           {1920, 1080, {240, 0, 1440, 1080}},
           {1280, 720, {160, 0, 960, 720}},
           {1080, 1920, {0, 554, 1080, 810}},
           {1000, 700, {34, 0, 932, 700}},
           {640, 800, {0, 160, 640, 480}},
       }) {
    PictureArea a = PictureAreaIn(c.width, c.height);
    EXPECT_EQ(a.x, c.area.x) << c.width << "x" << c.height;
    EXPECT_EQ(a.y, c.area.y) << c.width << "x" << c.height;
    EXPECT_EQ(a.width, c.area.width) << c.width << "x" << c.height;
    EXPECT_EQ(a.height, c.area.height) << c.width << "x" << c.height;
  }
}

// A white 4x3 source in a 16x6 frame: white blocks inside the picture, black bars beside it,
// whatever the frame held before.
TEST(BoxScaler, FillsThePictureAreaAndBlacksTheBars) {
  std::vector<std::uint8_t> white(4 * 3 * 3, 255);
  for (auto [w, h] : {std::pair{16, 6}, std::pair{8, 12}}) {
    BoxScaler scaler(4, 3, w, h);
    PictureArea area = PictureAreaIn(w, h);
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(w) * h * 3, 77);
    std::vector<std::uint8_t> work;
    scaler.Scale(white.data(), frame.data(), work);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        bool inside =
            x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
        EXPECT_EQ(frame[(y * w + x) * 3], inside ? 255 : 0)
            << w << "x" << h << " " << x << "," << y;
      }
    }
  }
}

}  // namespace
