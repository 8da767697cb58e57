/*
 * Tests the decoders of the font, picture, banner and walker streams, and then the stored data
 * itself. Short hand-made streams first fix what each kind of code does. The real streams are then
 * added up to show that they fit their buffers, and DecodeAssets unpacks them on a VirtualMachine
 * so that values and heap use can be checked. The picture palette and the music module are
 * examined without that step.
 */
#include "setup/assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <set>
#include <vector>

#include "demo/tables.h"
#include "machine/heap.h"
#include "setup/music.h"
#include "support/virtual_machine.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Unwritten positions read 0 because the buffer starts zeroed. The strokes are raised before the
// outline is drawn, which leaves the value 1 to the outline; with passes false the raw decoded
// strokes are returned.
Bytes Glyphs(const Bytes& stream, bool passes = true) {
  Bytes glyphs(GlyphCount * GlyphBytes, 0);
  DecodeFont(stream, glyphs);
  if (passes) {
    RaiseStrokes(glyphs);
    OutlineGlyphs(glyphs);
  }
  return glyphs;
}

TEST(FontDecoding, SkipsAndStrokesRunThroughTheGlyphsColumnByColumn) {
  struct Case {
    Bytes stream;
    std::size_t at;  // where the last stroke lands
  };
  // Codes up to 250 skip that many positions. A glyph is 16 columns of 27 rows, 432 bytes, so 25 +
  // 3 = 28 is column 1, row 1, and 250 + 182 = 432 is the first byte of glyph 2.
  const Case cases[] = {
      {{3, 251}, 3},           // column 0, row 3 of glyph 1
      {{25, 3, 251}, 27 + 1},  // a skip past row 26 goes on in the next column
      {{250, 182, 251}, 432},  // past column 15, row 26: glyph 2 begins
  };
  for (const Case& c : cases) {
    Bytes glyphs = Glyphs(c.stream, false);
    EXPECT_EQ(glyphs[c.at], 1);
    EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), 0), static_cast<long>(glyphs.size() - 1));
  }
  Bytes raised = Glyphs({251, 254});
  // The two strokes are neighbours, so this also shows that the outline does not overwrite a
  // stroke.
  EXPECT_EQ(raised[0], 2);
  EXPECT_EQ(raised[1], 5);
}

TEST(FontDecoding, OutlinesTouchStrokesEdgeToEdgeWithinTheGlyph) {
  // One stroke pixel at column 5, row 10 of glyph 1.
  Bytes glyphs = Glyphs({5 * 27 + 10, 251});
  // Glyph numbers start at 1. The capture is by reference, so the lambda also sees the glyphs
  // assigned further down.
  auto at = [&glyphs](int g, int x, int y) { return glyphs[(g - 1) * GlyphBytes + x * 27 + y]; };
  EXPECT_EQ(at(1, 5, 10), 2);
  for (auto [x, y] : {std::pair{4, 10}, {6, 10}, {5, 9}, {5, 11}}) EXPECT_EQ(at(1, x, y), 1);
  for (auto [x, y] : {std::pair{4, 9}, {6, 9}, {4, 11}, {6, 11}}) EXPECT_EQ(at(1, x, y), 0);

  // A stroke in the last row of glyph 1's last column: nothing spills into glyph 2.
  glyphs = Glyphs({250, 181, 251});
  // 250 + 181 = 431 = 15 * 27 + 26 is the last byte of glyph 1. The next byte in memory belongs to
  // the top of glyph 2 and is no neighbour.
  EXPECT_EQ(at(1, 15, 26), 2);
  EXPECT_EQ(at(1, 14, 26), 1);
  EXPECT_EQ(at(1, 15, 25), 1);
  EXPECT_EQ(at(2, 0, 0), 0);
}

TEST(PictureDecoding, SkipsLeaveZeroAndColoursAreStoredAsThemselves) {
  Bytes picture(PictureBytes, 0);
  // 104 is still a skip, 105 already a colour. The two skips in a row add up to 208, which puts
  // 255 at 104 + 1 + 208 = 313.
  DecodePicture(std::vector<std::uint8_t>{104, 105, 104, 104, 255}, picture);
  EXPECT_EQ(picture[104], 105);
  EXPECT_EQ(picture[104 + 1 + 208], 255);  // the second row began at 168
  EXPECT_EQ(std::count(picture.begin(), picture.end(), 0), PictureBytes - 2);
}

