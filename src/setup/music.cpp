#include "setup/music.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "machine/clock.h"
#include "machine/command_line.h"
#include "machine/exit.h"
#include "machine/player.h"

std::int16_t MusicEnabled = 0;

namespace {

std::string ModuleFileName;
std::int16_t OutputDevice = 0;
std::int16_t SampleRate = 0;
std::int16_t SkipVolumeSlides = 0;
std::int16_t PlayMode = 0;
std::int16_t PlaybackStatus = 0;

constexpr const char* TemporaryName = "$$$";

// The file StartMusic created, from its creation to its deletion.
struct FileIdentity {
  dev_t device;
  ino_t inode;
};
std::optional<FileIdentity> createdFile;

// The file goes in the current directory, so the way out is another directory or no music.
[[noreturn]] void FileError(int code, const char* step, const std::string& why) {
  RuntimeError(code, std::string("StartMusic: cannot ") + step + " \"" + TemporaryName +
                         "\": " + why + " (run from a writable directory, or pass s)");
}

[[noreturn]] void FileError(const char* step) {
  int code = errno;
  FileError(code, step, std::strerror(code));
}

// Parameters are the runs of characters above 32; anything else separates them.
std::string_view FirstParameter(std::string_view tail) {
  auto separator = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  auto start = std::find_if_not(tail.begin(), tail.end(), separator);
  auto end = std::find_if(start, tail.end(), separator);
  // By position: the web build's library has no string_view from two iterators yet.
  return tail.substr(static_cast<std::size_t>(start - tail.begin()),
                     static_cast<std::size_t>(end - start));
}

// Closes the descriptor it holds, and with it any lock on it.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// Runs started in the same directory take turns with "$$$": each holds this lock on the
// directory from creating the file to deleting it. Where the file system has no such locks, a
// run goes on without one. During start-up a signal ends the wait and the program; on the way
// out the wait goes on.
void LockDirectory(Descriptor& directory, bool duringStartUp) {
  directory.fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (directory.fd >= 0 && flock(directory.fd, LOCK_EX) != 0) {
    if (errno == EINTR) {
      if (duringStartUp) ServiceClock();
    } else {
      close(directory.fd);
      directory.fd = -1;
    }
  }
}

// Whatever has the name (a file, a link to one, a FIFO) is replaced by a new file: never opened,
// so nothing is written through a link or waited for.
int CreateModuleFile() {
  struct stat existing {};
  if (lstat(TemporaryName, &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) FileError(EISDIR, "create", std::strerror(EISDIR));
    if (unlink(TemporaryName) != 0 && errno != ENOENT) FileError("create");
  }
  int file = open(TemporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (file < 0) FileError("create");
  struct stat status {};
  if (fstat(file, &status) == 0) createdFile = FileIdentity{status.st_dev, status.st_ino};
  return file;
}

}  // namespace

void StartMusic() {
  MusicEnabled = 1;
  if (FirstParameter(CommandTail()) == "s") MusicEnabled = 0;
  if (MusicEnabled == 0) return;

  Descriptor directory;
  LockDirectory(directory, true);
  int file = CreateModuleFile();
  ssize_t written = write(file, EmbeddedModule.data(), EmbeddedModule.size());
  if (written != static_cast<ssize_t>(EmbeddedModule.size())) {
    int code = errno;
    close(file);
    if (written < 0) FileError(code, "write", std::strerror(code));
    FileError(101, "write",
              "short write (" + std::to_string(written) + " of " +
                  std::to_string(EmbeddedModule.size()) + " bytes)");
  }
  if (close(file) != 0) FileError("close");

  ModuleFileName = TemporaryName;
  InitPlayer();
  OutputDevice = 7;  // the sound card, for the old player; ours always plays through the host
  SampleRate = 14000;
  SkipVolumeSlides = 0;
  PlayMode = 4;  // loop the song from its start for ever
  // The player's volume is 0 until it is set: the music would start silent.
  SetVolume(255, 255, 255, 255);
  StartPlayback(PlaybackStatus, OutputDevice, SampleRate, SkipVolumeSlides, PlayMode,
                ModuleFileName);

  if (unlink(ModuleFileName.c_str()) != 0) FileError("delete");
  createdFile.reset();
}

void DeleteLeftModuleFile() {
  if (!createdFile) return;
  Descriptor directory;
  LockDirectory(directory, false);
  struct stat status {};
  if (lstat(TemporaryName, &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_dev == createdFile->device && status.st_ino == createdFile->inode) {
    unlink(TemporaryName);
  }
  createdFile.reset();
}
