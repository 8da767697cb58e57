// The video frames as ffmpeg reads them, made a band of rows at a time.
#include "capture/video_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Each band's luma and its rows of chroma (or its packed pixels) land where a conversion of the
// whole frame puts them, whatever the band's height.
TEST(VideoPixels, BandsOfRowsMakeTheFrameThatTheWholePictureMakes) {
  constexpr int Width = 20, Height = 12;
  std::vector<std::uint8_t> rgb(Width * Height * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 131 % 251);
  for (bool lossless : {false, true}) {
    std::size_t bytes = VideoFrameBytes(Width, Height, lossless);
    std::vector<std::uint8_t> whole(bytes, 7);
    ToVideoRows(rgb.data(), Width, Height, 0, Height, lossless, whole.data());
    for (int band : {2, 4, 8}) {
      std::vector<std::uint8_t> banded(bytes, 9);
      for (int y = 0; y < Height; y += band) {
        ToVideoRows(rgb.data() + y * Width * 3, Width, Height, y, std::min(band, Height - y),
                    lossless, banded.data());
      }
      EXPECT_EQ(banded, whole) << (lossless ? "bgr0" : "yuv420p") << " in bands of " << band;
    }
  }
}

}  // namespace
