#include "host/live/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t limit,
                                         std::string& why) {
  why.clear();
  Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (file.fd < 0) {
    if (errno != ENOENT) why = Reason(errno);
    return std::nullopt;
  }
  struct stat facts {};
  if (fstat(file.fd, &facts) != 0) {
    why = Reason(errno);
    return std::nullopt;
  }
  if (!S_ISREG(facts.st_mode)) {
    why = "not a regular file";
    return std::nullopt;
  }
  std::string text(limit + 1, '\0');
  std::size_t have = 0;
  while (have < text.size()) {
    ssize_t got = read(file.fd, text.data() + have, text.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = Reason(errno);
      return std::nullopt;
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  if (have > limit) {
    why = "larger than " + std::to_string(limit) + " bytes";
    return std::nullopt;
  }
  text.resize(have);
  return text;
}

bool MakeFolders(const std::filesystem::path& folder, mode_t mode, std::string& why) {
  std::filesystem::path made;
  for (const std::filesystem::path& part : folder) {
    made /= part;
    if (mkdir(made.c_str(), mode) == 0 || errno == EEXIST) continue;
    why = "cannot make " + made.string() + ": " + Reason(errno);
    return false;
  }
  struct stat facts {};
  if (stat(folder.c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode)) {
    why = folder.string() + " is not a folder";
    return false;
  }
  return true;
}

std::filesystem::path WriteTemporary(const std::filesystem::path& folder,
                                     std::span<const std::uint8_t> bytes, std::string& why) {
  static std::mt19937_64 names{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char part[17];
    std::snprintf(part, sizeof part, "%016llx", static_cast<unsigned long long>(names()));
    std::filesystem::path path = folder / (".quimbarone-" + std::string(part) + ".tmp");
    // The umask applies to the mode, as for any file the user makes.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      why = Reason(errno);
      return {};
    }
    int error = 0;
    for (std::span<const std::uint8_t> left = bytes; !left.empty() && error == 0;) {
      ssize_t written = write(fd, left.data(), left.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error = written < 0 ? errno : ENOSPC;
      } else {
        left = left.subspan(static_cast<std::size_t>(written));
      }
    }
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0) return path;
    unlink(path.c_str());
    why = Reason(error);
    return {};
  }
  why = "no free temporary name";
  return {};
}
