// The capture's box filter, as --size and the screenshots as seen use it: a tick's picture scaled
// a band of 16 rows at a time, the graphics screen and the text screen, to common sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "image/box_scaler.h"
#include "machine/display.h"
#include "machine/text_render.h"

namespace {

void BoxScaledFrame(benchmark::State& state) {
  bool text = state.range(0) != 0;
  int sourceWidth = text ? TextPixelWidth : ScreenWidth;
  int sourceHeight = text ? TextPixelHeight : ScreenHeight;
  int width = static_cast<int>(state.range(1)), height = static_cast<int>(state.range(2));
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(sourceWidth) * sourceHeight * 3);
  std::uint32_t x = 12345;
  for (std::uint8_t& c : rgb) {
    x = x * 1103515245 + 12345;
    c = static_cast<std::uint8_t>(x >> 24);
  }
  BoxScaler scaler(sourceWidth, sourceHeight, width, height);
  std::vector<std::uint8_t> band(static_cast<std::size_t>(width) * 16 * 3);
  ScaleRoom room;
  for (auto _ : state) {
    for (int y = 0; y < height; y += 16) {
      scaler.ScaleRows(rgb.data(), y, std::min(16, height - y), band.data(), room);
      benchmark::DoNotOptimize(band.data());
    }
  }
}
BENCHMARK(BoxScaledFrame)
    ->ArgNames({"text", "w", "h"})
    ->Args({0, 1280, 960})
    ->Args({0, 1920, 1080})
    ->Args({0, 7680, 4320})
    ->Args({1, 1280, 960})
    ->Args({1, 1920, 1080})
    ->Args({1, 640, 480})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
