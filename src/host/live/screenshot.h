#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "machine/backend.h"

// F12 and Print Screen: the frame shown, saved as the very PNG file that quimbarone-capture
// writes for that tick of that run, under a name that says how to make it again.

// "quimbarone-seed3-tick000700.png"; copy 2 and on add "-2", "-3", ... before ".png".
std::string ScreenshotName(std::uint64_t seed, std::int64_t tick, int copy);

// Where screenshots go: the Quimbarone folder in the user's pictures folder (os/user_folders.h).
// Empty without a home folder.
std::filesystem::path ScreenshotFolder();

// Writes frame into folder, made if need be, never over a file that is there; returns the line
// for stderr that says where it went, or why it did not.
std::string SaveScreenshot(const LatchedFrame& frame, std::uint64_t seed,
                           const std::filesystem::path& folder);
