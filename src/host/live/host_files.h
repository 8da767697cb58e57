#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

// The few small files of the host's own: the user's folder settings it reads, the window state
// it remembers and the screenshots it writes. A write goes to a temporary name in the file's
// folder first, so that no one ever sees half a file.

// A regular file of at most limit bytes. Nullopt with why empty when there is no such file, else
// with why it cannot be read; a pipe or a device is not waited on.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t limit,
                                         std::string& why);

// Makes folder and the folders above it that are missing; ownOnly: one made here is the user's
// alone.
bool MakeFolders(const std::filesystem::path& folder, bool ownOnly, std::string& why);

// Writes bytes to a new file of a fresh name in folder; returns its path, or empty with why.
std::filesystem::path WriteTemporary(const std::filesystem::path& folder,
                                     std::span<const std::uint8_t> bytes, std::string& why);
