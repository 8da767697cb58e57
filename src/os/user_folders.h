#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

// The user's own folders, where the system keeps them. Each is empty when there is no home
// folder to find it from.

// The user's pictures folder. POSIX: $XDG_PICTURES_DIR when it is an absolute path to a folder,
// else the one user-dirs.dirs names when it is there (in $XDG_CONFIG_HOME, else ~/.config), else
// ~/Pictures, else the home folder. Windows: the known Pictures folder.
std::filesystem::path PicturesFolder();

// The folder this program keeps what it remembers in. POSIX: $XDG_STATE_HOME/quimbarone, else
// ~/.local/state/quimbarone. Windows: Quimbarone in the local application data folder.
std::filesystem::path StateFolder();

// The pictures folder that user-dirs.dirs names (its text): $HOME/... or an absolute path. The
// POSIX twin's rule, here for its tests.
std::optional<std::filesystem::path> PicturesDirFrom(std::string_view userDirs,
                                                     const std::filesystem::path& home);
