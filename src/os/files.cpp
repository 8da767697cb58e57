#include "os/files.h"

#include <array>

bool ReadWholeFile(const std::filesystem::path& file, std::vector<std::uint8_t>& data) {
  int fd = OpenForReading(file);
  if (fd < 0) return false;
  bool complete = true;
  std::array<std::uint8_t, 65536> block;
  for (;;) {
    std::int64_t n = ReadBytes(fd, block);
    if (n < 0) complete = false;
    if (n <= 0) break;
    data.insert(data.end(), block.begin(), block.begin() + n);
  }
  return CloseFile(fd) && complete;
}
