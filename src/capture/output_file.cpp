#include "capture/output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::string_view RandomPart = "XXXXXX";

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

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

TemporaryFile CreateTemporaryFor(const std::filesystem::path& final) {
  std::string extension = final.extension().string();
  std::string base = ".";
  base += final.stem().string();
  base += '-';
  base += RandomPart;
  base += extension;
  std::string name = (final.parent_path() / base).string();
  int fd = mkostemps(name.data(), static_cast<int>(extension.size()), O_CLOEXEC);
  if (fd < 0) return {};
  if (fchmod(fd, NewFileMode()) != 0) {
    int error = errno;
    close(fd);
    unlink(name.c_str());
    errno = error;
    return {};
  }
  return {fd, name};
}

TemporaryFile CreateLockedTemporaryFor(const std::filesystem::path& final) {
  for (;;) {
    TemporaryFile file = CreateTemporaryFor(final);
    if (file.fd < 0) return file;
    // A run that cleans up may have taken it for a leftover between its creation and the lock.
    struct stat status {};
    bool locked = flock(file.fd, LOCK_EX | LOCK_NB) == 0;
    if (locked && fstat(file.fd, &status) == 0 && status.st_nlink > 0) return file;
    if (!locked && errno != EWOULDBLOCK) return file;  // a file system without locks
    close(file.fd);
  }
}

std::vector<std::string> RemoveLeftoversOf(const std::filesystem::path& final) {
  std::vector<std::string> removed;
  std::filesystem::path folder = final.parent_path().empty() ? "." : final.parent_path();
  std::string stem = final.stem().string(), extension = final.extension().string();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = entry.path().filename().string();
    if (!IsTemporaryNameOf(name, stem, extension)) continue;
    int fd = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        unlink(entry.path().c_str()) == 0) {
      removed.push_back(name);
    }
    close(fd);
  }
  return removed;
}

bool IsTemporaryNameOf(const std::string& name, const std::string& stem,
                       const std::string& extension) {
  std::size_t size = 1 + stem.size() + 1 + RandomPart.size() + extension.size();
  return name.size() == size && name[0] == '.' && name.compare(1, stem.size(), stem) == 0 &&
         name[1 + stem.size()] == '-' &&
         name.compare(size - extension.size(), extension.size(), extension) == 0;
}

std::string WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  TemporaryFile file = CreateTemporaryFor(path);
  if (file.fd < 0) return CannotWrite(path, errno);
  bool written = WriteAll(file.fd, bytes);
  int error = errno;
  if (close(file.fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && std::rename(file.path.c_str(), path.c_str()) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(file.path.c_str());
    return CannotWrite(path, error);
  }
  return "";
}

std::string CannotWrite(const std::filesystem::path& path, int error) {
  return "cannot write " + path.string() + ": " + std::strerror(error);
}
