#include "demo/scenes/finale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo/driver.h"
#include "demo/scenes.h"
#include "machine/exit.h"
#include "machine/random.h"
#include "setup/assets.h"
#include "support/virtual_machine.h"

namespace {

using Image = std::vector<std::uint8_t>;

bool AllBlack(const std::uint8_t* pixels) {
  return std::all_of(pixels, pixels + PageBytes, [](auto v) { return v == 0; });
}

// Own figure frames, all transparent unless a case paints them.
class Finale : public testing::Test {
 protected:
  void SetUp() override {
    machine.OpenScreen();
    WalkerFrames = frames.data();
    WalkerFrame = 3;
  }
  void TearDown() override { WalkerFrames = nullptr; }
  std::uint8_t* Frame() { return frames.data() + WalkerFrame * WalkerFrameBytes; }
  void Noise(Page page) {
    SeedRandom(8);
    for (int i = 0; i < PageBytes; ++i) page[i] = static_cast<std::uint8_t>(1 + Random(255));
  }

  VirtualMachine machine;
  Image frames = Image(WalkerFrameCount * WalkerFrameBytes, 101);
};

TEST_F(Finale, TheWalkPushesTheTopRowsOnePixelFromColumn81) {
  for (int walkerX : {80, 81, 200}) {
    Noise(BackPage);
    Image before(BackPage, BackPage + PageBytes);
    WalkerX = static_cast<std::int16_t>(walkerX);
    ComposeWalkFrame();
    Image expected = before;
    if (walkerX > 80) std::copy(before.begin(), before.begin() + 56000, expected.begin() + 1);
    for (int y = 0; y < 200; ++y) std::fill_n(expected.begin() + 320 * y, 5, 0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), BackPage)) << walkerX;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), WorkPage)) << walkerX;
  }
  // A row's last pixel goes to the start of the next row, into the black strip.
  ClearPage(0, BackPage);
  PutPixel(319, 10, 9, BackPage);
  PutPixel(318, 10, 8, BackPage);
  WalkerX = 81;
  ComposeWalkFrame();
  EXPECT_EQ(GetPixel(319, 10, BackPage), 8);
  EXPECT_EQ(std::count(BackPage, BackPage + PageBytes, 0), PageBytes - 1);
}

TEST_F(Finale, TheRowsBelow174NeverShift) {
  Noise(BackPage);
  Image before(BackPage, BackPage + PageBytes);
  for (WalkerX = -20; WalkerX <= 320; ++WalkerX) ComposeWalkFrame();
  for (int y = 175; y < 200; ++y)
    for (int x = 5; x < 320; ++x) ASSERT_EQ(GetPixel(x, y, BackPage), before[320 * y + x]);
  // Everything in the top rows has been pushed out, 240 times.
  for (int y = 0; y < 175; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_EQ(GetPixel(x, y, BackPage), 0) << x << ", " << y;
}

TEST_F(Finale, TheWalkingFigureShowsOnlyInsideThePageAndOnlyOnWorkPage) {
  std::fill_n(Frame(), WalkerFrameBytes, 7);
  struct Case {
    int walkerX;
    int left, right;  // the columns showing it; left > right for none
  };
  const std::vector<Case> cases{{-20, 1, 0}, {-5, 0, 14}, {0, 0, 19}, {300, 300, 319}, {320, 1, 0}};
  for (const Case& c : cases) {
    ClearPage(0, BackPage);
    WalkerX = static_cast<std::int16_t>(c.walkerX);
    ComposeWalkFrame();
    EXPECT_TRUE(AllBlack(BackPage));
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        bool figure = y >= 100 && y <= 127 && x >= c.left && x <= c.right;
        ASSERT_EQ(GetPixel(x, y, WorkPage), figure ? 7 : 0)
            << c.walkerX << " at " << x << ", " << y;
      }
    }
  }
}

TEST_F(Finale, TheZoomDrawsTheMirroredFrameInWholeBlocks) {
  Frame()[19 + 20 * 27] = 7;  // bottom right: the zoom's first block column, last block row
  Frame()[0] = 8;             // top left: its last block column, first block row
  struct Block {
    int x, y;
    std::uint8_t colour;
  };
  struct Case {
    int walkerX;
    std::vector<Block> blocks;  // top-left corners
  };
  const std::vector<Case> cases{
      {40, {}},
      {39, {{312, 189, 7}}},
      {0, {{0, 189, 7}, {152, 0, 8}}},
      {-1, {{144, 0, 8}}},  // block column 0 would start at -8
      {-19, {{0, 0, 8}}},
      {-20, {}},
      {-25, {}},
  };
  for (const Case& c : cases) {
    Noise(WorkPage);
    WalkerX = static_cast<std::int16_t>(c.walkerX);
    ComposeZoomFrame();
    Image expected(PageBytes, 0);
    for (Block b : c.blocks)
      for (int y = b.y; y < b.y + 7; ++y)
        std::fill_n(expected.begin() + 320 * y + b.x, 8, b.colour);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), WorkPage)) << c.walkerX;
  }
}

// The whole scene on the stored figure, every frame kept.
class FinaleScene : public testing::Test {
 protected:
  FinaleScene() : machine({}, true) {}
  VirtualMachine machine;
};

TEST_F(FinaleScene, WalksPausesZoomsAndEndsAtOnce) {
  DecodeAssets();
  WalkerFrame = 30;
  for (int y = 65; y <= 134; ++y) std::fill_n(BackPage + 320 * y + 97, 126, 200);
  CopyPage(BackPage, WorkPage);
  std::copy(BackPage, BackPage + PageBytes, Screen);
  try {
    PlayFinale();
    FAIL() << "the finale returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  // Walk frames at ticks 1..341, the 1,000 ms pause until tick 410, zoom frames from tick 411;
  // the last one is copied at tick 475 and the text mode follows in the same tick.
  EXPECT_NE(std::find(machine.marks.begin(), machine.marks.end(), "475 text-mode"),
            machine.marks.end());
  const auto& shown = machine.latchedPixels;
  ASSERT_GE(shown.size(), 475u);
  auto tick = [&shown](int n) { return shown[n - 1].data(); };
  EXPECT_FALSE(std::none_of(tick(150), tick(150) + PageBytes, [](auto v) { return v == 200; }));
  // The remnant pushed out, the figure gone, and the first zoom frame.
  for (int n = 341; n <= 411; ++n) EXPECT_TRUE(AllBlack(tick(n))) << n;
  EXPECT_FALSE(AllBlack(tick(440)));  // WalkerX 11
  for (int n = 471; n <= 475; ++n) EXPECT_TRUE(AllBlack(tick(n))) << n;
  EXPECT_TRUE(AllBlack(Screen));
  EXPECT_EQ(WalkerX, -25);
  EXPECT_EQ(WalkerFrame, (30 + 341 + 66) % 36);
}

}  // namespace
