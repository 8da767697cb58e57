#include <benchmark/benchmark.h>

#include "demo/driver.h"
#include "demo/scenes/fire_title.h"
#include "demo/tables.h"
#include "setup/assets.h"
#include "support/virtual_machine.h"

namespace {

// One full title frame short of its tick: the fire moved and raised, the bar, banner, saved
// background, all five texts and the figure composed.
void FireTitleFrame(benchmark::State& state) {
  VirtualMachine machine;
  DecodeAssets();
  InitTablesAndPalettes();
  ClearPage(44, WorkPage);
  WalkerX = 320;
  for (FrameCounter = -250; FrameCounter < 0;) ComposeFireFrame();  // a fire that has built up
  for (auto _ : state) {
    FrameCounter = 299;
    WalkerX = 200;
    ComposeFireFrame();
    benchmark::DoNotOptimize(BackPage[0]);
  }
}
BENCHMARK(FireTitleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
