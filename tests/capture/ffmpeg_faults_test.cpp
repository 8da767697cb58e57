// When ffmpeg fails the capture tool: one that stops taking the run ends it within the bound,
// one that quits or meets a full disk ends it at once, each with ffmpeg's last message, and one
// that only talks and is slow does not fail it; and
// ffmpeg, with all it started, never outlives the tool, whose next run removes what a killed one
// left, but nothing a running one writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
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
  // The returned PATH holds only dir/bin, so the tool can find no other ffmpeg. The script
  // therefore sets its own PATH first, or it would not find head and sleep. Its $$ stays right
  // when body ends in exec, because exec keeps the pid.
  fs::create_directories(dir / "bin");
  fs::path script = dir / "bin" / "ffmpeg";
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before anything can run it.
  std::ofstream(script) << "#!/bin/sh\nPATH=/usr/bin:/bin\necho $$ > '" << (dir / "pid").string()
                        << "'\n"
                        << body << "\n";
  fs::permissions(script, fs::perms::owner_all);
  return "PATH=" + (dir / "bin").string();
}

// Waits until done says so, looking every 10 ms: true once it has, false when it has not after
// a minute, a way out rather than a measure, as under emulation on a busy machine a program's
// first steps can take many seconds.
bool Await(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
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
  return Await([&] { return Ended(pid); });
}

// Whether no process of the group is left, a zombie counting as gone.
bool GroupGone(pid_t group) {
  return Await([&] {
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
    return !found;
  });
}

// The pid that a stand-in noted in file, once it has.
pid_t AwaitPid(const fs::path& file) {
  Await([&] { return !ReadText(file).empty(); });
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
  Await([&] { return Temporaries(dir).size() >= count; });
  return Temporaries(dir);
}

// How long a run may take at most: a way out for a tool that never ends, not a measure. Under
// emulation on a busy machine a run's first second of frames can take many.
constexpr seconds RunBound = FfmpegPatience + seconds(150);

TEST(CaptureFfmpegFaults, AnFfmpegThatStopsOrQuitsEndsTheRunWithItsLastMessage) {
  struct Case {
    std::string what, message, then;
    std::string reason;                        // ours, which tells a quit from a stall
    std::vector<std::string> more{"--", "s"};  // a silent run, else
  };
  // The stand-in reads a little, then goes on as then says, where say writes the message. What
  // it says is no failure in itself: only its end, or a stall as long as FfmpegPatience.
  const std::vector<Case> cases{
      {"stops reading without a word", "", "exec sleep 600", "ffmpeg took no frames for 30 s"},
      {"stops reading after an error", "Could not write header", "say; exec sleep 600",
       "ffmpeg took no frames for 30 s"},
      {"quits", "No space left on device", "say; exit 1", "ffmpeg stopped taking frames"},
      {"takes all, then stops writing after an error",
       "Error writing trailer",
       "cat >/dev/null; say; exec sleep 600",
       "ffmpeg wrote nothing to the video for 30 s",
       {"--ticks", "1-20", "--", "s"}},
      {"takes all, then quits after an error",
       "Error writing trailer",
       "cat >/dev/null; say; exit 1",
       "ffmpeg failed with status 1",
       {"--ticks", "1-20", "--", "s"}},
      // Its child holds its standard error open until the input ends.
      {"reads the frames in a child, never the sound",
       "Waiting for the sound",
       "say; cat >/dev/null",
       "ffmpeg took no sound for 30 s",
       {}}};
  // Side by side, as the stalls each take FfmpegPatience.
  struct Run {
    TempDirectory dir;
    std::unique_ptr<BackgroundProcess> tool;
  };
  std::vector<std::unique_ptr<Run>> runs;
  for (const Case& c : cases) {
    auto run = std::make_unique<Run>();
    std::vector<std::string> args{CAPTURE_TOOL, "--no-frames", "--video",
                                  (run->dir.path / "v.mp4").string(),
                                  (run->dir.path / "out").string()};
    args.insert(args.end(), c.more.begin(), c.more.end());
    std::string say = "say() { echo '" + c.message + "' >&2; }\n";
    run->tool = std::make_unique<BackgroundProcess>(
        args, run->dir.path,
        std::vector<std::string>{
            StandIn(run->dir.path, say + "head -c 100000 >/dev/null\n" + c.then)});
    runs.push_back(std::move(run));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const fs::path& dir = runs[i]->dir.path;
    fs::path video = dir / "v.mp4";
    ProcessResult run = runs[i]->tool->Wait(RunBound);
    EXPECT_EQ(run.status, 1) << c.what << "\n" << run.err;
    std::string line = "cannot make " + video.string() + ": " + c.reason +
                       (c.message.empty() ? "" : ": ffmpeg: " + c.message) + "\n";
    EXPECT_NE(run.err.find(line), std::string::npos) << c.what << "\n" << run.err;
    pid_t ffmpeg = std::stoi(ReadText(dir / "pid"));
    EXPECT_TRUE(Gone(ffmpeg)) << c.what;
    EXPECT_TRUE(GroupGone(ffmpeg)) << c.what;
    EXPECT_FALSE(fs::exists(video)) << c.what;
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{}) << c.what;
  }
}

