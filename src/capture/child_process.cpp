#include "capture/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The last line of text, without its end of line.
std::string LastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of("\r\n ");
  if (end == std::string::npos) return "";
  std::size_t start = text.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  return text.substr(start, end + 1 - start);
}

}  // namespace

int ChildProcess::Start(const std::filesystem::path& program, std::vector<std::string> args,
                        bool input3) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Sockets rather than pipes: a send to a child that has gone returns an error instead of
  // raising SIGPIPE, and one that is not taken can give up.
  int in[2] = {-1, -1}, in3[2] = {-1, -1}, err[2] = {-1, -1};
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  bool opened = null >= 0 && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) == 0 &&
                (!input3 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in3) == 0) &&
                pipe2(err, O_CLOEXEC) == 0;
  int error = errno;
  pid_t parent = getpid();
  pid_t child = opened ? fork() : -1;
  if (child == 0) {
    // Only what is safe between fork and exec.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Out of the way of the numbers they go to first.
    int from0 = fcntl(in[0], F_DUPFD, 10), from1 = fcntl(null, F_DUPFD, 10);
    int from2 = fcntl(err[1], F_DUPFD, 10), from3 = input3 ? fcntl(in3[0], F_DUPFD, 10) : -1;
    if (from0 < 0 || from1 < 0 || from2 < 0 || (input3 && from3 < 0) || dup2(from0, 0) < 0 ||
        dup2(from1, 1) < 0 || dup2(from2, 2) < 0 || (input3 && dup2(from3, 3) < 0)) {
      _exit(127);
    }
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
  }
  if (child < 0 && opened) error = errno;
  for (int fd : {null, in[0], in3[0], err[1]}) {
    if (fd >= 0) close(fd);
  }
  inputs_[0] = in[1];
  inputs_[1] = in3[1];
  if (child < 0) {
    CloseIfOpen(err[0]);
    Kill();
    return error;
  }
  pid_ = child;
  // Signals go to the main thread, whose clock turns them into the program's exit.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  reading_ = true;
  reader_ = std::thread(&ChildProcess::ReadMessages, this, err[0]);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return 0;
}

void ChildProcess::ReadMessages(int fd) {
  char buffer[512];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    std::lock_guard hold(lock_);
    messages_.append(buffer, static_cast<std::size_t>(got));
    // Its last lines are what tell.
    if (messages_.size() > 8192) messages_.erase(0, messages_.size() - 4096);
  }
  close(fd);
  std::lock_guard hold(lock_);
  reading_ = false;
  ended_.notify_all();
}

ChildProcess::Sent ChildProcess::Send(int input, const void* data, std::size_t size,
                                      std::chrono::seconds patience,
                                      const std::function<bool()>& stop) {
  int fd = inputs_[input == 0 ? 0 : 1];
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  auto taken = std::chrono::steady_clock::now();
  while (size > 0) {
    ssize_t sent = send(fd, bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      bytes += sent;
      size -= static_cast<std::size_t>(sent);
      taken = std::chrono::steady_clock::now();
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return Sent::Gone;
    if (stop()) return Sent::Stopped;
    if (std::chrono::steady_clock::now() - taken >= patience) return Sent::Stalled;
    // Often enough to see a signal promptly.
    pollfd ready{fd, POLLOUT, 0};
    poll(&ready, 1, 100);
  }
  return Sent::All;
}

void ChildProcess::CloseInput(int input) { CloseIfOpen(inputs_[input == 0 ? 0 : 1]); }

bool ChildProcess::Exited(int& status) {
  if (pid_ <= 0) return true;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == 0 || (done < 0 && errno == EINTR)) return false;
  if (done < 0) {
    int error = errno;
    Kill();
    errno = error;
    status = -1;
  }
  pid_ = -1;
  return true;
}

std::string ChildProcess::LastMessage() {
  if (pid_ > 0) kill(pid_, SIGKILL);
  std::unique_lock hold(lock_);
  // Once it has gone, all it said has been read.
  ended_.wait_for(hold, std::chrono::seconds(5), [&] { return !reading_; });
  return LastLine(messages_);
}

void ChildProcess::Kill() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  // Its standard error has closed with it.
  if (reader_.joinable()) reader_.join();
  CloseIfOpen(inputs_[0]);
  CloseIfOpen(inputs_[1]);
}
