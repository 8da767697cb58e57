/*
 * Plays the picture scenes on a virtual machine and compares pages, palettes, heap, keys and
 * recorded frames with expected values. The step functions come first, then each scene alone, then
 * whole program runs with keys at chosen ticks. Scenes pass state on through globals such as
 * BackPage, WorkPage, KeepPage, Screen and the walker position, so a setup function recreates what
 * the scene before would leave. The machine must exist before setup runs, and setup must precede
 * the scene. In latchedPixels, index k holds the frame of tick k + 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "demo/driver.h"
#include "demo/scenes.h"
#include "demo/scenes/picture_slide.h"
#include "demo/scenes/ripple.h"
#include "demo/scenes/settle.h"
#include "demo/scenes/sweep.h"
#include "demo/tables.h"
#include "machine/exit.h"
#include "machine/heap.h"
#include "machine/keyboard.h"
#include "screen/palette.h"
#include "setup/assets.h"
#include "support/virtual_machine.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<int, 3>;

// A machine as the start-up leaves it, every latched frame kept.
struct SceneMachine : VirtualMachine {
  // Assets and tables are made ready during construction, so a test can start a scene at once; a
  // test that needs only the screen uses a plain VirtualMachine and OpenScreen.
  explicit SceneMachine(VirtualOptions options = {}) : VirtualMachine(std::move(options), true) {
    DecodeAssets();
    InitTablesAndPalettes();
  }
};

Bytes Copy(Page page) { return Bytes(page, page + PageBytes); }
// Pages hold rows of 320 bytes and no range is checked, so an x past 319 means a spot in the next
// row: At(330, 49) equals At(10, 50).
std::size_t At(int x, int y) { return static_cast<std::size_t>(y * 320 + x); }
bool InWindow(int x, int y) {
  return x >= WindowLeft && x <= WindowRight && y >= WindowTop && y <= WindowBottom;
}
bool OnWindowBorder(int x, int y) {
  return InWindow(x, y) &&
         (x == WindowLeft || x == WindowRight || y == WindowTop || y == WindowBottom);
}

// Reads the colour the machine holds now. The overload below reads a recorded palette, three
// components to an entry, so entry 255 sits at 765 to 767.
Rgb Entry(int i) {
  std::uint8_t r, g, b;
  GetPaletteEntry(static_cast<std::uint8_t>(i), r, g, b);
  return {r, g, b};
}
Rgb Entry(const Palette& p, int i) { return {p[3 * i], p[3 * i + 1], p[3 * i + 2]}; }
Rgb TrueColour(int i) { return {PictureRed(i), PictureGreen(i), PictureBlue(i)}; }

// Maps a page position to the picture pixel shown there when the picture stands upright at home:
// (97, 15) is pixel (0, 0). Positions outside the window have none, so callers check InWindow or
// loop over the window.
std::uint8_t Upright(int x, int y) { return PicturePixel(x - WindowLeft, y - WindowTop); }

void FillPicture(std::uint8_t colour) { std::fill_n(Picture, PictureBytes, colour); }

TEST(PictureSceneSteps, SlideOffsetsAndTheBarCut) {
  // The relief rests through frame 18, then moves 3 pixels a frame: 3 * (92 - 18) = 222.
  EXPECT_EQ(SlideOffset(18), 0);
  EXPECT_EQ(SlideOffset(19), 3);
  EXPECT_EQ(SlideOffset(92), 222);

  SceneMachine machine;
  ShadeTable.fill(0);
  // Over the background of 20, relief 5 gives 25 and relief 9 gives 29. The right column and the
  // top left pixel get the higher one, so a shifted, flipped or cut picture can be told apart.
  ShadeTable[200] = 5;
  ShadeTable[201] = 9;
  FillPicture(200);
  for (int py = 0; py < PictureHeight; ++py) Picture[167 + PictureWidth * py] = 201;
  Picture[0] = 201;  // the top left pixel of the image
  ClearPage(20, BackPage);

  struct Case {
    int offset;
    Placing placing;
    int firstColumn, lastColumn;  // the page columns the relief lands on
    int topLeftRow;               // the page row of the image's top left pixel, -1 when cut
  };
  const Case cases[] = {
      {0, Placing::UpsideDown, 97, 264, 154},
      {0, Placing::Upright, 97, 264, 15},
      {3, Placing::Upright, 94, 261, 15},
      {55, Placing::Upright, 42, 209, 15},  // window column 97 lands on 42: just clear of the bar
      {56, Placing::Upright, 42, 208, -1},  // window column 97 would land on the bar
      {222, Placing::UpsideDown, 42, 42, -1},
  };
  for (const Case& c : cases) {
    ClearPage(0, WorkPage);
    DrawRelief(c.offset, c.placing);
    for (int x = 0; x < 320; ++x) {
      for (int y = 0; y < 200; ++y) {
        bool drawn = x >= c.firstColumn && x <= c.lastColumn && y >= 15 && y <= 154;
        int expected = 0;
        // Adding the offset gives back the window column. At offset 56, page column 42 is window
        // column 98, so column 97 and the top left pixel are cut, while column 264 shows at 208.
        if (drawn)
          expected = x + c.offset == 264 || (x + c.offset == 97 && y == c.topLeftRow) ? 29 : 25;
        ASSERT_EQ(WorkPage[At(x, y)], expected) << c.offset << " at " << x << "," << y;
      }
    }
  }
}

TEST(PictureSceneSteps, NegativeComponentPassesThroughGrey) {
  // Step 63 stops just short of a full mirror: 63 comes out as 2, not 0. At step 32 every
  // component is 32, one flat grey.
  const std::pair<int, int> atTheEnd[] = {{0, 63}, {1, 62}, {32, 32}, {33, 32}, {63, 2}};
  for (auto [c, negative] : atTheEnd) EXPECT_EQ(NegativeComponent(c, 63), negative) << c;
  for (int c = 0; c <= 63; ++c) {
    EXPECT_EQ(NegativeComponent(c, 0), c);
    EXPECT_EQ(NegativeComponent(c, 32), 32);
  }
}

TEST(PictureSceneSteps, RippleShiftsAndOffsetsTruncateTowardZero) {
  EXPECT_EQ(RippleRowShift(100, 16), 37);
  // A shift of 96 for 256 is a ratio of 3/8, so 100 gives 37.5. Rounding down would turn -100 into
  // -38; cutting toward zero keeps both directions alike.
  EXPECT_EQ(RippleRowShift(-100, 16), -37);
  EXPECT_EQ(RippleRowShift(256, 16), 96);
  EXPECT_EQ(RippleColumnOffset(250, 98), 10);
  EXPECT_EQ(RippleColumnOffset(250, 263), 3);
  EXPECT_EQ(RippleColumnOffset(-250, 98), -10);
  EXPECT_EQ(RippleColumnOffset(-250, 263), -3);
}

TEST(PictureSceneSteps, RippledPixelsReadPastTheRowEndIntoTheNextRow) {
  VirtualMachine machine;
  machine.OpenScreen();
  // Source spot (330, 49): the pixel below it is (330, 50), which is (10, 51) of the page.
  Screen[At(10, 51)] = 200;
  // The pixel left of the source, (329, 49), is byte 16009, which is (9, 50) of the page. Its 251
  // and the 200 below average to 225.5, cut to 225; their sum, 451, would not fit in a byte.
  Screen[At(9, 50)] = 251;
  EXPECT_EQ(RippledPixel(330, 49), 225);
}

TEST(PictureSceneSteps, WaveIsFlatBelowOneAndTruncatesTowardZero) {
  const std::pair<int, int> cases[] = {
      {100, 4},                               // 100 sin(20) / 20 = 4.56
      {0, 0},   {-1, 0}, {-300, 0}, {20, 0},  // sin(4) = -0.76
      {25, -1},                               // 25 sin(5) / 20 = -1.20
  };
  for (auto [v, dy] : cases) EXPECT_EQ(WaveDy(v), dy) << v;
}

TEST(PictureSlide, HandsOnTheFrozenFrameWithTheUprightReliefAtHome) {
  SceneMachine machine;
  // Neighbouring pixels differ, so a copy that is off by one shows up. The values run from 10 to
  // 63, and 63 with relief 31 added is 94, still below the picture's entries from 105 on.
  for (int i = 0; i < PageBytes; ++i) WorkPage[i] = static_cast<std::uint8_t>(10 + i * 37 % 54);
  Bytes fire = Copy(WorkPage);
  std::size_t heap = HeapUsed();
  WalkerFrame = 7;

  PlayPictureSlide();

  EXPECT_EQ(Banner, nullptr);
  EXPECT_EQ(HeapUsed(), heap - BannerBytes);
  // The scene draws a one-pixel frame in colour 147 into Picture itself, so the later reads
  // through Upright see it too.
  for (int px = 0; px < PictureWidth; ++px) {
    for (int py = 0; py < PictureHeight; ++py) {
      bool edge = px == 0 || px == 167 || py == 0 || py == 139;
      if (edge) {
        ASSERT_EQ(PicturePixel(px, py), 147) << px << "," << py;
      }
    }
  }
  for (int i = 105; i <= 255; ++i) EXPECT_EQ(Entry(i), TrueColour(i)) << i;
  EXPECT_EQ(WalkerX, 79);
  EXPECT_EQ(WalkerY, 120);
  EXPECT_EQ(FrameCounter, 18);
  EXPECT_EQ(Copy(Screen), Copy(WorkPage));

  bool figure = false;
  for (int x = 0; x < 320; ++x) {
    for (int y = 0; y < 200; ++y) {
      std::size_t at = At(x, y);
      if (InWindow(x, y)) {
        // BackPage keeps the bare fire in the window; only WorkPage has the relief added.
        ASSERT_EQ(BackPage[at], fire[at]);
        ASSERT_EQ(WorkPage[at], BackPage[at] + ShadeTable[Upright(x, y)]) << x << "," << y;
      } else if (x >= 76 && x <= 95 && y >= 120 && y <= 147) {
        // This box of 20 by 28 pixels lies left of the window and starts three columns before
        // WalkerX. The figure need not cover all of it, so one differing pixel is enough.
        figure = figure || WorkPage[at] != BackPage[at];
      } else {
        ASSERT_EQ(WorkPage[at], BackPage[at]) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(figure);
  // The bar above and below the banner, and the one name that stays.
  for (int x = 0; x <= 41; ++x) {
    EXPECT_EQ(BackPage[At(x, 0)], 32 + std::min(x, 41 - x));
    EXPECT_EQ(BackPage[At(x, 199)], 32 + std::min(x, 41 - x));
  }
  int name = 0;
  for (int x = 110; x < 260; ++x) {
    for (int y = 160; y < 187; ++y) name += BackPage[At(x, y)] != fire[At(x, y)];
  }
  EXPECT_GT(name, 500);
}

TEST(PictureSlide, ReliefRisesUpsideDownOneStepAFrameAndStaysForTheFirstSlideFrames) {
  SceneMachine machine;
  for (int i = 0; i < PageBytes; ++i) WorkPage[i] = static_cast<std::uint8_t>(10 + i * 37 % 54);
  Bytes fire = Copy(WorkPage);
  FillPicture(0);
  // Upside down, picture pixel (50, 10) shows at column 97 + 50 = 147 and row 154 - 10 = 144;
  // upright it would be in row 25. Pixel (60, 20) shows at (157, 134).
  Picture[50 + PictureWidth * 10] = 255;  // relief 31
  Picture[60 + PictureWidth * 20] = 110;  // relief 3

  PlayPictureSlide();
  ASSERT_EQ(ShadeTable[255], 31);
  ASSERT_EQ(ShadeTable[110], 3);

  // Tick 1 shows the transition frame, tick k + 1 fade-in frame k; slide frames 0..18 follow
  // with the relief still at home.
  const std::vector<Bytes>& shown = machine.latchedPixels;
  ASSERT_GE(shown.size(), 51u);
  // Frame k = 31 ends the fade-in and k = 50 is slide frame 18, the last with offset 0. The weaker
  // relief stops rising at k = 3, the stronger at 31.
  for (int k = 0; k <= 50; ++k) {
    EXPECT_EQ(shown[k][At(147, 144)], fire[At(147, 144)] + std::min(k, 31)) << k;
    EXPECT_EQ(shown[k][At(157, 134)], fire[At(157, 134)] + std::min(k, 3)) << k;
    EXPECT_EQ(shown[k][At(147, 25)], fire[At(147, 25)]) << k;  // the pixel's upright place
  }
}

// The state the slide leaves: the relief look over BackPage, whose window holds the values
// given, 40 where none is given.
struct SettleProbe {
  int x, before, after;
};
// Each of the 21 settle frames moves a value by one until it is 40: 10 ends at 31, 63 at 42 and
// 200 at 179, while 39 and 41 arrive and stay.
constexpr SettleProbe SettleProbes[] = {{100, 10, 31}, {101, 63, 42}, {102, 40, 40},  {103, 39, 40},
                                        {104, 41, 40}, {105, 0, 21},  {106, 200, 179}};
constexpr int ProbeRow = 60;

// Everything outside the window is 25, the bar's columns included, so any trace of the figure
// would stand out. The walker starts where the slide leaves it.
void SetUpSettle() {
  BuildShadeTable();
  SetPicturePalette();
  ClearPage(25, BackPage);
  for (int x = WindowLeft; x <= WindowRight; ++x) {
    for (int y = WindowTop; y <= WindowBottom; ++y) PutPixel(x, y, 40, BackPage);
  }
  for (const SettleProbe& p : SettleProbes) {
    PutPixel(p.x, ProbeRow, static_cast<std::uint8_t>(p.before), BackPage);
  }
  WalkerX = 79;
  WalkerY = 120;
  WalkerFrame = 3;
}

TEST(Settle, StepsTheBackgroundTowards40AndLeavesTheNegativePicture) {
  SceneMachine machine;
  SetUpSettle();
  Rgb background = Entry(0);
  // The closing check for black at entry 0 would prove nothing if the entry were black from the
  // start.
  ASSERT_NE(background, (Rgb{0, 0, 0}));
  std::array<Rgb, 105> before{};
  for (int i = 1; i < 105; ++i) before[i] = Entry(i);

  PlaySettle();

  for (const SettleProbe& p : SettleProbes) {
    EXPECT_EQ(BackPage[At(p.x, ProbeRow)], p.after) << p.before;
  }
  EXPECT_EQ(Copy(Screen), Copy(WorkPage));
  for (int x = 0; x < 320; ++x) {
    for (int y = 0; y < 200; ++y) {
      std::size_t at = At(x, y);
      if (InWindow(x, y)) {
        std::uint8_t p = Upright(x, y);
        // Entry 105 has relief 0, so picture pixels of 0 are shown as 105, the flat part of the
        // relief.
        ASSERT_EQ(WorkPage[at], p > 0 ? p : 105);
      } else {
        ASSERT_EQ(BackPage[at], 25);
        ASSERT_EQ(WorkPage[at], 25);  // the figure has walked into the bar
      }
    }
  }
  // Three columns to the left in each of the 21 frames: 79 - 63 = 16.
  EXPECT_EQ(WalkerX, 16);
  EXPECT_EQ(WalkerY, 120);
  EXPECT_EQ(Entry(0), (Rgb{0, 0, 0}));
  for (int i = 1; i < 105; ++i) EXPECT_EQ(Entry(i), before[i]) << i;
  for (int i = 105; i <= 255; ++i) {
    Rgb c = TrueColour(i);
    EXPECT_EQ(Entry(i), (Rgb{NegativeComponent(c[0], 63), NegativeComponent(c[1], 63),
                             NegativeComponent(c[2], 63)}))
        << i;
  }
}

TEST(Settle, HandsOverToThePicturesColoursUnseenThenFadesToTheTrueOnes) {
  SceneMachine machine;
  SetUpSettle();
  PlaySettle();

  const std::vector<Bytes>& shown = machine.latchedPixels;
  const std::vector<Palette>& palettes = machine.latchedPalettes;
  auto showsRawPicture = [](const Bytes& frame) {
    for (int x = WindowLeft; x <= WindowRight; ++x) {
      for (int y = WindowTop; y <= WindowBottom; ++y) {
        std::uint8_t p = Upright(x, y);
        if (frame[At(x, y)] != (p > 0 ? p : 105)) return false;
      }
    }
    return true;
  };
  auto handOver = std::find_if(shown.begin(), shown.end(), showsRawPicture);
  ASSERT_NE(handOver, shown.end());
  std::size_t h = static_cast<std::size_t>(handOver - shown.begin());
  ASSERT_GE(h, 21u);

  // Each picture entry shows as entry 40 plus its relief: 105 (relief 0) as 40, 255 as 71.
  for (int i = 105; i <= 255; ++i) {
    EXPECT_EQ(Entry(palettes[h], i), Entry(palettes[h], ShadeTable[i] + 40)) << i;
  }
  // Over a settled background the switch shows nothing.
  for (int x = WindowLeft; x <= WindowRight; ++x) {
    for (int y = WindowTop; y <= WindowBottom; ++y) {
      // The probes are left out because some are still short of 40, such as the 10 that has only
      // reached 31. Elsewhere the pixel values differ across the switch, so it is the colours
      // behind them that must match.
      if (y == ProbeRow && x >= 100 && x <= 106) continue;
      ASSERT_EQ(Entry(palettes[h - 1], shown[h - 1][At(x, y)]),
                Entry(palettes[h], shown[h][At(x, y)]))
          << x << "," << y;
    }
  }
  auto trueColours = [](const Palette& p) {
    for (int i = 105; i <= 255; ++i) {
      if (Entry(p, i) != TrueColour(i)) return false;
    }
    return true;
  };
  EXPECT_TRUE(
      std::any_of(palettes.begin() + static_cast<std::ptrdiff_t>(h), palettes.end(), trueColours));
}

TEST(Settle, EscEndsItUntilTheFadeToNegativeWhichLeavesKeysWaiting) {
  // Ticks 1..21 are the settle frames, 23..86 the fade to true colours; the negative follows.
  struct Case {
    std::int64_t tick;
    bool ends;
  };
  for (const Case c : {Case{5, true}, Case{50, true}, Case{150, false}}) {
    VirtualOptions options;
    options.keys.emplace(c.tick, Bytes{27});
    SceneMachine machine(options);
    SetUpSettle();
    bool ended = false;
    // A scene that reads Esc ends through a ProgramExit with status 0. Tick 150 falls in the fade
    // to negative, where no key is read, so PlaySettle returns normally and the 27 is still
    // waiting.
    try {
      PlaySettle();
    } catch (const ProgramExit& exit) {
      ended = true;
      EXPECT_EQ(exit.status, 0);
      // The end screen took over by the tick after the key; its fade fills the ticks after it.
      ASSERT_FALSE(machine.marks.empty());
      EXPECT_NE(machine.marks.back().find(" text-mode"), std::string::npos);
      EXPECT_LE(std::stoll(machine.marks.back()), c.tick + 1);
    }
    EXPECT_EQ(ended, c.ends) << c.tick;
    if (!c.ends) {
      ASSERT_TRUE(KeyWaiting());
      EXPECT_EQ(ReadKey(), 27);
    }
  }
}

// The state the settle leaves: the raw picture on the Screen over the saved background.
Bytes SetUpRipple() {
  for (int i = 0; i < PageBytes; ++i) KeepPage[i] = static_cast<std::uint8_t>(10 + i % 50);
  CopyPage(KeepPage, Screen);
  for (int x = WindowLeft; x <= WindowRight; ++x) {
    for (int y = WindowTop; y <= WindowBottom; ++y) {
      std::uint8_t p = Upright(x, y);
      PutPixel(x, y, p > 0 ? p : 105, Screen);
    }
  }
  // The caller needs its own copy, because PlayRipple overwrites KeepPage with its last frame.
  return Copy(KeepPage);
}

TEST(Ripple, Shows250FramesInsideTheFrameAndHandsOnTheLastWithTruePictureColours) {
  SceneMachine machine;
  Bytes background = SetUpRipple();
  std::size_t heap = HeapUsed();
  Rgb brightest = Entry(63);

  PlayRipple();

  // Tick 1 still shows the settle's picture; ticks 2..251 show frames 1..250.
  EXPECT_EQ(TicksPassed(), 251);
  EXPECT_EQ(HeapUsed(), heap + 166 * 512);
  EXPECT_EQ(Copy(KeepPage), Copy(Screen));
  EXPECT_EQ(Copy(Screen), machine.latchedPixels.back());
  // Index 0 is skipped: it still shows the raw picture, without the border in colour 40.
  for (std::size_t k = 1; k < machine.latchedPixels.size(); ++k) {
    const Bytes& frame = machine.latchedPixels[k];
    for (int x = 0; x < 320; ++x) {
      for (int y = 0; y < 200; ++y) {
        if (OnWindowBorder(x, y)) {
          ASSERT_EQ(frame[At(x, y)], 40) << k;
        } else if (!InWindow(x, y)) {
          ASSERT_EQ(frame[At(x, y)], background[At(x, y)]) << k;
        }
      }
    }
  }
  for (int i = 105; i <= 255; ++i) EXPECT_EQ(Entry(i), TrueColour(i)) << i;
  const std::pair<int, Rgb> figure[] = {{99, {0, 0, 0}},
                                        {100, {32, 16, 0}},
                                        {102, {8, 8, 48}},
                                        {103, {54, 54, 48}},
                                        {104, {63, 48, 40}}};
  for (auto [i, colour] : figure) EXPECT_EQ(Entry(i), colour) << i;
  // These entries are entry 63 plus their distance from it, capped at 63: at entry 80 a component
  // of 30 becomes 47, and one of 50 stops at 63. Entry 101 follows this ramp although its
  // neighbours hold the figure's colours.
  for (int i : {64, 80, 98, 101}) {
    Rgb brighter;
    for (int c = 0; c < 3; ++c) brighter[c] = std::min(brightest[c] + i - 63, 63);
    EXPECT_EQ(Entry(i), brighter) << i;
  }
}

TEST(Ripple, EndsEarlyOnlyWhenAKeyIsStillWaitingAfterItsFrameTick) {
  struct Case {
    const char* what;
    Bytes before;  // waiting when the scene starts
    Bytes at100;   // arriving at tick 100, in frame 100's FrameTick
    std::int64_t ticks;
  };
  const Case cases[] = {
      {"no key", {}, {}, 251},
      {"a key left by the settle", {65}, {}, 251},
      {"a two-code key left by the settle", {0, 59}, {}, 251},
      {"one key, read by FrameTick", {}, {65}, 251},
      {"a two-code key", {}, {0, 59}, 100},
  };
  // FrameTick takes one code, so a lone 65 is gone when the scene looks for a key, but of 0, 59
  // the 59 is left and ends the scene at tick 100. Codes pushed beforehand are flushed and change
  // nothing.
  for (const Case& c : cases) {
    VirtualOptions options;
    if (!c.at100.empty()) options.keys.emplace(100, c.at100);
    SceneMachine machine(options);
    SetUpRipple();
    KeyboardPush(c.before);

    PlayRipple();

    EXPECT_EQ(TicksPassed(), c.ticks) << c.what;
    EXPECT_EQ(Copy(Screen), machine.latchedPixels.back()) << c.what;  // the last frame not shown
    EXPECT_EQ(Copy(KeepPage), Copy(Screen)) << c.what;
    EXPECT_FALSE(KeyWaiting()) << c.what;
  }
}

TEST(Sweep, HandsOnThePictureFlatAtHomeWithSeedsOnlyOnDarkColours) {
  int seeds = 0;
  // The seed changes where pixels are planted, so several runs are added up. A run may plant at
  // most 20, so a total above 20 needs at least two runs that planted some.
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    VirtualOptions options;
    options.seed = seed;
    SceneMachine machine(options);
    // Stripes: every other column too bright for a seed.
    for (int i = 0; i < PageBytes; ++i) KeepPage[i] = i % 2 == 0 ? 20 : 200;
    Bytes background = Copy(KeepPage);

    PlaySweep();

    EXPECT_EQ(WalkerX, -204);
    EXPECT_EQ(WalkerY, 40);
    EXPECT_EQ(Copy(BackPage), Copy(Screen));
    int planted = 0;
    for (int x = 0; x < 320; ++x) {
      for (int y = 0; y < 200; ++y) {
        std::size_t at = At(x, y);
        ASSERT_EQ(WorkPage[at], InWindow(x, y) ? Upright(x, y) : background[at]);
        // BackPage is the flat picture with the seeds added, so each difference from WorkPage is a
        // seed.
        if (BackPage[at] != WorkPage[at]) {
          ++planted;
          EXPECT_EQ(BackPage[at], 147);
          EXPECT_LT(WorkPage[at], 64) << x << "," << y;
        }
      }
    }
    EXPECT_LE(planted, 20);
    seeds += planted;
    for (int i = 0; i <= 34; ++i) EXPECT_EQ(Entry(64 + i), (Rgb{23 + i, i / 5, i / 5}));
  }
  EXPECT_GT(seeds, 20);
}

TEST(Sweep, ColumnsEnterOnlyOnceOnThePageAndSettleOnTheWave) {
  SceneMachine machine;
  ClearPage(20, KeepPage);
  FillPicture(150);
  PlaySweep();

  // Tick k + 1 shows frame k - 4; the figure's box is left out, it is drawn over the picture.
  const std::vector<Bytes>& shown = machine.latchedPixels;
  // columnTop gives a column's first picture row, or -1 where no picture is. Real tops cannot be
  // mistaken for that: up to column 264 the wave is at most 264 / 20, cut to 13, so the top is at
  // least 2.
  auto expectFrame = [&shown](int frame, auto columnTop) {
    const Bytes& pixels = shown[static_cast<std::size_t>(frame + 4)];
    int figureX = 320 - 4 * (frame + 4);
    for (int x = 0; x < 320; ++x) {
      int top = columnTop(x);
      for (int y = 0; y < 200; ++y) {
        if (x >= figureX && x < figureX + 20 && y >= 40 && y <= 67) continue;
        bool picture = top >= 0 && y >= top && y < top + 140;
        ASSERT_EQ(pixels[At(x, y)], picture ? 150 : 20) << frame << ": " << x << "," << y;
      }
    }
  };
  for (int frame = -4; frame <= 0; ++frame) expectFrame(frame, [](int) { return -1; });
  // Frame 1: picture columns 0..2 at 317..319; the next one would wrap into the row below.
  expectFrame(1, [](int x) { return x >= 317 ? 15 + WaveDy(x) : -1; });
  // The picture moves 4 columns a frame from frame 1 on: 317 - 55 * 4 = 97, its home column, still
  // bent by the wave. By frame 126 the wave has flattened out.
  expectFrame(56, [](int x) { return x >= 97 && x <= 264 ? 15 + WaveDy(x) : -1; });
  expectFrame(126, [](int x) { return x >= 97 && x <= 264 ? 15 : -1; });
}

// A whole run with keys pressed at the given ticks: where each scene began and the end screen.
struct DemoRun {
  int status = -1;
  std::map<std::string, std::int64_t> starts;
  std::string lastScene;
  std::int64_t textMode = -1;
};

// Plays the whole program and reads its marks, each a tick, an event and perhaps a name. A scene
// that never began is missing from starts, and textMode stays -1 if the end screen did not come.
DemoRun RunWithKeys(const std::multimap<std::int64_t, Bytes>& keys) {
  VirtualOptions options;
  options.keys = keys;
  VirtualMachine machine(options);
  DemoRun run;
  run.status = RunProgram(*machine.backend, {"s"});
  for (const std::string& line : machine.marks) {
    std::istringstream in(line);
    std::int64_t tick;
    std::string event, name;
    in >> tick >> event >> name;
    if (event == "scene") {
      run.starts[name] = tick;
      run.lastScene = name;
    }
    if (event == "text-mode") run.textMode = tick;
  }
  return run;
}

// Played once and kept, as several tests count their key ticks from it; a run with keys follows
// the same ticks until a key takes effect.
const DemoRun& RunWithoutKeys() {
  static const DemoRun run = RunWithKeys({});
  return run;
}

TEST(PictureSceneKeys, EscEndsTheDemoInEveryFrameThatPassesThroughFrameTick) {
  struct Case {
    const char* scene;
    std::int64_t after;  // ticks after the scene's start
  };
  const Case cases[] = {
      {"picture-slide", 1},    // the transition frame: seen by the fade-in's first FrameTick
      {"picture-slide", 20},   // fade-in
      {"picture-slide", 100},  // slide out
      {"picture-slide", 400},  // slide back
      {"settle", 10},          // settle frames
      {"settle", 50},          // fade to true colours
      {"ripple", 100},        {"sweep", 50},
  };
  for (const Case& c : cases) {
    std::int64_t tick = RunWithoutKeys().starts.at(c.scene) + c.after;
    DemoRun run = RunWithKeys({{tick, {27}}});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lastScene, c.scene) << c.scene << " + " << c.after;
    // The longest wait between two FrameTicks is a slide frame's: 50 ms and the retrace.
    EXPECT_GE(run.textMode, tick);
    EXPECT_LE(run.textMode, tick + 5) << c.scene << " + " << c.after;
  }
}

TEST(PictureSceneKeys, KeysDuringTheFadeToNegativeAreFlushedByTheRipple) {
  const DemoRun& plain = RunWithoutKeys();
  // Here the settle is fading to negative and reads no keys. Left waiting, the 27 would end the
  // demo during the ripple and the 59 would cut the ripple short; unchanged starts for ripple and
  // sweep rule out both. The later Esc in the sweep ends the run.
  std::int64_t negative = plain.starts.at("ripple") - 10;
  std::int64_t sweep = plain.starts.at("sweep");
  for (const Bytes& key : {Bytes{27}, Bytes{0, 59}}) {
    DemoRun run = RunWithKeys({{negative, key}, {sweep + 20, {27}}});
    EXPECT_EQ(run.starts.at("ripple"), plain.starts.at("ripple"));
    EXPECT_EQ(run.starts.at("sweep"), sweep) << "the ripple was cut short";
    EXPECT_EQ(run.lastScene, "sweep");
  }
}

}  // namespace
