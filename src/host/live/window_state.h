#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/live/scaler.h"

// The window as the last run left it, for the next start: its size and place as a window (the
// place where the desktop tells it), and whether it was full screen. Kept in the file window in
// the program's state folder (os/user_folders.h), with the look the picture had.
struct WindowState {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool fullscreen = false;
  Look look = Look::Sharp;
};

std::string FormatWindowState(const WindowState& state);
// Nullopt for any text that FormatWindowState did not make, or whose window is too small or too
// large to be one of ours. A file from before the looks has no look line: sharp.
std::optional<WindowState> ParseWindowState(std::string_view text);

// Empty when there is no home folder to keep it in.
std::filesystem::path WindowStatePath();

// What the last run left, if anything. A file that cannot be read or is not one of ours is
// ignored with one line on stderr, and the next save replaces it; a folder there is the user's,
// said once here, and no save touches it.
std::optional<WindowState> LoadWindowState(const std::filesystem::path& path);
// A failure says so in one line on stderr; the program goes on.
void SaveWindowState(const std::filesystem::path& path, const WindowState& state);
