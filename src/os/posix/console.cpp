#include "os/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void KeepNewlines() {}

void UseParentConsole() {}

void ShowFatalError(const std::string&) {}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool StderrClearsLines() { return StderrIsTerminal(); }

QuietStderr::QuietStderr() : saved_(dup(STDERR_FILENO)) {
  std::fflush(stderr);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
}

QuietStderr::~QuietStderr() {
  std::fflush(stderr);
  if (saved_ < 0) return;
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}
