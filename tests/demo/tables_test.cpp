/*
 * Checks the palettes and the lookup tables that the demo computes. Palette tests go through Entry
 * and SetEntry, which read and write the machine's palette, so they see what the functions under
 * test really stored there. Random tints are predicted by drawing from the same seed before the
 * code under test does. The sine, cosine and shade tables are compared with fixed samples and with
 * relations that hold over their whole range.
 */
#include "demo/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "machine/random.h"
#include "screen/palette.h"
#include "support/virtual_machine.h"

namespace {

using Rgb = std::array<int, 3>;

Rgb Entry(int i) {
  std::uint8_t r, g, b;
  GetPaletteEntry(static_cast<std::uint8_t>(i), r, g, b);
  return {r, g, b};
}

void SetEntry(int i, Rgb c) {
  SetPaletteEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(c[0]),
                  static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2]));
}

Rgb Capped(int r, int g, int b) { return {std::min(r, 63), std::min(g, 63), std::min(b, 63)}; }

class Tables : public testing::Test {
 protected:
  void SetUp() override { machine.OpenScreen(); }
  VirtualMachine machine;
};

TEST_F(Tables, StartUpPaletteFollowsTheLayoutForEveryTint) {
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    SeedRandom(seed);
    // These draws must stay in the same order and with the same ranges as those in
    // InitTablesAndPalettes, since the seed is set again below and both sides must get the same
    // numbers.
    int a = 14 + Random(14), b = Random(14), b2 = Random(14), c = Random(28);
    std::array<Rgb, 151> picture;
    // Entries 105 to 255 are saved first, because the start-up code must leave them as they were.
    for (int i = 105; i <= 255; ++i) picture[i - 105] = Entry(i);
    SeedRandom(seed);
    InitTablesAndPalettes();
    SCOPED_TRACE(testing::Message() << "A " << a << " B " << b << " B2 " << b2 << " C " << c);

    EXPECT_EQ(Entry(0), (Rgb{16, b2 + 16, c + 16}));
    EXPECT_EQ(Entry(0), Entry(48));
    for (int i = 1; i <= 31; ++i) EXPECT_EQ(Entry(i), (Rgb{a + i, b + i, i})) << i;
    for (int i = 0; i <= 31; ++i) EXPECT_EQ(Entry(32 + i), (Rgb{i, b2 + i, c + i})) << 32 + i;
    for (int k = 1; k <= 41; ++k) {
      // Skips entries 99, 100, 102, 103 and 104. Entry 101 (k = 38) lies among them but still
      // belongs to the ramp.
      if (k >= 36 && k != 38) continue;  // the figure's colours, below
      EXPECT_EQ(Entry(63 + k), Capped(31 + k, b2 + 31 + k, c + 31 + k)) << 63 + k;
    }
    EXPECT_EQ(Entry(99), (Rgb{0, 0, 0}));
    EXPECT_EQ(Entry(100), (Rgb{32, 16, 0}));
    EXPECT_EQ(Entry(102), (Rgb{8, 8, 48}));
    EXPECT_EQ(Entry(103), (Rgb{54, 54, 48}));
    EXPECT_EQ(Entry(104), (Rgb{63, 48, 40}));
    for (int i = 105; i <= 255; ++i) EXPECT_EQ(Entry(i), picture[i - 105]) << i;
    // Stops at the first seed that fails, so that one error does not repeat for up to 200 seeds.
    if (HasFailure()) return;
  }
}

