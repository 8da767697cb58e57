/*
 * Reads and writes whole files by looping over ReadBytes and WriteBytes, which each system defines
 * for itself. ReadSmallFile looks at the path before it lets ReadWholeFile open it, and turns a
 * failure into text for its caller. RandomNamePart only draws characters; whether a name is free
 * is for its caller to find out.
 */
#include "os/files.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

void (*BetweenCheckAndRemoval)() = nullptr;

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    std::int64_t written = WriteBytes(fd, bytes);
    if (written < 0 && errno == EINTR) continue;
    // A write that takes nothing sets no errno of its own, and trying again could loop for ever.
    if (written == 0) errno = ENOSPC;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

bool ReadWholeFile(const std::filesystem::path& file, std::vector<std::uint8_t>& data) {
  int fd = OpenForReading(file);
  if (fd < 0) return false;
  bool complete = true;
  std::array<std::uint8_t, 65536> block;
  for (;;) {
    std::int64_t n = ReadBytes(fd, block);
    // Blocks read before the error stay in data, so only the result tells that it is incomplete.
    if (n < 0) complete = false;
    if (n <= 0) break;
    data.insert(data.end(), block.begin(), block.begin() + n);
  }
  return CloseFile(fd) && complete;
}

std::optional<std::string> ReadSmallFile(const fs::path& path, std::size_t limit,
                                         std::string& why) {
  why.clear();
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  // Comes before the test of error, which a missing file may set too.
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (error) {
    why = error.message();
    return std::nullopt;
  }
  // Looked at before it is opened, as opening a pipe waits for its writer.
  if (status.type() != fs::file_type::regular) {
    why = "not a regular file";
    return std::nullopt;
  }
  std::uintmax_t size = fs::file_size(path, error);
  if (!error && size > limit) {
    why = "larger than " + std::to_string(limit) + " bytes";
    return std::nullopt;
  }
  std::vector<std::uint8_t> data;
  if (error || !ReadWholeFile(path, data)) {
    why = error ? error.message() : std::strerror(errno);
    return std::nullopt;
  }
  // The file may have grown since its size was taken.
  if (data.size() > limit) {
    why = "larger than " + std::to_string(limit) + " bytes";
    return std::nullopt;
  }
  return std::string(data.begin(), data.end());
}

std::string RandomNamePart() {
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string part;
  // sizeof counts the closing zero, so the remainder runs from 0 to 61 over 62 characters.
  for (int i = 0; i < 6; ++i) part += Letters[random() % (sizeof Letters - 1)];
  return part;
}
