// A failure while the capture tool writes leaves through the program's one exit path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

TEST(CaptureExitPath, AFrameThatCannotBeWrittenEndsTheRunWithStatus1AndAnExitLine) {
  TempDirectory out;
  // A directory where the third frame's file should go.
  fs::create_directories(out.path / "frames" / "000003.png");
  ProcessResult run =
      RunProcess({CAPTURE_TOOL, "--ticks", "1-5", out.path.string(), "--", "s"}, out.path);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("000003.png"), std::string::npos) << run.err;
  std::string timeline = ReadText(out.path / "timeline.tsv");
  EXPECT_NE(timeline.find("\texit 1\n"), std::string::npos) << timeline;
}

}  // namespace
