#include <benchmark/benchmark.h>

#include "demo/driver.h"
#include "demo/scenes/growth.h"
#include "demo/scenes/wipes.h"
#include "demo/tables.h"
#include "machine/random.h"
#include "setup/assets.h"
#include "support/virtual_machine.h"

namespace {

// A growth frame in the last part of the scene: all three credit lines and the third walk over a
// growth that has spread for 400 frames.
void GrowthFrame(benchmark::State& state) {
  VirtualMachine machine;
  DecodeAssets();
  InitTablesAndPalettes();
  SeedRandom(1);
  for (int i = 0; i < PageBytes; ++i) BackPage[i] = static_cast<std::uint8_t>(Random(64));
  for (FrameCounter = 0; FrameCounter < 400;) ComposeGrowthFrame();
  for (auto _ : state) {
    FrameCounter = 400;
    ComposeGrowthFrame();
    benchmark::DoNotOptimize(WorkPage[0]);
  }
}
BENCHMARK(GrowthFrame)->Unit(benchmark::kMicrosecond);

// The largest frame of each kind of fold, short of its copy to the Screen.
void WipeFrame(benchmark::State& state) {
  VirtualMachine machine;
  machine.OpenScreen();
  SeedRandom(2);
  for (int i = 0; i < PageBytes; ++i) BackPage[i] = static_cast<std::uint8_t>(Random(256));
  const int kind = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (kind == 0) FoldCorner(TopRight, 112, true);
    if (kind == 1) FoldRowBands(64);
    if (kind == 2) FoldColumnBands(96);
    benchmark::DoNotOptimize(WorkPage[0]);
  }
  state.SetLabel(kind == 0 ? "corner s=112" : kind == 1 ? "rows s=64" : "columns s=96");
}
BENCHMARK(WipeFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
