// The capture tool's progress line: on a terminal only, and not with --quiet.
#include <gtest/gtest.h>

#include <string>

#include "support/subprocess.h"

namespace {

TEST(CaptureProgress, ShowsOnATerminalOnly) {
  TempDirectory dir;
  // script passes this to a shell as one command line. It stops short of "-- s" so that --quiet
  // can go in before the "--" and still be the tool's option.
  std::string run = std::string(CAPTURE_TOOL) + " --no-frames " + (dir.path / "out").string();
  // script gives the tool a terminal and copies what it shows to stdout.
  ProcessResult terminal = RunProcess({"script", "-qefc", run + " -- s", "/dev/null"}, dir.path);
  ASSERT_EQ(terminal.status, 0) << terminal.err;
  EXPECT_NE(terminal.out.find("rendering: tick "), std::string::npos) << terminal.out;
  EXPECT_NE(terminal.out.find(" elapsed, "), std::string::npos) << terminal.out;
  ProcessResult quiet =
      RunProcess({"script", "-qefc", run + " --quiet -- s", "/dev/null"}, dir.path);
  EXPECT_EQ(quiet.out.find("rendering"), std::string::npos) << quiet.out;
  ProcessResult pipe =
      RunProcess({CAPTURE_TOOL, "--no-frames", (dir.path / "out").string(), "--", "s"}, dir.path);
  EXPECT_EQ(pipe.err, "");
}

TEST(CaptureProgress, TotalsHoldForAKeyAtAnyTick) {
  TempDirectory dir;
  // The last key is the largest 64-bit tick, where adding anything to it would overflow.
  for (const char* key : {"esc@100", "esc@2950", "esc@9223372036854775807"}) {
    std::string run = std::string(CAPTURE_TOOL) + " --no-frames --key " + key + " " +
                      (dir.path / "out").string() + " -- s";
    ProcessResult terminal = RunProcess({"script", "-qefc", run, "/dev/null"}, dir.path);
    EXPECT_EQ(terminal.status, 0) << key << "\n" << terminal.out;
    // Esc at 100 gives 100 + 180 = 280. The later two share 3080 = 2900 + 180, not 2950 + 180 =
    // 3130, so a late key no longer moves the total.
    std::string total = std::string(key) == "esc@100" ? " of 280" : " of 3080";
    EXPECT_NE(terminal.out.find(total), std::string::npos) << key << "\n" << terminal.out;
  }
}

}  // namespace
