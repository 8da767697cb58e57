#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/backend.h"

// F12 and Print Screen: the frame shown, saved as the very PNG file that quimbarone-capture
// writes for that tick of that run, under a name that says how to make it again. With Shift, as
// seen: the tick's picture at 4:3, SeenWidth x SeenHeight, as the capture's --size scales it.
constexpr int SeenWidth = 1280, SeenHeight = 960;

// "quimbarone-seed3-tick000700.png", as seen "quimbarone-seed3-tick000700-view.png"; copy 2 and
// on add "-2", "-3", ... before ".png".
std::string ScreenshotName(std::uint64_t seed, std::int64_t tick, int copy, bool asSeen = false);

// Where screenshots go: the Quimbarone folder in the user's pictures folder (os/user_folders.h).
// Empty without a home folder.
std::filesystem::path ScreenshotFolder();

// What a save did: the line for stderr that says where it went, or why it did not, and the
// lines of the window's note of it, which name the file and its folder.
struct ScreenshotReport {
  std::string line;
  std::vector<std::string> note;
};

// Writes frame into folder, made if need be, never over a file that is there.
ScreenshotReport SaveScreenshot(const LatchedFrame& frame, std::uint64_t seed,
                                const std::filesystem::path& folder, bool asSeen = false);
