/*
 * Serves the console and descriptor calls on POSIX, where newlines, a parent console and an error
 * box need no work.
 */
#include "os/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "os/descriptors.h"

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // Needs argc to be at least 1, as the range starts past argv[0].
  return std::vector<std::string>(argv + 1, argv + argc);
}

void KeepNewlines() {}

void UseParentConsole() {}

bool StdoutLeadsNowhere() { return false; }

void ShowFatalError(const std::string&) {}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool StderrClearsLines() { return StderrIsTerminal(); }

int DescriptorOf(std::FILE* stream) { return fileno(stream); }

int CopyDescriptor(int fd) { return dup(fd); }

// dup2 takes the source first, hence the swapped order.
bool PointDescriptor(int fd, int other) { return dup2(other, fd) >= 0; }

int OpenNullDevice() { return open("/dev/null", O_WRONLY | O_CLOEXEC); }
