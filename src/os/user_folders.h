#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The user's own folders, where the system keeps them. Each is empty when there is no home
// folder to find it from.

// The user's pictures folder, which may be missing, as a desktop makes it at need. POSIX:
// $XDG_PICTURES_DIR when it is an absolute path, else the one user-dirs.dirs names (in
// $XDG_CONFIG_HOME, else ~/.config), else ~/Pictures where it is a folder, else the home folder.
// Windows: the known Pictures folder.
std::filesystem::path PicturesFolder();

// The folder this program keeps what it remembers in. POSIX: $XDG_STATE_HOME/quimbarone, else
// ~/.local/state/quimbarone. Windows: Quimbarone in the local application data folder.
std::filesystem::path StateFolder();

// A folder as the user reads it. POSIX: the home folder as "~". Windows: the path as it is.
std::string PathAsShown(const std::filesystem::path& folder);

// The pictures folder that user-dirs.dirs names (its text): $HOME/... or an absolute path. The
// POSIX twin's rule, here for its tests.
std::optional<std::filesystem::path> PicturesDirFrom(std::string_view userDirs,
                                                     const std::filesystem::path& home);
