#include "machine/clock.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/display.h"
#include "machine/timeline.h"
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

// The virtual clock as a busy host runs it: the first sleep that reaches each chosen tick
// wakes that much late, or every sleep does; Work lets time pass while the demo works.
struct LateBackend : Backend {
  explicit LateBackend(Backend& inner) : inner(inner) {}
  std::uint64_t Seed() override { return inner.Seed(); }
  std::string OpenWindow() override { return inner.OpenWindow(); }
  void CloseWindow() override { inner.CloseWindow(); }
  std::int64_t Now() override { return inner.Now(); }
  void SleepUntil(std::int64_t deadline) override {
    std::int64_t late = everySleep;
    if (auto due = lateAt.begin(); due != lateAt.end() && deadline >= TickNanoseconds(due->first)) {
      late = due->second;
      lateAt.erase(due);
    }
    inner.SleepUntil(deadline + late);
  }
  void Latch(const LatchedFrame& frame) override { inner.Latch(frame); }
  void Pump() override { inner.Pump(); }
  void Announce(std::int64_t tick, std::int64_t ms, std::string_view mark) override {
    inner.Announce(tick, ms, mark);
  }
  void Work(std::int64_t nanoseconds) { inner.SleepUntil(inner.Now() + nanoseconds); }

  Backend& inner;
  std::map<std::int64_t, std::int64_t> lateAt;  // tick: nanoseconds late
  std::int64_t everySleep = 0;
};

// What a run shows and reads: each latched tick with the frame on the Screen, the marks, and
// the clock's reading after each wait.
struct Shown {
  std::vector<std::pair<std::int64_t, int>> shown;
  std::vector<std::string> marks;
  std::vector<std::pair<std::int64_t, std::int64_t>> readings;  // ticks, milliseconds
};

// How late the host wakes the program, and how long the demo works on each frame (and on
// one of them, if any).
struct Host {
  std::map<std::int64_t, std::int64_t> lateAt;
  std::int64_t everySleep = 0;
  std::int64_t work = 500'000;
  int longWorkFrame = 0;
};

// Paced frames with a little work each, pauses between them, and a mark.
Shown PlayFrames(const Host& host) {
  VirtualMachine machine({}, true);
  machine.OpenScreen();
  LateBackend late(*machine.backend);
  late.lateAt = host.lateAt;
  late.everySleep = host.everySleep;
  UseBackend(&late);
  Shown run;
  auto read = [&run] { run.readings.emplace_back(TicksPassed(), ClockMilliseconds()); };
  for (int frame = 1; frame <= 120; ++frame) {
    late.Work(frame == host.longWorkFrame ? 20'000'000 : host.work);
    Screen[0] = static_cast<std::uint8_t>(frame);
    WaitRetrace();
    read();
    if (frame % 30 == 0) {
      Announce("pause");
      Pause(57);
      read();
    }
  }
  for (std::size_t i = 0; i < machine.latched.size(); ++i) {
    run.shown.emplace_back(machine.latched[i].tick, machine.latchedPixels[i][0]);
  }
  run.marks = machine.marks;
  UseBackend(machine.backend.get());
  return run;
}

TEST(LateWakes, CostNoTickAndTheClockReadsTheSchedule) {
  Shown expected = PlayFrames({});
  ASSERT_EQ(expected.shown.size(), 120u + 4 * 3);  // three ticks fall in each pause
  const std::pair<const char*, Host> cases[] = {
      {"20 ms at tick 10", {{{10, 20'000'000}}}},
      {"50 ms at tick 33, in a pause", {{{33, 50'000'000}}}},
      {"200 ms at tick 40", {{{40, 200'000'000}}}},
      {"20, 50 and 200 ms", {{{5, 20'000'000}, {60, 50'000'000}, {100, 200'000'000}}}},
      {"every sleep 3 ms", {{}, 3'000'000}},
      {"every sleep 10 ms, with 10 ms of work a frame", {{}, 10'000'000, 10'000'000}},
  };
  for (const auto& [name, host] : cases) {
    SCOPED_TRACE(name);
    Shown run = PlayFrames(host);
    EXPECT_EQ(run.shown, expected.shown);
    EXPECT_EQ(run.marks, expected.marks);
    EXPECT_EQ(run.readings, expected.readings);
  }
}

TEST(LateWakes, WorkLongerThanATickRunsLateAsOnASlowMachine) {
  Shown expected = PlayFrames({});
  Host slow;
  slow.longWorkFrame = 50;
  Shown run = PlayFrames(slow);
  // The tick that first shows a frame.
  auto at = [](const Shown& r, int frame) {
    for (auto [tick, shown] : r.shown) {
      if (shown == frame) return tick;
    }
    return std::int64_t{-1};
  };
  // Frame 50 takes longer than a tick: the tick it overran shows it too, as the clock latches
  // at its next look, and each frame after it comes a tick later on a later schedule.
  EXPECT_EQ(at(run, 50), at(expected, 50));
  EXPECT_EQ(at(run, 51), at(expected, 51) + 1);
  EXPECT_EQ(at(run, 120), at(expected, 120) + 1);
  EXPECT_EQ(run.readings.back().first, expected.readings.back().first + 1);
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
