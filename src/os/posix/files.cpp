#include "os/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "os/posix/unix.h"

std::filesystem::path PathOf(const std::string& text) { return text; }

std::string TextOf(const std::filesystem::path& path) { return path.string(); }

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

FileState StateOf(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return {};
  return {status.st_size, ModifiedNanoseconds(status)};
}

bool MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

bool MoveIfFree(const std::filesystem::path& from, const std::filesystem::path& to) {
  // A new hard link fails on any name in use, a link there included.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // A file system without hard links: the name is taken first by a new empty file, which only a
  // free name allows, and the file then moved over it.
  int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  if (rename(from.c_str(), to.c_str()) == 0) return true;
  int error = errno;
  unlink(to.c_str());
  errno = error;
  return false;
}

bool RemovePath(const std::filesystem::path& path) { return unlink(path.c_str()) == 0; }

namespace {

// The mode bits a new file gets under the process's umask. Reading it sets it for a moment, which
// no other file creation minds: they all go through mkostemps, which asks for 0600 itself.
mode_t NewFileMode() {
  static const mode_t mode = [] {
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

}  // namespace

int CreateUniqueFile(const std::filesystem::path& folder, const std::string& prefix,
                     const std::string& suffix, std::filesystem::path& made) {
  std::string name = (folder / (prefix + "XXXXXX" + suffix)).string();
  int fd = mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return -1;
  if (fchmod(fd, NewFileMode()) != 0) {
    int error = errno;
    close(fd);
    unlink(name.c_str());
    errno = error;
    return -1;
  }
  made = name;
  return fd;
}

bool LockWhileOpen(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool StillNamed(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && status.st_nlink > 0;
}

bool RemoveIfUnlocked(const std::filesystem::path& file) {
  int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status {};
  bool removed = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                 flock(fd, LOCK_EX | LOCK_NB) == 0 && unlink(file.c_str()) == 0;
  close(fd);
  return removed;
}

namespace {

// Whether the open file holds the beginning of ours, reading one byte past it so that a longer
// file shows.
bool HoldsBeginningOf(int fd, std::span<const std::uint8_t> ours) {
  std::vector<std::uint8_t> bytes(ours.size() + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got <= ours.size() && std::equal(bytes.begin(), bytes.begin() + got, ours.begin());
}

// Whether named, which lstat found as name, is a file a run of ours left: only a regular file is
// opened, and the open neither follows a link nor waits.
bool IsLeftover(const char* name, const struct stat& named, std::span<const std::uint8_t> ours) {
  if (!S_ISREG(named.st_mode)) return false;
  int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {};
  bool leftover = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                  opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
                  HoldsBeginningOf(fd, ours);
  close(fd);
  return leftover;
}

}  // namespace

int CreateOwnFile(const char* name, std::span<const std::uint8_t> ours, FileIdentity& identity) {
  struct stat existing {};
  if (lstat(name, &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    if (!IsLeftover(name, existing, ours)) {
      errno = EEXIST;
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

bool RunLock::Take(const std::filesystem::path& file) {
  file_ = file;
  for (;;) {
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        close(fd);
        return false;
      }
      held_ = fd;
      return true;
    }
    // The run before may have removed it between the open and the lock.
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino) {
      held_ = fd;
      return true;
    }
    close(fd);
  }
}

RunLock::~RunLock() {
  if (held_ < 0) return;
  unlink(file_.c_str());
  close(static_cast<int>(held_));
}
