/*
 * Checks the screen folds pixel by pixel against a model worked out in the tests. The Folds tests
 * fill BackPage, the source, and WorkPage, the target, call a fold directly and compare WorkPage
 * with the expected picture. WipesScene instead plays the whole scene once in SetUp with every
 * latched frame kept, then rebuilds each frame from the one before it with the same fold
 * functions. The direct tests therefore vouch for the folds, and the scene tests for their order,
 * step sizes and source refreshes.
 */
#include "demo/scenes/wipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "demo/scenes.h"
#include "machine/keyboard.h"
#include "machine/random.h"
#include "support/virtual_machine.h"

namespace {

using Image = std::vector<std::uint8_t>;

// Colours 0..255 at random, black included, so that skipped and copied black both show.
Image Noise(std::uint64_t seed) {
  // Seeding on each call makes the image depend on the seed alone, so a test can compare against
  // the same noise it loaded.
  SeedRandom(seed);
  Image image(PageBytes);
  for (auto& v : image) v = static_cast<std::uint8_t>(Random(256));
  return image;
}

std::uint8_t At(const Image& image, int x, int y) { return image[320 * y + x]; }

class Folds : public testing::Test {
 protected:
  void SetUp() override { machine.OpenScreen(); }
  void Load(const Image& back, const Image& work) {
    std::copy(back.begin(), back.end(), BackPage);
    std::copy(work.begin(), work.end(), WorkPage);
  }
  VirtualMachine machine;
};

// The expected picture is computed in corner coordinates, where u and v are the distances from the
// corner along x and y. Pixels with u + v < s turn black, those on the line u + v = s keep their
// value, and those beyond it, within the square of side s, take the mirrored source. For s = 4 the
// pixel (4, 1) takes its colour from (4 - 1, 4 - 4) = (3, 0).
TEST_F(Folds, ACornerFrameReflectsTheTriangleAcrossItsFoldLineAndBlacksItOut) {
  const Image back = Noise(1);
  const Image work = Noise(2);
  struct Case {
    const char* name;
    Corner corner;
  };
  const std::vector<Case> corners{
      {"top-left", TopLeft},
      {"bottom-right", BottomRight},
      {"top-right", TopRight},
      {"bottom-left", BottomLeft},
  };
  for (const Case& c : corners) {
    for (int s : {4, 60, 112}) {
      for (bool skipBlack : {false, true}) {
        // FoldCorner changes WorkPage, so both pages are reloaded for each case. The two noise
        // images differ, which shows whether a pixel came from the source or was left alone.
        Load(back, work);
        FoldCorner(c.corner, s, skipBlack);
        for (int y = 0; y < 200; ++y) {
          for (int x = 0; x < 320; ++x) {
            int u = (x - c.corner.x0) * c.corner.dx;
            int v = (y - c.corner.y0) * c.corner.dy;
            std::uint8_t expected = At(work, x, y);
            if (u + v < s) {
              expected = 0;
            } else if (u + v > s && u <= s && v <= s) {
              std::uint8_t source = At(back, c.corner.x0 + c.corner.dx * (s - v),
                                       c.corner.y0 + c.corner.dy * (s - u));
              // With skipBlack a black source pixel leaves the old WorkPage pixel visible; without
              // it the black is copied.
              if (source != 0 || !skipBlack) expected = source;
            }
            ASSERT_EQ(GetPixel(x, y, WorkPage), expected)
                << c.name << " s " << s << " skip " << skipBlack << " at " << x << ", " << y;
          }
        }
      }
    }
  }
}

TEST_F(Folds, FirstFramesOfTheFirstTwoWipes) {
  Image back(PageBytes, 7);
  back[0] = 1;
  back[3] = 2;
  back[320 * 199 + 319] = 3;
  Load(back, back);
  FoldCorner(TopLeft, 4, false);
  // (4, 4) mirrors to the corner pixel itself, (0, 0), and (4, 1) to (3, 0), the two pixels marked
  // above.
  EXPECT_EQ(GetPixel(4, 4, WorkPage), 1);
  EXPECT_EQ(GetPixel(4, 1, WorkPage), 2);
  FoldCorner(BottomRight, 4, false);
  EXPECT_EQ(GetPixel(315, 195, WorkPage), 3);
  int black = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Each uncovered triangle has 4 + 3 + 2 + 1 = 10 pixels, which gives the 20 black ones in
      // total.
      bool uncovered = x + y <= 3 || (319 - x) + (199 - y) <= 3;
      EXPECT_EQ(GetPixel(x, y, WorkPage) == 0, uncovered) << x << ", " << y;
      black += uncovered;
    }
  }
  EXPECT_EQ(black, 20);
}

TEST_F(Folds, RowBandsAtTheirLastFrameMeetInTheMiddle) {
  // Each source row has its own colour, row number + 1.
  Image rows(PageBytes);
  for (int y = 0; y < 200; ++y) std::fill_n(rows.begin() + 320 * y, 320, y + 1);
  // Colours start at 1, so a black pixel in the result can only come from clearing, not from a
  // copied row.
  Load(rows, rows);
  FoldRowBands(64);
  // Row r shows source row 128 - r from the top half, or 270 - r from the bottom half, whichever
  // the loop wrote last: the top half up to row 99.
  for (int y = 0; y < 200; ++y) {
    int expected = 0;
    if (y >= 65 && y <= 99) expected = 128 - y + 1;
    if (y >= 100 && y <= 134) expected = 270 - y + 1;
    for (int x = 0; x < 320; ++x) ASSERT_EQ(GetPixel(x, y, WorkPage), expected) << x << ", " << y;
  }
}

