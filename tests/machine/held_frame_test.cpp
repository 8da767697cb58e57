/*
 * Checks when a held frame counts as looking like a newly latched tick, and that holding another
 * tick advances its generation. The tests fill a Tick, pass it through Latched and give the result
 * to Keep or LooksLike. What matters is the picture the tick would show, not its number or the
 * data its mode does not use.
 */
#include "machine/held_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A tick as the display latches it, from the fields of a frame of its own.
using Tick = HeldFrame;
// The result points into t, so t must outlive its use.
LatchedFrame Latched(const Tick& t) {
  return {t.tick, t.textMode, t.pixels.data(), &t.palette, &t.text};
}

TEST(HeldFrame, LooksLikeATickThatShowsTheSameCursorBlinkIncluded) {
  struct Case {
    const char* name;
    std::function<void(Tick&)> change;
    bool same;
  };
  // Pixel 63999 and palette byte 767 are the last ones, so a comparison that stops short fails
  // here.
  const std::vector<Case> graphics{
      {"a later tick", [](Tick& t) { t.tick = 40; }, true},
      {"a pixel", [](Tick& t) { t.pixels[63999] = 1; }, false},
      {"a palette entry", [](Tick& t) { t.palette[767] = 1; }, false},
      {"text mode", [](Tick& t) { t.textMode = true; }, false},
  };
  // The cursor's phase changes every 16 ticks: 1 and 15 share one, 16 begins the next, and 33 is
  // back in the first.
  const std::vector<Case> text{
      {"the cursor's phase", [](Tick& t) { t.tick = 15; }, true},
      {"the cursor's next phase", [](Tick& t) { t.tick = 16; }, false},
      {"a whole blink later", [](Tick& t) { t.tick = 33; }, true},
      {"a cell", [](Tick& t) { t.text.cells[1999] = 'x'; }, false},
      {"the cursor's place", [](Tick& t) { t.text.cursorColumn = 1; }, false},
      // A text tick leaves the pixels as they were: they do not count.
      {"stale pixels", [](Tick& t) { t.pixels[0] = 1; }, true},
      {"graphics mode", [](Tick& t) { t.textMode = false; }, false},
  };
  for (bool textMode : {false, true}) {
    for (const Case& c : textMode ? text : graphics) {
      Tick first;
      first.tick = 1;
      first.textMode = textMode;
      HeldFrame held;
      EXPECT_FALSE(held.LooksLike(Latched(first))) << "nothing held yet";
      held.Keep(Latched(first));
      Tick next = first;
      c.change(next);
      EXPECT_EQ(held.LooksLike(Latched(next)), c.same) << c.name;
    }
  }
}

TEST(HeldFrame, EachTickHeldIsANewGeneration) {
  Tick a, b;
  b.tick = 2;
  b.pixels[5] = 9;
  HeldFrame held;
  held.Keep(Latched(a));
  // The copy keeps the generation of the first Keep, so the second must put held exactly one
  // ahead.
  HeldFrame copy = held;
  held.Keep(Latched(b));
  EXPECT_EQ(copy.generation + 1, held.generation);
  EXPECT_EQ(held.tick, 2);
  EXPECT_EQ(held.pixels[5], 9);
}

}  // namespace
