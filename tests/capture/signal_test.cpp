// A signal stops the capture tool promptly through the program's exit path: every tick up to the
// exit that its timeline names has its frame and its music, and ffmpeg stops too, leaving no
// video.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "machine/clock.h"
#include "os/posix/signals.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

// The tick of the timeline's last line, which is its exit.
std::int64_t ExitTick(const fs::path& out) {
  std::vector<std::string> lines = Timeline(out);
  return lines.empty() ? -1 : std::stoll(lines.back());
}

TEST(CaptureSignals, StopTheToolAndFfmpegWithoutAVideo) {
  for (int signal : EndingSignals) {
    TempDirectory dir;
    fs::path video = dir.path / "demo.mp4";
    BackgroundProcess tool(
        {CAPTURE_TOOL, "--no-frames", "--video", video.string(), (dir.path / "out").string()},
        dir.path);
    // Once ffmpeg has frames to encode.
    pid_t ffmpeg = 0;
    for (int i = 0; i < 500 && ffmpeg == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ffmpeg = ChildOf(tool.Pid());
    }
    ASSERT_NE(ffmpeg, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto sent = std::chrono::steady_clock::now();
    kill(tool.Pid(), signal);
    ProcessResult run = tool.Wait();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    EXPECT_EQ(run.status, 128 + signal) << strsignal(signal) << "\n" << run.err;
    EXPECT_LT(seconds, 2.0) << strsignal(signal);
    // ffmpeg has gone, and was waited for.
    EXPECT_EQ(kill(ffmpeg, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path)) {
      EXPECT_EQ(entry.path().extension(), "") << "left behind: " << entry.path();
    }
    EXPECT_NE(ReadText(dir.path / "out" / "timeline.tsv")
                  .find("\texit " + std::to_string(128 + signal) + "\n"),
              std::string::npos)
        << strsignal(signal);
  }
}

TEST(CaptureSignals, EveryTickUpToTheExitHasItsFrameAndItsMusic) {
  // Frames in flight when the signal comes are what a stop could lose: many runs, stopped at
  // moments spread over the graphics scenes.
  for (int run = 0; run < 12; ++run) {
    int signal = run % 2 ? SIGINT : SIGTERM;
    TempDirectory dir;
    fs::path out = dir.path / "out";
    BackgroundProcess tool({CAPTURE_TOOL, "--quiet", out.string()}, dir.path);
    while (!fs::exists(out / "frames" / "000001.png") && kill(tool.Pid(), 0) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40 * run));
    kill(tool.Pid(), signal);
    ASSERT_EQ(tool.Wait().status, 128 + signal) << "run " << run;
    std::int64_t exit = ExitTick(out);
    ASSERT_GT(exit, 0) << "run " << run;
    std::vector<std::int64_t> missing;
    for (std::int64_t tick = 1; tick <= exit; ++tick) {
      char name[32];  // room for any tick, as the compiler checks
      std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(tick));
      if (!fs::exists(out / "frames" / name)) missing.push_back(tick);
    }
    EXPECT_EQ(missing, std::vector<std::int64_t>{}) << "run " << run << ", exit at tick " << exit;
    auto files = std::distance(fs::directory_iterator(out / "frames"), fs::directory_iterator());
    EXPECT_EQ(files, exit) << "run " << run;
    // The music mixed up to the moment of the exit, which falls within the exit's tick.
    Wav wav = ReadWav(out / "audio.wav");
    ASSERT_GT(wav.rate, 0) << "run " << run;
    auto samples = static_cast<std::int64_t>(wav.samples.size());
    EXPECT_GE(samples, TickSample(exit, wav.rate) - 1) << "run " << run << ", tick " << exit;
    EXPECT_LE(samples, TickSample(exit + 1, wav.rate)) << "run " << run << ", tick " << exit;
  }
}

}  // namespace
