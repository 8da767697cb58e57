#include "host/live/scaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Scaler, LetterboxIsTheLargestCentred4To3Box) {
  struct Case {
    int w, h;
    Box box;
  };
  // Fractions are dropped: 1600x700 gives a width of 700 * 4 / 3 = 933 and a left edge of (1600 -
  // 933) / 2 = 333.
  for (const Case& c : std::vector<Case>{{1280, 960, {0, 0, 1280, 960}},
                                         {1920, 1080, {240, 0, 1440, 1080}},
                                         {1600, 700, {333, 0, 933, 700}},
                                         {640, 1000, {0, 260, 640, 480}}}) {
    Box b = Letterbox(c.w, c.h);
    EXPECT_EQ((std::vector{b.x, b.y, b.w, b.h}), (std::vector{c.box.x, c.box.y, c.box.w, c.box.h}))
        << c.w << "x" << c.h;
  }
}

// Each look's box, centred: whole factors nearest 4:3 by shape, scanlines of whole lines each,
// and sharp where a window has too few lines for them.
TEST(Scaler, EachLookPutsThePictureWhereItSays) {
  struct Case {
    Look look;
    int w, h, width, height;
    Box box;
    int scanline;
    bool fellBack = false;
  };
  for (const Case& c : std::vector<Case>{
           {Look::Sharp, 1920, 1080, 320, 200, {240, 0, 1440, 1080}, 0},
           {Look::Whole, 1920, 1080, 320, 200, {320, 40, 1280, 1000}, 0},
           {Look::Whole, 1280, 960, 320, 200, {160, 80, 960, 800}, 0},
           {Look::Whole, 3840, 2160, 320, 200, {640, 80, 2560, 2000}, 0},
           {Look::Whole, 1920, 1080, 720, 400, {240, 140, 1440, 800}, 0},
           {Look::Whole, 300, 190, 320, 200, {23, 0, 253, 190}, 0, true},
           {Look::Scanlines, 1920, 1080, 320, 200, {293, 40, 1333, 1000}, 5},
           {Look::Scanlines, 1280, 960, 320, 200, {107, 80, 1066, 800}, 4},
           {Look::Scanlines, 640, 480, 320, 200, {53, 40, 533, 400}, 2},
           {Look::Scanlines, 1920, 1080, 720, 400, {293, 40, 1333, 1000}, 0},
           {Look::Scanlines, 800, 399, 320, 200, {134, 0, 532, 399}, 0, true},
       }) {
    LookPlan plan = PlanLook(c.look, c.w, c.h, c.width, c.height);
    Box b = plan.box;
    EXPECT_EQ((std::vector{b.x, b.y, b.w, b.h, plan.scanline, int{plan.fellBack}}),
              (std::vector{c.box.x, c.box.y, c.box.w, c.box.h, c.scanline, int{c.fellBack}}))
        << LookName(c.look) << " " << c.width << "x" << c.height << " in " << c.w << "x" << c.h;
  }
  for (Look look : {Look::Sharp, Look::Whole, Look::Scanlines}) {
    EXPECT_EQ(LookNamed(LookName(look)), look);
  }
  EXPECT_EQ(NextLook(NextLook(NextLook(Look::Sharp))), Look::Sharp);
}

// Up to a 4K screen's 2880 columns, whose arithmetic passes 32 bits.
TEST(Scaler, AWholeMultipleIsPlainCopiesEachSourcePixelKTimes) {
  for (int n : {1280, 2880}) {
    std::vector<Tap> taps = Taps(n, 320);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(n));
    const int k = n / 320;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(taps[i].a, i / k) << n << " wide, column " << i;
      EXPECT_EQ(taps[i].w, 0) << n << " wide, column " << i;
    }
  }
}

TEST(Scaler, BetweenMultiplesOnlyTheSeamsBlendAndTheyBlendNeighbours) {
  // 960 rows from 200: enlarged by 4 to 800, then smoothed up; a blended output pixel mixes two
  // neighbouring source rows, and the rows follow the source in order from first to last.
  std::vector<Tap> taps = Taps(960, 200);
  int blended = 0;
  for (std::size_t i = 0; i < taps.size(); ++i) {
    const Tap& t = taps[i];
    if (t.w != 0) {
      ++blended;
      EXPECT_EQ(t.b, t.a + 1) << i;
    }
    if (i > 0) {
      EXPECT_GE(t.a, taps[i - 1].a) << i;
    }
  }
  EXPECT_EQ(taps.front().a, 0);
  EXPECT_EQ(taps.back().a, 199);
  EXPECT_GT(blended, 0);
  EXPECT_LT(blended, 960 / 2) << "most rows stay hard copies";
}

