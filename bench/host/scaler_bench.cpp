// The window's CPU path: one whole 320x200 frame scaled into the window (target: well under
// 0.5 ms at 1280x960), and a frame where only a tenth of the rows changed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/live/scaler.h"

namespace {

std::vector<std::uint32_t> Picture(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  std::uint32_t x = 12345;
  for (std::uint32_t& p : pixels) {
    x = x * 1103515245 + 12345;
    p = x >> 8;
  }
  return pixels;
}

void WholeFrame(benchmark::State& state) {
  int w = static_cast<int>(state.range(0));
  int h = static_cast<int>(state.range(1));
  std::vector<std::uint32_t> pixels = Picture(320, 200);
  std::vector<std::uint32_t> target(static_cast<std::size_t>(w) * h);
  std::vector<RowSpan> drawn;
  FrameScaler scaler;
  Box box = Letterbox(w, h);
  scaler.Draw(pixels.data(), 320, 200, target.data(), w, box, drawn);
  for (auto _ : state) {
    // Every source row differs from the last frame's, at both ends.
    for (int y = 0; y < 200; ++y) {
      pixels[y * 320] ^= 1;
      pixels[y * 320 + 319] ^= 1;
    }
    drawn.clear();
    scaler.Draw(pixels.data(), 320, 200, target.data(), w, box, drawn);
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(WholeFrame)
    ->Args({1280, 960})
    ->Args({1920, 1080})
    ->Args({988, 741})
    ->Unit(benchmark::kMicrosecond);

// Twenty rows across the whole width.
void TwentyChangedRows(benchmark::State& state) {
  std::vector<std::uint32_t> pixels = Picture(320, 200);
  std::vector<std::uint32_t> target(1280 * 960);
  std::vector<RowSpan> drawn;
  FrameScaler scaler;
  Box box = Letterbox(1280, 960);
  scaler.Draw(pixels.data(), 320, 200, target.data(), 1280, box, drawn);
  for (auto _ : state) {
    for (int y = 90; y < 110; ++y) {
      pixels[y * 320] ^= 1;
      pixels[y * 320 + 319] ^= 1;
    }
    drawn.clear();
    scaler.Draw(pixels.data(), 320, 200, target.data(), 1280, box, drawn);
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(TwentyChangedRows)->Unit(benchmark::kMicrosecond);

}  // namespace
