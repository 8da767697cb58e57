// The live display clock against real time: 700 retrace waits and a one-second pause must take
// their ticks' and milliseconds' worth of time within 0.5 %, using at most 3 % of a core on a
// quick host and 5 % on a slow one whose every presentation takes 20 ms and whose full-screen
// switch, asked for twice a second, blocks for 100 ms (or --core-share's bound for both, where
// the system costs more: wine). With --startup: the time from starting the program to its first
// frame, the median of five starts (target: under 120 ms). With --whole-run: a whole seeded
// silent run, from its first frame to its end, against the virtual clock's timeline of the same
// run (target: within 0.1 %, as lateness does not add up), and the ticks it lost (its last tick
// less the capture's last: target 0, also on a busy machine).
// Needs a display (Xvfb, or SDL_VIDEODRIVER=offscreen).
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "host/live/display_probe.h"
#include "host/live/live_bench.h"
#include "host/virtual/virtual_backend.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/display.h"
#include "os/console.h"
#include "os/files.h"
#include "os/process.h"
#include "screen/pages.h"
#include "screen/retrace.h"

namespace {

namespace fs = std::filesystem;

constexpr char Usage[] =
    "Usage: quimbarone-pacing [--core-share PERCENT | --startup | --whole-run]\n"
    "Measures the live window against real time; needs a display.\n"
    "  (none)                the display clock's pacing: within 0.5 %, under 3 % of a core\n"
    "                        (5 % with a slow presentation)\n"
    "  --core-share PERCENT  the same, under PERCENT of a core\n"
    "  --startup             the start-up to the first frame, the median of five starts\n"
    "  --whole-run           a whole seeded run against the virtual clock's timeline\n";

double CpuSeconds() { return std::chrono::duration<double>(ProcessorTime()).count(); }

std::int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One run; true when within bounds.
bool Pacing(const char* name, const LiveBench& bench, bool toggles, double coreShare) {
  constexpr int waits = 700;
  constexpr int pause = 1000;
  double wall = 0;
  double cpu = 0;
  RunLiveBench({}, bench, [&](Backend& backend, LiveBenchRequests& requests) {
    UseBackend(&backend);
    InitScreenLayer();
    SetGraphicsMode();
    WaitRetrace();  // start on a tick
    auto start = std::chrono::steady_clock::now();
    double cpuStart = CpuSeconds();
    for (int i = 0; i < waits; ++i) {
      if (i == waits / 2) Pause(pause);
      // A new frame at every tick, so that every tick is presented.
      DisplayScreen()[i * 97 % ScreenBytes] ^= 0x0f;
      if (toggles && i % 35 == 0) requests.AskFullscreenToggle();
      WaitRetrace();
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu = CpuSeconds() - cpuStart;
    ResetDisplay();
    UseBackend(nullptr);
    return 0;
  });
  double expected = TickSeconds(waits) + pause / 1000.0;
  double error = 100.0 * (wall - expected) / expected;
  double load = 100.0 * cpu / wall;
  bool ok = error > -0.5 && error < 0.5 && load < coreShare;
  std::printf(
      "live pacing, %s: %d retrace waits and a %d ms pause in %.4f s (expected %.4f s, %+.3f "
      "%%), %.2f %% of a core%s\n",
      name, waits, pause, wall, expected, error, load, ok ? "" : "  OUT OF BOUNDS");
  return ok;
}

// A child's start: the program as a user starts it, in its own folder, up to its first frame,
// whose time it writes to figure at once: a window that is slow to close may see the process end
// without it.
int FirstFrame(std::int64_t started, const fs::path& figure) {
  if (std::string why = ProbeDisplay(); !why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  // Set as the run starts, before it latches the frame that is shown first.
  std::atomic<LiveBenchRequests*> run = nullptr;
  LiveBench bench;
  bench.onFirstFrame = [&] {
    std::int64_t shown = MonotonicNanoseconds();
    std::ofstream(figure, std::ios::binary) << (shown - started) / 1e6 << '\n';
    run.load()->AskClose();
  };
  return RunLiveBench({}, bench, [&](Backend& backend, LiveBenchRequests& requests) {
    run = &requests;
    return RunProgram(backend, {""});
  });
}

int WholeRun() {
  constexpr std::uint64_t seed = 3;
  std::int64_t timeline = -1;
  std::int64_t exactTicks = -1;
  std::int64_t liveTicks = -1;
  std::int64_t shown = 0;
  double live = 0;
  {
    // The two runs' contact blocks are not the figures.
    QuietStdout quiet;
    VirtualOptions exact;
    exact.seed = seed;
    exact.onMark = [&](std::int64_t, std::int64_t milliseconds, std::string_view mark) {
      if (mark.starts_with("exit")) timeline = milliseconds;
    };
    exact.onLatch = [&](const LatchedFrame& frame) { exactTicks = frame.tick; };
    RunProgram(*MakeVirtualBackend(exact), {"s"});

    LiveOptions options;
    options.seed = seed;
    LiveBench bench;
    bench.onFirstFrame = [&] { shown = MonotonicNanoseconds(); };
    RunLiveBench(options, bench, [&](Backend& backend, LiveBenchRequests& requests) {
      // The record's last tick: the clock has none once the run is through.
      RunRecord record;
      int status = RunProgram(backend, {"s"}, &record);
      liveTicks = record.lastTick;
      // As the window's close button does: the run ends without resting on its contact screen.
      requests.AskClose();
      return status;
    });
    live = (MonotonicNanoseconds() - shown) / 1e9;
  }
  // The first frame shown is tick 1's.
  double expected = timeline / 1000.0 - TickSeconds(1);
  double error = 100.0 * (live - expected) / expected;
  std::int64_t lost = liveTicks - exactTicks;
  bool ok = timeline > 0 && error > -0.1 && error < 0.1 && lost == 0;
  std::printf(
      "live whole run, seed %llu: %.3f s from the first frame to the end, the capture's timeline "
      "%.3f s (%+.3f %%); last tick %lld, the capture's %lld: %lld ticks lost%s\n",
      static_cast<unsigned long long>(seed), live, expected, error,
      static_cast<long long>(liveTicks), static_cast<long long>(exactTicks),
      static_cast<long long>(lost), ok ? "" : "  OUT OF BOUNDS");
  return ok ? 0 : 1;
}

// One start of this program in folder, which runs it; its time to the first frame in ms, or a
// negative number when it failed.
double TimeToFirstFrame(const fs::path& folder) {
  fs::path figure = folder / "first-frame";
  Subprocess child;
  std::string why = child.Start(ThisProgram(),
                                {"quimbarone-pacing", "--first-frame",
                                 std::to_string(MonotonicNanoseconds()), TextOf(figure)},
                                false);
  Subprocess::End end{};
  bool ended = why.empty() && child.WaitForEnd(std::chrono::seconds(30), end);
  if (!ended) child.Kill();
  // What it had to say, such as that it found no sound device.
  std::array<char, 4096> messages;
  for (std::int64_t got; ended && (got = child.ReadMessages(messages)) > 0;) {
    std::fwrite(messages.data(), 1, got, stderr);
  }
  if (!why.empty()) std::fprintf(stderr, "live start-up: cannot start: %s\n", why.c_str());
  std::string unread;
  std::optional<std::string> figureText = ReadSmallFile(figure, 64, unread);
  if (!ended || end.how != Subprocess::End::Exited || end.status != 0 || !figureText) return -1;
  return std::stod(*figureText);
}

int Startup() {
  std::vector<double> times;
  // A folder of its own, made new: what a run leaves there is its own.
  fs::path folder;
  do {
    folder = fs::temp_directory_path() /
             ("quimbarone-startup-" + std::to_string(MonotonicNanoseconds()));
  } while (!fs::create_directory(folder));
  fs::path before = fs::current_path();
  // The runs stand in it, as the menu entry's launcher starts the demo in a folder of its own.
  fs::current_path(folder);
  for (int run = 0; run < 5; ++run) {
    double time = TimeToFirstFrame(folder);
    if (time < 0) {
      std::fprintf(stderr, "live start-up: run %d failed\n", run + 1);
      fs::current_path(before);
      fs::remove_all(folder);
      return 1;
    }
    times.push_back(time);
  }
  fs::current_path(before);
  bool leftovers = fs::exists(folder / "$$$");
  fs::remove_all(folder);
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  double median = sorted[2];
  std::printf("live start-up to the first frame: median %.1f ms of five (", median);
  for (std::size_t i = 0; i < times.size(); ++i) std::printf("%s%.1f", i ? ", " : "", times[i]);
  bool ok = median < 120 && !leftovers;
  std::printf(" ms)%s\n", ok ? "" : "  OUT OF BOUNDS");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  AnswerRendererProbeIfAsked();
  KeepNewlines();
  std::vector<std::string> arguments = ProgramArguments(argc, argv);
  auto is = [&](std::size_t count, const char* option) {
    return arguments.size() == count && arguments[0] == option;
  };
  if (is(1, "--help")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (is(3, "--first-frame")) {
    return FirstFrame(std::stoll(arguments[1]), PathOf(arguments[2]));
  }
  if (is(1, "--startup")) return Startup();
  if (is(1, "--whole-run")) {
    if (std::string why = ProbeDisplay(); !why.empty()) {
      std::fprintf(stderr, "live whole run: %s\n", why.c_str());
      return 1;
    }
    return WholeRun();
  }
  std::optional<double> coreShare;
  if (is(2, "--core-share")) {
    char* end = nullptr;
    coreShare = std::strtod(arguments[1].c_str(), &end);
    if (*end || !(*coreShare > 0)) {
      std::fprintf(stderr, "quimbarone-pacing: --core-share takes a percentage; try --help\n");
      return 2;
    }
  } else if (!arguments.empty()) {
    std::fprintf(stderr, "quimbarone-pacing: unknown arguments; try --help\n");
    return 2;
  }
  if (std::string why = ProbeDisplay(); !why.empty()) {
    std::fprintf(stderr, "live pacing: %s\n", why.c_str());
    return 1;
  }
  LiveBench slow;
  slow.presentDelay = std::chrono::milliseconds(20);
  slow.toggleDelay = std::chrono::milliseconds(100);
  bool ok = Pacing("quick host", {}, false, coreShare.value_or(3.0));
  ok = Pacing("20 ms presentation, 100 ms full-screen switch twice a second", slow, true,
              coreShare.value_or(5.0)) &&
       ok;
  return ok ? 0 : 1;
}
