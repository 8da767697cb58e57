// The whole demo on the capture tool, frames off, with a fixed seed: which scenes play, in which
// order, for how many ticks, and how keys end it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "capture/progress.h"
#include "demo/scenes.h"
#include "machine/clock.h"

namespace {

struct Event {
  long tick;
  std::string name;
  bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) {
  return out << e.tick << " " << e.name;
}

struct CaptureRun {
  int status;
  std::vector<Event> timeline;
};

// Runs the capture tool with these options and reads its timeline.
CaptureRun Capture(std::vector<std::string> options) {
  std::filesystem::path out = std::filesystem::temp_directory_path() /
                              ("quimbarone-end-to-end-" + std::to_string(getpid()));
  std::filesystem::remove_all(out);
  std::vector<std::string> arguments{CAPTURE_TOOL, "--no-frames", "--seed", "1"};
  std::size_t tail = options.size();
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i] == "--") tail = i;
  }
  arguments.insert(arguments.end(), options.begin(), options.begin() + tail);
  arguments.push_back(out.string());
  arguments.insert(arguments.end(), options.begin() + tail, options.end());
  pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout)) _exit(101);
    execv(argv[0], argv.data());
    _exit(102);
  }
  int status = 0;
  waitpid(child, &status, 0);
  CaptureRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, {}};
  std::ifstream timeline(out / "timeline.tsv");
  long tick = 0;
  long milliseconds = 0;
  std::string name;
  while (timeline >> tick >> milliseconds && std::getline(timeline >> std::ws, name)) {
    run.timeline.push_back({tick, name});
  }
  std::filesystem::remove_all(out);
  return run;
}

const std::vector<std::string> Scenes = [] {
  std::vector<std::string> names;
  for (const Scene& scene : SceneTable) names.emplace_back(scene.name);
  return names;
}();

// The tick at which the scene started, -1 if it never did.
long SceneStart(const CaptureRun& run, const std::string& scene) {
  for (const Event& e : run.timeline) {
    if (e.name == "scene " + scene) return e.tick;
  }
  return -1;
}

// The ticks that pass in a pause of that many milliseconds begun at a tick.
constexpr long PauseTicks(long milliseconds) {
  long ticks = 0;
  while (TickNanoseconds(ticks + 1) <= milliseconds * 1'000'000) ++ticks;
  return ticks;
}

// Ticks from each scene's start to the next one's (to the text mode for the finale), when no key
// is pressed. A frame shown with a retrace wait takes one tick, plus the ticks that pass in a
// pause before its wait; a copy to the Screen right after another waits one tick more.
long SlideTicks(int from, int to) {
  long ticks = 0;
  for (int frame = from; frame <= to; ++frame) ticks += 1 + PauseTicks(frame / 2);
  return ticks;
}

long NegativeFadeTicks() {
  long ticks = 0;
  for (int k = 0; k <= 63; ++k) ticks += 1 + PauseTicks(75 - k);
  return ticks;
}

const std::map<std::string, long> SceneTicks{
    // The transition frame's copy waits for the tick that shows the title's last frame; the
    // fade-in; the slide out, whose first copy follows the fade-in's last at once; the slide back.
    {"picture-slide", 1 + 31 + 1 + SlideTicks(0, 100) + SlideTicks(18, 100)},
    // The settle frames; the redraw's copy right after the last of them; the fade to true
    // colours, whose 5 ms pauses end before their tick; the fade to negative.
    {"settle", 21 + 1 + 64 + NegativeFadeTicks()},
    // 250 frames shown and the 251st composed and waited for.
    {"ripple", 251},
    {"sweep", 131 + PauseTicks(1000)},
    {"growth", 441},
    // 152 frames, one a tick, without a wait before the first.
    {"wipes", 152 - 1},
    // The first copy waits for the tick showing the last wipe; 341 walk frames, the pause, and
    // the zoom's 66 frames, its first copied at once after the pause; the text mode follows the
    // last copy.
    {"finale", 1 + (341 - 1) + PauseTicks(1000) + (66 - 1)},
};

