/*
 * Tests when music is played and how the file "$$$" behaves on the way to the player. The switch
 * is tested by calling StartMusic here; the file cases run the capture tool as a process of its
 * own, in a directory prepared for the case. Capture gathers its status, messages, timeline and
 * loudness, and ExpectFatal checks a run that stopped early. The directory's contents afterwards
 * show whether anything was left behind. The file cases rely on Linux features such as sysfs,
 * flock and mount namespaces.
 */
#include "setup/music.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/module_mixer.h"
#include "machine/command_line.h"
#include "machine/player.h"
#include "support/subprocess.h"
#include "support/tune.h"
#include "support/virtual_machine.h"

namespace {

namespace fs = std::filesystem;

TEST(MusicSwitch, OnlyAFirstParameterOfExactlySTurnsTheMusicOff) {
  struct Case {
    std::string tail;
    int enabled;
  };
  // Bytes up to the space, NUL included, separate parameters; 0x7f, 0xe9 and the comma belong to
  // them. As a signed char 0xe9 is negative, so a signed comparison would wrongly take it for a
  // separator. The NUL case needs the explicit length 2, or the string would end before it.
  const std::vector<Case> cases{
      {"", 1},          {"s", 0},
      {"S", 1},         {"/s", 1},
      {"-s", 1},        {"ss", 1},
      {"x s", 1},       {"s x", 0},
      {"  s  ", 0},     {"\ts", 0},
      {"s\tx", 0},      {"x\ts", 1},
      {"\x01s\x1f", 0}, {std::string("\0s", 2), 0},
      {"s\x7f", 1},     {"\xe9s", 1},
      {"s,x", 1},       {"\r\ns\r\n", 0},
      {" ", 1},
  };
  for (const Case& c : cases) {
    VirtualMachine machine;
    SetCommandTail(c.tail);
    StartMusic();
    EXPECT_EQ(MusicEnabled, c.enabled) << "tail \"" << c.tail << "\"";
    EXPECT_EQ(PlaybackRate(), c.enabled ? 14000 : 0) << "tail \"" << c.tail << "\"";
    // symlink_status looks at the name itself, so even a dangling link would count as present. The
    // file must be gone by the time StartMusic returns.
    EXPECT_FALSE(fs::exists(fs::symlink_status("$$$"))) << "tail \"" << c.tail << "\"";
    StopPlayback();
  }
}

struct CaptureRun {
  ProcessResult process;
  std::vector<std::string> timeline;
  bool audio = false;
  double audioRms = 0;
};

// The capture tool with Esc at tick 1, in the given current directory; prefix wraps it (e.g. in
// a mount namespace).
CaptureRun Capture(const fs::path& directory, const std::vector<std::string>& tail = {},
                   const std::vector<std::string>& prefix = {}) {
  TempDirectory out;
  std::vector<std::string> args = prefix;
  args.insert(args.end(), {CAPTURE_TOOL, "--no-frames", "--key", "27@1", out.path.string()});
  if (!tail.empty()) args.push_back("--");
  args.insert(args.end(), tail.begin(), tail.end());
  // Braced initialisers are evaluated left to right, so the tool has finished before Timeline
  // reads what it wrote.
  CaptureRun run{RunProcess(args, directory), Timeline(out.path)};
  run.audio = fs::exists(out.path / "audio.wav");
  if (run.audio) run.audioRms = Rms(ReadWav(out.path / "audio.wav").samples);
  return run;
}

// The file names in a directory.
std::vector<std::string> Names(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so the names are sorted for comparison.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ModuleFile, TheSilentSwitchWritesNoFileEvenWhereNoneCouldBeCreated) {
  // Without "s" a run in /sys fails with status 13, so status 0 shows that no file was attempted.
  CaptureRun run = Capture("/sys", {"s"});
  EXPECT_EQ(run.process.status, 0) << run.process.err;
  EXPECT_EQ(run.process.err, "");
  EXPECT_FALSE(run.audio);
}

// Whether this machine lets us mount a tmpfs in a private mount namespace.
bool MountNamespaces() {
  TempDirectory probe;
  // A real mount is tried, because unshare may exist where the right to mount does not. It is made
  // in the private namespace and vanishes with it.
  return RunProcess({"unshare", "-m", "mount", "-t", "tmpfs", "tmpfs", probe.path.string()}, "/")
             .status == 0;
}

// A command prefix that runs the rest in a private mount namespace with a fresh tmpfs, mounted
// with these options, as its current directory; afterwards it lists what the directory holds.
std::vector<std::string> OnTmpfs(const fs::path& mountPoint, const std::string& options) {
  // The second "sh" is $0, the options are $1 and the mount point $2; shift 2 leaves the wrapped
  // command in "$@". Its status is saved before ls overwrites $? and is handed on at the end. If
  // the mount fails, the command is not run.
  return {"unshare",
          "-m",
          "sh",
          "-c",
          "mount -t tmpfs -o \"$1\" tmpfs \"$2\" && cd \"$2\" && shift 2 && \"$@\"; status=$?; "
          "ls -A; exit $status",
          "sh",
          options,
          mountPoint.string()};
}

// The fatal report of a file step, with the run ending before the window opened.
void ExpectFatal(const CaptureRun& run, int status, const std::string& place,
                 const std::string& what) {
  EXPECT_EQ(run.process.status, status) << what;
  EXPECT_EQ(run.process.err, "Runtime error " + std::to_string(status) + " at StartMusic: " +
                                 place + " (run from a writable directory, or pass s)\n")
      << what;
  // The whole timeline is compared: the exit must be its only event.
  EXPECT_EQ(run.timeline, std::vector<std::string>{"0 0 exit " + std::to_string(status)})
      << what << ": the window opened";
  EXPECT_FALSE(run.audio) << what;
}

TEST(ModuleFile, WhateverHasTheNameIsReplacedNeverWrittenThroughOrWaitedForAndGoneAfterwards) {
  struct Case {
    const char* shape;
    std::function<void(const fs::path&)> make;
    // 0 means that the run replaces the entry and plays; otherwise this is the expected exit
    // status. 21, like 13 and 30 further down, is the Linux error number, here EISDIR.
    int status = 0;
  };
  // The links lead to "precious" or to a name that does not exist. Writing through them would
  // change the first or create the second, and both are checked after the run.
  const std::vector<Case> cases{
      {"a file", [](const fs::path& p) { std::ofstream(p) << std::string(20000, 'x'); }},
      {"a symbolic link to a file", [](const fs::path& p) { fs::create_symlink("precious", p); }},
      {"a dangling symbolic link", [](const fs::path& p) { fs::create_symlink("nowhere", p); }},
      {"a hard link",
       [](const fs::path& p) { fs::create_hard_link(p.parent_path() / "precious", p); }},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, 21},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // links are made.
    std::ofstream(directory.path / "precious") << "keep me";
    c.make(directory.path / "$$$");
    // A run that waits for a reader of the FIFO ends in timeout's 124.
    CaptureRun run = Capture(directory.path, {}, {"timeout", "30"});
    EXPECT_TRUE(ReadText(directory.path / "precious") == "keep me")
        << c.shape << ": written through";
    if (c.status != 0) {
      ExpectFatal(run, c.status, "cannot create \"$$$\": Is a directory", c.shape);
      EXPECT_TRUE(fs::is_directory(directory.path / "$$$"));
      continue;
    }
    EXPECT_EQ(run.process.status, 0) << c.shape << ": " << run.process.err;
    EXPECT_EQ(run.process.err, "") << c.shape;
    // Neither "$$$" nor a newly created "nowhere" may remain.
    EXPECT_EQ(Names(directory.path), std::vector<std::string>{"precious"}) << c.shape;
    EXPECT_GT(run.audioRms, 1000) << c.shape << ": the player did not get the module";
  }
}

