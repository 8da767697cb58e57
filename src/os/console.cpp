#include "os/console.h"

#include <cstdio>

#include "os/descriptors.h"
#include "os/files.h"

namespace {

// Points the stream's descriptor at the null device; returns a copy of where it led, or -1.
int Silence(std::FILE* stream) {
  std::fflush(stream);
  int fd = DescriptorOf(stream);
  int saved = CopyDescriptor(fd);
  int null = OpenNullDevice();
  if (null >= 0) {
    PointDescriptor(fd, null);
    CloseFile(null);
  }
  return saved;
}

void Restore(std::FILE* stream, int saved) {
  std::fflush(stream);
  if (saved < 0) return;
  PointDescriptor(DescriptorOf(stream), saved);
  CloseFile(saved);
}

}  // namespace

QuietStderr::QuietStderr() : saved_(Silence(stderr)) {}

QuietStderr::~QuietStderr() { Restore(stderr, saved_); }

QuietStdout::QuietStdout() : saved_(Silence(stdout)) {}

QuietStdout::~QuietStdout() { Restore(stdout, saved_); }
