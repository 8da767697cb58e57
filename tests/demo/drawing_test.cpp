/*
 * Checks text and walker drawing pixel by pixel against results worked out in the tests
 * themselves. The fixture opens the virtual screen and points the globals GlyphSet and
 * WalkerFrames at its own zeroed buffers; a test then paints glyphs or a frame, clears WorkPage,
 * draws and reads the page back. Position tests compare sets of changed pixels, blending tests
 * compare colours, and the walker test compares the whole page. Character numbering and frame
 * stepping need no fixture, since they touch no pixels.
 */
#include "demo/drawing.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "demo/driver.h"
#include "setup/assets.h"
#include "support/virtual_machine.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// Must differ from what the position tests draw: Changed() can't see a pixel that ends up at this
// value. Glyph value 2 in RampStyle gives 84.
constexpr std::uint8_t Background = 100;

// Own glyphs and frames in place of the stored ones, so that every case shows its pixels.
class Drawing : public testing::Test {
 protected:
  void SetUp() override {
    machine.OpenScreen();
    ClearPage(Background, WorkPage);
    GlyphSet = glyphs.data();
    WalkerFrames = frames.data();
  }
  // The globals outlive the fixture, whose vectors are freed with it, so no pointer to them may
  // stay behind.
  void TearDown() override {
    GlyphSet = nullptr;
    WalkerFrames = nullptr;
  }

  // Glyph numbers start at 1, hence the - 1. A space has number 0 and would point before the
  // buffer, so pass only characters that have a glyph.
  std::uint8_t* GlyphOf(char c) { return glyphs.data() + (GlyphNumber(c) - 1) * GlyphBytes; }
  void Fill(char c, std::uint8_t v) { std::fill_n(GlyphOf(c), GlyphBytes, v); }
  // Every glyph holds one pixel, which tells which glyph it is: glyph g at column g / 27, row
  // g % 27.
  void MarkEveryGlyph() {
    // Glyph bytes run down columns of 27 rows. Glyph 28 gets byte 1 + 27 * 1, which is column 1,
    // row 1.
    for (int g = 1; g <= 68; ++g) glyphs[(g - 1) * GlyphBytes + g % 27 + 27 * (g / 27)] = 2;
  }

  Points Changed() {
    Points points;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (GetPixel(x, y, WorkPage) != Background) points.emplace(x, y);
    return points;
  }

  VirtualMachine machine;
  std::vector<std::uint8_t> glyphs = std::vector<std::uint8_t>(GlyphCount * GlyphBytes);
  std::vector<std::uint8_t> frames = std::vector<std::uint8_t>(WalkerFrameCount * WalkerFrameBytes);
};

TEST(GlyphNumbers, FollowTheCharacterTable) {
  const std::vector<std::pair<char, int>> cases{
      {'a', 1},  {'z', 26}, {'A', 27}, {'Z', 52}, {'0', 53}, {'9', 62}, {'.', 63},
      {',', 64}, {':', 65}, {';', 66}, {'?', 67}, {'!', 68}, {' ', 0},
  };
  for (auto [c, number] : cases) EXPECT_EQ(GlyphNumber(c), number) << c;
}

// An "i" is drawn 2 columns to the right of its pen and moves the pen on by 8: in "iia" the pens
// are 0, 8 and 16, so the pixels start at 2, 10 and 16.
TEST_F(Drawing, TextAdvancesThePenPerCharacter) {
  MarkEveryGlyph();
  // The pen column of each drawn character, relative to x.
  const std::vector<std::pair<std::string, std::vector<int>>> cases{
      {"", {}},        {"ab", {0, 10}}, {" a", {10}},         {"ia", {2, 8}},  {"iia", {2, 10, 16}},
      {"ma", {0, 15}}, {"wa", {0, 15}}, {"Aa", {0, 13}},      {"Za", {0, 13}}, {"Ma", {0, 18}},
      {"Wa", {0, 18}}, {"9a", {0, 10}}, {"...", {0, 10, 20}},
  };
  for (const auto& [text, pens] : cases) {
    ClearPage(Background, WorkPage);
    DrawText(text, 40, 50, RampStyle, WorkPage);
    Points expected;
    // Counts drawn characters only, because a space moves the pen but has no entry in pens.
    std::size_t drawn = 0;
    for (char c : text) {
      int g = GlyphNumber(c);
      if (g == 0) continue;
      expected.emplace(40 + pens[drawn++] + g / 27, 50 + g % 27);
    }
    EXPECT_EQ(Changed(), expected) << '"' << text << '"';
  }
}