TEST(PairDecoding, RunsCrossRowsAndWalkerValuesShiftBy99) {
  // The filler 0xee shows which bytes the decoder left alone.
  Bytes banner(BannerBytes, 0xee);
  // The stream is pairs of value and count. After 96 zeros, the 183 nines fill the other 96 places
  // of the 192-byte row and 87 of the next.
  DecodeBanner(std::vector<std::uint8_t>{0, 96, 9, 183, 3, 0}, banner);
  EXPECT_EQ(banner[95], 0);
  EXPECT_EQ(banner[96], 9);           // column 100 of the first row
  EXPECT_EQ(banner[192 + 86], 9);     // the last 87 are in the next row
  EXPECT_EQ(banner[192 + 87], 0xee);  // a count of 0 stores nothing

  Bytes frames(WalkerFrameCount * WalkerFrameBytes, 0);
  // 2 + 99 = 101 and 9 + 99 = 108, while 255 + 99 = 354 wraps in a byte to 98.
  DecodeWalker(std::vector<std::uint8_t>{2, 5, 255, 1, 9, 1}, frames);
  EXPECT_EQ(std::count(frames.begin(), frames.begin() + 5, 101), 5);
  EXPECT_EQ(frames[5], 98);
  EXPECT_EQ(frames[6], 108);

  // A stream that would run past its buffer stops at the end.
  Bytes small(4, 0);
  DecodeBanner(std::vector<std::uint8_t>{3, 200}, small);
  EXPECT_EQ(small, (Bytes{3, 3, 3, 3}));
}

TEST(StoredAssets, DecodeInsideTheirBuffersAndValueRanges) {
  auto total = [](std::span<const std::uint8_t> pairs) {
    std::size_t sum = 0;
    // Counts sit at the odd indices; their sum is the number of bytes the stream decodes to.
    for (std::size_t i = 1; i < pairs.size(); i += 2) sum += pairs[i];
    return sum;
  };
  EXPECT_EQ(BannerStream.size() % 2, 0u);
  EXPECT_EQ(total(BannerStream), 5760u);
  EXPECT_EQ(WalkerStream.size() % 2, 0u);
  EXPECT_EQ(total(WalkerStream), 20160u);

  std::size_t fontPositions = 0;
  for (std::uint8_t code : FontStream) {
    EXPECT_TRUE(code <= 250 || (code >= 251 && code <= 254)) << int{code};
    // A skip advances by its value and a stroke by one, so the sum is where decoding ends. It may
    // fall short of the buffer, whose rest stays 0.
    fontPositions += code <= 250 ? code : 1;
  }
  EXPECT_LE(fontPositions, std::size_t{GlyphCount * GlyphBytes});
  std::size_t picturePositions = 0;
  for (std::uint8_t code : PictureStream) {
    EXPECT_TRUE(code <= 104 || code >= 110) << int{code};
    picturePositions += code <= 104 ? code : 1;
  }
  EXPECT_LE(picturePositions, std::size_t{PictureBytes});

  VirtualMachine machine;
  DecodeAssets();
  std::set<int> banner(Banner, Banner + BannerBytes);
  EXPECT_TRUE(std::includes(std::set{0, 3, 6, 9}.begin(), std::set{0, 3, 6, 9}.end(),
                            banner.begin(), banner.end()));
  std::set<int> walker(WalkerFrames, WalkerFrames + WalkerFrameCount * WalkerFrameBytes);
  for (int colour : walker) EXPECT_TRUE((colour >= 99 && colour <= 104) || colour == 108);
  // Glyphs 1..68 hold letters; 69..74 stay empty.
  for (int g = 1; g <= 68; ++g) {
    // Only values above 1 prove a stroke, since 1 is the outline.
    EXPECT_TRUE(std::any_of(Glyph(g), Glyph(g) + GlyphBytes, [](auto v) { return v > 1; })) << g;
  }
  EXPECT_TRUE(std::all_of(Glyph(69), Glyph(74) + GlyphBytes, [](auto v) { return v == 0; }));
  // The sum is 273408 bytes, below the heap's cap of 400000.
  EXPECT_EQ(HeapUsed(), 3u * 64000 + 5760 + 23520 + 74u * 432 + 20160);
}

