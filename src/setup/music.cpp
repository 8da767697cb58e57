#include "setup/music.h"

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
#include "os/files.h"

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

int CreateModuleFile() {
  FileIdentity identity;
  int file = CreateOwnFile(TemporaryName, EmbeddedModule, identity);
  // Only a "$$$" that an earlier run left is replaced: anything else may be the user's.
  if (file < 0 && errno == EEXIST) {
    RuntimeError(EEXIST, std::string("StartMusic: \"") + TemporaryName +
                             "\" is in the way and is not this program's (move it, or pass s)");
  }
  if (file < 0) FileError("create");
  createdFile = identity;
  return file;
}

}  // namespace

void StartMusic() {
  MusicEnabled = 1;
  if (FirstParameter(CommandTail()) == "s") MusicEnabled = 0;
  if (MusicEnabled == 0) return;

  // Runs started in the same directory take turns with "$$$", each from creating the file to
  // deleting it. During start-up a signal ends the wait and the program; on the way out the
  // wait goes on.
  DirectoryTurn turn;
  turn.Take(ServiceClock);
  int file = CreateModuleFile();
  std::int64_t written = WriteBytes(file, EmbeddedModule);
  if (written != static_cast<std::int64_t>(EmbeddedModule.size())) {
    int code = errno;
    CloseFile(file);
    if (written < 0) FileError(code, "write", std::strerror(code));
    FileError(101, "write",
              "short write (" + std::to_string(written) + " of " +
                  std::to_string(EmbeddedModule.size()) + " bytes)");
  }
  if (!CloseFile(file)) FileError("close");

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

  if (!DeleteOwnFile(TemporaryName, *createdFile)) FileError("delete");
  createdFile.reset();
}

void DeleteLeftModuleFile() {
  if (!createdFile) return;
  DirectoryTurn turn;
  turn.Take(nullptr);
  DeleteOwnFile(TemporaryName, *createdFile);
  createdFile.reset();
}