TEST_F(Drawing, TextIsClippedToThePagePixelByPixel) {
  Fill('a', 2);
  struct Case {
    int x, y;
    int left, top, right, bottom;  // the drawn rectangle; left > right for none
  };
  // A glyph covers 16 columns and 27 rows: at y = -5 its last row is -5 + 26 = 21, and at x = -10
  // its last column is -10 + 15 = 5.
  const std::vector<Case> cases{
      {50, 190, 50, 190, 65, 199},  // only glyph rows 0..9
      {50, 200, 1, 0, 0, 0},       {50, 216, 1, 0, 0, 0},       {50, -5, 50, 0, 65, 21},
      {-10, 20, 0, 20, 5, 46},     {310, 20, 310, 20, 319, 46},  // nothing wraps into a row
      {-16, 20, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ClearPage(Background, WorkPage);
    DrawText("a", c.x, c.y, RampStyle, WorkPage);
    Points expected;
    for (int y = c.top; y <= c.bottom; ++y)
      for (int x = c.left; x <= c.right; ++x) expected.emplace(x, y);
    EXPECT_EQ(Changed(), expected) << c.x << ", " << c.y;
  }
}

TEST_F(Drawing, StylesBlendEachGlyphValueWithThePage) {
  // Value v sits in row v, so rows 0 and 6 stay at glyph value 0, which must leave the page as it
  // was.
  for (int v = 1; v <= 5; ++v) GlyphOf('b')[v] = static_cast<std::uint8_t>(v);  // column 0
  struct Case {
    TextStyle style;
    std::uint8_t under;
    std::array<int, 5> result;  // for glyph values 1..5
  };
  // Results wrap as bytes: 250 + 2 * 3 = 256 gives 0.
  const std::vector<Case> cases{
      {TextStyle{0, 9, 9, 9, 9}, 250, {252, 254, 0, 2, 4}},  // add 2v, wrapping
      {SubtractStyle, 15, {11, 7, 3, 255, 251}},             // subtract 4v: 15 - 20 = 251
      {RampStyle, 15, {80, 84, 88, 92, 96}},                 // the outline in the first byte
  };
  for (const Case& c : cases) {
    ClearPage(c.under, WorkPage);
    DrawText("b", 0, 0, c.style, WorkPage);
    for (int v = 1; v <= 5; ++v) EXPECT_EQ(GetPixel(0, v, WorkPage), c.result[v - 1]) << v;
    EXPECT_EQ(GetPixel(0, 0, WorkPage), c.under);
    EXPECT_EQ(GetPixel(0, 6, WorkPage), c.under);
  }
}

TEST_F(Drawing, OverlappingGlyphsAreAppliedInCharacterOrder) {
  // Column 12 of one "c" meets column 2 of the next, drawn 10 columns on.
  GlyphOf('c')[27 * 12] = 5;
  GlyphOf('c')[27 * 2] = 3;
  struct Case {
    TextStyle style;
    int result;
  };
  // Adding and subtracting accumulate both glyphs, 5 first and then 3, while the ramp replaces, so
  // only there does the order show: 88 is its colour for value 3.
  const std::vector<Case> cases{
      {TextStyle{0, 0, 0, 0, 0}, 100 + 10 + 6},
      {SubtractStyle, 100 - 20 - 12},
      {RampStyle, 88},  // the later glyph's colour
  };
  for (const Case& c : cases) {
    ClearPage(Background, WorkPage);
    DrawText("cc", 0, 0, c.style, WorkPage);
    EXPECT_EQ(GetPixel(12, 0, WorkPage), c.result);
  }
}

// Frame 3 as the tests draw it: every byte its own colour, two of them transparent.
std::uint8_t FrameByte(int c, int r) {
  // 101 is the transparent value. The cycle below replaces it with 1, as at i = 100, so that only
  // these two opposite corners are see-through and a wrong flip shows.
  if ((c == 0 && r == 0) || (c == 19 && r == 27)) return 101;
  int i = c + 20 * r;
  return static_cast<std::uint8_t>(i % 101 == 100 ? 1 : i % 101 + 1);
}

TEST_F(Drawing, WalkerFacesEitherWayOrStandsOnItsHeadAndIsClipped) {
  for (int r = 0; r < 28; ++r)
    for (int c = 0; c < 20; ++c) frames[3 * WalkerFrameBytes + c + 20 * r] = FrameByte(c, r);
  WalkerFrame = 3;
  struct Case {
    Orientation orientation;
    int x0, leftLimit;
    int firstColumn, lastColumn;  // of the frame as drawn
  };
  // The first column is where x0 + c reaches leftLimit: 42 - 30 = 12. At x0 = 22 it is 20, past
  // the last column, so nothing is drawn.
  const std::vector<Case> cases{
      {Orientation::AsStored, 100, 42, 0, 19},  {Orientation::Mirrored, 100, 42, 0, 19},
      {Orientation::UpsideDown, 100, 0, 0, 19}, {Orientation::Mirrored, 30, 42, 12, 19},
      {Orientation::AsStored, 310, 42, 0, 9},   {Orientation::AsStored, -5, 0, 5, 19},
      {Orientation::AsStored, 22, 42, 20, 19},
  };
  for (const Case& k : cases) {
    ClearPage(Background, WorkPage);
    // Starts from the cleared page, so a stray write anywhere outside the figure fails the
    // comparison too.
    std::vector<std::uint8_t> expected(WorkPage, WorkPage + PageBytes);
    for (int r = 0; r < 28; ++r) {
      for (int c = k.firstColumn; c <= k.lastColumn; ++c) {
        // Mirroring swaps columns only and standing on the head swaps rows only.
        std::uint8_t b = k.orientation == Orientation::AsStored   ? FrameByte(c, r)
                         : k.orientation == Orientation::Mirrored ? FrameByte(19 - c, r)
                                                                  : FrameByte(c, 27 - r);
        if (b != 101) expected[(60 + r) * 320 + k.x0 + c] = b;
      }
    }
    DrawWalker(WorkPage, k.x0, 60, k.orientation, k.leftLimit);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), WorkPage))
        << static_cast<int>(k.orientation) << " at " << k.x0;
  }
}

TEST(WalkerFrames, StepsWrapToTheFirstFrame) {
  WalkerFrame = 34;
  NextWalkerFrame();
  EXPECT_EQ(WalkerFrame, 35);
  NextWalkerFrame();
  EXPECT_EQ(WalkerFrame, 0);

  std::set<int> steps;
  for (int i = 0; i < 2000; ++i) {
    int before = WalkerFrame;
    StepWalkerFrame();
    ASSERT_GE(WalkerFrame, 0);
    ASSERT_LT(WalkerFrame, 36);
    // A wrap lands on 0 whatever the step, so its difference is no step size; it can only come
    // from 34 or 35. Wrapping 35 + 2 to 1 instead would put -34 into steps.
    if (WalkerFrame == 0) {
      EXPECT_GE(before, 34);
    } else {
      steps.insert(WalkerFrame - before);
    }
  }
  EXPECT_EQ(steps, (std::set<int>{1, 2}));
  WalkerFrame = 35;
  StepWalkerFrame();
  EXPECT_EQ(WalkerFrame, 0);
}

}  // namespace
