// A frame's picture (a video's, a screenshot's as seen): 4:3 between black bars at any frame
// size, scaled by area.
#include "image/box_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/display.h"
#include "machine/text_render.h"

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

// The whole frame, a band of rows at a time.
std::vector<std::uint8_t> Scaled(const BoxScaler& scaler, const std::vector<std::uint8_t>& rgb,
                                 int width, int height, int band) {
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 3, 77);
  ScaleRoom room;
  for (int y = 0; y < height; y += band) {
    scaler.ScaleRows(rgb.data(), y, std::min(band, height - y),
                     frame.data() + static_cast<std::size_t>(y) * width * 3, room);
  }
  return frame;
}

// A white 4x3 source in a 16x6 frame: white blocks inside the picture, black bars beside it,
// whatever the frame held before.
TEST(BoxScaler, FillsThePictureAreaAndBlacksTheBars) {
  std::vector<std::uint8_t> white(4 * 3 * 3, 255);
  for (auto [w, h] : {std::pair{16, 6}, std::pair{8, 12}}) {
    BoxScaler scaler(4, 3, w, h);
    PictureArea area = PictureAreaIn(w, h);
    std::vector<std::uint8_t> frame = Scaled(scaler, white, w, h, 2);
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

// A source whose rows are far-apart levels: each row of the picture is the mean of the source
// rows it covers, by how much of it each covers, rounded, whether the frame is made in bands of 2
// rows, 16 or all at once; enlarged, and reduced so far that a row covers many.
TEST(BoxScaler, EachRowIsTheMeanOfTheSourceRowsItCoversInAnyBands) {
  struct Case {
    int sourceWidth, sourceHeight, width, height;
  };
  for (const Case& c : std::vector<Case>{
           {32, 20, 96, 72}, {32, 20, 128, 86}, {72, 200, 64, 48}, {72, 40, 80, 64}}) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(c.sourceWidth) * c.sourceHeight * 3);
    auto level = [](int row) { return row * 97 % 256; };
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      rgb[i] = static_cast<std::uint8_t>(level(static_cast<int>(i / (c.sourceWidth * 3))));
    }
    BoxScaler scaler(c.sourceWidth, c.sourceHeight, c.width, c.height);
    PictureArea area = PictureAreaIn(c.width, c.height);
    std::vector<std::uint8_t> whole = Scaled(scaler, rgb, c.width, c.height, c.height);
    for (int band : {2, 16}) {
      EXPECT_EQ(Scaled(scaler, rgb, c.width, c.height, band), whole)
          << c.width << "x" << c.height << " in bands of " << band;
    }
    for (int y = 0; y < area.height; ++y) {
      double top = static_cast<double>(y) * c.sourceHeight / area.height;
      double bottom = static_cast<double>(y + 1) * c.sourceHeight / area.height;
      double sum = 0;
      for (int row = static_cast<int>(top); row < bottom; ++row) {
        sum += (std::min<double>(bottom, row + 1) - std::max<double>(top, row)) * level(row);
      }
      double mean = sum / (bottom - top);
      std::size_t at = (static_cast<std::size_t>(area.y + y) * c.width + area.x) * 3;
      EXPECT_NEAR(whole[at], mean, 0.5 + 1e-9) << c.width << "x" << c.height << " row " << y;
    }
  }
}

