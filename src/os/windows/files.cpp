#include "os/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "os/windows/text.h"

namespace {

// The handle closes with the object.
struct Handle {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

int Fail() {
  errno = ErrnoOf(GetLastError());
  return -1;
}

// The name itself, not what a link there points to, opened so that it can be deleted.
HANDLE OpenNameItself(const std::wstring& name) {
  return CreateFileW(name.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Deletes what the handle has open; the name is free at once where the system knows POSIX
// semantics, else once the last handle to it closes.
bool MarkDeleted(HANDLE handle) {
  // FileDispositionInfoEx (Windows 10 1709 on), which mingw's headers name only for later targets.
  constexpr auto DispositionEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
  FILE_DISPOSITION_INFO_EX posix{FILE_DISPOSITION_FLAG_DELETE |
                                 FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
  if (SetFileInformationByHandle(handle, DispositionEx, &posix, sizeof posix)) return true;
  FILE_DISPOSITION_INFO plain{TRUE};
  return SetFileInformationByHandle(handle, FileDispositionInfo, &plain, sizeof plain);
}

bool IsPlainDirectory(const BY_HANDLE_FILE_INFORMATION& info) {
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::uint64_t IndexOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// A name for the directory's turn: the same for every run that stands in it, however it was
// reached.
std::wstring TurnName() {
  Handle directory{CreateFileW(L".", FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (directory.h == INVALID_HANDLE_VALUE) return {};
  std::wstring path(32768, L'\0');
  DWORD size = GetFinalPathNameByHandleW(directory.h, path.data(), static_cast<DWORD>(path.size()),
                                         FILE_NAME_NORMALIZED);
  if (size == 0 || size >= path.size()) return {};
  path.resize(size);
  // FNV-1a: a mutex name is shorter than a path may be.
  std::uint64_t hash = 14695981039346656037ULL;
  for (wchar_t c : path) {
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ULL;
  }
  wchar_t name[64];
  std::swprintf(name, 64, L"Local\\Quimbarone-directory-%016llx",
                static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

std::filesystem::path PathOf(const std::string& text) { return Widen(text); }

std::string TextOf(const std::filesystem::path& path) { return Narrow(path.native()); }

int OpenForReading(const std::filesystem::path& file) {
  return _wopen(file.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

std::int64_t ReadBytes(int fd, std::span<std::uint8_t> bytes) {
  return _read(fd, bytes.data(),
               static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1 << 30)));
}

std::int64_t WriteBytes(int fd, std::span<const std::uint8_t> bytes) {
  return _write(fd, bytes.data(),
                static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1 << 30)));
}

bool CloseFile(int fd) { return _close(fd) == 0; }

FileState StateOf(int fd) {
  BY_HANDLE_FILE_INFORMATION info{};
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return {};
  auto wide = [](DWORD high, DWORD low) {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
  };
  // The change time in 100 ns steps.
  return {wide(info.nFileSizeHigh, info.nFileSizeLow),
          wide(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime) * 100};
}

bool MoveReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  Fail();
  return false;
}

bool MoveIfFree(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), 0)) return true;
  Fail();
  return false;
}

bool RemovePath(const std::filesystem::path& path) {
  if (DeleteFileW(path.c_str())) return true;
  Fail();
  return false;
}

namespace {

// A lock on one byte far past any end a file will have: held, it keeps nobody from writing
// the file, only from taking the same lock.
constexpr DWORD LockedByteHigh = 0x7fffffff;

bool TakeLock(HANDLE file) {
  OVERLAPPED at{};
  at.OffsetHigh = LockedByteHigh;
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

}  // namespace

int CreateUniqueFile(const std::filesystem::path& folder, const std::string& prefix,
                     const std::string& suffix, std::filesystem::path& made) {
  for (int tries = 0; tries < 100; ++tries) {
    std::filesystem::path name = folder / PathOf(prefix + RandomNamePart() + suffix);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return Fail();
    }
    int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd < 0) {
      int error = errno;
      CloseHandle(file);
      DeleteFileW(name.c_str());
      errno = error;
      return -1;
    }
    made = name;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

bool LockWhileOpen(int fd) {
  auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (TakeLock(file)) return true;
  errno = GetLastError() == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : ErrnoOf(GetLastError());
  return false;
}

bool StillNamed(int fd) {
  FILE_STANDARD_INFO info{};
  auto file = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) &&
         !info.DeletePending && info.NumberOfLinks > 0;
}

bool RemoveIfUnlocked(const std::filesystem::path& file) {
  Handle held{CreateFileW(file.c_str(), DELETE | GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
  if (held.h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(held.h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
    return false;
  }
  return TakeLock(held.h) && MarkDeleted(held.h);
}

namespace {

// Whether the open file holds the beginning of ours, reading one byte past it so that a longer
// file shows.
bool HoldsBeginningOf(HANDLE file, std::span<const std::uint8_t> ours) {
  std::vector<std::uint8_t> bytes(ours.size() + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    DWORD n = 0;
    if (!ReadFile(file, bytes.data() + got, static_cast<DWORD>(bytes.size() - got), &n, nullptr)) {
      return false;
    }
    if (n == 0) break;
    got += n;
  }
  return got <= ours.size() && std::equal(bytes.begin(), bytes.begin() + got, ours.begin());
}

}  // namespace

int CreateOwnFile(const char* name, std::span<const std::uint8_t> ours, FileIdentity& identity) {
  std::wstring wide = Widen(name);
  {
    // The check and the deletion are made on one handle, which never follows a link.
    Handle existing{
        CreateFileW(wide.c_str(), GENERIC_READ | DELETE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
    if (existing.h != INVALID_HANDLE_VALUE) {
      // What cannot be looked at, a device or a pipe among them, is not known to be ours.
      BY_HANDLE_FILE_INFORMATION info{};
      if (!GetFileInformationByHandle(existing.h, &info)) {
        errno = EEXIST;
        return -1;
      }
      if (IsPlainDirectory(info)) {
        errno = EISDIR;
        return -1;
      }
      bool leftover =
          !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
          GetFileType(existing.h) == FILE_TYPE_DISK && HoldsBeginningOf(existing.h, ours);
      if (!leftover) {
        errno = EEXIST;
        return -1;
      }
      if (BetweenCheckAndRemoval) BetweenCheckAndRemoval();
      if (!MarkDeleted(existing.h)) return Fail();
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      // What cannot be read is not known to be ours.
      errno = EEXIST;
      return -1;
    }
  }
  // CREATE_NEW fails on any name that exists, a link among them: nothing is written through one.
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fail();
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(file, &info))
    identity = {info.dwVolumeSerialNumber, IndexOf(info)};
  int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    int error = errno;
    CloseHandle(file);
    errno = error;
  }
  return fd;
}

bool DeleteOwnFile(const char* name, const FileIdentity& identity) {
  // The check and the deletion are made on one handle: nothing can take the name between them.
  Handle file{OpenNameItself(Widen(name))};
  if (file.h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    Fail();
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.h, &info)) return true;
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
    return true;
  if (info.dwVolumeSerialNumber != identity.device || IndexOf(info) != identity.index) return true;
  if (BetweenCheckAndRemoval) BetweenCheckAndRemoval();
  if (MarkDeleted(file.h)) return true;
  Fail();
  return false;
}

// The turn is a named mutex, which the system gives up for a run that ends holding it.
void DirectoryTurn::Take(void (*interrupted)()) {
  std::wstring name = TurnName();
  if (name.empty()) return;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  if (!mutex) return;
  held_ = reinterpret_cast<std::intptr_t>(mutex);
  for (;;) {
    // Awake now and then, so that a stop request is seen while waiting.
    DWORD waited = WaitForSingleObject(mutex, 50);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return;
    if (waited != WAIT_TIMEOUT) {
      CloseHandle(mutex);
      held_ = -1;
      return;
    }
    if (interrupted) interrupted();
  }
}

DirectoryTurn::~DirectoryTurn() {
  if (held_ == -1) return;
  auto mutex = reinterpret_cast<HANDLE>(held_);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

bool RunLock::Take(const std::filesystem::path& file) {
  for (;;) {
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (held == INVALID_HANDLE_VALUE) return true;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(held, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      CloseHandle(held);
      return true;
    }
    if (!TakeLock(held)) {
      bool taken = GetLastError() == ERROR_LOCK_VIOLATION;
      if (taken) {
        CloseHandle(held);
        return false;
      }
      held_ = reinterpret_cast<std::intptr_t>(held);
      return true;
    }
    // The run before may have removed it between the open and the lock.
    FILE_STANDARD_INFO standard{};
    if (GetFileInformationByHandleEx(held, FileStandardInfo, &standard, sizeof standard) &&
        !standard.DeletePending) {
      held_ = reinterpret_cast<std::intptr_t>(held);
      return true;
    }
    CloseHandle(held);
  }
}

RunLock::~RunLock() {
  if (held_ == -1) return;
  auto held = reinterpret_cast<HANDLE>(held_);
  MarkDeleted(held);
  CloseHandle(held);
}
