// The programs as processes among others: a signal the parent left ignored stays ignored, and a
// stdout that cannot take the contact block makes a runtime error, not a silent success.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "os/posix/signals.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

struct Child {
  std::vector<std::string> args;
  std::vector<std::string> environment;  // added to ours
  int out = -1;                          // becomes stdout
  fs::path err;                          // stderr goes here
  bool hangupIgnored = false;
};

// Starts the child in the test's own directory, with SIGPIPE at its default whatever ours is.
pid_t Start(Child child) {
  std::vector<char*> argv;
  for (std::string& a : child.args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = child.environment;
  for (char** e = environ; *e; ++e) variables.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int err = open(child.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err < 0 || dup2(err, 2) < 0 || dup2(child.out, 1) < 0) _exit(100);
    signal(SIGPIPE, SIG_DFL);
    for (int ending : EndingSignals) signal(ending, SIG_DFL);
    if (child.hangupIgnored) signal(SIGHUP, SIG_IGN);
    execve(argv[0], argv.data(), envp.data());
    _exit(101);
  }
  return pid;
}

// The exit status; -1 when a signal ended it.
int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The "Threads:" line of the process's status, or 0 once it is gone.
int Threads(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return 0;
}

// The threads a program of this build runs before its own code starts one: the stand-in's while
// it stalls. Natively one; under qemu-user the emulator keeps one of its own beside it.
int ThreadsAtStart() {
  TempDirectory dir;
  BackgroundProcess stall({std::string(STAND_IN_DIR) + "/quimbarone-stand-in", "stall"}, dir.path);
  const std::string stat = "/proc/" + std::to_string(stall.Pid()) + "/stat";
  for (int tries = 0; tries < 3000; ++tries) {
    // Its name once it has started, and its state: asleep in the stall.
    std::string line = ReadText(stat);
    if (line.find("(quimbarone-stan) S") != std::string::npos) return Threads(stall.Pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// Waits until the live demo runs a thread of its own, which it starts after its signal
// handlers: it has started far enough to answer a signal. The handlers themselves show only
// natively: qemu-user catches every signal for the program from the start.
bool AwaitOwnThread(pid_t pid) {
  static const int atStart = ThreadsAtStart();
  if (atStart == 0) return false;
  for (int tries = 0; tries < 3000; ++tries) {
    if (Threads(pid) > atStart) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The live demo's environment with a home of its own, so that it reads and writes no user's
// remembered window.
std::vector<std::string> PrivateHome(std::vector<std::string> environment, const fs::path& home) {
  for (const char* variable : {"HOME=", "XDG_STATE_HOME=", "XDG_CONFIG_HOME="}) {
    environment.push_back(variable + home.string());
  }
  return environment;
}

TEST(Signals, AHangupEndsTheLiveDemoUnlessTheParentLeftItIgnored) {
  for (bool ignored : {false, true}) {
    TempDirectory streams;
    int null = open("/dev/null", O_WRONLY);
    pid_t demo =
        Start({{DEMO_PROGRAM, "s"},
               PrivateHome({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, streams.path),
               null,
               streams.path / "err",
               ignored});
    close(null);
    EXPECT_TRUE(AwaitOwnThread(demo)) << "hangup ignored: " << ignored;
    kill(demo, SIGHUP);
    if (ignored) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      int status = 0;
      EXPECT_EQ(waitpid(demo, &status, WNOHANG), 0) << "the ignored hangup ended it";
      kill(demo, SIGTERM);
    }
    EXPECT_EQ(Wait(demo), 128 + (ignored ? SIGTERM : SIGHUP)) << "hangup ignored: " << ignored;
    EXPECT_EQ(ReadText(streams.path / "err"), "") << "hangup ignored: " << ignored;
  }
}

TEST(Signals, EachEndingSignalEndsTheLiveDemoThroughItsExitPath) {
  for (int signal : EndingSignals) {
    TempDirectory dir;
    int null = open("/dev/null", O_WRONLY);
    pid_t demo =
        Start({{DEMO_PROGRAM},
               PrivateHome({"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}, dir.path),
               null,
               dir.path / "err"});
    close(null);
    EXPECT_TRUE(AwaitOwnThread(demo)) << strsignal(signal);
    kill(demo, signal);
    EXPECT_EQ(Wait(demo), 128 + signal) << strsignal(signal);
    EXPECT_EQ(ReadText(dir.path / "err"), "") << strsignal(signal);
    EXPECT_FALSE(fs::exists("$$$")) << strsignal(signal);
  }
}

TEST(ContactBlock, AStdoutThatCannotTakeItEndsTheRunWithARuntimeErrorThroughItsExitPath) {
  struct Case {
    const char* stdout;
    int status;
    const char* reason;
  };
  for (const Case& c : std::vector<Case>{{"/dev/full", 28, "No space left on device"},
                                         {"a closed pipe", 32, "Broken pipe"}}) {
    TempDirectory out;
    int ends[2] = {-1, -1};
    int target = -1;
    if (std::string(c.stdout) == "/dev/full") {
      target = open(c.stdout, O_WRONLY);
    } else {
      ASSERT_EQ(pipe(ends), 0);
      close(ends[0]);
      target = ends[1];
    }
    pid_t capture = Start({{CAPTURE_TOOL, "--no-frames", "--key", "27@1", out.path.string()},
                           {},
                           target,
                           out.path / "err"});
    close(target);
    EXPECT_EQ(Wait(capture), c.status) << c.stdout;
    EXPECT_EQ(ReadText(out.path / "err"), "Runtime error " + std::to_string(c.status) +
                                              " at EndScreen: cannot write to stdout: " + c.reason +
                                              "\n")
        << c.stdout;
    std::vector<std::string> timeline = Timeline(out.path);
    ASSERT_FALSE(timeline.empty()) << c.stdout;
    EXPECT_TRUE(timeline.back().ends_with(" exit " + std::to_string(c.status)))
        << c.stdout << ": " << timeline.back();
  }
}

}  // namespace
