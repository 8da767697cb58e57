/*
 * Tests the growth scene at three depths: one GrowPixel call on a prepared page, one composed
 * frame at a chosen frame number, and the whole scene played on a virtual machine with scripted
 * keys. The expected side is worked out separately, by replaying the seeded generator or by
 * drawing the same texts and figure into a plain buffer. Pages, FrameCounter, WalkerFrame and the
 * generator are globals, so a case must set those it depends on before it calls the code under
 * test.
 */
#include "demo/scenes/growth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/drawing.h"
#include "demo/driver.h"
#include "demo/scenes.h"
#include "machine/exit.h"
#include "machine/keyboard.h"
#include "machine/random.h"
#include "setup/assets.h"
#include "support/virtual_machine.h"

namespace {

constexpr std::uint8_t Dark = 10;  // a colour outside the growth

class GrowthTries : public testing::Test {
 protected:
  void SetUp() override {
    machine.OpenScreen();
    ClearPage(Dark, WorkPage);
  }
  VirtualMachine machine;
};

// Below, left and right of the pixel the page stays Dark, so no outcome hangs on the generator and
// no seed is set. The ramp runs from 64 to 98: a grown pixel gains one per try and stops at 98.
// 147 starts growth in the pixel below it but does not age itself, while 99 or 63 above a pixel
// starts nothing.
TEST_F(GrowthTries, AgeTheGrownAndStartAtTheBorderOrBelowAGrownPixel) {
  struct Case {
    const char* name;
    int x, y;
    std::uint8_t colour, above;
    std::uint8_t result;
  };
  const std::vector<Case> cases{
      {"oldest", 100, 100, 98, 98, 98},
      {"ages", 100, 100, 97, Dark, 98},
      {"youngest ages", 100, 100, 64, Dark, 65},
      {"left border", 0, 100, Dark, Dark, 64},
      {"right border", 319, 100, 147, Dark, 64},
      {"top border", 100, 0, 200, Dark, 64},
      {"bottom border", 100, 199, 0, Dark, 64},
      {"corner", 319, 199, 99, Dark, 64},
      {"border colour under growth", 100, 100, 147, 70, 64},
      {"under the border colour", 100, 100, Dark, 147, 64},
      {"under the oldest", 100, 100, Dark, 98, 64},
      {"border colour alone", 100, 100, 147, Dark, 147},
      {"under the figure's colour", 100, 100, 147, 99, 147},
      {"under a colour below the ramp", 100, 100, Dark, 63, Dark},
  };
  for (const Case& c : cases) {
    ClearPage(Dark, WorkPage);
    PutPixel(c.x, c.y, c.colour, WorkPage);
    // Row 0 has nothing above it, and y - 1 would address a spot before the page.
    if (c.y > 0) PutPixel(c.x, c.y - 1, c.above, WorkPage);
    // Taken before the call and changed at one pixel, so a stray write anywhere else on the page
    // fails the case too.
    std::vector<std::uint8_t> expected(WorkPage, WorkPage + PageBytes);
    expected[320 * c.y + c.x] = c.result;
    GrowPixel(c.x, c.y, WorkPage);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), WorkPage)) << c.name;
  }
}

// A pixel with grown neighbours at some of below, left and right: the reals drawn one by one, and
// only for those.
struct Neighbours {
  bool below, left, right;
};

// The neighbours get different grown colours, the ramp's two ends and 147, and each must count as
// grown. The pixel above stays Dark, because a grown one there would start the growth without a
// draw.
void SetUpNeighbours(Neighbours n) {
  ClearPage(Dark, WorkPage);
  if (n.below) PutPixel(100, 101, 64, WorkPage);
  if (n.left) PutPixel(99, 100, 98, WorkPage);
  if (n.right) PutPixel(101, 100, 147, WorkPage);
}

TEST_F(GrowthTries, DrawARealOnlyForEachGrownNeighbourTriedInTurn) {
  const std::vector<Neighbours> cases{{false, false, false}, {true, false, false},
                                      {false, true, false},  {false, false, true},
                                      {true, true, false},   {true, true, true}};
  for (Neighbours n : cases) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
      SeedRandom(seed);
      // At most three draws can happen; the fourth real is what the generator must return next
      // when all three were used.
      std::vector<double> reals(4);
      for (double& r : reals) r = RandomReal();
      // The tests in order: below at r > 0.75, left and right at r > 0.5; the first success ends.
      std::size_t drawn = 0;
      bool grows = false;
      const std::vector<std::pair<bool, double>> tests{
          {n.below, 0.75}, {n.left, 0.5}, {n.right, 0.5}};
      for (auto [grown, threshold] : tests) {
        if (!grown || grows) continue;
        grows = reals[drawn++] > threshold;
      }
      SetUpNeighbours(n);
      SeedRandom(seed);
      GrowPixel(100, 100, WorkPage);
      ASSERT_EQ(GetPixel(100, 100, WorkPage), grows ? 64 : Dark)
          << n.below << n.left << n.right << " seed " << seed;
      // The generator's next real shows how many were taken: one draw too many or too few would
      // give a different entry of the list.
      ASSERT_EQ(RandomReal(), reals[drawn]) << n.below << n.left << n.right << " seed " << seed;
    }
  }
}

