#include "os/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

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

bool RemoveFile(const char* name) {
  if (DeleteFileW(Widen(name).c_str())) return true;
  Fail();
  return false;
}

int CreateOwnFile(const char* name, FileIdentity& identity) {
  std::wstring wide = Widen(name);
  {
    Handle existing{OpenNameItself(wide)};
    if (existing.h != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info{};
      if (!GetFileInformationByHandle(existing.h, &info)) return Fail();
      if (IsPlainDirectory(info)) {
        errno = EISDIR;
        return -1;
      }
      if (!MarkDeleted(existing.h)) return Fail();
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      return Fail();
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

void DeleteOwnFile(const char* name, const FileIdentity& identity) {
  // The check and the deletion are made on one handle: nothing can take the name between them.
  Handle file{OpenNameItself(Widen(name))};
  if (file.h == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.h, &info)) return;
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return;
  if (info.dwVolumeSerialNumber != identity.device || IndexOf(info) != identity.index) return;
  MarkDeleted(file.h);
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