TEST(StoredAssets, ThePicturePaletteHoldsItsFixedRows) {
  struct Row {
    int entry, red, green, blue;
  };
  const Row rows[] = {{105, 0, 0, 0},    {109, 0, 0, 0},    {110, 11, 6, 2},   {111, 0, 0, 0},
                      {112, 13, 4, 2},   {147, 36, 18, 9},  {148, 6, 4, 2},    {173, 1, 1, 2},
                      {200, 44, 32, 26}, {253, 63, 46, 39}, {254, 63, 48, 42}, {255, 63, 50, 42}};
  // Entries 105 to 255 are 151 colours of three bytes each, hence 453.
  ASSERT_EQ(PicturePaletteBytes.size(), 453u);
  for (const Row& r : rows) {
    EXPECT_EQ((std::array{int{PictureRed(r.entry)}, int{PictureGreen(r.entry)},
                          int{PictureBlue(r.entry)}}),
              (std::array{r.red, r.green, r.blue}))
        << r.entry;
  }
  EXPECT_TRUE(std::all_of(PicturePaletteBytes.begin(), PicturePaletteBytes.end(),
                          [](auto v) { return v <= 63; }));
}

TEST(StoredAssets, TheModuleIsAFourChannelTuneOfTheFixedLayout) {
  std::span<const std::uint8_t> mod = EmbeddedModule;
  // The size adds up exactly: 1084 bytes of header, 5 * 1024 of patterns and 496 + 1040 + 1678 of
  // samples make 9418.
  ASSERT_EQ(mod.size(), 9418u);
  // Words in a module are stored high byte first.
  auto word = [&mod](std::size_t at) { return mod[at] << 8 | mod[at + 1]; };
  EXPECT_TRUE(std::all_of(mod.begin(), mod.begin() + 20, [](auto b) { return b == 0; }));
  EXPECT_EQ(mod[950], 15);   // song length
  EXPECT_EQ(mod[951], 127);  // restart byte
  EXPECT_EQ(Bytes(mod.begin() + 952, mod.begin() + 967),
            (Bytes{0, 1, 2, 2, 3, 3, 4, 4, 3, 3, 1, 2, 4, 3, 2}));
  EXPECT_EQ(std::string(mod.begin() + 1080, mod.begin() + 1084), "M.K.");

  // Samples 1..3 hold 496, 1,040 and 1,678 bytes; only the first loops; the rest are empty.
  const int lengths[] = {496, 1040, 1678};
  for (int i = 0; i < 31; ++i) {
    std::size_t header = 20 + 30 * i;
    // Lengths are stored in 16-bit words, hence the doubling. A loop length of 1 word means that
    // the sample does not loop.
    EXPECT_EQ(2 * word(header + 22), i < 3 ? lengths[i] : 0) << "sample " << i + 1;
    EXPECT_EQ(word(header + 28) > 1, i == 0) << "sample " << i + 1;
  }

  // Five patterns of 64 rows by 4 channels; only set volume (C) and volume slide (A), notes
  // within the three octaves.
  std::set<int> commands;
  for (std::size_t cell = 1084; cell < 1084 + 5 * 1024; cell += 4) {
    // The period has 12 bits; the upper half of the first byte belongs to the sample number and is
    // masked off.
    int period = (mod[cell] & 0x0f) << 8 | mod[cell + 1];
    EXPECT_TRUE(period == 0 || (period >= 113 && period <= 856)) << period;
    int command = mod[cell + 2] & 0x0f;
    // Command 0 with parameter 0 is an empty effect and is not collected.
    if (command != 0 || mod[cell + 3] != 0) commands.insert(command);
  }
  EXPECT_TRUE(std::includes(std::set{0x0a, 0x0c}.begin(), std::set{0x0a, 0x0c}.end(),
                            commands.begin(), commands.end()));
}

}  // namespace
