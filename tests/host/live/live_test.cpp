// The live program as a user starts it, on SDL's offscreen video driver: it opens its window,
// runs, and ends cleanly, leaving nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct DemoRun {
  int status;
  std::string errors;
  bool leftovers;
};

// Starts the demo in an empty folder with the given video driver; after the delay (if any) sends
// it SIGTERM.
DemoRun StartDemo(const char* videoDriver, std::chrono::milliseconds stopAfter) {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quimbarone-live-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::path errors = folder.string() + ".err";
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(100);
    setenv("SDL_VIDEODRIVER", videoDriver, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The host's graphics libraries keep allocations until exit; that is not ours to report.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    if (!freopen(errors.c_str(), "w", stderr)) _exit(101);
    execl(DEMO_PROGRAM, DEMO_PROGRAM, static_cast<char*>(nullptr));
    _exit(102);
  }
  if (stopAfter.count() > 0) {
    std::this_thread::sleep_for(stopAfter);
    kill(child, SIGTERM);
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::stringstream text;
  text << std::ifstream(errors).rdbuf();
  DemoRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str(),
              !std::filesystem::is_empty(folder)};
  std::filesystem::remove_all(folder);
  std::filesystem::remove(errors);
  return run;
}

TEST(LiveProgram, EndsOnSigtermWithStatus143AndLeavesNothing) {
  DemoRun run = StartDemo("offscreen", std::chrono::milliseconds(1500));
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_EQ(run.errors, "");
  EXPECT_FALSE(run.leftovers);
}

TEST(LiveProgram, WithoutADisplaySaysSoAndEndsWithStatus1) {
  DemoRun run = StartDemo("no-such-driver", std::chrono::milliseconds(0));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors.rfind("cannot open a window: ", 0), 0u) << run.errors;
  EXPECT_NE(run.errors.find("quimbarone-capture renders without a display"), std::string::npos);
  EXPECT_FALSE(run.leftovers);
}

}  // namespace
