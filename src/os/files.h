#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

// The file steps whose calls differ between the systems. Files are opened binary (no newline
// translation) and are not inherited by the programs started from here. A failure leaves its
// reason in errno, as the C library's calls do.

// A descriptor for reading file, or -1.
int OpenForReading(const std::filesystem::path& file);
// As read and write: the bytes moved, 0 at the end of a file, or -1.
std::int64_t ReadBytes(int fd, std::span<std::uint8_t> bytes);
std::int64_t WriteBytes(int fd, std::span<const std::uint8_t> bytes);
bool CloseFile(int fd);
bool RemoveFile(const char* name);

// The whole file; false when it cannot be opened, read or closed.
bool ReadWholeFile(const std::filesystem::path& file, std::vector<std::uint8_t>& data);

// What tells the file that a run created from whatever takes its name later.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
};

// Creates name in the current directory as a new file for writing, in place of whatever has the
// name (a file, a link to one, a FIFO): never opened, so nothing is written through a link or
// waited for. A directory of that name fails with EISDIR. Returns the descriptor, or -1.
int CreateOwnFile(const char* name, FileIdentity& identity);
// Deletes name if it is still the file that identity names, and nothing else.
void DeleteOwnFile(const char* name, const FileIdentity& identity);

// Runs started in one directory take turns with the files they create there: each holds its
// turn from Take until the turn is destroyed. Where the system has no such lock, a run goes on
// without one. While Take waits, interrupted (if given) is called whenever a signal may have come
// (a signal cutting the wait short; on Windows, now and then) to see to it; it may throw, and the
// turn is then not held.
class DirectoryTurn {
 public:
  DirectoryTurn() = default;
  ~DirectoryTurn();
  void Take(void (*interrupted)());
  DirectoryTurn(const DirectoryTurn&) = delete;
  DirectoryTurn& operator=(const DirectoryTurn&) = delete;

 private:
  std::intptr_t held_ = -1;
};
