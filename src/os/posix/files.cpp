#include "os/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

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

int CreateUniqueFile(const std::filesystem::path& folder, const std::string& prefix,
                     const std::string& suffix, std::filesystem::path& made) {
  for (int tries = 0; tries < 100; ++tries) {
    std::filesystem::path name = folder / (prefix + RandomNamePart() + suffix);
    // O_EXCL fails on any name in use, a link among them; the umask gives the permissions.
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      made = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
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

bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The open file, which lstat found as named: a regular file a run of ours left.
bool IsLeftover(int fd, const struct stat& named, std::span<const std::uint8_t> ours) {
  struct stat opened {};
  return fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && SameFile(opened, named) &&
         lseek(fd, 0, SEEK_SET) == 0 && HoldsBeginningOf(fd, ours);
}

// Takes whatever has name out of its way in one step: the rename puts it in place of a new file
// of ours beside it, so that nothing can take the name between a look and the removal. aside
// is where it went. False with errno (ENOENT where nothing has the name).
bool MoveAside(const char* name, std::filesystem::path& aside) {
  const std::filesystem::path named = name;
  int fd = CreateUniqueFile(named.parent_path(), named.filename().string() + ".", "", aside);
  if (fd < 0) return false;
  close(fd);
  if (rename(name, aside.c_str()) == 0) return true;
  int error = errno;
  unlink(aside.c_str());
  errno = error;
  return false;
}

// What was taken aside goes back under its name, unless something has taken the name since: it
// then stays where it is, never removed.
void PutBack(const std::filesystem::path& aside, const char* name) { MoveIfFree(aside, name); }

// Removes the leftover that the open file checked is, and nothing that has taken its name
// since; false with errno, EEXIST where something else has the name now.
bool RemoveLeftover(const char* name, int checked, const struct stat& named,
                    std::span<const std::uint8_t> ours) {
  std::filesystem::path aside;
  if (!MoveAside(name, aside)) return errno == ENOENT;
  struct stat taken {};
  if (lstat(aside.c_str(), &taken) == 0 && SameFile(taken, named) &&
      IsLeftover(checked, taken, ours)) {
    return unlink(aside.c_str()) == 0;
  }
  PutBack(aside, name);
  errno = EEXIST;
  return false;
}

bool Names(const struct stat& status, const FileIdentity& identity) {
  return S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_dev) == identity.device &&
         static_cast<std::uint64_t>(status.st_ino) == identity.index;
}

}  // namespace

int CreateOwnFile(const char* name, std::span<const std::uint8_t> ours, FileIdentity& identity) {
  struct stat existing {};
  if (lstat(name, &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      errno = EISDIR;
      return -1;
    }
    // Only a regular file is opened, and the open neither follows a link nor waits.
    int checked =
        S_ISREG(existing.st_mode) ? open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    if (checked < 0 || !IsLeftover(checked, existing, ours)) {
      if (checked >= 0) close(checked);
      errno = EEXIST;
      return -1;
    }
    if (BetweenCheckAndRemoval) BetweenCheckAndRemoval();
    bool removed = RemoveLeftover(name, checked, existing, ours);
    int error = errno;
    close(checked);
    if (!removed) {
      errno = error;
      return -1;
    }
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

bool DeleteOwnFile(const char* name, const FileIdentity& identity) {
  struct stat status {};
  if (lstat(name, &status) != 0) return errno == ENOENT;
  if (!Names(status, identity)) return true;
  if (BetweenCheckAndRemoval) BetweenCheckAndRemoval();
  std::filesystem::path aside;
  if (!MoveAside(name, aside)) return errno == ENOENT;
  // What was taken is looked at again: only the file that was created is removed.
  struct stat taken {};
  if (lstat(aside.c_str(), &taken) == 0 && Names(taken, identity)) {
    return unlink(aside.c_str()) == 0;
  }
  PutBack(aside, name);
  return true;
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
