#include "os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "os/posix/unix.h"

namespace {

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

}  // namespace

// child is -1 unless a started program is still to be reaped. feeds is indexed by Input, and
// messages is the read end of the child's stderr; a closed descriptor is -1.
struct Subprocess::System {
  pid_t child = -1;
  int feeds[2] = {-1, -1};
  int messages = -1;
};

std::filesystem::path FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry means the current directory, so "a::b" searches a, then ., then b.
    std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
    struct stat status {};
    if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

std::chrono::nanoseconds ProcessorTime() {
  rusage usage{};
  // RUSAGE_SELF leaves out child processes, so the work of a running Subprocess is not counted.
  getrusage(RUSAGE_SELF, &usage);
  auto time = [](timeval t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
  };
  return time(usage.ru_utime) + time(usage.ru_stime);
}

// Start puts the second input at descriptor 3 of the child, the number in this name.
Subprocess::Subprocess() : system_(std::make_unique<System>()), secondName_("pipe:3") {}

Subprocess::~Subprocess() {
  // Killed before the inputs close, as closing them would look to the child like the normal end of
  // its data.
  Kill();
  CloseInput(Standard);
  CloseInput(Second);
  CloseIfOpen(system_->messages);
}

std::string Subprocess::Start(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments, bool secondInput) {
  System& s = *system_;
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Sockets rather than pipes: a send to a program that has gone returns an error instead of
  // raising SIGPIPE, and one that is not taken can give up.
  int standard[2] = {-1, -1}, second[2] = {-1, -1}, messages[2] = {-1, -1};
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  bool opened = null >= 0 && OpenSocketPair(standard) && (!secondInput || OpenSocketPair(second)) &&
                OpenPipe(messages);
  int error = errno;
  pid_t parent = getpid();
  pid_t child = opened ? fork() : -1;
  if (child == 0) {
    // Only what is safe between fork and exec. The program dies with the thread that started
    // it, even killed, and is in a group of its own, so that a Ctrl-C at the terminal reaches
    // only us, who stop it ourselves, and so that what it starts is stopped with it.
    if (!DieWithParent() || getppid() != parent) _exit(127);
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Out of the way of the numbers they go to first.
    int in = fcntl(standard[0], F_DUPFD, 10), out = fcntl(null, F_DUPFD, 10);
    int err = fcntl(messages[1], F_DUPFD, 10);
    int more = secondInput ? fcntl(second[0], F_DUPFD, 10) : -1;
    if (in < 0 || out < 0 || err < 0 || (secondInput && more < 0) || dup2(in, 0) < 0 ||
        dup2(out, 1) < 0 || dup2(err, 2) < 0 || (more >= 0 && dup2(more, 3) < 0)) {
      _exit(127);
    }
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
  }
  if (child < 0 && opened) error = errno;
  for (int fd : {null, standard[0], second[0], messages[1]}) {
    if (fd >= 0) close(fd);
  }
  s.feeds[Standard] = standard[1];
  s.feeds[Second] = second[1];
  s.messages = messages[0];
  if (child < 0) {
    CloseInput(Standard);
    CloseInput(Second);
    CloseIfOpen(s.messages);
    return std::strerror(error);
  }
  s.child = child;
  started_ = true;
  return "";
}

std::int64_t Subprocess::Write(Input input, std::span<const std::uint8_t> bytes,
                               std::chrono::milliseconds wait) {
  int fd = system_->feeds[input];
  if (fd < 0) return -1;
  for (;;) {
    ssize_t sent = SendWithoutWaiting(fd, bytes.data(), bytes.size());
    if (sent >= 0) return sent;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    pollfd ready{fd, POLLOUT, 0};
    int polled = poll(&ready, 1, static_cast<int>(wait.count()));
    if (polled == 0 || (polled < 0 && errno == EINTR)) return 0;
    if (polled < 0) return -1;
  }
}

void Subprocess::CloseInput(Input input) { CloseIfOpen(system_->feeds[input]); }

std::int64_t Subprocess::ReadMessages(std::span<char> bytes) {
  for (;;) {
    ssize_t got = read(system_->messages, bytes.data(), bytes.size());
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

bool Subprocess::WaitForEnd(std::chrono::milliseconds wait, End& end) {
  if (!started_) return false;
  auto deadline = std::chrono::steady_clock::now() + wait;
  auto finished = [&](End how) {
    end = how;
    started_ = false;
    system_->child = -1;
    return true;
  };
  for (;;) {
    siginfo_t ended{};
    int seen =
        waitid(P_PID, static_cast<id_t>(system_->child), &ended, WEXITED | WNOHANG | WNOWAIT);
    if (seen == 0 && ended.si_pid == system_->child) {
      // Ended but not yet waited for, its number still names its group: what it started there
      // goes with it.
      kill(-system_->child, SIGKILL);
      int status = 0;
      pid_t done;
      while ((done = waitpid(system_->child, &status, 0)) < 0 && errno == EINTR) {
      }
      if (done < 0) return finished(End{End::Lost, errno});
      return finished(WIFEXITED(status) ? End{End::Exited, WEXITSTATUS(status)}
                                        : End{End::Killed, WTERMSIG(status)});
    }
    if (seen < 0 && errno != EINTR) return finished(End{End::Lost, errno});
    if (std::chrono::steady_clock::now() >= deadline) return false;
    timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
}

void Subprocess::Kill() {
  if (!started_) return;
  // Its whole group, and it alone should it not have made its group yet.
  kill(-system_->child, SIGKILL);
  kill(system_->child, SIGKILL);
  while (waitpid(system_->child, nullptr, 0) < 0 && errno == EINTR) {
  }
  system_->child = -1;
  started_ = false;
}
