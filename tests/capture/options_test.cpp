// The capture tool's command line: GNU-style options, key names, and what is a usage error.
#include "capture/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using Keys = std::multimap<std::int64_t, std::vector<std::uint8_t>>;

// Checks the capture tool's command line at two levels. Most rules are tested by handing argument
// lists straight to ParseOptions, which fills an Options and returns a message only when the line
// is wrong. What a caller sees from outside, namely exit status, which stream the text goes to and
// whether an output directory appears, is tested by running the built tool as a process. A last
// test lists the shared libraries the tool loads.
struct Case {
  std::vector<std::string> args;
  std::string error;  // a part of the message; "" when the line is good
  // Tick to the bytes of the key pressed then. Compared only when error is empty, so the failing
  // rows leave it as {}. Keys on the same tick compare in order: f1@4 must come before f10@4.
  Keys keys;
};

TEST(CaptureOptions, TakeGnuFormsAndKeyNamesAndRejectWhatIsWrong) {
  // A plain key is one byte and an extended one is 0 and a second byte, so f1 and 0:59 both give
  // {0, 59}. Near misses sit just outside a rule: 256 is one more than a byte holds, and 62x62 and
  // 7682x4320 have even sides yet are refused for their size. The seed and --replay clash is given
  // in both orders, since it must be found whichever comes first.
  const std::vector<Case> cases{
      {{"out", "--key", "esc@5"}, "", {{5, {27}}}},
      {{"--key=enter@1", "out", "--key", "space@2"}, "", {{1, {13}}, {2, {32}}}},
      {{"out", "--key=tab@0", "--key=backspace@3"}, "", {{0, {9}}, {3, {8}}}},
      {{"out", "--key", "f1@4", "--key", "f10@4"}, "", {{4, {0, 59}}, {4, {0, 68}}}},
      {{"out", "--key=up@1", "--key=down@1", "--key=left@1", "--key=right@1"},
       "",
       {{1, {0, 72}}, {1, {0, 80}}, {1, {0, 75}}, {1, {0, 77}}}},
      {{"out", "--key", "a@7", "--key", "z@8"}, "", {{7, {97}}, {8, {122}}}},
      {{"out", "--key", "65@9", "--key", "0:59@10"}, "", {{9, {65}}, {10, {0, 59}}}},
      {{"out", "--key", "escape@5"}, "bad key code", {}},
      {{"out", "--key", "256@5"}, "bad key code", {}},
      {{"out", "--key", "0:@5"}, "bad key code", {}},
      {{"out", "--key", "esc"}, "CODE@TICK", {}},
      {{"out", "--key", "esc@-1"}, "bad tick", {}},
      {{""}, "OUTDIR is empty", {}},
      {{}, "no OUTDIR", {}},
      {{"out", "more"}, "more than one OUTDIR", {}},
      {{"out", "--ticks", "5-3"}, "1 <= A <= B", {}},
      {{"out", "--ticks", "0-0"}, "1 <= A <= B", {}},
      {{"out", "--ticks", "7"}, "1 <= A <= B", {}},
      {{"out", "--ticks=1-x"}, "1 <= A <= B", {}},
      {{"out", "--fps", "0"}, "--fps takes", {}},
      {{"out", "--fps", "100000"}, "--fps takes", {}},
      {{"out", "--fps=-5"}, "--fps takes", {}},
      {{"out", "--fps", "29.97"}, "--fps takes", {}},
      {{"out", "--seed", "x"}, "bad --seed", {}},
      {{"out", "--seed"}, "--seed needs a value", {}},
      {{"out", "--video="}, "--video needs a file name", {}},
      {{"out", "--video", "v.avi"}, "--video makes .mp4, .m4v, .mov, .mkv or .webm files", {}},
      {{"out", "--video", "v"}, "--video makes", {}},
      {{"out", "--fps", "30"}, "--fps needs --video", {}},
      {{"out", "--size", "1440x1080"}, "--size needs --video", {}},
      {{"out", "--video", "v.mp4", "--size", "1441x1080"}, "--size takes WxH with even sides", {}},
      {{"out", "--video", "v.mp4", "--size", "1440x1081"}, "--size takes", {}},
      {{"out", "--video", "v.mp4", "--size=1440"}, "--size takes", {}},
      {{"out", "--video", "v.mp4", "--size", "x1080"}, "--size takes", {}},
      {{"out", "--video", "v.mp4", "--size", "1440x"}, "--size takes", {}},
      {{"out", "--video", "v.mp4", "--size", "62x62"}, "--size takes", {}},
      {{"out", "--video", "v.mp4", "--size", "7682x4320"}, "--size takes", {}},
      {{"out", "--video", "v.mp4", "--size", "1440X1080"}, "--size takes", {}},
      {{"out", "--quiet=yes"}, "--quiet takes no value", {}},
      {{"out", "--frames"}, "unknown option --frames", {}},
      {{"out", "-x"}, "unknown option -x", {}},
      {{"out", "--replay", "r", "--seed", "1"}, "--replay takes the seed from the record", {}},
      {{"--seed=1", "--replay=r", "out"}, "--replay takes the seed from the record", {}},
      {{"out", "--replay", "r", "--key", "esc@5"}, "--replay takes the keys from the record", {}},
      {{"out", "--replay", "r", "--", "s"}, "--replay takes the demo's arguments", {}},
      {{"out", "--replay", "r", "--"}, "--replay takes the demo's arguments", {}},
      {{"out", "--replay="}, "--replay needs a file name", {}},
      {{"out", "--record="}, "--record needs a file name", {}},
      {{"out", "--replay"}, "--replay needs a value", {}},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so that keys read from one line cannot show up in the next.
    Options options;
    std::optional<std::string> error = ParseOptions(c.args, options);
    std::string line = testing::PrintToString(c.args);
    if (c.error.empty()) {
      // The message is built only when the check fails, which is when error holds a value to
      // dereference.
      EXPECT_FALSE(error) << line << ": " << *error;
      EXPECT_EQ(options.run.keys, c.keys) << line;
    } else {
      // Stops the whole test when a bad line is accepted, because the next check dereferences
      // error.
      ASSERT_TRUE(error) << line;
      EXPECT_NE(error->find(c.error), std::string::npos) << line << ": " << *error;
    }
  }
}

