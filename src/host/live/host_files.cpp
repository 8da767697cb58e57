/*
 * Makes folders, and writes and reads the host's small files, handing failures back as text in
 * why. SaveStateFile chains the steps: MakeFolders, WriteTemporary beside the target, then the
 * move over it, so a failed write leaves the old file as it was.
 */
#include "host/live/host_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "os/files.h"

namespace fs = std::filesystem;

namespace {

// The folder or a folder above it that is a link to nothing, for a plainer reason than "File
// exists"; empty when there is none.
std::string DanglingLinkOn(const fs::path& folder) {
  // Climbs towards the root, which is its own parent and so ends the loop.
  for (fs::path at = folder; !at.empty() && at != at.parent_path(); at = at.parent_path()) {
    std::error_code error;
    if (!fs::is_symlink(at, error) || fs::exists(at, error) || error) continue;
    fs::path target = fs::read_symlink(at, error);
    if (error) continue;
    return TextOf(at) + " is a link to " + TextOf(target) + ", which is not there";
  }
  return {};
}

}  // namespace

bool MakeFolders(const fs::path& folder, bool ownOnly, std::string& why) {
  std::error_code error;
  bool made = fs::create_directories(folder, error);
  // A folder that was already there keeps its permissions.
  if (!error && made && ownOnly) fs::permissions(folder, fs::perms::owner_all, error);
  if (!error && !fs::is_directory(folder, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (!error) return true;
  why = DanglingLinkOn(folder);
  if (why.empty()) why = "cannot make " + TextOf(folder) + ": " + error.message();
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
  // errno is kept at once, as closing and removing may change it; a failed close counts too, but
  // an earlier write error is the one reported.
  int error = WriteAll(fd, bytes) ? 0 : errno;
  if (!CloseFile(fd) && error == 0) error = errno;
  if (error == 0) return made;
  RemovePath(made);
  why = std::strerror(error);
  return {};
}

bool SaveStateFile(const fs::path& file, std::string_view text, std::string& why) {
  if (!MakeFolders(file.parent_path(), true, why)) return false;
  fs::path temporary = WriteTemporary(
      file.parent_path(),
      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), why);
  if (temporary.empty()) return false;
  if (MoveReplacing(temporary, file)) return true;
  why = std::strerror(errno);
  // The temporary is removed only after errno has been read, and the target has not been replaced.
  RemovePath(temporary);
  return false;
}

void SayAboutFile(const std::string& line) {
  std::fprintf(stderr, "quimbarone: %s\n", line.c_str());
  std::fflush(stderr);
}

std::optional<std::string> ReadStateFile(const fs::path& file, std::string_view what) {
  constexpr std::size_t StateLimit = 4096;
  std::string why;
  std::optional<std::string> text = ReadSmallFile(file, StateLimit, why);
  // No text and an empty why pass in silence: that is a file that is not there, as on a first
  // start.
  if (!text && !why.empty()) {
    SayAboutFile("ignoring the remembered " + std::string(what) + " in " + TextOf(file) + ": " +
                 why);
  }
  return text;
}