TEST_F(Tables, BrightenRampCapsEachComponentAndRepeatsItself) {
  SetEntry(63, {31, 44, 58});  // B2 = 13, C = 27: the largest tints
  // A filler colour that the ramp does not produce here, so an entry left unwritten would show.
  for (int i = 64; i <= 104; ++i) SetEntry(i, {1, 2, 3});
  BrightenRamp();
  EXPECT_EQ(Entry(64), (Rgb{32, 45, 59}));
  EXPECT_EQ(Entry(67), (Rgb{35, 48, 62}));
  EXPECT_EQ(Entry(68), (Rgb{36, 49, 63}));  // blue capped from here on
  // Step 19 from entry 63: 31 + 19 = 50, 44 + 19 = 63, and 58 + 19 = 77 is capped to 63.
  EXPECT_EQ(Entry(82), (Rgb{50, 63, 63}));
  EXPECT_EQ(Entry(95), (Rgb{63, 63, 63}));
  EXPECT_EQ(Entry(101), Entry(104));

  // Again with entry 63 unchanged: the same ramp, also over the figure's colours.
  std::array<Rgb, 41> first;
  for (int k = 0; k < 41; ++k) first[k] = Entry(64 + k);
  SetFigureColours();
  SetEntry(63, {10, 20, 30});
  BrightenRamp();
  // Step 38 from the new base: 10 + 38 = 48, 20 + 38 = 58, and 30 + 38 = 68 is capped to 63. The
  // ramp depends on entry 63 and not on what the entries held before.
  EXPECT_EQ(Entry(101), (Rgb{48, 58, 63}));
  SetEntry(63, {31, 44, 58});
  BrightenRamp();
  for (int k = 0; k < 41; ++k) EXPECT_EQ(Entry(64 + k), first[k]) << 64 + k;
  EXPECT_EQ(Entry(99), (Rgb{63, 63, 63}));
}

TEST_F(Tables, SineAndCosineAreRoundedWithExactExtremes) {
  InitTablesAndPalettes();
  // The values are 128 * sin(2 * pi * i / 256), rounded: entry 4 is 12.55, so 13, where cutting
  // off would give 12.
  constexpr std::array<int, 9> start{0, 3, 6, 9, 13, 16, 19, 22, 25};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(SineTable[i], start[i]) << i;
  EXPECT_EQ(SineTable[64], 128);
  EXPECT_EQ(SineTable[128], 0);
  EXPECT_EQ(SineTable[192], -128);
  EXPECT_EQ(CosineTable[0], -128);
  EXPECT_EQ(CosineTable[64], 0);
  EXPECT_EQ(CosineTable[128], 128);
  EXPECT_EQ(CosineTable[192], 0);
  for (int i = 0; i < 256; ++i) {
    // The cosine table holds the negated cosine, a quarter turn of 64 entries ahead of the sine,
    // so it starts at -128.
    EXPECT_EQ(CosineTable[i], -SineTable[(i + 64) % 256]) << i;
    EXPECT_EQ(SineTable[i], -SineTable[(256 - i) % 256]) << i;
  }
}

TEST_F(Tables, StoredPicturePaletteAndItsShades) {
  struct Row {
    int entry;
    Rgb colour;
    int shade;
  };
  // Each shade listed equals the sum of the three components divided by 5, rounded down: entry 147
  // has 36 + 18 + 9 = 63, which gives 12, and entry 255 has 155, which gives 31.
  constexpr std::array rows{
      Row{105, {0, 0, 0}, 0},     Row{109, {0, 0, 0}, 0},     Row{110, {11, 6, 2}, 3},
      Row{111, {0, 0, 0}, 0},     Row{112, {13, 4, 2}, 3},    Row{147, {36, 18, 9}, 12},
      Row{148, {6, 4, 2}, 2},     Row{173, {1, 1, 2}, 0},     Row{200, {44, 32, 26}, 20},
      Row{253, {63, 46, 39}, 29}, Row{254, {63, 48, 42}, 30}, Row{255, {63, 50, 42}, 31},
  };
  SetPicturePalette();
  BuildShadeTable();
  for (const Row& row : rows) {
    EXPECT_EQ(Entry(row.entry), row.colour) << row.entry;
    EXPECT_EQ(ShadeTable[row.entry], row.shade) << row.entry;
  }
  for (int c = 105; c <= 109; ++c) EXPECT_EQ(ShadeTable[c], 0) << c;
  EXPECT_TRUE(
      std::all_of(ShadeTable.begin(), ShadeTable.begin() + 105, [](auto v) { return v == 0; }));
  EXPECT_EQ(*std::max_element(ShadeTable.begin(), ShadeTable.end()), 31);
}

}  // namespace
