// The live display clock against real time: 700 retrace waits and a one-second pause must take
// their ticks' and milliseconds' worth of time within 0.5 %, using under 5 % of a core, both on
// a quick host and on a slow one whose every presentation takes 20 ms and whose full-screen
// switch, asked for twice a second, blocks for 100 ms. With --startup: the time from starting
// the program to its first frame, the median of five starts (target: under 120 ms). With
// --whole-run: a whole seeded run, from its first frame to its end, against the virtual clock's
// timeline of the same run (target: within 0.1 %, as lateness does not add up).
// Needs a display (Xvfb, or SDL_VIDEODRIVER=offscreen).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "host/live/display_probe.h"
#include "host/live/live_backend.h"
#include "host/virtual/virtual_backend.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/display.h"
#include "screen/pages.h"
#include "screen/retrace.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](timeval t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One run; true when within bounds.
bool Pacing(const char* name, LiveOptions options, bool toggles) {
  constexpr int waits = 700;
  constexpr int pause = 1000;
  double wall = 0;
  double cpu = 0;
  RunLive(options, [&](Backend& backend) {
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
      if (toggles && i % 35 == 0) RequestFullscreenToggle();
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
  bool ok = error > -0.5 && error < 0.5 && load < 5.0;
  std::printf(
      "live pacing, %s: %d retrace waits and a %d ms pause in %.4f s (expected %.4f s, %+.3f "
      "%%), %.2f %% of a core%s\n",
      name, waits, pause, wall, expected, error, load, ok ? "" : "  OUT OF BOUNDS");
  return ok;
}

std::string ReadFirstLine(const std::string& path) {
  std::string line;
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    char buffer[64] = {};
    if (std::fgets(buffer, sizeof buffer, file)) line = buffer;
    std::fclose(file);
  }
  return line.empty() ? "0" : line;
}

// A child's start: the program as a user starts it, in its own folder, up to its first frame.
int FirstFrame(std::int64_t started) {
  if (std::string why = ProbeDisplay(); !why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  std::int64_t shown = 0;
  LiveOptions options;
  options.onFirstFrame = [&] {
    shown = MonotonicNanoseconds();
    RequestClose();
  };
  RunLive(options, [](Backend& backend) { return RunProgram(backend, ""); });
  std::printf("%.3f\n", (shown - started) / 1e6);
  return 0;
}

int WholeRun() {
  constexpr std::uint64_t seed = 1;
  // The two runs' contact blocks are not the figures.
  std::fflush(stdout);
  int figures = dup(STDOUT_FILENO);
  int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (figures < 0 || nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) return 1;
  close(nowhere);
  std::int64_t timeline = -1;
  VirtualOptions exact;
  exact.seed = seed;
  exact.onMark = [&](std::int64_t, std::int64_t milliseconds, std::string_view mark) {
    if (mark.starts_with("exit")) timeline = milliseconds;
  };
  RunProgram(*MakeVirtualBackend(exact), "s");

  std::int64_t shown = 0;
  LiveOptions options;
  options.seed = seed;
  options.onFirstFrame = [&] { shown = MonotonicNanoseconds(); };
  RunLive(options, [](Backend& backend) { return RunProgram(backend, "s"); });
  double live = (MonotonicNanoseconds() - shown) / 1e9;
  std::fflush(stdout);
  dup2(figures, STDOUT_FILENO);
  close(figures);
  // The first frame shown is tick 1's.
  double expected = timeline / 1000.0 - TickSeconds(1);
  double error = 100.0 * (live - expected) / expected;
  bool ok = timeline > 0 && error > -0.1 && error < 0.1;
  std::printf(
      "live whole run, seed %llu: %.3f s from the first frame to the end, the capture's timeline "
      "%.3f s (%+.3f %%)%s\n",
      static_cast<unsigned long long>(seed), live, expected, error, ok ? "" : "  OUT OF BOUNDS");
  return ok ? 0 : 1;
}

int Startup(const char* self) {
  std::vector<double> times;
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quimbarone-startup-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::string out = (folder / "out").string();
  for (int run = 0; run < 5; ++run) {
    std::string started = std::to_string(MonotonicNanoseconds());
    char flag[] = "--first-frame";
    std::vector<char*> argv{const_cast<char*>(self), flag, started.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    int status = -1;
    if (posix_spawn(&child, self, &actions, nullptr, argv.data(), environ) == 0) {
      waitpid(child, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (status != 0) {
      std::fprintf(stderr, "live start-up: run %d failed\n", run + 1);
      std::filesystem::remove_all(folder);
      return 1;
    }
    times.push_back(std::stod(ReadFirstLine(out)));
  }
  bool leftovers = std::filesystem::exists(folder / "$$$");
  std::filesystem::remove_all(folder);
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
  if (argc == 3 && std::string(argv[1]) == "--first-frame") return FirstFrame(std::atoll(argv[2]));
  if (argc == 2 && std::string(argv[1]) == "--startup") return Startup("/proc/self/exe");
  if (argc == 2 && std::string(argv[1]) == "--whole-run") {
    if (std::string why = ProbeDisplay(); !why.empty()) {
      std::fprintf(stderr, "live whole run: %s\n", why.c_str());
      return 1;
    }
    return WholeRun();
  }
  if (std::string why = ProbeDisplay(); !why.empty()) {
    std::fprintf(stderr, "live pacing: %s\n", why.c_str());
    return 1;
  }
  LiveOptions slow;
  slow.presentDelay = std::chrono::milliseconds(20);
  slow.toggleDelay = std::chrono::milliseconds(100);
  bool ok = Pacing("quick host", {}, false);
  ok = Pacing("20 ms presentation, 100 ms full-screen switch twice a second", slow, true) && ok;
  return ok ? 0 : 1;
}
