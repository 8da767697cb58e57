#include "host/live/window_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "machine/display.h"

namespace {

// What the window must show of a tick, converted from nothing.
std::vector<std::uint32_t> Expected(const HeldFrame& frame) {
  std::vector<std::uint8_t> rgb(TextRgbBytes);
  TickColours tick = WriteRgb(frame, rgb);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(tick.width) * tick.height);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] =
        std::uint32_t{rgb[3 * i]} << 16 | std::uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  }
  return pixels;
}

// One image through a run of ticks, each a change of the one before: whatever it kept from the
// ticks before, it shows each as a fresh conversion would.
TEST(WindowImage, ShowsEachTickAsAFreshConversionWouldWhateverItKeptFromTheLast) {
  struct Step {
    const char* name;
    std::function<void(HeldFrame&)> change;
  };
  const std::vector<Step> steps{
      {"the first tick",
       [](HeldFrame& f) {
         for (int i = 0; i < ScreenBytes; ++i) f.pixels[i] = static_cast<std::uint8_t>(i * 7);
         f.palette = DefaultPalette();
       }},
      {"the same tick again", [](HeldFrame&) {}},
      {"one pixel of the last row", [](HeldFrame& f) { f.pixels[ScreenBytes - 1] ^= 1; }},
      {"one pixel of the first row", [](HeldFrame& f) { f.pixels[0] ^= 1; }},
      {"one palette entry, the pixels kept", [](HeldFrame& f) { f.palette[3 * 7 + 1] ^= 63; }},
      {"the text screen",
       [](HeldFrame& f) {
         f.textMode = true;
         f.text.cells.fill('#');
       }},
      {"the cursor's next phase", [](HeldFrame& f) { f.tick = 16; }},
      // The pixels and palette the image last converted, but a text screen came between.
      {"graphics mode again", [](HeldFrame& f) { f.textMode = false; }},
      {"a palette all black", [](HeldFrame& f) { f.palette.fill(0); }},
      {"its colours back, a row changed",
       [](HeldFrame& f) {
         f.palette = DefaultPalette();
         f.palette[3 * 7 + 1] ^= 63;
         f.pixels[ScreenWidth * 100 + 5] ^= 1;
       }},
  };
  WindowImage image;
  HeldFrame frame;
  for (const Step& step : steps) {
    step.change(frame);
    image.Convert(frame);
    std::vector<std::uint32_t> expected = Expected(frame);
    ASSERT_EQ(image.Width() * image.Height(), static_cast<int>(expected.size())) << step.name;
    EXPECT_EQ(image.Width(), frame.textMode ? TextPixelWidth : ScreenWidth) << step.name;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.Pixels())) << step.name;
  }
}

}  // namespace
