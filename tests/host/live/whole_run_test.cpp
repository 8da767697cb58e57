// Whole live runs checked against their replays: every frame the window presented is the
// replay's frame of its tick, and the music the sound device pulled is the replay's mix. The
// runs end on the contact screen with a key, as a viewer ends them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/live/demo_process.h"
#include "host/live/test_work.h"
#include "host/live/virtual_desktop.h"
#include "machine/clock.h"
#include "support/run_check.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// How long a whole run may take to reach its contact block, twice its length: StartDemo ends it
// after two minutes whatever it does.
constexpr std::chrono::seconds WholeRunBound{90};

// A run's own files in its home: its record, its witness log and the music that SDL's disk
// driver took from the sound output.
struct RunFiles {
  fs::path record, witness, played;
  explicit RunFiles(const fs::path& home)
      : record(home / "run.record"), witness(home / "run.witness"), played(home / "played.raw") {}
};

// The demo on desktop with the files' options and the disk driver's sound, at 640x480.
Environment WithFiles(const VirtualDesktop& desktop, const fs::path& home, const RunFiles& files,
                      std::vector<std::string>& args) {
  Environment environment = OnDesktop(desktop, home);
  environment["SDL_AUDIODRIVER"] = "disk";
  environment["SDL_DISKAUDIOFILE"] = files.played.string();
  args.insert(args.end(), {"--window", "640x480", "--record", files.record.string(), "--witness",
                           files.witness.string()});
  return environment;
}

RunRecord RecordOf(const fs::path& file) {
  RunRecord record;
  std::string why;
  EXPECT_TRUE(ReadRecordFile(file, record, why)) << why;
  return record;
}

// The last tick of the seed's run without keys, as the capture tool renders it.
std::int64_t UnkeyedLastTick(std::uint64_t seed) {
  TempDirectory out;
  ProcessResult capture = RunProcess({CAPTURE_TOOL, "--quiet", "--seed", std::to_string(seed),
                                      "--no-frames", (out.path / "capture").string()},
                                     out.path);
  EXPECT_EQ(capture.status, 0) << capture.err;
  std::vector<std::string> timeline = Timeline(out.path / "capture");
  return timeline.empty() ? 0 : std::stoll(timeline.back());
}

// On a machine busier than the demo's cores can serve, under a window manager: keys at random
// moments (pairs on one tick among them, which shorten the run), a hold and two full-screen
// switches. Every frame shown and the music are the replay's.
TEST(LiveWholeRun, UnderLoadWithKeysAHoldAndFullScreenIsItsReplayFrameForFrame) {
  VirtualDesktop desktop(1280, 1024, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  RunFiles files(home.path);
  constexpr std::uint64_t Seed = 4;
  std::vector<std::string> args{"--seed", std::to_string(Seed)};
  Environment environment = WithFiles(desktop, home.path, files, args);
  // The moments, in ms from the window's showing, and what is typed then; a failure names the
  // generator's seed. A pair in the ripple, which takes a pair to end it (ticks 1372 to 1623 of
  // this seed), shortens the run: a key of two codes, as a busy X server may part two presses
  // across ticks. The hold comes after it, so that the ripple's moments stay where they were.
  unsigned chosen = std::random_device()();
  SCOPED_TRACE("the moments' seed " + std::to_string(chosen));
  std::mt19937 random(chosen);
  auto moment = [&](int from, int to) { return std::uniform_int_distribution(from, to)(random); };
  auto atTick = [](int tick) { return static_cast<int>(TickNanoseconds(tick) / 1'000'000); };
  std::vector<std::pair<int, std::vector<std::string>>> typed;
  for (const char* key : {"a", "x", "7", "k"}) typed.push_back({moment(500, 36000), {key}});
  auto pair = [](const char* first, const char* second) {
    return std::vector<std::string>{"--delay", "0", first, second};
  };
  typed.push_back({moment(500, 36000), pair("q", "w")});
  typed.push_back({moment(500, 36000), pair("e", "r")});
  typed.push_back({moment(atTick(1440), atTick(1540)), {"Up"}});
  for (int i = 0; i < 2; ++i) typed.push_back({moment(2000, 34000), {"F11"}});
  int hold = moment(atTick(1640), 30000);
  typed.push_back({hold, {"Pause"}});
  typed.push_back({hold + 1500, {"Pause"}});
  std::sort(typed.begin(), typed.end());
  cpu_set_t cores = TwoCores();
  DemoRun run = StartDemo(
      args, environment,
      [&] {
        AwaitWindow(desktop);
        BusyLoops busy(cores);
        auto shown = std::chrono::steady_clock::now();
        for (const auto& [at, keys] : typed) {
          std::this_thread::sleep_until(shown + milliseconds(at));
          std::vector<std::string> command{"xdotool", "key"};
          command.insert(command.end(), keys.begin(), keys.end());
          desktop.Tool(command);
        }
        AwaitTheContactBlock(WholeRunBound);
        PressOnTheContactScreen(desktop);
      },
      true, &cores);
  ASSERT_EQ(run.status, 0) << run.errors;
  RunRecord record = RecordOf(files.record);
  EXPECT_EQ(record.seed, Seed);
  auto sameTick = [](const RecordedKey& a, const RecordedKey& b) { return a.tick == b.tick; };
  EXPECT_TRUE(std::adjacent_find(record.keys.begin(), record.keys.end(), sameTick) !=
                  record.keys.end() ||
              std::any_of(record.keys.begin(), record.keys.end(),
                          [](const RecordedKey& key) { return key.codes.size() == 2; }))
      << "no pair on one tick:\n"
      << ReadText(files.record);
  EXPECT_LT(record.lastTick, UnkeyedLastTick(Seed)) << "the keys did not shorten the run:\n"
                                                    << ReadText(files.record);
  EXPECT_EQ(CheckRun(files.record, files.witness, files.played), "");
  // The mix has no silence of a second (14,000 samples); the hold leaves 1.5 s of it, less the
  // lead that the device plays on.
  std::string played = ReadText(files.played);
  std::size_t silence = 0, longest = 0;
  for (std::size_t at = 0; at + 1 < played.size(); at += 2) {
    silence = played[at] == 0 && played[at + 1] == 0 ? silence + 1 : 0;
    longest = std::max(longest, silence);
  }
  EXPECT_GT(longest, 14000u) << "the hold's silence is not in the sound played";
}

// On a bare X server, a whole run of the time of day's seed, whose contact screen rests a while
// before the key. It leaves its record as last-run in the state folder, in place of the last
// run's whole, and the capture tool renders it.
TEST(LiveWholeRun, OnABareServerIsItsReplayAndLeavesItAsTheLastRun) {
  VirtualDesktop desktop(1280, 1024, false);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  RunFiles files(home.path);
  fs::path lastRun = home.path / "state" / "quimbarone" / "last-run";
  fs::create_directories(lastRun.parent_path());
  std::ofstream(lastRun) << std::string(8192, '#');
  std::vector<std::string> args;
  Environment environment = WithFiles(desktop, home.path, files, args);
  DemoRun run = StartDemo(
      args, environment,
      [&] {
        AwaitWindow(desktop);
        AwaitTheContactBlock(WholeRunBound);
        Wait(milliseconds(1500));
        PressOnTheContactScreen(desktop);
      },
      true);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(CheckRun(files.record, files.witness, files.played), "");
  std::vector<WitnessLine> lines;
  std::string why;
  ASSERT_TRUE(ReadWitness(files.witness, lines, why)) << why;
  EXPECT_GE(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.afterEnd; }), 4)
      << "the cursor's blinks at rest were not shown";
  EXPECT_EQ(ReadText(lastRun), ReadText(files.record));
  RunRecord record = RecordOf(lastRun);
  std::string last = std::to_string(record.lastTick);
  TempDirectory out;
  ProcessResult capture =
      RunProcess({CAPTURE_TOOL, "--quiet", "--replay", lastRun.string(), "--ticks",
                  last + "-" + last, (out.path / "capture").string()},
                 out.path);
  EXPECT_EQ(capture.status, 0) << capture.err;
  char frame[16];
  std::snprintf(frame, sizeof frame, "%06lld.png", static_cast<long long>(record.lastTick));
  EXPECT_TRUE(fs::exists(out.path / "capture" / "frames" / frame)) << capture.err;
}

