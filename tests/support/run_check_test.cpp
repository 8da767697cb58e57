// The check of a live run against its replay passes the witness of a run that showed every
// tick, and names each way a window can show another run.
#include "support/run_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "image/frame_digest.h"
#include "support/subprocess.h"

namespace {

// A seeded run with an Esc, which ends on the contact screen, and the witness of a window that
// showed each of its ticks on time and then the cursor's blinks.
struct Shown {
  RunRecord record;
  Replay replay;
  std::vector<WitnessLine> lines;
  Shown() {
    record.seed = 3;
    record.arguments = "s";
    record.keys = {{300, {27}}};
    // The run's end as a replay that nothing ends finds it, which the record then gives.
    record.lastTick = std::int64_t{1} << 40;
    Replay first = ReplayRecord(record);
    record.lastTick = first.ended.lastTick;
    record.status = first.ended.status;
    replay = ReplayRecord(record);
    for (const auto& [tick, digest] : replay.digests) lines.push_back({tick * 1000, tick, digest});
    for (std::int64_t tick = record.lastTick + 5; tick < record.lastTick + 100; tick += 20) {
      LatchedFrame text{tick, true, replay.lastText.pixels.data(), &replay.lastText.palette,
                        &replay.lastText.text};
      lines.push_back({tick * 1000, tick, FrameDigest(text), true});
    }
  }
};

TEST(RunCheck, PassesTheWindowThatShowedTheReplayAndNamesEachFault) {
  Shown shown;
  ASSERT_GT(shown.record.lastTick, 300);
  ASSERT_GT(shown.replay.lastText.generation, 0u) << "the run ends on the text screen";
  EXPECT_EQ(CheckWitness(shown.record, shown.replay, shown.lines), "");
  const std::size_t n = shown.lines.size();
  const std::size_t lastOwn = n - 6;  // the last tick's line
  struct Case {
    const char* fault;
    std::function<void(std::vector<WitnessLine>&, RunRecord&)> change;
  };
  std::vector<Case> cases{
      {"shows", [](auto& lines, auto&) { lines[200].digest ^= 1; }},
      {"goes back", [](auto& lines, auto&) { std::swap(lines[200], lines[201]); }},
      {"never latched", [](auto& lines, auto&) { lines[200].tick = 1'000'000; }},
      {"was never shown",
       [&](auto& lines, auto&) { lines.erase(lines.begin() + lastOwn - 40, lines.end()); }},
      {"the text screen", [&](auto& lines, auto&) { lines[lastOwn + 1].digest ^= 1; }},
      {"not after the last tick", [&](auto& lines, auto&) { lines[lastOwn - 1].afterEnd = true; }},
      {"the replay ended", [](auto&, auto& record) { record.status = 1; }},
  };
  for (const Case& c : cases) {
    std::vector<WitnessLine> lines = shown.lines;
    RunRecord record = shown.record;
    c.change(lines, record);
    EXPECT_NE(CheckWitness(record, shown.replay, lines).find(c.fault), std::string::npos)
        << c.fault << ": " << CheckWitness(record, shown.replay, lines);
  }
}

TEST(RunCheck, ReadsTheWitnessLogAsTheWindowWritesItAndRefusesAnythingElse) {
  TempDirectory folder;
  std::filesystem::path file = folder.path / "witness";
  std::ofstream(file) << "-5000000 1 0a1b2c3d\n12 7 ffffffff after-end\n";
  std::vector<WitnessLine> lines;
  std::string why;
  ASSERT_TRUE(ReadWitness(file, lines, why)) << why;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].time, -5000000);
  EXPECT_EQ(lines[0].digest, 0x0a1b2c3du);
  EXPECT_FALSE(lines[0].afterEnd);
  EXPECT_TRUE(lines[1].afterEnd);
  for (const char* bad : {"1 2\n", "1 2 0a1b2c3\n", "1 2 0a1b2c3d9\n", "1 2 0A1B2C3D\n",
                          "1 2 0a1b2c3d after\n", "1 2 0a1b2c3d after-end x\n"}) {
    std::ofstream(file) << bad;
    lines.clear();
    EXPECT_FALSE(ReadWitness(file, lines, why)) << bad;
  }
}

}  // namespace