TEST(Scaler, MixWeighsEachChannelApart) {
  EXPECT_EQ(Blend(0x102030, 0xf0e0d0, 0), 0x102030u);
  // Weights count in 256ths and each channel rounds down: 255 * 128 / 256 gives 127, or 0x7f.
  EXPECT_EQ(Blend(0x000000, 0xffffff, 128), 0x7f7f7fu);
  EXPECT_EQ(Blend(0xff0000, 0x0000ff, 64), 0xbf003fu);
  EXPECT_EQ(Blend(0x00ff00, 0x000000, 255), 0x000000u);
}

// The fast loops against the plain arithmetic of Taps and Blend, at a whole multiple, between
// multiples and in a box off the target's corner; then a one-pixel change redraws only a small
// part, and right.
TEST(Scaler, FrameScalerDrawsWhatTapsAndMixSayAndRedrawsOnlyWhatChanged) {
  constexpr int width = 32;
  constexpr int height = 20;
  std::vector<std::uint32_t> image(width * height);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = (i * 2654435761u) & 0xffffff;
  // In turn: 4 times across but 4.8 down, a fraction both ways, and the source's own size.
  for (Box box : {Box{0, 0, 128, 96}, Box{5, 3, 99, 74}, Box{0, 0, 32, 20}}) {
    constexpr int pitch = 140;
    std::vector<std::uint32_t> target(pitch * 100, 0xdeadbeef);
    std::vector<Tap> columns = Taps(box.w, width);
    std::vector<Tap> rows = Taps(box.h, height);
    auto expectShows = [&](const std::vector<std::uint32_t>& shown) {
      for (int y = 0; y < box.h; ++y) {
        for (int x = 0; x < box.w; ++x) {
          const Tap& c = columns[x];
          const Tap& r = rows[y];
          auto at = [&](int row) {
            return Blend(shown[row * width + c.a], shown[row * width + c.b], c.w);
          };
          // Columns blend before rows, and the order counts because each Blend rounds down. The b
          // index is read even at weight 0, so Taps must keep it inside the source.
          ASSERT_EQ(target[(box.y + y) * pitch + box.x + x], Blend(at(r.a), at(r.b), r.w))
              << box.w << "x" << box.h << " at " << x << "," << y;
        }
      }
      EXPECT_EQ(target[box.x + box.w], 0xdeadbeefu) << "nothing right of the box";
    };
    FrameScaler scaler;
    std::vector<RowSpan> drawn;
    scaler.Draw(image.data(), width, height, target.data(), pitch, box, drawn);
    ASSERT_EQ(drawn.size(), 1u);
    // The last row and the right column are one past the end.
    EXPECT_EQ((std::vector{drawn[0].first, drawn[0].last, drawn[0].left, drawn[0].right}),
              (std::vector{box.y, box.y + box.h, box.x, box.x + box.w}));
    expectShows(image);

    std::vector<std::uint32_t> changed = image;
    // Flips only the lowest bit of each channel, so even the smallest change must be noticed.
    changed[7 * width + 13] ^= 0x010101;
    drawn.clear();
    scaler.Draw(changed.data(), width, height, target.data(), pitch, box, drawn);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_LE(drawn[0].last - drawn[0].first, box.h / 4);
    EXPECT_LE(drawn[0].right - drawn[0].left, box.w / 4);
    expectShows(changed);

    drawn.clear();
    scaler.Draw(changed.data(), width, height, target.data(), pitch, box, drawn);
    EXPECT_TRUE(drawn.empty());
  }
}

// Scanlines: the lower half of each row's lines at half brightness, the rest as without them,
// at a whole multiple across (the repeating loop) and between multiples, and a changed pixel
// redraws its lines dark where they were.
TEST(Scaler, ScanlinesDarkenTheLowerHalfOfEachRowsLines) {
  constexpr int width = 32;
  constexpr int height = 20;
  std::vector<std::uint32_t> image(width * height);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = (i * 2654435761u) & 0xffffff;
  for (int lines : {2, 3, 5}) {
    for (int across : {128, 133}) {
      Box box{0, 0, across, height * lines};
      std::vector<std::uint32_t> plain(across * box.h), dark(across * box.h);
      FrameScaler plainScaler, darkScaler;
      std::vector<RowSpan> drawn;
      plainScaler.Draw(image.data(), width, height, plain.data(), across, box, drawn);
      for (int pass = 0; pass < 2; ++pass) {
        darkScaler.Draw(image.data(), width, height, dark.data(), across, box, drawn, lines);
        for (int y = 0; y < box.h; ++y) {
          bool lower = y % lines >= lines - lines / 2;
          for (int x = 0; x < across; ++x) {
            std::uint32_t p = plain[y * across + x];
            ASSERT_EQ(dark[y * across + x], lower ? (p >> 1) & 0x7f7f7f : p)
                << lines << " lines, " << across << " across, pass " << pass << " at " << x << ","
                << y;
          }
        }
        image[7 * width + 13] ^= 0x808080;
        plainScaler.Draw(image.data(), width, height, plain.data(), across, box, drawn);
      }
    }
  }
}

}  // namespace
