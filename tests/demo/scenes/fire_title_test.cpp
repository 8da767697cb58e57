#include "demo/scenes/fire_title.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/drawing.h"
#include "demo/driver.h"
#include "demo/scenes.h"
#include "demo/tables.h"
#include "machine/exit.h"
#include "machine/random.h"
#include "setup/assets.h"
#include "support/virtual_machine.h"

namespace {

// The generator's draws for the 1,280 new fire pixels, replayed: u, then Random(6), per pixel.
struct Draw {
  double u;
  int noise;
};

std::vector<Draw> FireDraws(std::uint64_t seed) {
  SeedRandom(seed);
  std::vector<Draw> draws(1280);
  for (Draw& d : draws) {
    d.u = RandomReal();
    d.noise = Random(6);
  }
  return draws;
}

// A new fire value from its neighbours' sum, before the noise.
int FireValue(int sum, double u) {
  int v = static_cast<int>(sum / 4.0 + u / 2) - 2;
  if (v < 10) v = 58;
  if (v > 58) v = 10;
  return v;
}

class FireRows : public testing::Test {
 protected:
  void SetUp() override { machine.OpenScreen(); }
  VirtualMachine machine;
};

TEST_F(FireRows, ValuesBelowTenAndAboveFiftyEightWrap) {
  struct Case {
    std::uint8_t even, odd;  // the page's bytes at even and odd columns
    int sway;
    int evenValue, oddValue;  // the new row 196 before noise; -1 for "q - 2, + 1 when u >= 1/2"
  };
  const std::vector<Case> cases{
      {44, 44, 0, 42, 42},
      {12, 12, 0, 10, 10},
      {11, 11, -7, 58, 58},
      {10, 10, 3, 58, 58},
      {60, 60, 0, 58, 58},
      {61, 61, 0, 10, 10},
      {63, 63, 24, 10, 10},
      // s = 1: even columns sum 20 + 3 * 21 = 4 * 20 + 3, odd ones 21 + 3 * 20 = 4 * 20 + 1.
      {20, 21, 1, -1, 18},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < PageBytes; ++i) WorkPage[i] = i % 2 == 0 ? c.even : c.odd;
    std::vector<Draw> draws = FireDraws(5);
    SeedRandom(5);
    RaiseFireRows(WorkPage, c.sway);
    // From column 296 on, a sway of 24 reads new pixels of row 196 itself.
    for (int x = 0; x <= 295; ++x) {
      int v = x % 2 == 0 ? c.evenValue : c.oddValue;
      if (v == -1) v = draws[x].u >= 0.5 ? 19 : 18;
      ASSERT_EQ(GetPixel(x, 196, WorkPage), v + draws[x].noise)
          << int{c.even} << "/" << int{c.odd} << " s " << c.sway << " column " << x;
    }
  }
}

TEST_F(FireRows, EachNewPixelReadsItsNeighboursAsTheyEndUp) {
  SeedRandom(11);
  for (int i = 0; i < PageBytes; ++i) WorkPage[i] = static_cast<std::uint8_t>(10 + Random(54));
  // The stale rows 196..199 differ from any new value, so reading one shows.
  for (int i = 196 * 320; i < PageBytes; ++i) WorkPage[i] = 200;
  std::vector<std::uint8_t> before(WorkPage, WorkPage + PageBytes);
  // With s = 24, column 319 of row 196 reads column 23 of row 196, already new.
  for (int sway : {-24, -1, 0, 1, 24}) {
    std::copy(before.begin(), before.end(), WorkPage);
    std::vector<Draw> draws = FireDraws(12);
    SeedRandom(12);
    RaiseFireRows(WorkPage, sway);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 196 * 320, WorkPage));
    auto P = [](int offset) { return int{WorkPage[offset]}; };
    for (int y = 196; y <= 199; ++y) {
      for (int x = 0; x <= 319; ++x) {
        int above = 320 * (y - 1) + x;
        int sum = P(above + sway) + P(above + 1) + P(above) + P(above - 1);
        const Draw& d = draws[(y - 196) * 320 + x];
        ASSERT_EQ(GetPixel(x, y, WorkPage), FireValue(sum, d.u) + d.noise)
            << "s " << sway << " at " << x << ", " << y;
      }
    }
  }
}

