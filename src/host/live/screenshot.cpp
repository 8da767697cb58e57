#include "host/live/screenshot.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/live/host_files.h"
#include "image/png.h"
#include "machine/text_render.h"
#include "os/files.h"

namespace fs = std::filesystem;

namespace {

// Beyond this many shots of one tick something is wrong with the folder.
constexpr int MostCopies = 9999;

// A user's settings file is a few hundred bytes.
constexpr std::size_t UserDirsLimit = 64 * 1024;

fs::path Home() {
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return {};
  return home;
}

// An XDG base folder from its variable when that holds an absolute path, else the default.
fs::path BaseFolder(const char* variable, const fs::path& fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  return fallback;
}

bool IsFolder(const fs::path& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

// Moves the finished file to the first free name: the move never replaces a file, and a link at
// the name counts as a file. Returns the name, or empty with errno.
fs::path MoveToFreeName(const fs::path& temporary, const fs::path& folder, std::uint64_t seed,
                        std::int64_t tick) {
  for (int copy = 1; copy <= MostCopies; ++copy) {
    fs::path name = folder / ScreenshotName(seed, tick, copy);
    if (MoveIfFree(temporary, name)) return name;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

}  // namespace

std::string ScreenshotName(std::uint64_t seed, std::int64_t tick, int copy) {
  char name[96];
  if (copy > 1) {
    std::snprintf(name, sizeof name, "quimbarone-seed%llu-tick%06lld-%d.png",
                  static_cast<unsigned long long>(seed), static_cast<long long>(tick), copy);
  } else {
    std::snprintf(name, sizeof name, "quimbarone-seed%llu-tick%06lld.png",
                  static_cast<unsigned long long>(seed), static_cast<long long>(tick));
  }
  return name;
}

std::optional<fs::path> PicturesDirFrom(std::string_view userDirs, const fs::path& home) {
  constexpr std::string_view key = "XDG_PICTURES_DIR=\"";
  std::optional<fs::path> found;
  while (!userDirs.empty()) {
    std::string_view line = userDirs.substr(0, userDirs.find('\n'));
    userDirs.remove_prefix(std::min(userDirs.size(), line.size() + 1));
    if (line.substr(0, key.size()) != key || line.size() < key.size() + 1 || line.back() != '"') {
      continue;
    }
    std::string_view value = line.substr(key.size(), line.size() - key.size() - 1);
    // The file's own rule: a path relative to $HOME, or an absolute one; the last line counts.
    if (value == "$HOME") {
      found = home;
    } else if (value.substr(0, 6) == "$HOME/") {
      found = home / value.substr(6);
    } else if (!value.empty() && value[0] == '/') {
      found = fs::path(value);
    }
  }
  return found;
}

fs::path ScreenshotFolder() {
  fs::path home = Home();
  if (home.empty()) return {};
  fs::path pictures = home;
  std::string why;
  fs::path settings = BaseFolder("XDG_CONFIG_HOME", home / ".config") / "user-dirs.dirs";
  std::optional<fs::path> named;
  if (std::optional<std::string> text = ReadSmallFile(settings, UserDirsLimit, why)) {
    named = PicturesDirFrom(*text, home);
  }
  if (named && IsFolder(*named)) {
    pictures = *named;
  } else if (IsFolder(home / "Pictures")) {
    pictures = home / "Pictures";
  }
  return pictures / "Quimbarone";
}

std::string SaveScreenshot(const LatchedFrame& frame, std::uint64_t seed, const fs::path& folder) {
  if (folder.empty()) return "quimbarone: no screenshot: HOME is not set to a folder";
  std::vector<std::uint8_t> png;
  if (frame.textMode) {
    std::vector<std::uint8_t> rgb(TextPixelWidth * TextPixelHeight * 3);
    RenderTextScreen(*frame.text, frame.tick, rgb);
    png = EncodeTextPng(rgb.data());
  } else {
    png = EncodeIndexedPng(frame.pixels, *frame.palette);
  }
  std::string why = "out of memory";
  fs::path temporary;
  if (!png.empty() && MakeFolders(folder, false, why)) temporary = WriteTemporary(folder, png, why);
  fs::path saved;
  if (!temporary.empty()) {
    saved = MoveToFreeName(temporary, folder, seed, frame.tick);
    if (saved.empty()) {
      why = std::strerror(errno);
      RemovePath(temporary);
    }
  }
  if (saved.empty())
    return "quimbarone: cannot save a screenshot in " + TextOf(folder) + ": " + why;
  return "quimbarone: saved tick " + std::to_string(frame.tick) + " of seed " +
         std::to_string(seed) + " as " + TextOf(saved);
}
