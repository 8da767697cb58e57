// The page operations every frame is built from: the baseline of the scenes' figures.
#include <benchmark/benchmark.h>

#include "screen/draw.h"
#include "support/virtual_machine.h"

namespace {

void PageCopy(benchmark::State& state) {
  VirtualMachine machine;
  machine.OpenScreen();
  for (auto _ : state) {
    CopyPage(WorkPage, BackPage);
    benchmark::DoNotOptimize(BackPage);
  }
}
BENCHMARK(PageCopy);

void PixelPassOverThePictureWindow(benchmark::State& state) {
  VirtualMachine machine;
  machine.OpenScreen();
  for (auto _ : state) {
    for (int x = 97; x <= 264; ++x)
      for (int y = 15; y <= 154; ++y) PutPixel(x, y, GetPixel(x, y, BackPage) + 1, WorkPage);
    benchmark::DoNotOptimize(WorkPage);
  }
}
BENCHMARK(PixelPassOverThePictureWindow);

}  // namespace
