// The X server gone in the middle of a run: the program ends through its exit path with one line
// and status 1, "$$$" removed, and nothing freed under the threads that still run (the sanitizers
// would say so on its standard error).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/live/demo_process.h"
#include "host/live/virtual_desktop.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

struct LostRun {
  int status = -1;  // -1: killed, as it did not end in time
  std::string out, errors;
  bool leftovers = true;
};

// Runs the demo on desktop with SDL's disk sound, in a folder of its own, kills the server once
// moment (given where the demo's stdout goes) has returned, and waits for the demo's end.
LostRun KillTheServerDuringARun(VirtualDesktop& desktop,
                                const std::function<void(const fs::path&)>& moment) {
  TempDirectory dir;
  fs::path folder = dir.path / "run";
  fs::create_directories(folder);
  fs::create_directories(dir.path / "home");
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(100);
    setenv("DISPLAY", desktop.Display().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("HOME", (dir.path / "home").c_str(), 1);
    setenv("XDG_STATE_HOME", (dir.path / "home" / "state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir.path / "home" / "config").c_str(), 1);
    if (!freopen((dir.path / "out").c_str(), "w", stdout) ||
        !freopen((dir.path / "err").c_str(), "w", stderr)) {
      _exit(101);
    }
    execl(DEMO_PROGRAM, DEMO_PROGRAM, static_cast<char*>(nullptr));
    _exit(102);
  }
  moment(dir.path / "out");
  desktop.KillServer();
  int status = ReapBy(child, std::chrono::steady_clock::now() + std::chrono::seconds(60));
  LostRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadText(dir.path / "out");
  run.errors = ReadText(dir.path / "err");
  run.leftovers = !fs::is_empty(folder);
  return run;
}

// Until the program's window is on the screen.
void AwaitShownWindow(const VirtualDesktop& desktop) {
  for (int i = 0; i < 1500; ++i) {
    if (!desktop.Tool({"xdotool", "search", "--onlyvisible", "--name", "^Quimbarone$"}).empty()) {
      return;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
}

TEST(LiveLostDisplay, EndsTheRunWithOneLineAndStatus1AtAnyMoment) {
  struct Case {
    const char* moment;
    bool stopWindowManager;
    std::function<void(const VirtualDesktop&, const fs::path& out)> until;
    std::size_t contactLines = 0;
  };
  const std::vector<Case> cases{
      // The window made, and the window manager never showing it.
      {"before the window", true, [](const VirtualDesktop& d, const fs::path&) { d.Window(); }},
      {"in the title", false,
       [](const VirtualDesktop& d, const fs::path&) {
         AwaitShownWindow(d);
         std::this_thread::sleep_for(milliseconds(1000));
       }},
      // Esc goes to the end screen, whose fade takes 2.5 s before the contact block is written.
      {"in the end screen's fade", false,
       [](const VirtualDesktop& d, const fs::path&) {
         AwaitShownWindow(d);
         d.Tool({"xdotool", "key", "Escape"});
         std::this_thread::sleep_for(milliseconds(1000));
       }},
      // Once the block is written the contact screen stays, waiting for a key.
      {"on the contact screen after the fade", false,
       [](const VirtualDesktop& d, const fs::path& out) {
         AwaitShownWindow(d);
         d.Tool({"xdotool", "key", "Escape"});
         auto lines = [&] {
           std::string text = ReadText(out);
           return std::count(text.begin(), text.end(), '\n');
         };
         for (int i = 0; i < 3000 && lines() < 5; ++i) {
           std::this_thread::sleep_for(milliseconds(20));
         }
         std::this_thread::sleep_for(milliseconds(500));
       },
       5},
  };
  for (const Case& c : cases) {
    VirtualDesktop desktop(1280, 1024, true);
    ASSERT_NE(desktop.Display(), "");
    if (c.stopWindowManager) desktop.StopWindowManager();
    LostRun run =
        KillTheServerDuringARun(desktop, [&](const fs::path& out) { c.until(desktop, out); });
    EXPECT_EQ(run.status, 1) << c.moment << "\n" << run.errors;
    EXPECT_EQ(run.errors, "quimbarone: the display " + desktop.Display() + " went away\n")
        << c.moment;
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')),
              c.contactLines)
        << c.moment << ": " << run.out;
    EXPECT_FALSE(run.leftovers) << c.moment << ": no \"$$$\"";
  }
}

}  // namespace
