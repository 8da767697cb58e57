#pragma once
// The live program started as a user starts it, for the tests that drive it on a virtual X
// screen: in a folder and a home of its own, bounded, beside busy loops where asked.
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/live/virtual_desktop.h"

struct DemoRun {
  int status;  // -1: killed, as it did not end in time
  std::string out;
  std::string errors;
  bool leftovers;
  double seconds;
  double secondsToStop;  // from SIGTERM to its end
};

// Variables set (or, without a value, unset) for the demo.
using Environment = std::map<std::string, std::optional<std::string>>;

inline std::string Slurp(const std::filesystem::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// A home of its own for the demo: its remembered window and its pictures stay in there.
inline Environment HomeIn(const std::filesystem::path& home) {
  return {{"HOME", home.string()},
          {"XDG_STATE_HOME", (home / "state").string()},
          {"XDG_CONFIG_HOME", (home / "config").string()},
          {"XDG_PICTURES_DIR", std::nullopt}};
}

// Where the demo's stdout goes while StartDemo runs it.
inline std::filesystem::path DemoStdout() {
  return std::filesystem::temp_directory_path() /
         ("quimbarone-live-" + std::to_string(getpid()) + ".out");
}

// Starts the demo in an empty folder, by default on SDL's offscreen video driver and its dummy
// sound output, with a fresh home unless environment names one. While it runs, during (if any)
// runs, and then the demo gets SIGTERM unless during says to let it end by itself; without it
// the demo runs to its own end. A demo that has not ended 10 s after SIGTERM, or 2 minutes
// after its start, is killed.
// The child's wait status once it has ended, or once it has been killed at deadline: a way out for
// a program that never ends, not a measure of how soon it does.
inline int ReapBy(pid_t child, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

inline DemoRun StartDemo(const std::vector<std::string>& args, const Environment& environment = {},
                         const std::function<void()>& during = {}, bool letItEnd = false,
                         const cpu_set_t* cores = nullptr) {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quimbarone-live-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::path out = DemoStdout();
  std::filesystem::path errors = folder.string() + ".err";
  std::filesystem::path home = folder.string() + ".home";
  std::filesystem::create_directories(home);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(100);
    if (cores && sched_setaffinity(0, sizeof *cores, cores) != 0) _exit(103);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Environment all = HomeIn(home);
    for (const auto& [name, value] : environment) all[name] = value;
    for (const auto& [name, value] : all) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    if (!freopen(out.c_str(), "w", stdout) || !freopen(errors.c_str(), "w", stderr)) _exit(101);
    std::vector<char*> argv{const_cast<char*>(DEMO_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(DEMO_PROGRAM, argv.data());
    _exit(102);
  }
  auto deadline = start + std::chrono::minutes(2);
  auto stopped = deadline;
  if (during) {
    during();
    if (!letItEnd) {
      kill(child, SIGTERM);
      stopped = std::chrono::steady_clock::now();
      deadline = stopped + std::chrono::seconds(10);
    }
  }
  int status = ReapBy(child, deadline);
  auto end = std::chrono::steady_clock::now();
  DemoRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
              Slurp(out),
              Slurp(errors),
              !std::filesystem::is_empty(folder),
              std::chrono::duration<double>(end - start).count(),
              std::chrono::duration<double>(end - stopped).count()};
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(home);
  std::filesystem::remove(out);
  std::filesystem::remove(errors);
  return run;
}

inline void Wait(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

// Waits until the demo has written its contact block, at the end of its fade; a minute at most,
// or the bound given.
inline void AwaitTheContactBlock(std::chrono::seconds bound = std::chrono::seconds(60)) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string out = Slurp(DemoStdout());
    if (std::count(out.begin(), out.end(), '\n') >= 5) return;
    Wait(std::chrono::milliseconds(20));
  }
}

// Once the fade is over, a press on the contact screen ends the demo, as a viewer's does: a key,
// or a click into the window.
inline void PressOnTheContactScreen(const VirtualDesktop& desktop, bool click = false) {
  AwaitTheContactBlock();
  if (click) {
    desktop.Tool({"xdotool", "search", "--name", "^Quimbarone$", "mousemove", "--window", "%1",
                  "100", "100", "click", "1"});
  } else {
    desktop.Tool({"xdotool", "key", "space"});
  }
}

// Two of the cores this test may use, for the demo to run on beside busy loops.
inline cpu_set_t TwoCores() {
  cpu_set_t allowed, two;
  CPU_ZERO(&allowed);
  CPU_ZERO(&two);
  sched_getaffinity(0, sizeof allowed, &allowed);
  for (int cpu = CPU_SETSIZE - 1, taken = 0; cpu >= 0 && taken < 2; --cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &two);
      ++taken;
    }
  }
  return two;
}

// While it lives, twice as many busy loops as cores on those cores: a machine busier than the
// demo can have its way with, which leaves the tests around it the other cores.
class BusyLoops {
 public:
  explicit BusyLoops(const cpu_set_t& cores) {
    for (int i = 0; i < 2 * CPU_COUNT(&cores); ++i) {
      pid_t loop = fork();
      if (loop == 0) {
        sched_setaffinity(0, sizeof cores, &cores);
        for (std::atomic<unsigned> spin{0};;) spin.fetch_add(1, std::memory_order_relaxed);
      }
      loops_.push_back(loop);
    }
  }
  ~BusyLoops() {
    for (pid_t loop : loops_) kill(loop, SIGKILL);
    for (pid_t loop : loops_) waitpid(loop, nullptr, 0);
  }
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;

 private:
  std::vector<pid_t> loops_;
};

// The X screen of desktop for the demo, and a home of its own in home.
inline Environment OnDesktop(const VirtualDesktop& desktop, const std::filesystem::path& home) {
  Environment environment = HomeIn(home);
  environment["SDL_VIDEODRIVER"] = std::nullopt;
  environment["DISPLAY"] = desktop.Display();
  return environment;
}

// Waits for the program's window more closely than xdotool's --sync, which looks twice a second.
inline void AwaitWindow(const VirtualDesktop& desktop) {
  for (int i = 0; i < 1000; ++i) {
    if (!desktop.Tool({"xdotool", "search", "--onlyvisible", "--name", "^Quimbarone$"}).empty()) {
      return;
    }
    Wait(std::chrono::milliseconds(20));
  }
}
