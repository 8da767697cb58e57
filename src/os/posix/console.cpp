/*
 * Answers the console questions for a POSIX system, where several need no work, and silences a
 * stream by swapping its descriptor for the null device until the guard object is destroyed.
 */
#include "os/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void KeepNewlines() {}

void UseParentConsole() {}

bool StdoutLeadsNowhere() { return false; }

void ShowFatalError(const std::string&) {}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool StderrClearsLines() { return StderrIsTerminal(); }

namespace {

// Points the stream's descriptor at the null device; returns a copy of where it led, or -1.
int Silence(std::FILE* stream) {
  // Flushed while the descriptor still leads to the old place, so that earlier output does not end
  // in the null device.
  std::fflush(stream);
  int fd = fileno(stream);
  int saved = dup(fd);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, fd);
    close(null);
  }
  return saved;
}

void Restore(std::FILE* stream, int saved) {
  // Text buffered during the silence must leave before the descriptor is put back, or it would
  // appear after all.
  std::fflush(stream);
  if (saved < 0) return;
  dup2(saved, fileno(stream));
  close(saved);
}

}  // namespace

QuietStderr::QuietStderr() : saved_(Silence(stderr)) {}

QuietStderr::~QuietStderr() { Restore(stderr, saved_); }

QuietStdout::QuietStdout() : saved_(Silence(stdout)) {}

QuietStdout::~QuietStdout() { Restore(stdout, saved_); }
