#pragma once
// Runs the built programs as child processes, where the current directory or the mount namespace
// matters, and reads what they leave.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

struct TempDirectory {
  std::filesystem::path path;
  TempDirectory() {
    std::string name = (std::filesystem::temp_directory_path() / "quimbarone-XXXXXX").string();
    if (mkdtemp(name.data())) path = name;
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

struct ProcessResult {
  int status = -1;  // the exit status; -1 when it did not exit
  std::string out;
  std::string err;
};

// argv[0] is looked up on PATH; stdout and stderr are collected.
inline ProcessResult RunProcess(const std::vector<std::string>& args,
                                const std::filesystem::path& directory) {
  TempDirectory streams;
  std::string out = (streams.path / "out").string();
  std::string err = (streams.path / "err").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  ProcessResult result;
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  result.out = ReadText(out);
  result.err = ReadText(err);
  return result;
}

// A child running beside the test, started in directory with variables added to (or replacing)
// ours, and with the ending signals at their default actions whatever the test was started with;
// stdout and stderr are collected as RunProcess does. A child still running at the end is killed.
class BackgroundProcess {
 public:
  BackgroundProcess(const std::vector<std::string>& args, const std::filesystem::path& directory,
                    const std::vector<std::string>& variables = {}) {
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = variables;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      bool replaced = false;
      for (const std::string& v : variables) {
        replaced = replaced || entry.compare(0, v.find('=') + 1, v, 0, v.find('=') + 1) == 0;
      }
      if (!replaced) environment.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& v : environment) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, (streams_.path / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (streams_.path / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&ending, signal);
    posix_spawnattr_setsigdefault(&attributes, &ending);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    if (posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  ~BackgroundProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // Waits for its end; one still running after the bound is killed, with status -1.
  ProcessResult Wait(std::chrono::seconds bound = std::chrono::seconds(120)) {
    ProcessResult result;
    int status = 0;
    auto end = std::chrono::steady_clock::now() + bound;
    while (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (pid_ > 0 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    pid_ = -1;
    result.out = ReadText(streams_.path / "out");
    result.err = ReadText(streams_.path / "err");
    return result;
  }

 private:
  TempDirectory streams_;
  pid_t pid_ = -1;
};

// The first child of process, 0 while there is none.
inline pid_t ChildOf(pid_t process) {
  std::ifstream children("/proc/" + std::to_string(process) + "/task/" + std::to_string(process) +
                         "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

// The lines of OUTDIR/timeline.tsv as "tick ms event".
inline std::vector<std::string> Timeline(const std::filesystem::path& out) {
  std::vector<std::string> lines;
  std::ifstream file(out / "timeline.tsv");
  for (std::string line; std::getline(file, line);) {
    for (char& c : line) c = c == '\t' ? ' ' : c;
    lines.push_back(line);
  }
  return lines;
}

// The milliseconds of the first timeline event that starts with the given text; -1 if none.
inline std::int64_t EventMilliseconds(const std::vector<std::string>& timeline,
                                      const std::string& event) {
  for (const std::string& line : timeline) {
    std::istringstream fields(line);
    std::int64_t tick = 0;
    std::int64_t ms = 0;
    std::string rest;
    fields >> tick >> ms;
    std::getline(fields >> std::ws, rest);
    if (rest.rfind(event, 0) == 0) return ms;
  }
  return -1;
}

struct Wav {
  int rate = 0;
  int channels = 0;
  int bits = 0;
  std::vector<std::int16_t> samples;
};

// A PCM WAV as the capture tool writes it: a 44-byte header, then the samples.
inline Wav ReadWav(const std::filesystem::path& path) {
  std::string bytes = ReadText(path);
  Wav wav;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0)
    return wav;
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at])) |
           static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
  };
  wav.channels = static_cast<int>(u16(22));
  wav.rate = static_cast<int>(u16(24) | u16(26) << 16);
  wav.bits = static_cast<int>(u16(34));
  std::size_t count = (u16(40) | u16(42) << 16) / 2;
  for (std::size_t i = 0; i < count && 44 + 2 * i + 1 < bytes.size(); ++i) {
    wav.samples.push_back(static_cast<std::int16_t>(u16(44 + 2 * i)));
  }
  return wav;
}
