/*
 * Makes folders and writes temporary files for the host, turning a failure into text in why.
 * WriteTemporary hands back a file only when every byte was written and the close succeeded.
 */
#include "host/live/host_files.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "os/files.h"

namespace fs = std::filesystem;

bool MakeFolders(const fs::path& folder, bool ownOnly, std::string& why) {
  std::error_code error;
  bool made = fs::create_directories(folder, error);
  // A folder that already existed keeps its permissions.
  if (!error && made && ownOnly) fs::permissions(folder, fs::perms::owner_all, error);
  // Catches a name already taken by something other than a folder.
  if (!error && !fs::is_directory(folder, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (!error) return true;
  why = "cannot make " + TextOf(folder) + ": " + error.message();
  return false;
}

fs::path WriteTemporary(const fs::path& folder, std::span<const std::uint8_t> bytes,
                        std::string& why) {
  fs::path made;
  int fd = CreateUniqueFile(folder, ".quimbarone-", ".tmp", made);
  if (fd < 0) {
    why = std::strerror(errno);
    return {};
  }
  int error = WriteAll(fd, bytes) ? 0 : errno;
  // The first error is kept, as later calls may change errno.
  if (!CloseFile(fd) && error == 0) error = errno;
  if (error == 0) return made;
  RemovePath(made);
  why = std::strerror(error);
  return {};
}
