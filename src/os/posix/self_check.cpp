/*
 * Runs this program again as a child process and turns its exit status into an answer within a
 * time limit. Start builds the environment, spawns the child and keeps its process id in child_;
 * Answer polls for its end, reaps it and sets child_ back to -1. The destructor goes through
 * Answer too, so a child nobody asked about is not left behind.
 */
#include "os/self_check.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

#include "os/process.h"

RenderDevice FindRenderDevice() {
  std::error_code ignored;
  // is_empty gives false on an error, so a folder that exists but cannot be read counts as a
  // device: Unsure, not None.
  bool device = std::filesystem::exists("/dev/dri", ignored) &&
                !std::filesystem::is_empty("/dev/dri", ignored);
  return device ? RenderDevice::Unsure : RenderDevice::None;
}

// With no wait, Answer looks once, then kills and reaps a child that still runs.
SelfCheck::~SelfCheck() { Answer(std::chrono::milliseconds(0)); }

bool SelfCheck::Start(const std::vector<std::string>& variables) {
  // A variable given takes the place of one of its name.
  auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    bool replaced = false;
    // Whole names are compared: given "A=1", an inherited "A=2" is dropped and "AB=3" stays.
    for (const std::string& v : variables) replaced = replaced || nameOf(v) == nameOf(*e);
    if (!replaced) environment.emplace_back(*e);
  }
  environment.insert(environment.end(), variables.begin(), variables.end());
  std::vector<char*> envp;
  // Pointers are taken only now that the vector is complete, as its growth could move the strings.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  char name[] = "quimbarone-self-check";
  char* argv[] = {name, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Whatever signals this thread holds back, the check takes them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t child = 0;
  bool started =
      posix_spawn(&child, ThisProgram().c_str(), &actions, &attributes, argv, envp.data()) == 0;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (started) child_ = child;
  return started;
}

int SelfCheck::Answer(std::chrono::milliseconds wait) {
  if (child_ < 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + wait;
  int status = 0;
  for (;;) {
    // Asked before the deadline is checked, so a child that has already ended gives its status
    // even with a wait of 0.
    pid_t done = waitpid(static_cast<pid_t>(child_), &status, WNOHANG);
    if (done == child_) break;
    if ((done < 0 && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      kill(static_cast<pid_t>(child_), SIGKILL);
      while (waitpid(static_cast<pid_t>(child_), nullptr, 0) < 0 && errno == EINTR) {
      }
      child_ = -1;
      return -1;
    }
    timespec pause{0, 1'000'000};
    nanosleep(&pause, nullptr);
  }
  child_ = -1;
  // An exit status is 0 to 255, so -1 can only mean no answer, as after death by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
