/*
 * Encodes a latched frame as PNG, either plain or as seen at 4:3, and stores it under a name built
 * from seed and tick. The bytes go to a temporary file in the destination folder first, and only
 * the finished file is moved to its final name, so a failed write leaves nothing under a
 * screenshot's name. Every outcome, failure included, comes back as a report for stderr and the
 * window.
 */
#include "host/live/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/live/host_files.h"
#include "image/png.h"
#include "image/seen_picture.h"
#include "image/tick_colours.h"
#include "os/files.h"
#include "os/user_folders.h"

namespace fs = std::filesystem;

namespace {

// Beyond this many shots of one tick something is wrong with the folder.
constexpr int MostCopies = 9999;

// Moves the finished file to the first free name: the move never replaces a file, and a link at
// the name counts as a file. Returns the name, or empty with errno.
fs::path MoveToFreeName(const fs::path& temporary, const fs::path& folder, std::uint64_t seed,
                        std::int64_t tick, bool asSeen) {
  for (int copy = 1; copy <= MostCopies; ++copy) {
    fs::path name = folder / ScreenshotName(seed, tick, copy, asSeen);
    if (MoveIfFree(temporary, name)) return name;
    // Only a taken name leads to the next copy number; any other error ends the search, with errno
    // left for the caller to report.
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

}  // namespace

std::string ScreenshotName(std::uint64_t seed, std::int64_t tick, int copy, bool asSeen) {
  // The longest name, with 20-digit seed, 20-character tick, "-view" and an 11-character copy
  // number, takes 81 characters and the terminator.
  char name[112];
  const char* seen = asSeen ? "-view" : "";
  if (copy > 1) {
    std::snprintf(name, sizeof name, "quimbarone-seed%llu-tick%06lld%s-%d.png",
                  static_cast<unsigned long long>(seed), static_cast<long long>(tick), seen, copy);
  } else {
    std::snprintf(name, sizeof name, "quimbarone-seed%llu-tick%06lld%s.png",
                  static_cast<unsigned long long>(seed), static_cast<long long>(tick), seen);
  }
  return name;
}

fs::path ScreenshotFolder() {
  fs::path pictures = PicturesFolder();
  if (pictures.empty()) return {};
  return pictures / "Quimbarone";
}

ScreenshotReport SaveScreenshot(const LatchedFrame& frame, std::uint64_t seed,
                                const fs::path& folder, bool asSeen) {
  if (folder.empty()) {
    return {"quimbarone: no screenshot: HOME is not set to a folder",
            {"No screenshot: HOME is not set to a folder"}};
  }
  std::vector<std::uint8_t> png;
  if (asSeen) {
    png = EncodeSeenPng(SeenPicture(frame, SeenWidth, SeenHeight).data(), SeenWidth, SeenHeight);
  } else {
    std::vector<std::uint8_t> textRgb(TextRgbBytes);
    png = EncodeTickPng(ColoursOf(frame, textRgb));
  }
  // Stays the reported reason when the encoder returns no bytes, since both calls that are handed
  // why are then skipped.
  std::string why = "out of memory";
  fs::path temporary;
  if (!png.empty() && MakeFolders(folder, false, why)) temporary = WriteTemporary(folder, png, why);
  fs::path saved;
  if (!temporary.empty()) {
    saved = MoveToFreeName(temporary, folder, seed, frame.tick, asSeen);
    if (saved.empty()) {
      // Read before RemovePath, whose own system calls may change errno.
      why = std::strerror(errno);
      RemovePath(temporary);
    }
  }
  if (saved.empty()) {
    return {"quimbarone: cannot save a screenshot in " + TextOf(folder) + ": " + why,
            {"No screenshot: " + why}};
  }
  return {"quimbarone: saved tick " + std::to_string(frame.tick) + " of seed " +
              std::to_string(seed) + " as " + TextOf(saved),
          {"Saved " + TextOf(saved.filename()), "in " + PathAsShown(folder)}};
}
