#include "os/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int OpenForReading(const std::filesystem::path& file) {
  return open(file.c_str(), O_RDONLY | O_CLOEXEC);
}

std::int64_t ReadBytes(int fd, std::span<std::uint8_t> bytes) {
  return read(fd, bytes.data(), bytes.size());
}

std::int64_t WriteBytes(int fd, std::span<const std::uint8_t> bytes) {
  return write(fd, bytes.data(), bytes.size());
}

bool CloseFile(int fd) { return close(fd) == 0; }

bool RemoveFile(const char* name) { return unlink(name) == 0; }

int CreateOwnFile(const char* name, FileIdentity& identity) {
  struct stat existing {};
  if (lstat(name, &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    if (unlink(name) != 0 && errno != ENOENT) return -1;
  }
  int file = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (file < 0) return -1;
  struct stat status {};
  if (fstat(file, &status) == 0) {
    identity = {static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino)};
  }
  return file;
}

void DeleteOwnFile(const char* name, const FileIdentity& identity) {
  struct stat status {};
  if (lstat(name, &status) == 0 && S_ISREG(status.st_mode) &&
      static_cast<std::uint64_t>(status.st_dev) == identity.device &&
      static_cast<std::uint64_t>(status.st_ino) == identity.index) {
    unlink(name);
  }
}

// The turn is a lock on the directory itself, which ends with the descriptor.
void DirectoryTurn::Take(void (*interrupted)()) {
  held_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (held_ >= 0 && flock(static_cast<int>(held_), LOCK_EX) != 0) {
    if (errno == EINTR) {
      if (interrupted) interrupted();
    } else {
      close(static_cast<int>(held_));
      held_ = -1;
    }
  }
}

DirectoryTurn::~DirectoryTurn() {
  if (held_ >= 0) close(static_cast<int>(held_));
}
