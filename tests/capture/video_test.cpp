// The capture tool's --video: ffmpeg makes it from the run's frames and music.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  return RunProcess({"sh", "-c", "command -v \"$1\"", "sh", program}, "/").status == 0;
}

TEST(CaptureVideo, HoldsTheRunsFramesAt960x720AndItsMusic) {
  if (!OnPath("ffmpeg") || !OnPath("ffprobe")) GTEST_SKIP() << "ffmpeg is not on PATH";
  struct Case {
    std::vector<std::string> options;
    std::string rate;
    bool audio;
    double seconds;  // the run's ticks
  };
  // The second run is shorter and goes to the same OUTDIR: the first run's later frames stay out.
  TempDirectory out;
  for (const Case& c : std::vector<Case>{
           {{"--key", "27@40"}, "125875/1796", true, 219 / 70.086},
           {{"--key", "27@1", "--fps", "60", "--", "s"}, "60/1", false, 180 / 70.086}}) {
    fs::path video = out.path / "demo.mp4";
    std::vector<std::string> args{CAPTURE_TOOL, "--video", video.string(),
                                  (out.path / "capture").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProcessResult capture = RunProcess(args, fs::current_path());
    ASSERT_EQ(capture.status, 0) << capture.err;
    ProcessResult probe = RunProcess({"ffprobe", "-v", "error", "-show_entries",
                                      "stream=codec_type,width,height,r_frame_rate:format=duration",
                                      "-of", "compact", video.string()},
                                     "/");
    EXPECT_NE(probe.out.find("codec_type=video|width=960|height=720|r_frame_rate=" + c.rate),
              std::string::npos)
        << probe.out;
    EXPECT_EQ(probe.out.find("codec_type=audio") != std::string::npos, c.audio) << probe.out;
    std::size_t at = probe.out.find("format|duration=");
    ASSERT_NE(at, std::string::npos) << probe.out;
    EXPECT_NEAR(std::stod(probe.out.substr(at + 16)), c.seconds, 0.03) << probe.out;
  }
}

}  // namespace
