/*
 * Gives a file's modification time as one count of nanoseconds.
 */
#include "os/posix/unix.h"

std::int64_t ModifiedNanoseconds(const struct stat& status) {
  return status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec;
}