// The last odds are one minus the chance that all three tests fail: 1 - 0.75 * 0.5 * 0.5 = 0.8125.
TEST_F(GrowthTries, SpreadUpwardsAtOneInFourAndSidewaysAtOneInTwo) {
  struct Case {
    Neighbours n;
    double odds;
  };
  const std::vector<Case> cases{{{true, false, false}, 0.25},
                                {{false, true, false}, 0.5},
                                {{false, false, true}, 0.5},
                                {{true, true, true}, 1 - 0.75 * 0.5 * 0.5}};
  SeedRandom(3);
  // The share's deviation is largest at odds of 0.5: sqrt(0.25 / 40000) = 0.0025, a quarter of the
  // tolerance of 0.01. Fewer tries would need a wider tolerance.
  constexpr int Tries = 40000;
  for (const Case& c : cases) {
    int grown = 0;
    for (int t = 0; t < Tries; ++t) {
      SetUpNeighbours(c.n);
      GrowPixel(100, 100, WorkPage);
      grown += GetPixel(100, 100, WorkPage) == 64;
    }
    // Four standard deviations at most.
    EXPECT_NEAR(static_cast<double>(grown) / Tries, c.odds, 0.01) << c.odds;
  }
}

// Frames composed over an all-98 growth, which no try changes, so only the credits and the figure
// differ from it.
class GrowthFrames : public testing::Test {
 protected:
  void SetUp() override { DecodeAssets(); }
  VirtualMachine machine;
};

TEST_F(GrowthFrames, CreditsFlyInAndRestAndTheFigureCrossesEachLine) {
  struct Text {
    int line;
    int x;
  };
  struct Figure {
    int walk;
    int x;
  };
  struct Case {
    int frame;
    std::vector<Text> texts;
    std::vector<Figure> figures;
  };
  const std::vector<Case> cases{
      {1, {}, {}},
      {145, {}, {}},
      {146, {}, {{1, 316}}},
      {150, {}, {{1, 300}}},
      {151, {{1, 316}}, {{1, 296}}},
      {199, {{1, 124}}, {{1, 104}}},
      {200, {{1, 120}}, {{1, 100}}},
      {201, {{1, 120}, {2, -196}}, {{1, 96}}},
      {239, {{1, 120}, {2, -44}}, {{1, -56}}},
      {240, {{1, 120}, {2, -40}}, {}},
      {245, {{1, 120}, {2, -20}}, {}},
      {246, {{1, 120}, {2, -16}}, {{2, -36}}},
      {276, {{1, 120}, {2, 104}}, {{2, 84}}},
      {277, {{1, 120}, {2, 110}}, {{2, 88}}},
      {334, {{1, 120}, {2, 110}}, {{2, 316}}},
      {335, {{1, 120}, {2, 110}}, {}},
      {345, {{1, 120}, {2, 110}}, {}},
      {346, {{1, 120}, {2, 110}}, {{3, 316}}},
      {351, {{1, 120}, {2, 110}, {3, 316}}, {{3, 296}}},
      {402, {{1, 120}, {2, 110}, {3, 112}}, {{3, 92}}},
      {403, {{1, 120}, {2, 110}, {3, 110}}, {{3, 88}}},
      {439, {{1, 120}, {2, 110}, {3, 110}}, {{3, -56}}},
      {440, {{1, 120}, {2, 110}, {3, 110}}, {}},
      {441, {{1, 120}, {2, 110}, {3, 110}}, {}},
  };
  const char* lines[] = {"Graphics by:", "Tamsin Orlbeck", "to be continued..."};
  const int lineRows[] = {40, 80, 140};
  const int walkRows[] = {40, 80, 140};
  const Orientation walkOrientations[] = {Orientation::Mirrored, Orientation::UpsideDown,
                                          Orientation::Mirrored};
  std::vector<std::uint8_t> expected(PageBytes);
  for (const Case& c : cases) {
    ClearPage(98, BackPage);
    // ComposeGrowthFrame counts the frame itself, so the counter starts one short of it.
    FrameCounter = static_cast<std::int16_t>(c.frame - 1);
    WalkerFrame = 7;
    ComposeGrowthFrame();
    ASSERT_EQ(FrameCounter, c.frame);
    std::fill(expected.begin(), expected.end(), 98);
    for (Text t : c.texts) {
      DrawText(lines[t.line - 1], t.x, lineRows[t.line - 1], RampStyle, expected.data());
    }
    // Set back to the value the composed frame started from, so that both figures are drawn in the
    // same pose.
    WalkerFrame = 7;
    for (Figure f : c.figures) {
      DrawWalker(expected.data(), f.x, walkRows[f.walk - 1], walkOrientations[f.walk - 1], 0);
    }
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), WorkPage)) << "frame " << c.frame;
    // Credits and figure belong on WorkPage alone; BackPage must still be plain growth.
    EXPECT_EQ(std::count(BackPage, BackPage + PageBytes, 98), PageBytes) << "frame " << c.frame;
  }
}