// The rounded area mean, halves up, from whole-number areas: in units of 1/size of a source
// pixel, output i spans [i x source, (i + 1) x source) and source pixel j [j x size, (j + 1) x
// size).
std::vector<std::uint8_t> ExactlyScaled(const std::vector<std::uint8_t>& rgb, int sourceWidth,
                                        int sourceHeight, int width, int height) {
  PictureArea area = PictureAreaIn(width, height);
  auto covered = [](int i, int source, int size, int j) {
    std::int64_t low = std::int64_t{i} * source, high = low + source;
    return std::max<std::int64_t>(0, std::min<std::int64_t>(high, std::int64_t{j + 1} * size) -
                                         std::max<std::int64_t>(low, std::int64_t{j} * size));
  };
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * 3, 0);
  std::int64_t whole = std::int64_t{sourceWidth} * sourceHeight;
  for (int y = 0; y < area.height; ++y) {
    int top = static_cast<int>(std::int64_t{y} * sourceHeight / area.height);
    for (int x = 0; x < area.width; ++x) {
      int left = static_cast<int>(std::int64_t{x} * sourceWidth / area.width);
      for (int c = 0; c < 3; ++c) {
        std::int64_t sum = 0;
        for (int j = top; j < sourceHeight && covered(y, sourceHeight, area.height, j); ++j) {
          for (int i = left; i < sourceWidth && covered(x, sourceWidth, area.width, i); ++i) {
            sum += covered(y, sourceHeight, area.height, j) *
                   covered(x, sourceWidth, area.width, i) *
                   rgb[(static_cast<std::size_t>(j) * sourceWidth + i) * 3 + c];
          }
        }
        frame[(static_cast<std::size_t>(area.y + y) * width + area.x + x) * 3 + c] =
            static_cast<std::uint8_t>((2 * sum + whole) / (2 * whole));
      }
    }
  }
  return frame;
}

// Every channel is the exact rounded mean: of the text screen (grey on black, where 2/5 of a
// grey 170 is a whole 68) and of noise, at the sizes a video or a shot as seen takes, enlarged and
// reduced, in bands as the capture makes them.
TEST(BoxScaler, EachChannelIsTheRoundedAreaMean) {
  TextScreen text{};
  constexpr std::string_view line = "Quimbarone  | contact: the demo's end screen, 0123456789 @#%&";
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      text.cells[static_cast<std::size_t>(row * TextColumns + column)] =
          static_cast<std::uint8_t>(line[static_cast<std::size_t>(row * 7 + column) % line.size()]);
    }
  }
  std::vector<std::uint8_t> textRgb(std::size_t{TextPixelWidth} * TextPixelHeight * 3);
  RenderTextScreen(text, 0, textRgb);
  std::vector<std::uint8_t> noise(std::size_t{ScreenWidth} * ScreenHeight * 3);
  std::uint32_t seed = 1;
  for (std::uint8_t& level : noise) {
    seed = seed * 1103515245 + 12345;
    level = static_cast<std::uint8_t>(seed >> 24);
  }
  struct Case {
    const std::vector<std::uint8_t>* rgb;
    int sourceWidth, sourceHeight, width, height;
  };
  for (const Case& c : std::vector<Case>{
           {&textRgb, TextPixelWidth, TextPixelHeight, 1280, 960},
           {&textRgb, TextPixelWidth, TextPixelHeight, 1920, 1080},
           {&textRgb, TextPixelWidth, TextPixelHeight, 640, 480},
           {&textRgb, TextPixelWidth, TextPixelHeight, 1001, 751},
           {&noise, ScreenWidth, ScreenHeight, 1280, 960},
           {&noise, ScreenWidth, ScreenHeight, 1920, 1080},
           {&noise, ScreenWidth, ScreenHeight, 988, 741},
           {&noise, ScreenWidth, ScreenHeight, 200, 150},
       }) {
    BoxScaler scaler(c.sourceWidth, c.sourceHeight, c.width, c.height);
    std::vector<std::uint8_t> scaled = Scaled(scaler, *c.rgb, c.width, c.height, 16);
    std::vector<std::uint8_t> exact =
        ExactlyScaled(*c.rgb, c.sourceWidth, c.sourceHeight, c.width, c.height);
    std::size_t wrong = 0, first = 0;
    for (std::size_t i = 0; i < scaled.size(); ++i) {
      if (scaled[i] != exact[i] && wrong++ == 0) first = i;
    }
    EXPECT_EQ(wrong, 0u) << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x"
                         << c.height << ": first at byte " << first << ", " << int{scaled[first]}
                         << " for " << int{exact[first]};
  }
}

}  // namespace
