#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// Outputs appear under their final name only when complete: they are written under a hidden
// temporary name beside it ("frames/.000001-Ab12Cd.png"), which keeps the extension, and
// renamed at the end. Every file is opened close-on-exec, so ffmpeg inherits none of them.

struct TemporaryFile {
  int fd = -1;
  std::filesystem::path path;
};

// Creates the temporary file for final, with the permissions a new file gets; on failure
// returns fd -1 and sets errno.
TemporaryFile CreateTemporaryFor(const std::filesystem::path& final);

// The same, and holds a lock on it while fd is open: a temporary file that can be locked is a
// leftover of a run that has ended.
TemporaryFile CreateLockedTemporaryFor(const std::filesystem::path& final);

// Removes the temporary files of final that no run holds, and nothing else; returns their names.
std::vector<std::string> RemoveLeftoversOf(const std::filesystem::path& final);

// Whether name is one of the temporary names CreateTemporaryFor makes for base + extension.
bool IsTemporaryNameOf(const std::string& name, const std::string& stem,
                       const std::string& extension);

// Writes bytes to path through a temporary file; returns "" or "cannot write PATH: REASON".
std::string WriteWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// "cannot write PATH: REASON" for errno's value.
std::string CannotWrite(const std::filesystem::path& path, int error);
