// When ffmpeg fails the capture tool: one that stops taking the run ends it within the bound,
// one that quits or meets a full disk ends it at once, each with ffmpeg's last message; and
// ffmpeg, with all it started, never outlives the tool, whose next run removes what a killed one
// left, but nothing a running one writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// Whether no process of the group is left, a zombie counting as gone.
bool GroupGone(pid_t group) {
  for (int i = 0; i < 200; ++i) {
    bool found = false;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
      std::string stat = ReadText(entry.path() / "stat");
      std::size_t name = stat.rfind(')');
      if (name == std::string::npos) continue;
      std::istringstream fields(stat.substr(name + 1));
      char state = 0;
      pid_t parent = 0, inGroup = 0;
      fields >> state >> parent >> inGroup;
      found = found || (inGroup == group && state != 'Z');
    }
    if (!found) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The pid that a stand-in noted in file, once it has.
pid_t AwaitPid(const fs::path& file) {
  for (int i = 0; i < 1000 && ReadText(file).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string pid = ReadText(file);
  return pid.empty() ? 0 : std::stoi(pid);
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
    std::string reason;                        // ours
    std::vector<std::string> more{"--", "s"};  // a silent run, else
  };
  // The stand-in reads a little, then goes on as then says, where say writes the message.
  for (const Case& c :
       std::vector<Case>{{"stops reading without a word", "", "exec sleep 600",
                          FfmpegPatience + seconds(15), "ffmpeg took no frames for 30 s"},
                         // What it says at its level of messages is an error that it stops on.
                         {"stops reading after an error", "Could not write header",
                          "say; exec sleep 600", seconds(15), "ffmpeg stopped taking frames"},
                         {"quits", "No space left on device", "say; exit 1", seconds(15),
                          "ffmpeg stopped taking frames"},
                         {"takes all, then stops writing after an error",
                          "Error writing trailer",
                          "cat >/dev/null; say; exec sleep 600",
                          seconds(15),
                          "ffmpeg stopped writing the video",
                          {"--ticks", "1-20", "--", "s"}},
                         // Its child holds its standard error open until the input ends.
                         {"reads the frames in a child, never the sound",
                          "Waiting for the sound",
                          "say; cat >/dev/null",
                          seconds(15),
                          "ffmpeg stopped taking sound",
                          {}}}) {
    TempDirectory dir;
    fs::path video = dir.path / "v.mp4";
    std::vector<std::string> args{CAPTURE_TOOL, "--no-frames", "--video", video.string(),
                                  (dir.path / "out").string()};
    args.insert(args.end(), c.more.begin(), c.more.end());
    std::string say = "say() { echo '" + c.message + "' >&2; }\n";
    BackgroundProcess tool(args, dir.path,
                           {StandIn(dir.path, say + "head -c 100000 >/dev/null\n" + c.then)});
    ProcessResult run = tool.Wait(c.within);
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.err;
    std::string line = "cannot make " + video.string() + ": " + c.reason +
                       (c.message.empty() ? "" : ": ffmpeg: " + c.message) + "\n";
    EXPECT_NE(run.err.find(line), std::string::npos) << c.what << "\n" << run.err;
    pid_t ffmpeg = std::stoi(ReadText(dir.path / "pid"));
    EXPECT_TRUE(Gone(ffmpeg)) << c.what;
    EXPECT_TRUE(GroupGone(ffmpeg)) << c.what;
    EXPECT_FALSE(fs::exists(video)) << c.what;
    EXPECT_EQ(Temporaries(dir.path), std::vector<std::string>{}) << c.what;
  }
}

// A wrapper that starts ffmpeg rather than becoming it: a signal ends the tool promptly with its
// status, the wrapper's child with it, and nothing is left.
TEST(CaptureFfmpegFaults, ASignalEndsAWrappedFfmpegAndAllItStarted) {
  for (const std::string wrapped : {"ffmpeg \"$@\"", "sleep 600"}) {
    TempDirectory dir;
    fs::path video = dir.path / "v.mp4";
    BackgroundProcess tool(
        {CAPTURE_TOOL, "--no-frames", "--video", video.string(), (dir.path / "out").string()},
        dir.path, {StandIn(dir.path, wrapped)});
    pid_t wrapper = AwaitPid(dir.path / "pid");
    ASSERT_NE(wrapper, 0) << wrapped;
    for (int i = 0; i < 500 && ChildOf(wrapper) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(ChildOf(wrapper), 0) << wrapped;
    std::this_thread::sleep_for(seconds(2));
    auto sent = std::chrono::steady_clock::now();
    kill(tool.Pid(), SIGTERM);
    ProcessResult run = tool.Wait(seconds(30));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    EXPECT_EQ(run.status, 128 + SIGTERM) << wrapped << "\n" << run.err;
    EXPECT_LT(took, 2.0) << wrapped;
    bool gone = GroupGone(wrapper);
    EXPECT_TRUE(gone) << wrapped << ": the wrapper's child outlived the tool";
    if (!gone) kill(-wrapper, SIGKILL);
    EXPECT_FALSE(fs::exists(video)) << wrapped;
    EXPECT_EQ(Temporaries(dir.path), std::vector<std::string>{}) << wrapped;
  }
}

// A command prefix that runs the rest in a mount namespace of its own, with folder a tmpfs of
// the given size; "left:" and what the tmpfs holds after the run follow the run's output.
std::vector<std::string> OnTmpfs(const fs::path& folder, const std::string& size) {
  // Root mounts in a namespace of its own; anyone else where user namespaces are allowed.
  TempDirectory probe;
  std::vector<std::string> unshare{"unshare", "-m"};
  if (RunProcess({"unshare", "-m", "mount", "-t", "tmpfs", "tmpfs", probe.path.string()}, "/")
          .status != 0) {
    unshare = {"unshare", "-r", "-m"};
  }
  unshare.insert(unshare.end(),
                 {"sh", "-c",
                  "mount -t tmpfs -o size=\"$1\" tmpfs \"$2\" || exit 99; dir=$2; shift 2; "
                  "\"$@\"; status=$?; echo left: $(ls -A \"$dir\"); exit $status",
                  "sh", size, folder.string()});
  return unshare;
}

TEST(CaptureFfmpegFaults, AFullDiskEndsTheRunAtOnceWithFfmpegsError) {
  TempDirectory dir;
  fs::create_directory(dir.path / "full");
  fs::path video = dir.path / "full" / "v.mp4";
  std::vector<std::string> args = OnTmpfs(dir.path / "full", "1m");
  args.insert(args.end(), {CAPTURE_TOOL, "--quiet", "--no-frames", "--video", video.string(),
                           (dir.path / "out").string()});
  BackgroundProcess tool(args, dir.path);
  // Well within the bound for an ffmpeg that takes nothing.
  ProcessResult run = tool.Wait(FfmpegPatience - seconds(10));
  ASSERT_NE(run.status, 99) << "no tmpfs could be mounted here: " << run.err;
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("cannot make " + video.string() + ": ffmpeg stopped taking "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("No space left on device\n"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("left:\n"), std::string::npos) << run.out;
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
