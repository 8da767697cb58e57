// The user's folders by the XDG rules: the pictures folder that user-dirs.dirs names, and the
// state folder. Which pictures folder wins when several are there: tests/host/live/screenshot_test.
#include "os/user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(UserFolders, UserDirsNamesThePicturesFolderUnderHomeOrAbsolute) {
  struct Case {
    const char* text;
    std::optional<fs::path> folder;
  };
  // The value has to be in double quotes and start at the line's beginning, with either a slash or
  // $HOME. $HOME has to end there or be followed by a slash, which is why $HOMEX is refused. When
  // the name is set twice the last one wins, and a missing final newline does no harm.
  for (const Case& c : std::vector<Case>{
           {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/u/Bilder"},
           {"# comment\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_PICTURES_DIR=\"/srv/pics\"",
            "/srv/pics"},
           {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/u"},
           {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", "/home/u/B"},
           {"XDG_PICTURES_DIR=\"relative/path\"\n", std::nullopt},
           {"XDG_PICTURES_DIR=\"$HOMEX/y\"\n", std::nullopt},
           {"XDG_PICTURES_DIR=$HOME/Unquoted\n", std::nullopt},
           {"XDG_PICTURES_DIR=\"", std::nullopt},
           {"  XDG_PICTURES_DIR=\"$HOME/Indented\"\n", std::nullopt},
           {"", std::nullopt},
       }) {
    EXPECT_EQ(PicturesDirFrom(c.text, "/home/u"), c.folder) << c.text;
  }
}

// The variable's value as it was, put back when the test ends.
struct SavedVariable {
  const char* name;
  std::optional<std::string> value;
  // Keeps the pointer to the name, so the name has to live as long as this object; string literals
  // do.
  explicit SavedVariable(const char* n) : name(n) {
    // The value is copied, since a later setenv may invalidate what getenv returned. A variable
    // that is not set stays apart from one set to an empty text.
    if (const char* v = std::getenv(n)) value = v;
  }
  ~SavedVariable() { value ? setenv(name, value->c_str(), 1) : unsetenv(name); }
};

TEST(UserFolders, StateGoesUnderXdgStateHomeElseHome) {
  // Both are saved before the first change and restored on leaving the test.
  SavedVariable home("HOME"), xdgState("XDG_STATE_HOME");
  struct Case {
    const char* home;
    const char* state;
    fs::path folder;
  };
  // A relative path counts as not set: a relative state folder falls back to HOME, and with a
  // relative HOME as well there is no folder, given as an empty path.
  for (const Case& c : std::vector<Case>{
           {"/home/u", "/srv/state", "/srv/state/quimbarone"},
           {"/home/u", nullptr, "/home/u/.local/state/quimbarone"},
           {"/home/u", "relative", "/home/u/.local/state/quimbarone"},
           {"relative", nullptr, ""},
           {nullptr, "/srv/state", "/srv/state/quimbarone"},
       }) {
    // Each row sets or removes both variables, so nothing carries over from the row before.
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    c.state ? setenv("XDG_STATE_HOME", c.state, 1) : unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(StateFolder(), c.folder)
        << (c.home ? c.home : "no HOME") << ", " << (c.state ? c.state : "no XDG_STATE_HOME");
  }
}

}  // namespace
