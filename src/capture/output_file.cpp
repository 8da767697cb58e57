/*
 * Writes output under a temporary name beside its destination, so that a file appears under its
 * final name when it is whole. WriteWholeFile does this in one call: create, write, close, move.
 * For a file that stays open longer, CreateLockedTemporaryFor holds a lock that marks it as in
 * use, and RemoveLeftoversOf deletes matching names that nobody has locked.
 */
#include "capture/output_file.h"

#include <cerrno>
#include <cstring>

#include "os/files.h"

namespace {

// IsTemporaryNameOf uses just its length, which must match the random part that CreateUniqueFile
// puts in.
constexpr std::string_view RandomPart = "XXXXXX";

}  // namespace

TemporaryFile CreateTemporaryFor(const std::filesystem::path& final) {
  // Built by parts: GCC 12 sees a false overlap in "." + stem + "-".
  std::string prefix = ".";
  prefix += TextOf(final.stem());
  prefix += '-';
  TemporaryFile file;
  file.fd = CreateUniqueFile(final.parent_path(), prefix, TextOf(final.extension()), file.path);
  return file;
}

TemporaryFile CreateLockedTemporaryFor(const std::filesystem::path& final) {
  for (;;) {
    TemporaryFile file = CreateTemporaryFor(final);
    if (file.fd < 0) return file;
    // A run that cleans up may have taken it for a leftover between its creation and the lock.
    bool locked = LockWhileOpen(file.fd);
    // A locked file whose name is gone would be lost on closing, so the loop starts again with a
    // new one.
    if (locked && StillNamed(file.fd)) return file;
    if (!locked && errno != EWOULDBLOCK) return file;  // a file system without locks
    CloseFile(file.fd);
  }
}

std::vector<std::string> RemoveLeftoversOf(const std::filesystem::path& final) {
  std::vector<std::string> removed;
  // A bare file name has an empty parent, which the iterator could not open.
  std::filesystem::path folder = final.parent_path().empty() ? "." : final.parent_path();
  std::string stem = TextOf(final.stem()), extension = TextOf(final.extension());
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::string name = TextOf(entry.path().filename());
    if (IsTemporaryNameOf(name, stem, extension) && RemoveIfUnlocked(entry.path())) {
      removed.push_back(name);
    }
  }
  return removed;
}

bool IsTemporaryNameOf(const std::string& name, const std::string& stem,
                       const std::string& extension) {
  // For "video.mp4" this is 1 + 5 + 1 + 6 + 4 = 17. Testing the size first keeps the indexing in
  // range.
  std::size_t size = 1 + stem.size() + 1 + RandomPart.size() + extension.size();
  return name.size() == size && name[0] == '.' && name.compare(1, stem.size(), stem) == 0 &&
         name[1 + stem.size()] == '-' &&
         name.compare(size - extension.size(), extension.size(), extension) == 0;
}

std::string WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  TemporaryFile file = CreateTemporaryFor(path);
  if (file.fd < 0) return CannotWrite(path, errno);
  bool written = WriteAll(file.fd, bytes);
  // Saved before CloseFile can change errno. A failed close counts as a failed write, but the
  // earlier error is the one told.
  int error = errno;
  if (!CloseFile(file.fd) && written) {
    written = false;
    error = errno;
  }
  if (written && !MoveReplacing(file.path, path)) {
    written = false;
    error = errno;
  }
  if (!written) {
    RemovePath(file.path);
    return CannotWrite(path, error);
  }
  return "";
}

std::string CannotWrite(const std::filesystem::path& path, int error) {
  return "cannot write " + TextOf(path) + ": " + std::strerror(error);
}