// The whole scene, over a dark page with a few seeds.
class GrowthScene : public testing::Test {
 protected:
  // The reset comes first because make_unique would otherwise build the new machine while the old
  // one still exists.
  void Play(std::multimap<std::int64_t, std::vector<std::uint8_t>> keys) {
    VirtualOptions options;
    options.keys = std::move(keys);
    machine.reset();
    machine = std::make_unique<VirtualMachine>(options);
    DecodeAssets();
    ClearPage(Dark, BackPage);
    // Twenty spots of 147 along a diagonal, from (10, 10) to (295, 181), for the growth to spread
    // from.
    for (int i = 0; i < 20; ++i) PutPixel(15 * i + 10, 9 * i + 10, 147, BackPage);
    std::copy(BackPage, BackPage + PageBytes, Screen);
    PlayGrowth();
  }
  std::unique_ptr<VirtualMachine> machine;
};

TEST_F(GrowthScene, Shows441FramesAndLeavesTheLastOnEveryPage) {
  Play({});
  EXPECT_EQ(FrameCounter, 441);
  EXPECT_EQ(TicksPassed(), 441);
  EXPECT_TRUE(std::equal(Screen, Screen + PageBytes, WorkPage));
  EXPECT_TRUE(std::equal(Screen, Screen + PageBytes, BackPage));
  // Growth and credits only: no figure colours (99..104) and nothing of the dark left unreached
  // at the border.
  EXPECT_TRUE(std::none_of(Screen, Screen + PageBytes, [](auto v) { return v >= 99 && v <= 104; }));
  // A border pixel starts on its first try, so a Dark one left in the top row would mean that its
  // column was never tried.
  for (int x = 0; x <= 319; ++x) EXPECT_NE(GetPixel(x, 0, Screen), Dark) << x;
  EXPECT_GT(std::count(Screen, Screen + PageBytes, 98), 0);
}

// Tick n falls in frame n. The held key leaves a code waiting from the first frame on, yet the
// scene ends only at 351, the first frame after 350; F1 at tick 400 ends it in frame 400.
TEST_F(GrowthScene, EndsOnAKeyStillWaitingAfterFrame350) {
  using Keys = std::multimap<std::int64_t, std::vector<std::uint8_t>>;
  Keys held, typed, late;
  for (std::int64_t tick = 1; tick <= 500; ++tick) {
    held.emplace(tick, std::vector<std::uint8_t>{'a'});  // a press and its repeat in one frame
    held.emplace(tick, std::vector<std::uint8_t>{'a'});
    typed.emplace(tick, std::vector<std::uint8_t>{'a'});  // each read by that frame's tick
  }
  late.emplace(400, std::vector<std::uint8_t>{0, 59});  // F1: its scan code waits
  struct Case {
    const char* name;
    Keys keys;
    int lastFrame;
  };
  const std::vector<Case> cases{{"held", held, 351}, {"typed", typed, 441}, {"late F1", late, 400}};
  for (const Case& c : cases) {
    Play(c.keys);
    EXPECT_EQ(FrameCounter, c.lastFrame) << c.name;
    EXPECT_TRUE(std::equal(Screen, Screen + PageBytes, BackPage)) << c.name;
  }
}

// Esc works long before other keys can end the scene, by a ProgramExit thrown in the frame of its
// own tick.
TEST_F(GrowthScene, EscEndsTheDemo) {
  std::multimap<std::int64_t, std::vector<std::uint8_t>> keys;
  keys.emplace(100, std::vector<std::uint8_t>{27});
  try {
    Play(keys);
    FAIL() << "the scene went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_EQ(FrameCounter, 100);
}

}  // namespace
