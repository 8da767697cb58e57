/*
 * Checks the display clock on a virtual machine, where time moves only as the code under test
 * sleeps. Waits and pauses move the time on, and each tick passed on the way latches the screen
 * and palette, which the machine records for the tests to inspect. Copies to the screen are tied
 * to the same ticks, so a second copy within one tick has to wait. The tests count ticks from the
 * opening of the screen.
 */
#include "machine/clock.h"

#include <gtest/gtest.h>

#include "machine/display.h"
#include "screen/palette.h"
#include "screen/retrace.h"
#include "support/virtual_machine.h"

namespace {

class DisplayClock : public testing::Test {
 protected:
  void SetUp() override { machine.OpenScreen(); }
  VirtualMachine machine{{}, true};
};

TEST(TickTimes, AreExactMultiplesOfThePeriod) {
  // The period is 1796 s / 125875, about 14268123.138 ns, and the result is rounded down. The
  // fraction is kept until after the multiplication: 700 times the rounded period would be 96 ns
  // short of the value expected below.
  EXPECT_EQ(TickNanoseconds(1), 14'268'123);
  EXPECT_EQ(TickNanoseconds(125875), 1796LL * 1'000'000'000);
  EXPECT_EQ(TickNanoseconds(700), 9'987'686'196);
}

TEST_F(DisplayClock, WaitRetraceReturnsAtTheNextTick) {
  EXPECT_EQ(TicksPassed(), 0);
  WaitRetrace();
  EXPECT_EQ(TicksPassed(), 1);
  EXPECT_EQ(CurrentBackend().Now(), TickNanoseconds(1));
  WaitRetrace();
  WaitRetrace();
  EXPECT_EQ(TicksPassed(), 3);
  EXPECT_EQ(machine.latched.size(), 3u);
}

TEST_F(DisplayClock, EachTickLatchesTheScreenAndPaletteAsTheyAreThen) {
  Screen[5] = 1;
  SetPaletteEntry(1, 10, 20, 30);
  WaitRetrace();
  Screen[5] = 2;
  SetPaletteEntry(1, 40, 50, 60);  // shows from the next tick on
  ASSERT_EQ(machine.latchedPixels.size(), 1u);
  EXPECT_EQ(machine.latchedPixels[0][5], 1);
  WaitRetrace();
  EXPECT_EQ(machine.latchedPixels[1][5], 2);
  // The palette holds three bytes an entry, so byte 3 is the first component of entry 1.
  EXPECT_EQ((*machine.latched[1].palette)[3], 40);
}

TEST_F(DisplayClock, PauseLatchesTheTicksInsideIt) {
  // Tick 70 falls at about 998.8 ms and tick 71 at about 1013.0 ms. The pause ends at the full
  // second, between the two, not on a tick.
  Pause(1000);  // ticks 1..70 fall within the first second
  EXPECT_EQ(TicksPassed(), 70);
  EXPECT_EQ(CurrentBackend().Now(), 1'000'000'000);
  Pause(0);
  EXPECT_EQ(TicksPassed(), 70);
}

// Wakes every sleep 3 ms late, as a busy host does.
struct LateBackend : Backend {
  // Keeps a reference, not a copy, so the inner backend has to outlive this one.
  explicit LateBackend(Backend& inner) : inner(inner) {}
  std::uint64_t Seed() override { return inner.Seed(); }
  std::string OpenWindow() override { return inner.OpenWindow(); }
  void CloseWindow() override { inner.CloseWindow(); }
  std::int64_t Now() override { return inner.Now(); }
  void SleepUntil(std::int64_t deadline) override { inner.SleepUntil(deadline + 3'000'000); }
  void Latch(const LatchedFrame& frame) override { inner.Latch(frame); }
  void Pump() override { inner.Pump(); }
  void Announce(std::int64_t tick, std::int64_t ms, std::string_view mark) override {
    inner.Announce(tick, ms, mark);
  }
  void FindSoundOutput() override {}
  void StartSound(int rate, SoundSource source) override { inner.StartSound(rate, source); }
  void StopSound() override { inner.StopSound(); }
  Backend& inner;
};

TEST_F(DisplayClock, PausesCountFromWhenTheWaitWasDueSoLateWakesDoNotAddUp) {
  LateBackend late(*machine.backend);
  UseBackend(&late);
  WaitRetrace();
  // If each pause counted from its late wake, the 21 waits would end 63 ms behind.
  for (int i = 0; i < 20; ++i) Pause(50);
  std::int64_t due = TickNanoseconds(1) + 1'000'000'000;
  EXPECT_GE(late.Now(), due);
  EXPECT_LE(late.Now(), due + 3'000'000);  // one late wake, not twenty-one
  WaitRetrace();
  // Tick 1 plus one second is about 1014.3 ms, or 1017.3 ms with one late wake. That is past tick
  // 71 at 1013.0 ms, so the next is 72.
  EXPECT_EQ(TicksPassed(), 72);
  // The late backend is a local of this test, so the machine's own has to be back in use before it
  // goes away.
  UseBackend(machine.backend.get());
}

TEST_F(DisplayClock, ASecondScreenCopyWithinOneTickWaitsForTheNext) {
  ClearPage(1, WorkPage);
  CopyPage(WorkPage, Screen);  // the first copy since the window opened: no wait
  EXPECT_EQ(TicksPassed(), 0);
  ClearPage(2, WorkPage);
  CopyPage(WorkPage, Screen);  // waits: tick 1 shows the first copy
  EXPECT_EQ(TicksPassed(), 1);
  EXPECT_EQ(machine.latchedPixels[0][0], 1);
  CopyPage(WorkPage, BackPage);  // other pages never wait
  EXPECT_EQ(TicksPassed(), 1);

  // Unpaced frames run at one a tick; paced frames, one copy after each retrace, never wait twice.
  for (int i = 0; i < 10; ++i) CopyPage(WorkPage, Screen);
  EXPECT_EQ(TicksPassed(), 11);
  for (int i = 0; i < 10; ++i) {
    WaitRetrace();
    CopyPage(WorkPage, Screen);
  }
  EXPECT_EQ(TicksPassed(), 21);
}

TEST_F(DisplayClock, GraphicsModeLoadsTheDefaultPalette) {
  const Palette& p = DisplayPalette();
  auto entry = [&p](int i) { return std::array{p[3 * i], p[3 * i + 1], p[3 * i + 2]}; };
  using Rgb = std::array<std::uint8_t, 3>;
  // The inner parentheses keep the macro from splitting its argument at the commas between the
  // braces.
  EXPECT_EQ(entry(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(entry(1), (Rgb{0, 0, 42}));
  EXPECT_EQ(entry(15), (Rgb{63, 63, 63}));
  EXPECT_EQ(entry(31), (Rgb{63, 63, 63}));
  EXPECT_EQ(entry(32), (Rgb{0, 0, 63}));
  EXPECT_EQ(entry(40), (Rgb{63, 0, 0}));
  EXPECT_EQ(entry(255), (Rgb{0, 0, 0}));
  EXPECT_TRUE(std::all_of(Screen, Screen + PageBytes, [](auto b) { return b == 0; }));
}

}  // namespace
