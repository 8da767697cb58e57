// The live display clock against real time: 700 retrace waits must take 700 ticks' worth of
// time within 0.5 %, using under 5 % of a core. Needs a display (Xvfb, or
// SDL_VIDEODRIVER=offscreen).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "host/live/live_backend.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "screen/pages.h"
#include "screen/retrace.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](timeval t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main() {
  auto backend = MakeLiveBackend();
  UseBackend(backend.get());
  InitScreenLayer();
  SetGraphicsMode();
  constexpr int waits = 700;
  WaitRetrace();  // start on a tick
  auto start = std::chrono::steady_clock::now();
  double cpuStart = CpuSeconds();
  for (int i = 0; i < waits; ++i) WaitRetrace();
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  double cpu = CpuSeconds() - cpuStart;
  ResetDisplay();
  double expected = TickSeconds(waits);
  double error = 100.0 * (wall - expected) / expected;
  double load = 100.0 * cpu / wall;
  std::printf(
      "live pacing: %d retrace waits in %.4f s (expected %.4f s, %+.3f %%), %.2f %% of a core\n",
      waits, wall, expected, error, load);
  bool ok = error > -0.5 && error < 0.5 && load < 5.0;
  std::puts(ok ? "live pacing: within 0.5 % and under 5 % of a core"
               : "live pacing: OUT OF BOUNDS");
  return ok ? 0 : 1;
}
