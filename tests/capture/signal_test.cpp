// A signal while the capture tool makes a video stops ffmpeg too, promptly, and leaves no video.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/subprocess.h"

namespace {

namespace fs = std::filesystem;

// The first child of process, 0 while there is none.
pid_t ChildOf(pid_t process) {
  std::ifstream children("/proc/" + std::to_string(process) + "/task/" + std::to_string(process) +
                         "/children");
  pid_t child = 0;
  children >> child;
  return child;
}

TEST(CaptureSignals, StopTheToolAndFfmpegWithoutAVideo) {
  for (int signal : {SIGTERM, SIGINT}) {
    TempDirectory dir;
    fs::path video = dir.path / "demo.mp4";
    // With the signals' default actions, whatever the test itself was started with.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &stops);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path.c_str());
    std::vector<std::string> args{CAPTURE_TOOL, "--no-frames", "--video", video.string(),
                                  (dir.path / "out").string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t tool = 0;
    ASSERT_EQ(posix_spawn(&tool, CAPTURE_TOOL, &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    // Once ffmpeg has frames to encode.
    pid_t ffmpeg = 0;
    for (int i = 0; i < 500 && ffmpeg == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ffmpeg = ChildOf(tool);
    }
    ASSERT_NE(ffmpeg, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto sent = std::chrono::steady_clock::now();
    kill(tool, signal);
    int status = 0;
    ASSERT_EQ(waitpid(tool, &status, 0), tool);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_LT(seconds, 2.0);
    // ffmpeg has gone, and was waited for.
    EXPECT_EQ(kill(ffmpeg, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path)) {
      EXPECT_EQ(entry.path().extension(), "") << "left behind: " << entry.path();
    }
    EXPECT_NE(ReadText(dir.path / "out" / "timeline.tsv")
                  .find("\texit " + std::to_string(128 + signal) + "\n"),
              std::string::npos);
  }
}

}  // namespace