// An ffmpeg that talks, then takes seconds over its input and over its end, as one at a large
// size does: a healthy encode at any speed makes the video, with sound and without.
TEST(CaptureFfmpegFaults, AnFfmpegThatTalksAndIsSlowMakesTheVideo) {
  const std::string body =
      "for last; do :; done\n"
      "echo 'note: a word on the way' >&2\n"
      // The sound, where there is any, waits as the frames do.
      "case \"$*\" in *pipe:3*) { sleep 3; cat >/dev/null; } <&3 & ;; esac\n"
      "head -c 100000 >/dev/null; sleep 3; cat >/dev/null; wait\n"
      "sleep 3; echo made > \"${last#file:}\"\n";
  for (const std::vector<std::string>& more :
       {std::vector<std::string>{"--", "s"}, std::vector<std::string>{}}) {
    TempDirectory dir;
    fs::path video = dir.path / "v.mp4";
    std::vector<std::string> args{CAPTURE_TOOL,
                                  "--no-frames",
                                  "--ticks",
                                  "1-20",
                                  "--video",
                                  video.string(),
                                  (dir.path / "out").string()};
    args.insert(args.end(), more.begin(), more.end());
    BackgroundProcess tool(args, dir.path, {StandIn(dir.path, body)});
    ProcessResult run = tool.Wait(RunBound);
    EXPECT_EQ(run.status, 0) << more.size() << "\n" << run.err;
    EXPECT_EQ(ReadText(video), "made\n") << more.size();
    EXPECT_EQ(Temporaries(dir.path), std::vector<std::string>{}) << more.size();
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
    ASSERT_TRUE(Await([&] { return ChildOf(wrapper) != 0; })) << wrapped;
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

// ffmpeg quits on a full disk where the frames are its only input, which ends the run at once.
// With the sound as well it may instead stop taking both, which only the bound tells from a slow
// encode. Either way its own line says why.
TEST(CaptureFfmpegFaults, AFullDiskEndsTheRunWithFfmpegsError) {
  struct Case {
    std::vector<std::string> more;
    std::string reason;  // "" where a quit and a stall may each end it
  };
  const std::vector<Case> cases{{{"--", "s"}, "ffmpeg stopped taking frames"}, {{}, ""}};
  struct Run {
    TempDirectory dir;
    std::unique_ptr<BackgroundProcess> tool;
  };
  std::vector<std::unique_ptr<Run>> runs;
  for (const Case& c : cases) {
    auto run = std::make_unique<Run>();
    fs::create_directory(run->dir.path / "full");
    std::vector<std::string> args = OnTmpfs(run->dir.path / "full", "1m");
    args.insert(args.end(),
                {CAPTURE_TOOL, "--quiet", "--no-frames", "--video",
                 (run->dir.path / "full" / "v.mp4").string(), (run->dir.path / "out").string()});
    args.insert(args.end(), c.more.begin(), c.more.end());
    run->tool = std::make_unique<BackgroundProcess>(args, run->dir.path);
    runs.push_back(std::move(run));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string& reason = cases[i].reason;
    fs::path video = runs[i]->dir.path / "full" / "v.mp4";
    ProcessResult run = runs[i]->tool->Wait(RunBound);
    ASSERT_NE(run.status, 99) << "no tmpfs could be mounted here: " << run.err;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot make " + video.string() + ": " + reason), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("No space left on device\n"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("left:\n"), std::string::npos) << run.out;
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
    // The file is there before the stand-in has written its pid into it.
    pid_t ffmpeg = AwaitPid(dir.path / "killed" / "pid");
    ASSERT_NE(ffmpeg, 0);
    kill(killed.Pid(), SIGKILL);
    killed.Wait();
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