void ExpectTheWholeRun(const CaptureRun& run) {
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.timeline.size(), Scenes.size() + 2);
  for (std::size_t i = 0; i < Scenes.size(); ++i) {
    EXPECT_EQ(run.timeline[i].name, "scene " + Scenes[i]);
  }
  EXPECT_EQ(run.timeline[Scenes.size()].name, "text-mode");
  EXPECT_EQ(run.timeline.back().name, "exit 0");
  EXPECT_EQ(run.timeline[0].tick, 0);
  // The title runs 583 + r frames, r = Random(25) drawn at its start.
  long title = run.timeline[1].tick;
  EXPECT_GE(title, 583);
  EXPECT_LE(title, 583 + 24);
  for (std::size_t i = 1; i < Scenes.size(); ++i) {
    auto ticks = SceneTicks.find(Scenes[i]);
    ASSERT_NE(ticks, SceneTicks.end()) << "SceneTicks has no span for the scene " << Scenes[i];
    EXPECT_EQ(run.timeline[i + 1].tick - run.timeline[i].tick, ticks->second) << Scenes[i];
  }
}

TEST(EndToEnd, EveryScenePlaysInOrderForTheTicksItsFramesAndPausesTake) {
  CaptureRun run = Capture({});
  ExpectTheWholeRun(run);
  // The progress line's estimate is a length the run can have, whatever the title drew.
  long drawn = run.timeline[1].tick - 583;
  long fixed = run.timeline.back().tick - drawn;
  EXPECT_GE(WholeRunTicks, fixed);
  EXPECT_LE(WholeRunTicks, fixed + 24);
}

TEST(EndToEnd, WithoutMusicTheRunIsTheSame) {
  CaptureRun silent = Capture({"--", "s"});
  ExpectTheWholeRun(silent);
  EXPECT_EQ(silent.timeline, Capture({}).timeline);
}

// The run up to the end screen's switch to text mode, and how it ended.
void ExpectEscAt(const CaptureRun& run, long tick, const std::string& scene) {
  EXPECT_EQ(run.status, 0);
  ASSERT_GE(run.timeline.size(), 3u);
  std::size_t textMode = run.timeline.size() - 2;
  EXPECT_EQ(run.timeline[textMode - 1].name, "scene " + scene);
  EXPECT_EQ(run.timeline[textMode], (Event{tick, "text-mode"}));
  EXPECT_EQ(run.timeline.back().name, "exit 0");
}

TEST(EndToEnd, EscAtTheFirstTickEndsTheDemoThere) {
  CaptureRun run = Capture({"--key", "27@1"});
  ExpectEscAt(run, 1, "fire-title");
  EXPECT_EQ(run.timeline.size(), 3u);
}

// Esc ten ticks into a scene that waits for the retrace every frame: read at that tick, it ends
// the demo at once.
class EscInAPacedScene : public testing::TestWithParam<std::string> {};

TEST_P(EscInAPacedScene, EndsTheDemoAtThatTick) {
  long tick = SceneStart(Capture({}), GetParam()) + 10;
  ExpectEscAt(Capture({"--key", "27@" + std::to_string(tick)}), tick, GetParam());
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, EscInAPacedScene,
                         testing::Values("fire-title", "picture-slide", "settle", "ripple", "sweep",
                                         "growth"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '-');
                           return name;
                         });

TEST(EndToEnd, EscDuringTheWipesOrTheFinaleChangesNothing) {
  CaptureRun plain = Capture({});
  for (const char* scene : {"wipes", "finale"}) {
    long tick = SceneStart(plain, scene) + 50;
    CaptureRun run = Capture({"--key", "27@" + std::to_string(tick)});
    EXPECT_EQ(run.status, 0) << scene;
    EXPECT_EQ(run.timeline, plain.timeline) << scene;
  }
}

}  // namespace