TEST_F(Folds, ColumnBandsAtTheirLastFrameMeetInTheMiddle) {
  Image columns(PageBytes);
  for (int i = 0; i < PageBytes; ++i) columns[i] = static_cast<std::uint8_t>(1 + i % 320 % 255);
  Load(columns, columns);
  // The left fold line is column 96 and the right one 319 - 96 = 223, so the sources are 2 * 96 -
  // x = 192 - x and 2 * 223 - x = 446 - x. Column 97 shows column 95, and column 222 shows column
  // 224.
  FoldColumnBands(96);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      int source = x;  // rows outside 50..149 stay
      if (y >= 50 && y <= 149) {
        source = -1;
        if (x >= 97 && x <= 159) source = 192 - x;
        if (x >= 160 && x <= 222) source = 446 - x;
      }
      int expected = source < 0 ? 0 : 1 + source % 255;
      ASSERT_EQ(GetPixel(x, y, WorkPage), expected) << x << ", " << y;
    }
  }
}

TEST_F(Folds, BandsSkipBlackSources) {
  Image back(PageBytes, 0);
  Image work(PageBytes, 9);
  Load(back, work);
  FoldRowBands(20);
  FoldColumnBands(20);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // The source is black everywhere, so the folds copy nothing and just the uncovered bands
      // change: rows 0..20 and 179..199, and, within rows 50..149, columns 0..20 and 299..319.
      bool cleared = y <= 20 || y >= 179 || (y >= 50 && y <= 149 && (x <= 20 || x >= 299));
      ASSERT_EQ(GetPixel(x, y, WorkPage), cleared ? 0 : 9) << x << ", " << y;
    }
  }
}

// The whole scene on a noisy image, every frame kept.
class WipesScene : public testing::Test {
 protected:
  void SetUp() override {
    machine.OpenScreen();
    start = Noise(5);
    for (Page page : {Screen, WorkPage, BackPage}) std::copy(start.begin(), start.end(), page);
    // The Esc code is queued before the scene starts and must still be waiting after it; the last
    // test checks that.
    KeyboardPush({27});
    PlayWipes();
    AwaitNextTick();  // shows the last frame
  }
  VirtualMachine machine{{}, true};
  Image start;
};

TEST_F(WipesScene, FoldsFrameAfterFrameFromTheRefreshedSource) {
  // Frame n is latched at tick n: no retrace wait, one frame per tick.
  ASSERT_EQ(machine.latchedPixels.size(), 152u);
  auto frame = [this](int n) { return n == 0 ? start : machine.latchedPixels[n - 1]; };
  struct Wipe {
    int frames;
    int sourceFrame;  // the frame BackPage was refreshed from
    void (*fold)(int s);
  };
  const std::vector<Wipe> wipes{
      {28, 0, [](int s) { FoldCorner(TopLeft, s, false); }},
      {28, 0, [](int s) { FoldCorner(BottomRight, s, false); }},
      {28, 56, [](int s) { FoldCorner(TopRight, s, true); }},
      {28, 56, [](int s) { FoldCorner(BottomLeft, s, true); }},
      {16, 112, FoldRowBands},
      {24, 128, FoldColumnBands},
  };
  int n = 0;
  for (const Wipe& wipe : wipes) {
    Image source = frame(wipe.sourceFrame);
    for (int k = 1; k <= wipe.frames; ++k) {
      Image before = frame(n);
      std::copy(source.begin(), source.end(), BackPage);
      std::copy(before.begin(), before.end(), WorkPage);
      // The fold line moves 4 pixels a frame, so the wipes end at 112, 64 and 96.
      wipe.fold(4 * k);
      ++n;
      ASSERT_TRUE(std::equal(WorkPage, WorkPage + PageBytes, frame(n).begin())) << "frame " << n;
    }
  }
}

TEST_F(WipesScene, LeavesARemnantInTheMiddleOfABlackScreenAndTheKeysAlone) {
  EXPECT_TRUE(std::equal(Screen, Screen + PageBytes, WorkPage));
  EXPECT_TRUE(std::equal(Screen, Screen + PageBytes, BackPage));
  int remnant = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      bool inside = x >= 97 && x <= 222 && y >= 65 && y <= 134;
      if (!inside) {
        ASSERT_EQ(GetPixel(x, y, Screen), 0) << x << ", " << y;
      }
      remnant += inside && GetPixel(x, y, Screen) != 0;
    }
  }
  // The inside is 126 columns by 70 rows. The noise holds black pixels too, so the test asks for
  // more than half to be coloured, not for all of them.
  EXPECT_GT(remnant, 126 * 70 / 2);
  EXPECT_TRUE(KeyWaiting());
}

}  // namespace
