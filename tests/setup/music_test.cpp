#include "setup/music.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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
#include "os/files.h"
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

// The start removes its "$$$" once the player has read it, and only its own: a file of the
// user's that takes the name meanwhile stays.
TEST(MusicSwitch, TheStartRemovesOnlyTheFileItMade) {
  VirtualMachine machine;
  SetCommandTail("");
  std::ofstream("mine") << "my notes";
  BetweenCheckAndRemoval = [] { fs::rename("mine", "$$$"); };
  StartMusic();
  BetweenCheckAndRemoval = nullptr;
  EXPECT_EQ(PlaybackRate(), 14000);
  EXPECT_EQ(ReadText("$$$"), "my notes");
  StopPlayback();
  fs::remove("$$$");
}

struct CaptureRun {
  ProcessResult process;
  std::vector<std::string> timeline;
  bool audio = false;
  double audioRms = 0;
};

// The capture tool with Esc at tick 1, in the given current directory; prefix wraps it (e.g. in
// a mount namespace, or as another user: anyone may write its output).
// The capture tool where any user may run it: a checkout below a closed home (root's, in a
// container) is out of nobody's reach, and so is the tool built there.
const std::string& OpenTool() {
  static TempDirectory folder;
  static const std::string tool = [] {
    fs::permissions(folder.path, fs::perms(0755));
    fs::path copy = folder.path / fs::path(CAPTURE_TOOL).filename();
    fs::copy_file(CAPTURE_TOOL, copy);
    return copy.string();
  }();
  return tool;
}

CaptureRun Capture(const fs::path& directory, const std::vector<std::string>& tail = {},
                   const std::vector<std::string>& prefix = {}) {
  TempDirectory out;
  fs::permissions(out.path, fs::perms::all);
  std::vector<std::string> args = prefix;
  args.insert(args.end(), {OpenTool(), "--no-frames", "--key", "27@1", out.path.string()});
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
  // directory_iterator gives no fixed order, so the names are sorted for comparison.
  std::sort(names.begin(), names.end());
  return names;
}

