// The capture tool's --replay: a record renders exactly its run (frames, music, timeline, stdout
// and status), the same as the options it stands for, up to its end, with its moves; and what it
// writes with --record replays to the same again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/virtual/run_record_text.h"
#include "machine/clock.h"
#include "support/captured.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

std::string Record(const std::string& items) {
  return "quimbarone-record 1 1.0.0\nrender " + std::to_string(RenderVersion) + "\n" + items;
}

// The tick of the timeline's last line: where the run ended.
std::string LastTick(const fs::path& out) {
  std::vector<std::string> lines = Timeline(out);
  return lines.empty() ? "" : lines.back().substr(0, lines.back().find(' '));
}

TEST(CaptureReplay, ARecordOfASeedAndKeysIsThoseOptionsAndItsOwnRecordReplaysTheSame) {
  TempDirectory dir;
  // A pair of keys on one tick shortens a scene; Esc ends the run early.
  Captured options = Capture(dir.path, "options",
                             {"--seed", "2", "--key", "32@500", "--key", "13@500", "--key",
                              "27@1300", "--record", "written"});
  ASSERT_EQ(options.status, 0) << options.err;
  std::string end = LastTick(dir.path / "options");
  ASSERT_FALSE(end.empty());
  const std::string byHand =
      Record("seed 2\nkey 32@500\nkey 13@500\nkey 27@1300\nend 0@" + end + "\n");
  EXPECT_EQ(ReadText(dir.path / "written"), byHand);
  WriteFile(dir.path / "by-hand", byHand);
  Captured replayed = Capture(dir.path, "replayed", {"--replay", "by-hand", "--record", "again"});
  EXPECT_EQ(FirstDifference(options, replayed), "") << replayed.err;
  EXPECT_EQ(replayed.err, "");
  Captured again = Capture(dir.path, "again-out", {"--replay", "written"});
  EXPECT_EQ(FirstDifference(options, again), "") << again.err;
  EXPECT_EQ(ReadText(dir.path / "again"), byHand);
}

TEST(CaptureReplay, ARunClosedEarlyRendersItsTicksAloneWithItsStatusAndTicksAndVideoStillWork) {
  TempDirectory dir;
  Captured plain = Capture(dir.path, "plain", {"--seed", "1"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  WriteFile(dir.path / "closed", Record("seed 1\nkey 32@90\nend 143@400\n"));
  Captured closed = Capture(dir.path, "closed-out", {"--replay", "closed"});
  EXPECT_EQ(closed.status, 143) << closed.err;
  EXPECT_EQ(closed.err, "");
  std::map<long, std::uint64_t> frames = closed.Frames(), plainFrames = plain.Frames();
  ASSERT_EQ(frames.size(), 400u);
  EXPECT_EQ(frames.begin()->first, 1);
  EXPECT_EQ(frames.rbegin()->first, 400);
  // A space does nothing in the title: up to its end the run is the plain one.
  for (const auto& [tick, digest] : frames) ASSERT_EQ(digest, plainFrames[tick]) << tick;

  Captured range =
      Capture(dir.path, "range", {"--replay", "closed", "--ticks", "10-20", "--video", "run.mkv"});
  EXPECT_EQ(range.status, 143) << range.err;
  frames = range.Frames();
  ASSERT_EQ(frames.size(), 11u);
  EXPECT_EQ(frames.begin()->first, 10);
  EXPECT_GT(fs::file_size(dir.path / "run.mkv"), 0u);
  EXPECT_EQ(range.files["audio.wav"], closed.files["audio.wav"]);
}

TEST(CaptureReplay, MovesAtTheirLooksHoldThePictureThereAndTheRecordWrittenReplaysTheSame) {
  TempDirectory dir;
  Captured plain = Capture(dir.path, "plain", {"--seed", "1"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Ten ticks' work at one look, and five at a later one; the end is left to the run.
  const std::string moves = "move " + std::to_string(TickNanoseconds(10) + 1) + "@2000\nmove " +
                            std::to_string(TickNanoseconds(5) + 1) + "@6000\n";
  WriteFile(dir.path / "moved", Record("seed 1\n" + moves + "end 0@100000\n"));
  Captured moved = Capture(dir.path, "moved-out", {"--replay", "moved", "--record", "written"});
  // Its end is not where this record says: the tool says so, and writes where it was.
  EXPECT_EQ(moved.status, 1);
  EXPECT_NE(moved.err.find("the replay ended at tick "), std::string::npos) << moved.err;
  std::string end = LastTick(dir.path / "moved-out");
  EXPECT_EQ(ReadText(dir.path / "written"), Record("seed 1\n" + moves + "end 0@" + end + "\n"));

  // The frames are the plain run's up to the first move, which holds the picture of the tick
  // before it; the run is longer by the work.
  std::map<long, std::uint64_t> frames = moved.Frames(), plainFrames = plain.Frames();
  long first = 1;
  while (frames.count(first) && frames[first] == plainFrames[first]) ++first;
  ASSERT_LT(first, 1500) << "no move seen";
  EXPECT_GT(first, 1);
  EXPECT_EQ(frames[first], frames[first - 1]) << first;
  long longer = static_cast<long>(frames.size()) - static_cast<long>(plainFrames.size());
  EXPECT_GE(longer, 14) << first;
  EXPECT_LE(longer, 16) << first;
  long differing = 0;
  for (long tick = first; tick <= plainFrames.rbegin()->first; ++tick) {
    differing += frames[tick] != plainFrames[tick];
  }
  EXPECT_GT(differing, (plainFrames.rbegin()->first - first) * 3 / 4) << first;

  Captured again = Capture(dir.path, "again", {"--replay", "written", "--record", "again-written"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
  again.status = moved.status;
  EXPECT_EQ(FirstDifference(moved, again), "");
  EXPECT_EQ(ReadText(dir.path / "again-written"), ReadText(dir.path / "written"));
}

TEST(CaptureReplay, ARecordWithTheSeedKeysOrArgumentsOfTheCommandLineIsAUsageError) {
  TempDirectory dir;
  WriteFile(dir.path / "record", Record("seed 1\nend 0@5\n"));
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"--seed", "1"}, {"--key", "esc@5"}, {"--", "s"}}) {
    std::vector<std::string> options{"--replay", "record"};
    options.insert(options.end(), extra.begin(), extra.end());
    Captured run = Capture(dir.path, "out", options);
    EXPECT_EQ(run.status, 2) << extra[0];
    EXPECT_NE(run.err.find("--replay takes"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path / "out")) << extra[0];
  }
}

}  // namespace
