// The user's folders by the XDG rules: the pictures folder that the session or user-dirs.dirs
// names, and the state folder. Which pictures folder wins when several are there:
// tests/host/live/screenshot_test.
#include "os/user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

// Each row hands its text straight to PicturesDirFrom with /home/u as the home folder, so neither
// a file nor the environment plays a part. To count, an assignment starts its line, and its value
// stands in closed quotes and begins with / or with $HOME as a whole name: $HOMEX is another
// variable. Of two assignments the last wins, and the final line needs no newline.
TEST(UserFolders, UserDirsNamesThePicturesFolderUnderHomeOrAbsolute) {
  struct Case {
    const char* text;
    std::optional<fs::path> folder;
  };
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
  // The pointer is kept, not the text, so the name must outlive this object; the tests pass
  // literals.
  const char* name;
  // No value stands for a variable that was not set: the destructor then unsets it again instead
  // of leaving it set to "".
  std::optional<std::string> value;
  explicit SavedVariable(const char* n) : name(n) {
    if (const char* v = std::getenv(n)) value = v;
  }
  ~SavedVariable() { value ? setenv(name, value->c_str(), 1) : unsetenv(name); }
};

// An absolute XDG_STATE_HOME is enough without HOME; a relative one is passed over for
// .local/state under HOME. With neither absolute, the folder is the empty path.
TEST(UserFolders, StateGoesUnderXdgStateHomeElseHome) {
  SavedVariable home("HOME"), xdgState("XDG_STATE_HOME");
  struct Case {
    const char* home;
    const char* state;
    fs::path folder;
  };
  for (const Case& c : std::vector<Case>{
           {"/home/u", "/srv/state", "/srv/state/quimbarone"},
           {"/home/u", nullptr, "/home/u/.local/state/quimbarone"},
           {"/home/u", "relative", "/home/u/.local/state/quimbarone"},
           {"relative", nullptr, ""},
           {nullptr, "/srv/state", "/srv/state/quimbarone"},
       }) {
    // A null entry unsets the variable, so that nothing of the row before or of the session
    // reaches StateFolder.
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    c.state ? setenv("XDG_STATE_HOME", c.state, 1) : unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(StateFolder(), c.folder)
        << (c.home ? c.home : "no HOME") << ", " << (c.state ? c.state : "no XDG_STATE_HOME");
  }
}

// $XDG_PICTURES_DIR, as a session sets it, comes before user-dirs.dirs when it is absolute; a
// named folder counts even while it is missing, as whoever saves there makes it.
TEST(UserFolders, PicturesComeFromTheVariableFirstThenUserDirs) {
  SavedVariable home("HOME"), config("XDG_CONFIG_HOME"), pictures("XDG_PICTURES_DIR");
  TempDirectory top;
  for (const char* folder : {"Named", "Set", "Pictures", "config"}) {
    fs::create_directory(top.path / folder);
  }
  // $HOME goes into the file unexpanded, for the reader to resolve. The unnamed stream closes at
  // the end of the statement, so the text is written out before PicturesFolder looks for it.
  std::ofstream(top.path / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Named\"\n";
  setenv("XDG_CONFIG_HOME", (top.path / "config").c_str(), 1);
  struct Case {
    // With no value the variable is unset, while an empty path sets it to ""; both lead to Named.
    std::optional<fs::path> home, variable;
    fs::path folder;
  };
  for (const Case& c : std::vector<Case>{
           {top.path, top.path / "Set", top.path / "Set"},
           {top.path, std::nullopt, top.path / "Named"},
           {top.path, top.path / "Missing", top.path / "Missing"},
           {top.path, "Set", top.path / "Named"},
           {top.path, "", top.path / "Named"},
           {std::nullopt, top.path / "Set", top.path / "Set"},
       }) {
    c.home ? setenv("HOME", c.home->c_str(), 1) : unsetenv("HOME");
    c.variable ? setenv("XDG_PICTURES_DIR", c.variable->c_str(), 1) : unsetenv("XDG_PICTURES_DIR");
    EXPECT_EQ(PicturesFolder(), c.folder) << (c.variable ? c.variable->string() : "unset");
  }
}

// A folder under the home folder reads from "~", anything else as it is.
TEST(UserFolders, AFolderIsShownFromHome) {
  SavedVariable home("HOME");
  struct Case {
    const char* home;
    fs::path folder;
    std::string shown;
  };
  // The home folder must match by whole names: /home/user begins with the letters of /home/u but
  // is not under it. A slash at the end of HOME changes nothing, and the home folder itself is a
  // bare ~.
  for (const Case& c : std::vector<Case>{
           {"/home/u", "/home/u/Pictures/Quimbarone", "~/Pictures/Quimbarone"},
           {"/home/u/", "/home/u/Pictures", "~/Pictures"},
           {"/home/u", "/home/u", "~"},
           {"/home/u", "/home/user/Pictures", "/home/user/Pictures"},
           {"/home/u", "/srv/pics", "/srv/pics"},
           {nullptr, "/home/u/Pictures", "/home/u/Pictures"},
       }) {
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(PathAsShown(c.folder), c.shown) << (c.home ? c.home : "no HOME");
  }
}

}  // namespace
