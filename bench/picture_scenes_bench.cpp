// One frame of the heaviest loop of each picture scene, on a machine with the stored images.
#include <benchmark/benchmark.h>

#include "demo/driver.h"
#include "demo/scenes/picture_slide.h"
#include "demo/scenes/ripple.h"
#include "demo/scenes/settle.h"
#include "demo/scenes/sweep.h"
#include "demo/tables.h"
#include "setup/assets.h"
#include "support/virtual_machine.h"

namespace {

// Gives the scene benchmarks the same start: assets decoded, tables built, and one pattern in
// BackPage, KeepPage and Screen. The base class is constructed before this body runs, so the
// machine exists by the time the pages are written. The pattern stays within 10 to 63, as i * 37
// is taken modulo 54 before 10 is added: i = 1 gives 47, i = 2 gives 30.
struct PictureMachine : VirtualMachine {
  PictureMachine() {
    DecodeAssets();
    InitTablesAndPalettes();
    BuildShadeTable();
    for (int i = 0; i < PageBytes; ++i) {
      BackPage[i] = static_cast<std::uint8_t>(10 + i * 37 % 54);
      KeepPage[i] = BackPage[i];
      Screen[i] = BackPage[i];
    }
  }
};

void ReliefSlideFrame(benchmark::State& state) {
  PictureMachine machine;
  for (auto _ : state) {
    // Inside the timed loop, so the figure includes one page copy and each pass starts from the
    // picture, not from the last result.
    CopyPage(BackPage, WorkPage);
    DrawRelief(SlideOffset(18), Placing::Upright);
    benchmark::DoNotOptimize(WorkPage);
  }
}
BENCHMARK(ReliefSlideFrame);

void SettleFrame(benchmark::State& state) {
  PictureMachine machine;
  for (auto _ : state) {
    CopyPage(BackPage, WorkPage);
    SettleWindow();
    benchmark::DoNotOptimize(WorkPage);
  }
}
BENCHMARK(SettleFrame);

void RippleFrame(benchmark::State& state) {
  PictureMachine machine;
  // Built once ahead of the loop, so the figure leaves it out.
  BuildRippleColumns();
  for (auto _ : state) {
    CopyPage(KeepPage, WorkPage);
    RippleWindow();
    benchmark::DoNotOptimize(WorkPage);
  }
}
BENCHMARK(RippleFrame);

// Frame 56: every column drawn, on the highest wave.
void SweepFrame(benchmark::State& state) {
  PictureMachine machine;
  FrameCounter = 56;
  for (auto _ : state) {
    CopyPage(KeepPage, WorkPage);
    DrawSweepColumns();
    benchmark::DoNotOptimize(WorkPage);
  }
}
BENCHMARK(SweepFrame);

}  // namespace
