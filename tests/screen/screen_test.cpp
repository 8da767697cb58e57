/*
 * Tests the drawing, palette and keyboard calls on pages held in memory. The fixture opens the
 * screen and blanks WorkPage before each test; the drawing tests then compare what Drawn reads
 * back. A page is one flat run of bytes, 320 to a row, so the tests also settle where a pixel goes
 * when its column leaves the row. Keys are pushed into the buffer and observed through ReadKey,
 * KeyWaiting and LastKey.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "screen/draw.h"
#include "screen/keys.h"
#include "screen/palette.h"
#include "support/virtual_machine.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

// The pixels of a page that differ from the background 0.
Points Drawn(Page page) {
  Points points;
  // Rows are the outer loop, so the points come out ordered by y, then x; expected lists must have
  // the same order.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (GetPixel(x, y, page) != 0) points.emplace_back(x, y);
  return points;
}

class ScreenLayer : public testing::Test {
 protected:
  void SetUp() override {
    machine.OpenScreen();
    ClearPage(0, WorkPage);
  }
  VirtualMachine machine;
};

TEST_F(ScreenLayer, PixelsAddressThroughTheRowTable) {
  EXPECT_EQ(RowOffsetTable[0], 0);
  EXPECT_EQ(RowOffsetTable[1], 320);
  EXPECT_EQ(RowOffsetTable[199], 63680);

  PutPixel(0, 0, 7, WorkPage);
  PutPixel(319, 199, 8, WorkPage);
  EXPECT_EQ(WorkPage[0], 7);
  EXPECT_EQ(WorkPage[63999], 8);
  // Columns outside 0..319 reach into the neighbouring rows.
  PutPixel(320, 5, 9, WorkPage);
  PutPixel(-1, 6, 10, WorkPage);
  // Offset 5 * 320 + 320 = 1920 is the start of row 6, and 6 * 320 - 1 = 1919 is the end of row 5.
  EXPECT_EQ(GetPixel(0, 6, WorkPage), 9);
  EXPECT_EQ(GetPixel(319, 5, WorkPage), 10);
  EXPECT_EQ(Drawn(WorkPage).size(), 4u);
  // Read back unsigned.
  PutPixel(3, 3, 200, WorkPage);
  // Read as a signed byte, 200 would come back as -56.
  EXPECT_EQ(int{GetPixel(3, 3, WorkPage)}, 200);
}

TEST_F(ScreenLayer, ClearCopyAndMove) {
  ClearPage(33, BackPage);
  EXPECT_TRUE(std::all_of(BackPage, BackPage + PageBytes, [](auto b) { return b == 33; }));
  // Cut to a byte, i * 7 repeats only every 256 bytes, so a copy that is off by one byte or one
  // row shows.
  for (int i = 0; i < PageBytes; ++i) WorkPage[i] = static_cast<std::uint8_t>(i * 7);
  CopyPage(WorkPage, KeepPage);
  EXPECT_TRUE(std::equal(WorkPage, WorkPage + PageBytes, KeepPage));

  // An overlapping move behaves as if the source were copied aside first.
  std::vector<std::uint8_t> before(WorkPage, WorkPage + PageBytes);
  // Offset 960 is three rows down and 62720 bytes are 196 rows: the contents move up by three
  // rows.
  MoveBytes(WorkPage, 960, WorkPage, 0, 62720);
  EXPECT_TRUE(std::equal(before.begin() + 960, before.begin() + 960 + 62720, WorkPage));
  before.assign(WorkPage, WorkPage + PageBytes);
  // The target starts one byte after the source, where a plain forward byte loop would smear byte
  // 0 over the whole range.
  MoveBytes(WorkPage, 0, WorkPage, 1, 56000);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 56000, WorkPage + 1));
}

TEST_F(ScreenLayer, TheStartUpClearsEveryPage) {
  for (Page page : {Screen, WorkPage, BackPage, KeepPage}) ClearPage(0, page);
  for (Page page : {Screen, BackPage, KeepPage})
    EXPECT_TRUE(std::all_of(page, page + PageBytes, [](auto b) { return b == 0; }));
}

struct LineCase {
  int x1, y1, x2, y2;
  Points pixels;
};

TEST_F(ScreenLayer, LinesStepFromTheFirstPointTowardsTheSecond) {
  // A tie goes towards the end point: from (0,0) to (2,1) the middle pixel is (1,1), on the way
  // back (1,0). A line and its reverse may therefore differ.
  const LineCase cases[] = {
      {2, 2, 2, 2, {{2, 2}}},
      {0, 0, 5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}},
      {5, 0, 0, 0, {{5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {3, 3, 0, 0, {{3, 3}, {2, 2}, {1, 1}, {0, 0}}},
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{4, 1}, {3, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},
      {2, 1, 0, 0, {{2, 1}, {1, 0}, {0, 0}}},
      {0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {1, 4, 0, 0, {{1, 4}, {1, 3}, {0, 2}, {0, 1}, {0, 0}}},
  };
  for (const LineCase& c : cases) {
    ClearPage(0, WorkPage);
    DrawLine(c.x1, c.y1, c.x2, c.y2, 1, WorkPage);
    Points expected = c.pixels;
    // The cases list pixels in drawing order; swapping the pair members sorts them by row first,
    // as Drawn returns them.
    std::sort(expected.begin(), expected.end(), [](auto a, auto b) {
      return std::pair(a.second, a.first) < std::pair(b.second, b.first);
    });
    EXPECT_EQ(Drawn(WorkPage), expected) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
  }
}

TEST_F(ScreenLayer, FramesAndBlocks) {
  DrawFrame(97, 15, 264, 154, 40, WorkPage);
  for (auto [x, y] : Drawn(WorkPage)) {
    EXPECT_TRUE(((x == 97 || x == 264) && y >= 15 && y <= 154) ||
                ((y == 15 || y == 154) && x >= 97 && x <= 264));
  }
  // Each horizontal side has 264 - 97 + 1 = 168 pixels; each vertical one has 140, less the two
  // corners already counted.
  EXPECT_EQ(Drawn(WorkPage).size(), 2u * 168 + 2u * 138);

  ClearPage(0, WorkPage);
  FillBlock(0, 0, 4, 199, 1, WorkPage);
  EXPECT_EQ(Drawn(WorkPage).size(), 5u * 200);
  EXPECT_EQ(GetPixel(4, 199, WorkPage), 1);
  EXPECT_EQ(GetPixel(5, 0, WorkPage), 0);

  ClearPage(0, WorkPage);
  FillBlock(10, 20, 9, 30, 1, WorkPage);   // no width
  FillBlock(10, 30, 20, 20, 1, WorkPage);  // no rows
  EXPECT_TRUE(Drawn(WorkPage).empty());
  FillBlock(318, 5, 321, 5, 1, WorkPage);  // runs on into the next row
  EXPECT_EQ(Drawn(WorkPage), (Points{{318, 5}, {319, 5}, {0, 6}, {1, 6}}));
}

TEST_F(ScreenLayer, PaletteKeepsSixBits) {
  std::uint8_t r, g, b;
  SetPaletteEntry(17, 1, 32, 63);
  GetPaletteEntry(17, r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array<std::uint8_t, 3>{1, 32, 63}));
  // Values are masked, not clamped: 64 & 63 = 0, 255 & 63 = 63, 65 & 63 = 1.
  SetPaletteEntry(18, 64, 255, 65);
  GetPaletteEntry(18, r, g, b);
  EXPECT_EQ((std::array{r, g, b}), (std::array<std::uint8_t, 3>{0, 63, 1}));
}

TEST_F(ScreenLayer, FlushKeysConsumesUntilAPollFindsNothing) {
  FlushKeys();
  EXPECT_EQ(LastKey, 255);

  KeyboardPush({0, 59});  // F1: both codes go
  KeyboardPush({'a'});
  FlushKeys();
  EXPECT_FALSE(KeyWaiting());

  // A key whose code is 255 reads like no key at all: the flush stops there.
  KeyboardPush({255});
  KeyboardPush({'b'});
  FlushKeys();
  EXPECT_EQ(LastKey, 255);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 'b');
}

TEST_F(ScreenLayer, AFullKeyBufferDropsTheNewKey) {
  for (int i = 0; i < 14; ++i) KeyboardPush({'x'});
  KeyboardPush({0, 60});  // two codes do not fit in the one free place
  // There are 15 places: after 14 codes the pair was dropped whole, so 'y' takes the last place
  // and 'z' is lost.
  KeyboardPush({'y'});
  KeyboardPush({'z'});
  std::string read;
  while (KeyWaiting()) read += static_cast<char>(ReadKey());
  EXPECT_EQ(read, std::string(14, 'x') + "y");
}

}  // namespace
