// The mix that runs underneath every frame: four channels, one libxmp context each, at 14,000
// samples a second. One tick's share is about 200 samples.
#include <benchmark/benchmark.h>

#include <vector>

#include "support/tune.h"
#include "support/virtual_machine.h"

namespace {

void MixOneTick(benchmark::State& state) {
  VirtualMachine machine;
  WriteModule("bench-tune.mod", EmbeddedModule);
  InitPlayer();
  SetVolume(255, 255, 255, 255);
  std::int16_t status = -1;
  StartPlayback(status, 7, TuneRate, 0, 4, "bench-tune.mod");
  std::filesystem::remove("bench-tune.mod");
  std::vector<std::int16_t> tick(200);
  for (auto _ : state) {
    MixPlayback(tick);
    benchmark::DoNotOptimize(tick.data());
  }
  StopPlayback();
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tick.size()));
}
BENCHMARK(MixOneTick);

}  // namespace
