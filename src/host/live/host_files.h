#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The few small files of the host's own: the window state it remembers and the screenshots it
// writes. A write goes to a temporary name in the file's
// folder first, so that no one ever sees half a file.

// Makes folder and the folders above it that are missing; ownOnly: one made here is the user's
// alone.
bool MakeFolders(const std::filesystem::path& folder, bool ownOnly, std::string& why);

// Writes bytes to a new file of a fresh name in folder; returns its path, or empty with why.
std::filesystem::path WriteTemporary(const std::filesystem::path& folder,
                                     std::span<const std::uint8_t> bytes, std::string& why);

// Puts text in place of the file in the state folder, making the folders it needs, which are the
// user's alone; false with why.
bool SaveStateFile(const std::filesystem::path& file, std::string_view text, std::string& why);

// One line on stderr about a file of the host's own.
void SayAboutFile(const std::string& line);

// The text of a small file in the state folder that remembers what (the window, the volume);
// none where there is no file, or where it cannot be read, which one line says.
std::optional<std::string> ReadStateFile(const std::filesystem::path& file, std::string_view what);
