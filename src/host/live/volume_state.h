#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The volume the listener left, in tenths (sound_gain.h), for the next start; mute is not kept.
// In the file volume in the program's state folder (os/user_folders.h).
std::string FormatVolume(int tenths);
// Nullopt for any text that FormatVolume did not make.
std::optional<int> ParseVolume(std::string_view text);

// Empty when there is no home folder to keep it in.
std::filesystem::path VolumePath();
// What the last run left, if anything; a file that is not one of ours is ignored with one line on
// stderr, and the next save replaces it.
std::optional<int> LoadVolume(const std::filesystem::path& path);
// A failure says so in one line on stderr; the program goes on.
void SaveVolume(const std::filesystem::path& path, int tenths);