// A command prefix that runs the rest as nobody, to whom root's files are closed as to any
// user; empty when we are not root and so already are such a user.
std::vector<std::string> AsNobody() {
  if (geteuid() != 0) return {};
  return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

TEST(ModuleFile, TheSilentSwitchWritesNoFileEvenWhereNoneCouldBeCreated) {
  // Without "s" a run in /sys fails with status 13, so status 0 shows that no file was attempted.
  CaptureRun run = Capture("/sys", {"s"});
  EXPECT_EQ(run.process.status, 0) << run.process.err;
  EXPECT_EQ(run.process.err, "");
  EXPECT_FALSE(run.audio);
}

// A command prefix that runs the rest in a private mount namespace (in a user namespace of its
// own, which needs no privilege) with a fresh tmpfs, mounted with these options, as its current
// directory; afterwards it lists what the directory holds.
std::vector<std::string> OnTmpfs(const fs::path& mountPoint, const std::string& options) {
  return {"unshare",
          "-rm",
          "sh",
          "-c",
          "mount -t tmpfs -o \"$1\" tmpfs \"$2\" && cd \"$2\" && shift 2 && \"$@\"; status=$?; "
          "ls -A; exit $status",
          "sh",
          options,
          mountPoint.string()};
}

const std::string WritableHint = " (run from a writable directory, or pass s)";
const std::string NotOursMessage =
    "\"$$$\" is in the way and is not this program's (move it, or pass s)";

// The fatal report of a file step, with the run ending before the window opened.
void ExpectFatal(const CaptureRun& run, int status, const std::string& message,
                 const std::string& what) {
  EXPECT_EQ(run.process.status, status) << what;
  EXPECT_EQ(run.process.err,
            "Runtime error " + std::to_string(status) + " at StartMusic: " + message + "\n")
      << what;
  EXPECT_EQ(run.timeline, std::vector<std::string>{"0 0 exit " + std::to_string(status)})
      << what << ": the window opened";
  EXPECT_FALSE(run.audio) << what;
}

std::string Bytes(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// What a name is, without following a link: its kind, and a link's target or a file's bytes.
std::string Shape(const fs::path& path) {
  fs::file_status status = fs::symlink_status(path);
  if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path).string();
  if (fs::is_fifo(status)) return "FIFO";
  if (fs::is_directory(status)) return "directory";
  if (fs::is_regular_file(status)) return "file of " + ReadText(path);
  return "nothing";
}

// Runs run while trying the FIFO's writing end, which opens only while a reader has the FIFO
// open or waits in its open: true when one did. That reader then reads an end of file and goes
// on, so a run that would wait for a writer ends all the same, however slowly it runs.
bool ReaderCameWhile(const fs::path& fifo, const std::function<void()>& run) {
  std::atomic<bool> running{true};
  std::atomic<bool> came{false};
  std::thread writer([&] {
    while (running) {
      int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        came = true;
        close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  run();
  running = false;
  writer.join();
  return came;
}

// A "$$$" that a run of ours left (what a run killed while writing it leaves begins the module)
// is replaced; whatever else has the name may be the user's and stops the run, untouched: never
// written through, waited for, read past the module's length or removed.
TEST(ModuleFile, OnlyALeftoverOfOursIsReplacedAndAnythingElseIsLeftAsItWas) {
  ASSERT_EQ(EmbeddedModule.size(), 9418u);
  const std::string module = Bytes(EmbeddedModule);
  const std::string start = module.substr(0, 5000);
  auto file = [](const std::string& bytes) {
    return [bytes](const fs::path& p) { std::ofstream(p, std::ios::binary) << bytes; };
  };
  struct Case {
    const char* shape;
    std::function<void(const fs::path&)> make;
    int status = 0;  // 0 where it is replaced
    std::vector<std::string> prefix = {};
  };
  const std::vector<Case> cases{
      {"an empty file", file("")},
      {"the module's start", file(start)},
      {"the whole module", file(module)},
      {"a hard link to the module's start",
       [](const fs::path& p) { fs::create_hard_link(p.parent_path() / "precious", p); }},
      {"the user's notes", file("my notes\n"), 17},
      {"the module and one byte more", file(module + "\n"), 17},
      {"the module's start with one byte changed", file(start.substr(0, 4999) + "?"), 17},
      {"the module's start as a file it cannot read",
       [&](const fs::path& p) {
         file(start)(p);
         fs::permissions(p, fs::perms::none);
       },
       17, AsNobody()},
      {"a symbolic link to the module's start",
       [](const fs::path& p) { fs::create_symlink("precious", p); }, 17},
      {"a dangling symbolic link", [](const fs::path& p) { fs::create_symlink("nowhere", p); }, 17},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, 17},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, 21},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    // Open to nobody, as its own directory would be.
    fs::permissions(directory.path, fs::perms::all);
    std::ofstream(directory.path / "precious", std::ios::binary) << start;
    c.make(directory.path / "$$$");
    std::string before = Shape(directory.path / "$$$");
    CaptureRun run;
    bool opened = false;
    if (before == "FIFO") {
      opened = ReaderCameWhile(directory.path / "$$$",
                               [&] { run = Capture(directory.path, {}, c.prefix); });
    } else {
      run = Capture(directory.path, {}, c.prefix);
    }
    EXPECT_FALSE(opened) << c.shape << ": opened, to wait for a writer";
    EXPECT_EQ(ReadText(directory.path / "precious"), start) << c.shape << ": written through";
    if (c.status == 0) {
      EXPECT_EQ(run.process.status, 0) << c.shape << ": " << run.process.err;
      EXPECT_EQ(run.process.err, "") << c.shape;
      EXPECT_EQ(Names(directory.path), std::vector<std::string>{"precious"}) << c.shape;
      EXPECT_GT(run.audioRms, 1000) << c.shape << ": the player did not get the module";
      continue;
    }
    ExpectFatal(
        run, c.status,
        c.status == 21 ? "cannot create \"$$$\": Is a directory" + WritableHint : NotOursMessage,
        c.shape);
    EXPECT_TRUE(Shape(directory.path / "$$$") == before) << c.shape << ": touched";
  }
}

// Where "$$$" cannot be written, the run stops with the system's reason before any window and
// leaves nothing behind (a tmpfs is listed on stdout by its prefix, after the run).
TEST(ModuleFile, WhereItCannotBeWrittenTheRunStopsWithTheErrorBeforeAnyWindow) {
  // A folder of root's, 0755, as another user sees it.
  TempDirectory parent;
  fs::permissions(parent.path, fs::perms::all);
  fs::path closed = parent.path / "closed";
  fs::create_directory(closed);
  fs::permissions(closed, geteuid() == 0 ? fs::perms(0755) : fs::perms(0555));
  TempDirectory mountPoint;
  struct Case {
    const char* what;
    fs::path directory;
    std::vector<std::string> prefix;
    int status;
    std::string message;
  };
  const std::vector<Case> cases{
      {"a folder of root's", closed, AsNobody(), 13, "cannot create \"$$$\": Permission denied"},
      {"a read-only tmpfs", "/", OnTmpfs(mountPoint.path, "ro"), 30,
       "cannot create \"$$$\": Read-only file system"},
      {"a tmpfs of 8 kB", "/", OnTmpfs(mountPoint.path, "size=8k"), 101,
       "cannot write \"$$$\": short write (8192 of 9418 bytes)"},
  };
  for (const Case& c : cases) {
    CaptureRun run = Capture(c.directory, {}, c.prefix);
    ExpectFatal(run, c.status, c.message + WritableHint, c.what);
    EXPECT_EQ(run.process.out, "") << c.what << ": left on the tmpfs";
    if (c.directory != "/") {
      EXPECT_TRUE(Names(c.directory).empty()) << c.what;
    }
  }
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

// How long a child may take to reach a step: room for a slow start under emulation beside
// other work, which only a fault uses up.
constexpr auto Patience = std::chrono::minutes(2);

// Waits until the process runs the program and holds a descriptor of the path; false once it
// is gone, or after Patience. Before its exec it may hold ours: an emulator's posix_spawn
// returns before the child has run the program.
bool AwaitOpen(pid_t pid, const fs::path& program, const fs::path& path) {
  const fs::path proc = "/proc/" + std::to_string(pid);
  const fs::path fds = proc / "fd";
  const fs::path wanted = fs::canonical(path);
  // The kernel keeps the first 15 bytes of the program's name.
  const std::string name = program.filename().string().substr(0, 15) + "\n";
  for (auto deadline = std::chrono::steady_clock::now() + Patience;
       std::chrono::steady_clock::now() < deadline;) {
    if (ReadText(proc / "comm") != name) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    std::error_code listing;
    for (fs::directory_iterator fd(fds, listing), end; !listing && fd != end;
         fd.increment(listing)) {
      std::error_code closed;
      if (fs::read_symlink(fd->path(), closed) == wanted) return true;
    }
    if (listing) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ModuleFile, ARunWaitsWhileTheDirectoryIsTakenAndASignalStillEndsIt) {
  TempDirectory directory;
  TempDirectory out;
  int taken = open(directory.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(taken, LOCK_EX), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.path.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args{CAPTURE_TOOL, "--no-frames", out.path.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t capture = 0;
  ASSERT_EQ(posix_spawn(&capture, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Holding the directory open, it waits for its turn; its signal handlers came before. However
  // slow its start (under an emulator), it goes no further while the directory is taken.
  EXPECT_TRUE(AwaitOpen(capture, CAPTURE_TOOL, directory.path)) << "it never opened the directory";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int status = 0;
  EXPECT_EQ(waitpid(capture, &status, WNOHANG), 0) << "it did not wait for the directory";
  EXPECT_FALSE(fs::exists(fs::symlink_status(directory.path / "$$$")));
  kill(capture, SIGTERM);
  bool ended = false;
  for (auto deadline = std::chrono::steady_clock::now() + Patience;
       !ended && std::chrono::steady_clock::now() < deadline;) {
    ended = waitpid(capture, &status, WNOHANG) == capture;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(taken);
  EXPECT_TRUE(ended) << "the signal did not end the wait";
  if (!ended) waitpid(capture, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
  EXPECT_EQ(Timeline(out.path), std::vector<std::string>{"0 0 exit 143"});
  EXPECT_TRUE(Names(directory.path).empty());
}

}  // namespace