TEST(CaptureOptions, ReadValuesAndTheDemoArguments) {
  Options options;
  // Both ways of giving a value, flags, and OUTDIR after the options in one line. A failed parse
  // ends the test here, before any field is read.
  ASSERT_FALSE(
      ParseOptions({"--seed=7", "--ticks", "3-9", "--video", "v.mkv", "--fps=60",
                    "--size=2880x2160", "--no-frames", "--quiet", "out", "--", "s", "--seed"},
                   options));
  EXPECT_EQ(options.videoWidth, 2880);
  EXPECT_EQ(options.videoHeight, 2160);
  EXPECT_EQ(options.run.seed, 7u);
  EXPECT_EQ(options.firstTick, 3);
  EXPECT_EQ(options.lastTick, 9);
  EXPECT_EQ(options.video, "v.mkv");
  EXPECT_EQ(options.fps, 60);
  EXPECT_FALSE(options.frames);
  EXPECT_TRUE(options.quiet);
  EXPECT_EQ(options.out, "out");
  // What follows -- is joined with spaces and not parsed: the second --seed has no value, yet it
  // is no error and the seed stays 7.
  EXPECT_EQ(options.tail, "s --seed");
}

TEST(CaptureOptions, HelpAndVersionAnswerAndAUsageErrorIsStatus2) {
  for (const char* help : {"-h", "--help"}) {
    ProcessResult run = RunProcess({CAPTURE_TOOL, help}, "/");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("--key CODE@TICK"), std::string::npos) << run.out;
  }
  ProcessResult version = RunProcess({CAPTURE_TOOL, "--version"}, "/");
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check.
  EXPECT_EQ(version.out.rfind("quimbarone-capture ", 0), 0u) << version.out;
  ProcessResult wrong = RunProcess({CAPTURE_TOOL, "--ticks", "5-3", "out"}, "/");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("--ticks"), std::string::npos) << wrong.err;
  // The complaint goes to stderr alone, leaving stdout empty for whoever reads it.
  EXPECT_TRUE(wrong.out.empty());
}

TEST(CaptureOptions, AVideoThatCannotBeWrittenIsAUsageErrorBeforeAnythingRuns) {
  TempDirectory dir;
  // Its extension is an accepted one, so only its being a directory can get it refused.
  fs::create_directories(dir.path / "folder.mkv");
  for (const auto& [video, message] : std::vector<std::pair<std::string, std::string>>{
           {"folder.mkv", "--video takes a file, and folder.mkv is a directory"},
           {"missing/v.mp4", "--video missing/v.mp4: there is no directory missing"},
           {"v.avi", "--video makes .mp4, .m4v, .mov, .mkv or .webm files: v.avi"}}) {
    // Run inside the temporary directory, so the relative video names and out resolve there.
    ProcessResult run = RunProcess({CAPTURE_TOOL, "--video", video, "out"}, dir.path);
    EXPECT_EQ(run.status, 2) << video;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    // No out directory shows that the refusal came before any output was made.
    EXPECT_FALSE(fs::exists(dir.path / "out")) << video;
  }
}

// Asked of the program's own loader, which lists what it loads and runs nothing; the
// machine's ldd knows only the machine's programs.
TEST(CaptureTool, LinksNoDisplayOrSoundLibrary) {
  ProcessResult libraries =
      BackgroundProcess({CAPTURE_TOOL}, "/", {"LD_TRACE_LOADED_OBJECTS=1"}).Wait();
  ASSERT_EQ(libraries.status, 0) << libraries.err;
  // What it does link, so that a list that says nothing cannot pass.
  for (const char* library : {"libpng16.so", "libxmp.so", "libc.so"}) {
    EXPECT_NE(libraries.out.find(library), std::string::npos) << libraries.out;
  }
  // Bare name beginnings, without .so or a version, so that libSDL also finds a name such as
  // libSDL2-2.0.so.0.
  for (const char* library : {"libSDL", "libX11", "libxcb", "libasound", "libpulse"}) {
    EXPECT_EQ(libraries.out.find(library), std::string::npos) << libraries.out;
  }
}

}  // namespace
