#pragma once
// What each Unix does its own way, under the POSIX twin: Linux's in os/linux. A BSD or macOS
// port gives these a folder of its own beside it, and CMake builds that one instead.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// When the file last changed, in nanoseconds.
std::int64_t ModifiedNanoseconds(const struct stat& status);
// A pipe, and a pair of connected stream sockets, whose ends close on exec.
bool OpenPipe(int ends[2]);
bool OpenSocketPair(int ends[2]);
// Sends what the socket takes now, without waiting and without raising SIGPIPE.
ssize_t SendWithoutWaiting(int fd, const void* bytes, std::size_t size);
// In a child between fork and exec: it is killed when the thread that started it ends.
bool DieWithParent();