// Work added at a few ticks, longer than a tick, moves the schedule as a slow machine's does: the
// record holds the moves and the replay follows them, frame for frame and in the music. Without
// them the same replay shows other frames.
TEST(LiveWholeRun, WorkThatMovesTheScheduleIsInTheRecordAndTheReplayFollowsIt) {
  VirtualDesktop desktop(1280, 1024, false);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  RunFiles files(home.path);
  std::vector<std::string> args{"--seed", "2"};
  Environment environment = WithFiles(desktop, home.path, files, args);
  environment[TestWorkVariable] = "400:60,1200:150,2000:400";
  DemoRun run = StartDemo(
      args, environment,
      [&] {
        AwaitWindow(desktop);
        AwaitTheContactBlock(WholeRunBound);
        PressOnTheContactScreen(desktop);
      },
      true);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  RunRecord record = RecordOf(files.record);
  std::int64_t moved = 0;
  for (const ScheduleMove& move : record.moves) moved += move.work;
  EXPECT_GE(record.moves.size(), 3u);
  EXPECT_GE(moved, 610'000'000) << "the added work did not move the schedule";
  EXPECT_EQ(CheckRun(files.record, files.witness, files.played), "");
  std::vector<WitnessLine> lines;
  std::string why;
  ASSERT_TRUE(ReadWitness(files.witness, lines, why)) << why;
  RunRecord unmoved = record;
  unmoved.moves.clear();
  EXPECT_NE(CheckWitness(unmoved, ReplayRecord(unmoved), lines), "")
      << "a replay without the moves passes too";
}

TEST(LiveTestWork, IsAListOfTicksAndMilliseconds) {
  std::optional<std::vector<TestWork>> work = ParseTestWork("900:40,300:5,300:1");
  ASSERT_TRUE(work);
  std::vector<std::pair<std::int64_t, std::int64_t>> items;
  for (const TestWork& w : *work) items.push_back({w.tick, w.nanoseconds});
  EXPECT_EQ(items, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                       {300, 5'000'000}, {300, 1'000'000}, {900, 40'000'000}}));
  for (const char* bad : {"", "300", "300:", ":5", "300:0", "-1:5", "300:5,", "300:5;400:5"}) {
    EXPECT_FALSE(ParseTestWork(bad)) << bad;
  }
}

}  // namespace
