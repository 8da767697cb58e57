#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The file steps whose calls differ between the systems. Files are opened binary (no newline
// translation) and are not inherited by the programs started from here. A failure leaves its
// reason in errno, as the C library's calls do.

// A path from UTF-8 text, and a path as UTF-8 text: for names from the command line, and for
// messages and other programs' command lines (Windows' narrow text is its code page's).
std::filesystem::path PathOf(const std::string& text);
std::string TextOf(const std::filesystem::path& path);

// A descriptor for reading file, or -1.
int OpenForReading(const std::filesystem::path& file);
// As read and write: the bytes moved, 0 at the end of a file, or -1.
std::int64_t ReadBytes(int fd, std::span<std::uint8_t> bytes);
std::int64_t WriteBytes(int fd, std::span<const std::uint8_t> bytes);
bool CloseFile(int fd);
// Writes all of bytes, going on after an interrupted or partial write; false with errno, ENOSPC
// for a write that took nothing.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes);

// What tells that an open file is being written to: its size and when it last changed.
struct FileState {
  std::int64_t size = -1;
  std::int64_t changed = 0;
  bool operator==(const FileState&) const = default;
};
FileState StateOf(int fd);

// Renames from to to, replacing a file that has that name.
bool MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to);
// Renames from to to only while nothing has that name (a link there counts): otherwise false
// with errno EEXIST.
bool MoveIfFree(const std::filesystem::path& from, const std::filesystem::path& to);
bool RemovePath(const std::filesystem::path& path);

// Six letters and digits drawn at random: the middle of a name CreateUniqueFile tries.
std::string RandomNamePart();

// Creates a new file in folder named prefix, six random letters or digits, and suffix, with the
// permissions a new file gets, for writing; made is its path. Returns the descriptor, or -1.
int CreateUniqueFile(const std::filesystem::path& folder, const std::string& prefix,
                     const std::string& suffix, std::filesystem::path& made);

// Holds a lock on the open file for as long as fd stays open, which does not keep other
// programs from writing it. False when another holds one (errno EWOULDBLOCK), or when the
// file system knows no such locks (another errno).
bool LockWhileOpen(int fd);
// Whether the open file still has a name: a file removed since it was opened has none.
bool StillNamed(int fd);
// Removes file, the file itself and no link's target, if it is a plain file that nobody holds
// a lock on; true when it did.
bool RemoveIfUnlocked(const std::filesystem::path& file);

// The whole file; false when it cannot be opened, read or closed.
bool ReadWholeFile(const std::filesystem::path& file, std::vector<std::uint8_t>& data);
// A regular file of at most limit bytes. Nullopt with why empty when there is no such file, else
// with why it cannot be read; a pipe or a device is not waited on.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t limit,
                                         std::string& why);

// What tells the file that a run created from whatever takes its name later.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
};

// Creates name in the current directory as a new file for writing. What has the name already is
// replaced only when a run of ours left it: a regular file whose bytes begin ours (an empty one
// too), read to at most one byte past ours. Anything else fails with EEXIST and stays as it is: a
// file with other bytes or that cannot be read, a link (never followed), a FIFO or a device
// (never opened, so never waited for). A directory fails with EISDIR. Returns the descriptor, or
// -1.
int CreateOwnFile(const char* name, std::span<const std::uint8_t> ours, FileIdentity& identity);
// Deletes name if it is still the file that identity names, and nothing else. False with errno
// where the name cannot be looked at or that file cannot be deleted.
bool DeleteOwnFile(const char* name, const FileIdentity& identity);
// Called, where set, between the look at what has the name and its removal in both: the tests
// put another file under the name there.
extern void (*BetweenCheckAndRemoval)();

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

// One run at a time holds a place through a file in it: created if missing (never through a
// link), locked while held, and removed on release. Where the file system has no locks it is
// held without one.
class RunLock {
 public:
  RunLock() = default;
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // False while another run holds it; true also when the file cannot be made, which the run's
  // own writes then report.
  bool Take(const std::filesystem::path& file);

 private:
  std::filesystem::path file_;
  std::intptr_t held_ = -1;
};
