#pragma once
// What each Unix does its own way, under the POSIX twin: Linux's in os/linux. A port to another
// Unix defines these seven in a folder of its own beside it, which cmake/os.cmake builds instead.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

// When the file last changed, in nanoseconds.
std::int64_t ModifiedNanoseconds(const struct stat& status);
// A pipe, and a pair of connected stream sockets, whose ends close on exec.
bool OpenPipe(int ends[2]);
bool OpenSocketPair(int ends[2]);
// Sends what the socket takes now, without waiting and without raising SIGPIPE.
ssize_t SendWithoutWaiting(int fd, const void* bytes, std::size_t size);
// In a child between fork and exec: it is killed when what started it ends, even killed. On Linux
// that is the thread that forked it; a system that tracks only processes kills it with the whole
// process, which outlives the thread. False where the system can do neither: no child starts.
bool DieWithParent();
// This program's own file (os/process.h), by a name that still finds it once it is replaced.
std::filesystem::path ThisProgram();
// For the rest of the calling thread's life its naps end close to when they were asked to, not
// at the system's coarser steps (os/timers.h's FineTimers).
void KeepFineTimers();
