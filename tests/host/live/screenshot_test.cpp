// The screenshot's name, its folder by the user's settings, and a save that never replaces a
// file, a link included.
#include "host/live/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "image/png.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

TEST(Screenshot, TheNameCarriesTheSeedAndTheTickAndACopysNumber) {
  // Copy number 1 adds no suffix; from 2 on, the number comes last, after "-view" where that is
  // asked for.
  EXPECT_EQ(ScreenshotName(3, 700, 1), "quimbarone-seed3-tick000700.png");
  EXPECT_EQ(ScreenshotName(3, 700, 2), "quimbarone-seed3-tick000700-2.png");
  // The seed is the largest 64-bit unsigned value, so a signed or narrower conversion would show
  // here. The tick is padded to at least six digits, not cut to six: 700 gives 000700, while
  // 1234567 keeps all seven.
  EXPECT_EQ(ScreenshotName(18446744073709551615u, 1234567, 12),
            "quimbarone-seed18446744073709551615-tick1234567-12.png");
  EXPECT_EQ(ScreenshotName(3, 1795, 1, true), "quimbarone-seed3-tick001795-view.png");
  EXPECT_EQ(ScreenshotName(3, 1795, 2, true), "quimbarone-seed3-tick001795-view-2.png");
}

TEST(Screenshot, GoesToTheNamedPicturesFolderElsePicturesElseHome) {
  TempDirectory home;
  setenv("HOME", home.path.c_str(), 1);
  unsetenv("XDG_PICTURES_DIR");
  setenv("XDG_CONFIG_HOME", (home.path / "settings").c_str(), 1);
  // Neither the settings folder nor Pictures exists yet, so the home folder itself is the base.
  // Each step below adds one thing that outranks the last, so their order matters.
  EXPECT_EQ(ScreenshotFolder(), home.path / "Quimbarone");
  fs::create_directory(home.path / "Pictures");
  EXPECT_EQ(ScreenshotFolder(), home.path / "Pictures" / "Quimbarone");
  fs::create_directory(home.path / "settings");
  // The unnamed stream closes at the end of this statement, so the line is on disk before the next
  // call reads it.
  std::ofstream(home.path / "settings" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
  EXPECT_EQ(ScreenshotFolder(), home.path / "Fotos" / "Quimbarone") << "made at the first save";
  // The settings file still names $HOME/Fotos, but with a home that is not absolute the answer is
  // an empty path rather than one under the working directory.
  setenv("HOME", "relative", 1);
  EXPECT_EQ(ScreenshotFolder(), fs::path());
}

TEST(Screenshot, SavesTheCapturesPngAndNeverReplacesAFileOrFollowsALink) {
  TempDirectory top;
  // Neither level exists yet, so the first save has to make both.
  fs::path folder = top.path / "Pictures" / "Quimbarone";
  std::array<std::uint8_t, ScreenBytes> pixels{};
  // The cast wraps at 256, so pixel 37 holds 259 - 256 = 3; as 7 is odd, the values repeat only
  // after 256 pixels.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  Palette palette = DefaultPalette();
  TextScreen text{};
  // The frame is given addresses, so the pixels, palette and text must outlive every save made
  // from it.
  LatchedFrame frame{700, false, pixels.data(), &palette, &text};
  // The expected bytes come from the encoder itself: this checks that the save writes them whole,
  // not that the encoding is right.
  std::vector<std::uint8_t> png = EncodeIndexedPng(pixels.data(), palette);

  ScreenshotReport saved = SaveScreenshot(frame, 3, folder);
  std::string said = saved.line;
  fs::path first = folder / "quimbarone-seed3-tick000700.png";
  EXPECT_EQ(said, "quimbarone: saved tick 700 of seed 3 as " + first.string());
  EXPECT_EQ(saved.note, (std::vector<std::string>{"Saved quimbarone-seed3-tick000700.png",
                                                  "in " + folder.string()}));
  EXPECT_EQ(ReadText(first), std::string(png.begin(), png.end()));
  // A link where the next name would go, pointing out of the folder: it stays as it is.
  fs::path outside = top.path / "outside";
  std::ofstream(outside) << "mine";
  fs::create_symlink(outside, folder / "quimbarone-seed3-tick000700-2.png");
  // Same seed and tick again: the first save holds the plain name and the link holds -2, so this
  // one must land on -3.
  said = SaveScreenshot(frame, 3, folder).line;
  EXPECT_EQ(said, "quimbarone: saved tick 700 of seed 3 as " +
                      (folder / "quimbarone-seed3-tick000700-3.png").string());
  EXPECT_EQ(ReadText(outside), "mine");
  EXPECT_EQ(ReadText(folder / "quimbarone-seed3-tick000700-3.png"), ReadText(first));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  // The three are the first save, the link and the -3 copy.
  EXPECT_EQ(names.size(), 3u) << "no temporary file left";

  // Where the folder cannot be: one line that says why, and nothing written.
  std::ofstream(top.path / "file") << "x";
  ScreenshotReport failed = SaveScreenshot(frame, 3, top.path / "file" / "Quimbarone");
  said = failed.line;
  ASSERT_EQ(failed.note.size(), 1u);
  // A search from the end limited to position 0 matches only at the start, so 0 means the text
  // begins with this; the reason after it is left open.
  EXPECT_EQ(failed.note[0].rfind("No screenshot: ", 0), 0u) << failed.note[0];
  EXPECT_EQ(said.rfind("quimbarone: cannot save a screenshot in ", 0), 0u) << said;
  EXPECT_EQ(said.find('\n'), std::string::npos);
}

// A link to nothing in the screenshots' place, or in a folder's above it, is named as what it
// is, rather than as a folder that cannot be made because a file exists.
TEST(Screenshot, ALinkToNothingOnTheWayIsSaidToBeOne) {
  TempDirectory top;
  std::array<std::uint8_t, ScreenBytes> pixels{};
  Palette palette = DefaultPalette();
  TextScreen text{};
  LatchedFrame frame{700, false, pixels.data(), &palette, &text};
  fs::create_directory(top.path / "Pictures");
  fs::create_symlink(top.path / "gone", top.path / "Pictures" / "Quimbarone");
  fs::create_symlink(top.path / "away", top.path / "Elsewhere");
  struct Case {
    fs::path folder, link, target;
  };
  // In the first case the folder is itself the link; in the second the link is its parent, and the
  // message must name that parent.
  for (const Case& c : std::vector<Case>{
           {top.path / "Pictures" / "Quimbarone", top.path / "Pictures" / "Quimbarone",
            top.path / "gone"},
           {top.path / "Elsewhere" / "Quimbarone", top.path / "Elsewhere", top.path / "away"},
       }) {
    EXPECT_EQ(SaveScreenshot(frame, 3, c.folder).line,
              "quimbarone: cannot save a screenshot in " + c.folder.string() + ": " +
                  c.link.string() + " is a link to " + c.target.string() + ", which is not there");
    EXPECT_FALSE(fs::exists(c.target)) << "nothing made through the link";
  }
}

}  // namespace