TEST(ModuleFile, WhereItCannotBeCreatedTheRunStopsWithTheErrorBeforeAnyWindow) {
  // sysfs refuses new files even to root.
  ExpectFatal(Capture("/sys"), 13, "cannot create \"$$$\": Permission denied", "/sys");
}

TEST(ModuleFile, RunsStartedTogetherInOneDirectoryTakeTurnsAndAllPlay) {
  TempDirectory directory;
  std::vector<std::future<CaptureRun>> runs;
  for (int i = 0; i < 4; ++i) {
    // launch::async starts each run on its own thread at once; a deferred one would start only at
    // get(), and the runs would not overlap.
    runs.push_back(std::async(std::launch::async, [&] { return Capture(directory.path); }));
  }
  for (auto& run : runs) {
    CaptureRun done = run.get();
    EXPECT_EQ(done.process.status, 0) << done.process.err;
    EXPECT_GT(done.audioRms, 1000) << "the player did not get the module";
  }
  EXPECT_TRUE(Names(directory.path).empty());
}

TEST(ModuleFile, ARunWaitsWhileTheDirectoryIsTakenAndASignalStillEndsIt) {
  TempDirectory directory;
  TempDirectory out;
  // The lock belongs to this open description, and O_CLOEXEC keeps the descriptor out of the
  // child, which would otherwise share the lock.
  int taken = open(directory.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(taken, LOCK_EX), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only the child changes directory; this process stays where it is.
  posix_spawn_file_actions_addchdir_np(&actions, directory.path.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args{CAPTURE_TOOL, "--no-frames", out.path.string()};
  std::vector<char*> argv;
  // argv points into the strings of args, which must stay unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t capture = 0;
  ASSERT_EQ(posix_spawn(&capture, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  // With WNOHANG, 0 means that the child is still running.
  EXPECT_EQ(waitpid(capture, &status, WNOHANG), 0) << "it did not wait for the directory";
  EXPECT_FALSE(fs::exists(fs::symlink_status(directory.path / "$$$")));
  kill(capture, SIGTERM);
  bool ended = false;
  // Waits at most about 1000 * 10 ms = 10 s, so a child that ignores the signal cannot hang the
  // loop.
  for (int tries = 0; tries < 1000 && !ended; ++tries) {
    ended = waitpid(capture, &status, WNOHANG) == capture;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Unlocking lets a child that is still waiting go on, so that the blocking waitpid below can
  // return.
  close(taken);
  EXPECT_TRUE(ended) << "the signal did not end the wait";
  if (!ended) waitpid(capture, &status, 0);
  // The child must exit by itself with 128 + 15 = 143; being killed by the signal would fail
  // WIFEXITED.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_EQ(Timeline(out.path), std::vector<std::string>{"0 0 exit 143"});
  EXPECT_TRUE(Names(directory.path).empty());
}

TEST(ModuleFile, AReadOnlyOrFullFileSystemStopsWithTheErrorBeforeAnyWindow) {
  if (!MountNamespaces()) GTEST_SKIP() << "no private mount namespace for a tmpfs here";
  struct Case {
    const char* options;
    int status;
    const char* place;
  };
  // "ro" already fails at creation. With 8k the file can be created, but only 8192 of the module's
  // 9418 bytes fit.
  for (const Case& c : std::vector<Case>{
           {"ro", 30, "cannot create \"$$$\": Read-only file system"},
           {"size=8k", 101, "cannot write \"$$$\": short write (8192 of 9418 bytes)"}}) {
    TempDirectory directory;
    CaptureRun run = Capture("/", {}, OnTmpfs(directory.path, c.options));
    ExpectFatal(run, c.status, c.place, std::string("tmpfs -o ") + c.options);
    // The output includes the wrapper's ls -A, so empty means that the partly written file was
    // removed too.
    EXPECT_EQ(run.process.out, "") << c.options << ": left on the tmpfs";
  }
}

}  // namespace
