// When ffmpeg fails the capture tool: one that stops taking the run ends it within the bound,
// one that quits ends it at once, each with ffmpeg's last message; and ffmpeg never outlives
// the tool, whose next run removes what a killed one left, but nothing a running one writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/video.h"
#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

// An ffmpeg on PATH=dir/bin that notes its pid in dir/pid and then runs body.
std::string StandIn(const fs::path& dir, const std::string& body) {
  fs::create_directories(dir / "bin");
  fs::path script = dir / "bin" / "ffmpeg";
  std::ofstream(script) << "#!/bin/sh\nPATH=/usr/bin:/bin\necho $$ > '" << (dir / "pid").string()
                        << "'\n"
                        << body << "\n";
  fs::permissions(script, fs::perms::owner_all);
  return "PATH=" + (dir / "bin").string();
}

// Whether pid has ended: no such process, or a zombie (its state, after the parenthesized name
// in /proc/PID/stat, is Z), which an init that is slow to reap orphans may keep for a while.
bool Ended(pid_t pid) {
  if (kill(pid, 0) != 0 && errno == ESRCH) return true;
  std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  std::size_t name = stat.rfind(')');
  return name != std::string::npos && stat.compare(name, 3, ") Z") == 0;
}

bool Gone(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    if (Ended(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The video's temporary files in dir.
std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.rfind(".v-", 0) == 0) names.push_back(name);
  }
  return names;
}

std::vector<std::string> AwaitTemporaries(const fs::path& dir, std::size_t count) {
  for (int i = 0; i < 1000 && Temporaries(dir).size() < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Temporaries(dir);
}

TEST(CaptureFfmpegFaults, AnFfmpegThatStopsOrQuitsEndsTheRunWithItsLastMessage) {
  struct Case {
    std::string what, message, then;
    seconds within;
    std::string reason;  // ours
  };
  for (const Case& c : std::vector<Case>{
           {"stops reading and waits", "Could not write header", "exec sleep 600",
            FfmpegPatience + seconds(15), "took no frames for 30 s"},
           {"quits", "No space left on device", "exit 1", seconds(15), "ffmpeg stopped taking"}}) {
    TempDirectory dir;
    fs::path video = dir.path / "v.mp4";
    BackgroundProcess tool(
        {CAPTURE_TOOL, "--no-frames", "--video", video.string(), (dir.path / "out").string(), "--",
         "s"},
        dir.path,
        {StandIn(dir.path, "head -c 100000 >/dev/null\necho '" + c.message + "' >&2\n" + c.then)});
    ProcessResult run = tool.Wait(c.within);
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find("cannot make " + video.string() + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find("ffmpeg: " + c.message + "\n"), std::string::npos) << run.err;
    pid_t ffmpeg = std::stoi(ReadText(dir.path / "pid"));
    EXPECT_TRUE(Gone(ffmpeg)) << c.what;
    EXPECT_FALSE(fs::exists(video)) << c.what;
    EXPECT_EQ(Temporaries(dir.path), std::vector<std::string>{}) << c.what;
  }
}

TEST(CaptureFfmpegFaults, FfmpegDiesWithAKilledToolAndTheNextRunRemovesWhatWasLeft) {
  TempDirectory dir;
  fs::path video = dir.path / "v.mp4";
  auto capture = [&](const char* out, std::vector<std::string> more) {
    std::vector<std::string> args{CAPTURE_TOOL, "--no-frames", "--video", video.string(),
                                  (dir.path / out).string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // A run that still writes, its ffmpeg taking nothing.
  BackgroundProcess running(capture("c", {}), dir.path,
                            {StandIn(dir.path / "stand-in", "exec sleep 600")});
  std::vector<std::string> written = AwaitTemporaries(dir.path, 1);
  ASSERT_EQ(written.size(), 1u);
  // One killed while its ffmpeg still runs.
  {
    BackgroundProcess killed(capture("a", {}), dir.path,
                             {StandIn(dir.path / "killed", "exec sleep 600")});
    ASSERT_EQ(AwaitTemporaries(dir.path, 2).size(), 2u);
    for (int i = 0; i < 500 && !fs::exists(dir.path / "killed" / "pid"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(killed.Pid(), SIGKILL);
    killed.Wait();
    pid_t ffmpeg = std::stoi(ReadText(dir.path / "killed" / "pid"));
    EXPECT_TRUE(Gone(ffmpeg)) << "ffmpeg outlived the tool";
    kill(ffmpeg, SIGKILL);
  }
  std::vector<std::string> left = Temporaries(dir.path);
  ASSERT_EQ(left.size(), 2u);
  std::erase(left, written[0]);

  ProcessResult next = RunProcess(capture("b", {"--ticks", "1-5", "--", "s"}), dir.path);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.err.find("removed " + left[0] + ", left by an earlier run"), std::string::npos)
      << next.err;
  EXPECT_TRUE(fs::exists(video));
  EXPECT_EQ(Temporaries(dir.path), written);
  kill(running.Pid(), SIGTERM);
  EXPECT_EQ(running.Wait().status, 128 + SIGTERM);
  EXPECT_EQ(Temporaries(dir.path), std::vector<std::string>{});
}

}  // namespace
