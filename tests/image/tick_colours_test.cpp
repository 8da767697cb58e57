#include "image/tick_colours.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb At(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
  const std::uint8_t* p = &rgb[3 * (y * width + x)];
  return {p[0], p[1], p[2]};
}

// Each mode reads only its own part of the frame: what the other mode left there is stale.
TEST(TickColours, AreThePalettesIn8BitsOrTheTextScreenAtTheTicksBlink) {
  HeldFrame frame;
  for (int i = 0; i < ScreenBytes; ++i) frame.pixels[i] = static_cast<std::uint8_t>(i % 3);
  frame.palette[0] = 63;                        // 0: red
  frame.palette[3 + 1] = 32;                    // 1: half green
  frame.palette[6] = frame.palette[6 + 2] = 1;  // 2: the darkest magenta
  frame.text.cells.fill(' ');
  frame.text.cursorRow = 2;
  frame.text.cursorColumn = 3;
  std::vector<std::uint8_t> rgb(TextRgbBytes);

  TickColours graphics = WriteRgb(frame, rgb);
  EXPECT_FALSE(graphics.textMode);
  EXPECT_EQ(graphics.width, ScreenWidth);
  EXPECT_EQ(graphics.height, ScreenHeight);
  EXPECT_EQ(graphics.indices.data(), frame.pixels.data());
  EXPECT_EQ(At(rgb, ScreenWidth, 0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(rgb, ScreenWidth, 1, 0), (Rgb{0, 130, 0}));
  EXPECT_EQ(At(rgb, ScreenWidth, 318, 199), (Rgb{4, 0, 4}));  // pixel 63,998

  frame.textMode = true;
  // The underline cursor: its cell's two lowest rows, while it is shown.
  int x = 3 * 9, y = 2 * 16 + 15;
  for (auto [tick, ink] : {std::pair{15, 170}, {16, 0}, {32, 170}}) {
    frame.tick = tick;
    TickColours text = WriteRgb(frame, rgb);
    EXPECT_TRUE(text.textMode);
    EXPECT_EQ(text.width, TextPixelWidth);
    EXPECT_EQ(text.height, TextPixelHeight);
    EXPECT_EQ(text.rgb.data(), rgb.data()) << "rendered in place";
    EXPECT_EQ(At(rgb, TextPixelWidth, x, y), (Rgb{ink, ink, ink})) << "tick " << tick;
    EXPECT_EQ(At(rgb, TextPixelWidth, x, y - 2), (Rgb{0, 0, 0})) << "tick " << tick;
  }
}

}  // namespace