TEST_F(FireRows, SideBarAndBannerWindow) {
  ClearPage(0, BackPage);
  DrawSideBar(BackPage);
  for (int y : {0, 100, 199}) {
    for (int x = 0; x <= 41; ++x) EXPECT_EQ(GetPixel(x, y, BackPage), x <= 20 ? 32 + x : 73 - x);
    EXPECT_EQ(GetPixel(42, y, BackPage), 0);
  }

  // A banner of one stored column: bytes 0, 3, 6, 9 from the bottom up, at page column 6.
  std::vector<std::uint8_t> banner(BannerBytes);
  for (int r = 0; r < 4; ++r) banner[r] = static_cast<std::uint8_t>(3 * r);
  banner[192 * 29 + 191] = 9;  // the last stored column's top byte
  Banner = banner.data();
  ClearPage(2, WorkPage);
  ClearPage(50, BackPage);
  DrawBannerOver(WorkPage, BackPage);
  Banner = nullptr;
  EXPECT_EQ(GetPixel(6, 195, BackPage), 50);  // transparent
  EXPECT_EQ(GetPixel(6, 194, BackPage), 255);
  EXPECT_EQ(GetPixel(6, 193, BackPage), 252);
  EXPECT_EQ(GetPixel(6, 192, BackPage), 249);
  EXPECT_EQ(GetPixel(35, 4, BackPage), 249);
  EXPECT_EQ(std::count(BackPage, BackPage + PageBytes, 50), PageBytes - 4);
}

// The scene itself, on the stored assets, from a given seed.
class FireTitle : public testing::Test {
 protected:
  // Plays the scene with these keys; returns the number of its frames, one per tick.
  int Play(std::uint64_t seed, std::multimap<std::int64_t, std::vector<std::uint8_t>> keys) {
    VirtualOptions options;
    options.keys = std::move(keys);
    machine.reset();  // one machine at a time
    machine = std::make_unique<VirtualMachine>(options);
    DecodeAssets();
    InitTablesAndPalettes();
    SeedRandom(seed);
    first = -249 - Random(25);
    SeedRandom(seed);
    PlayFireTitle();
    return static_cast<int>(TicksPassed());
  }

  std::unique_ptr<VirtualMachine> machine;
  int first = 0;
};

TEST_F(FireTitle, RunsToFrame333WithoutAKey) {
  for (std::uint64_t seed : {1, 2, 3}) {
    int frames = Play(seed, {});
    EXPECT_EQ(frames, 333 - first + 1);
    EXPECT_EQ(FrameCounter, 333);
    EXPECT_EQ(WalkerX, 8);
  }
}

TEST_F(FireTitle, EndsOnAKeyStillWaitingAfterFrame250) {
  using Keys = std::multimap<std::int64_t, std::vector<std::uint8_t>>;
  Keys held, heldF1, typed, early;
  for (std::int64_t tick = 1; tick <= 700; ++tick) {
    held.emplace(tick, std::vector<std::uint8_t>{'a'});  // a press and its repeat in one frame
    held.emplace(tick, std::vector<std::uint8_t>{'a'});
    heldF1.emplace(tick, std::vector<std::uint8_t>{0, 59});
    typed.emplace(tick, std::vector<std::uint8_t>{'a'});  // each read by that frame's tick
  }
  early.emplace(100, std::vector<std::uint8_t>{'a'});
  early.emplace(100, std::vector<std::uint8_t>{'a'});  // the second waits through one test
  struct Case {
    const char* name;
    Keys keys;
    int lastFrame;
  };
  const std::vector<Case> cases{
      {"held", held, 251}, {"held F1", heldF1, 251}, {"typed", typed, 333}, {"early", early, 333}};
  for (const Case& c : cases) {
    int frames = Play(4, c.keys);
    EXPECT_EQ(FrameCounter, c.lastFrame) << c.name;
    EXPECT_EQ(frames, c.lastFrame - first + 1) << c.name;
  }
}

TEST_F(FireTitle, LeavesTheLastFrameAndItsBackground) {
  std::multimap<std::int64_t, std::vector<std::uint8_t>> keys;
  for (std::int64_t tick = 1; tick <= 700; ++tick)
    keys.emplace(tick, std::vector<std::uint8_t>{0, 59});
  Play(7, keys);
  EXPECT_TRUE(std::equal(Screen, Screen + PageBytes, BackPage));
  std::vector<std::uint8_t> background(WorkPage, WorkPage + PageBytes);
  DrawSideBar(background.data());
  DrawBannerOver(WorkPage, background.data());
  EXPECT_TRUE(std::equal(background.begin(), background.end(), KeepPage));
  EXPECT_FALSE(std::equal(background.begin(), background.end(), BackPage));  // texts and figure
  EXPECT_TRUE(
      std::all_of(WorkPage, WorkPage + PageBytes, [](auto v) { return v >= 10 && v <= 63; }));
  EXPECT_NE(Banner, nullptr);
}

TEST_F(FireTitle, EscAtTheFirstFrameEndsTheDemo) {
  std::multimap<std::int64_t, std::vector<std::uint8_t>> keys;
  keys.emplace(1, std::vector<std::uint8_t>{27});
  try {
    Play(1, keys);
    FAIL() << "the scene went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  // The end screen took over at the first tick; its fade fills the ticks after it.
  EXPECT_EQ(machine->marks, std::vector<std::string>{"1 text-mode"});
  EXPECT_EQ(FrameCounter, first);
}

}  // namespace
