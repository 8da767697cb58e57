#include "setup/music.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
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
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ModuleFile, AnExistingFileIsOverwrittenAndGoneAfterwards) {
  TempDirectory directory;
  std::ofstream(directory.path / "$$$") << std::string(20000, 'x');
  CaptureRun run = Capture(directory.path);
  EXPECT_EQ(run.process.status, 0) << run.process.err;
  EXPECT_EQ(run.process.err, "");
  EXPECT_TRUE(Names(directory.path).empty());
  EXPECT_TRUE(run.audio);
  EXPECT_GT(run.audioRms, 1000) << "the player did not get the module";
}

TEST(ModuleFile, ASymbolicLinkIsReplacedAndItsTargetLeftAlone) {
  for (const char* target : {"precious", "nowhere"}) {
    TempDirectory directory;
    std::ofstream(directory.path / "precious") << "keep me";
    fs::create_symlink(target, directory.path / "$$$");
    CaptureRun run = Capture(directory.path);
    EXPECT_EQ(run.process.status, 0) << run.process.err;
    EXPECT_TRUE(ReadText(directory.path / "precious") == "keep me") << "written through the link";
    EXPECT_EQ(Names(directory.path), std::vector<std::string>{"precious"}) << "link to " << target;
    EXPECT_GT(run.audioRms, 1000) << "link to " << target;
  }
}

TEST(ModuleFile, TheSilentSwitchWritesNoFileEvenWhereNoneCouldBeCreated) {
  CaptureRun run = Capture("/sys", {"s"});
  EXPECT_EQ(run.process.status, 0) << run.process.err;
  EXPECT_EQ(run.process.err, "");
  EXPECT_FALSE(run.audio);
}

// Whether this machine lets us mount a tmpfs in a private mount namespace.
bool MountNamespaces() {
  TempDirectory probe;
  return RunProcess({"unshare", "-m", "mount", "-t", "tmpfs", "tmpfs", probe.path.string()}, "/")
             .status == 0;
}

// A command prefix that runs the rest in a private mount namespace with a fresh tmpfs, mounted
// with these options, as its current directory; afterwards it lists what the directory holds.
std::vector<std::string> OnTmpfs(const fs::path& mountPoint, const std::string& options) {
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
  EXPECT_EQ(run.timeline, std::vector<std::string>{"0 0 exit " + std::to_string(status)})
      << what << ": the window opened";
  EXPECT_FALSE(run.audio) << what;
}

TEST(ModuleFile, ACreateThatFailsStopsWithTheErrorBeforeAnyWindow) {
  TempDirectory directory;
  fs::create_directory(directory.path / "$$$");
  ExpectFatal(Capture(directory.path), 21, "cannot create \"$$$\": Is a directory",
              "a directory named $$$");
  EXPECT_TRUE(fs::is_directory(directory.path / "$$$"));
  // sysfs refuses new files even to root.
  ExpectFatal(Capture("/sys"), 13, "cannot create \"$$$\": Permission denied", "/sys");
}

TEST(ModuleFile, AReadOnlyOrFullFileSystemStopsWithTheErrorBeforeAnyWindow) {
  if (!MountNamespaces()) GTEST_SKIP() << "no private mount namespace for a tmpfs here";
  struct Case {
    const char* options;
    int status;
    const char* place;
  };
  for (const Case& c : std::vector<Case>{
           {"ro", 30, "cannot create \"$$$\": Read-only file system"},
           {"size=8k", 101, "cannot write \"$$$\": short write (8192 of 9418 bytes)"}}) {
    TempDirectory directory;
    CaptureRun run = Capture("/", {}, OnTmpfs(directory.path, c.options));
    ExpectFatal(run, c.status, c.place, std::string("tmpfs -o ") + c.options);
    EXPECT_EQ(run.process.out, "") << c.options << ": left on the tmpfs";
  }
}

}  // namespace
