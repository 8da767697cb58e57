#include "os/user_folders.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "os/files.h"

namespace fs = std::filesystem;

namespace {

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

}  // namespace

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

fs::path PicturesFolder() {
  // The session's own word first: the settings file is where it is kept otherwise.
  const char* variable = std::getenv("XDG_PICTURES_DIR");
  if (variable && variable[0] == '/') return variable;
  fs::path home = Home();
  if (home.empty()) return {};
  std::string why;
  fs::path settings = BaseFolder("XDG_CONFIG_HOME", home / ".config") / "user-dirs.dirs";
  std::optional<fs::path> named;
  if (std::optional<std::string> text = ReadSmallFile(settings, UserDirsLimit, why)) {
    named = PicturesDirFrom(*text, home);
  }
  if (named) return *named;
  if (IsFolder(home / "Pictures")) return home / "Pictures";
  return home;
}

std::string PathAsShown(const fs::path& folder) {
  fs::path home = Home();
  if (!home.empty()) {
    fs::path inside = folder.lexically_normal().lexically_relative(home.lexically_normal());
    if (inside == ".") return "~";
    if (!inside.empty() && *inside.begin() != "..") return "~/" + TextOf(inside);
  }
  return TextOf(folder);
}

fs::path StateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return fs::path(state) / "quimbarone";
  fs::path home = Home();
  if (home.empty()) return {};
  return home / ".local" / "state" / "quimbarone";
}
