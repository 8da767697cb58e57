// A program started with two inputs and its messages: the stand-in records what reached it.
#include "os/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "os/timers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#ifdef _WIN32
constexpr char PathSeparator = ';';
constexpr const char* StandInFile = "quimbarone-stand-in.exe";
void SetPath(const std::string& value) { _putenv_s("PATH", value.c_str()); }
#else
constexpr char PathSeparator = ':';
constexpr const char* StandInFile = "quimbarone-stand-in";
void SetPath(const std::string& value) { setenv("PATH", value.c_str(), 1); }
#endif

// The stand-in's folder on PATH, behind a missing folder and one that holds a folder of the
// stand-in's name.
fs::path StandIn() {
  static const fs::path found = [] {
    fs::path shadow = fs::current_path() / "shadow";
    fs::create_directories(shadow / StandInFile);
    const char* path = std::getenv("PATH");
    SetPath((fs::current_path() / "missing").string() + PathSeparator + shadow.string() +
            PathSeparator + STAND_IN_DIR + PathSeparator + (path ? path : ""));
    return FindOnPath("quimbarone-stand-in");
  }();
  return found;
}

std::vector<std::uint8_t> Bytes(std::size_t size, int seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * seed + i / 7);
  return bytes;
}

std::string Hash(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (std::uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ULL;
  char text[40];
  std::snprintf(text, sizeof text, "%zu %016llx", bytes.size(),
                static_cast<unsigned long long>(hash));
  return text;
}

void WriteAll(Subprocess& child, Subprocess::Input input, std::vector<std::uint8_t> bytes) {
  std::span<const std::uint8_t> left(bytes);
  while (!left.empty()) {
    std::int64_t n = child.Write(input, left, 100ms);
    ASSERT_GE(n, 0);
    left = left.subspan(static_cast<std::size_t>(n));
  }
}

TEST(Subprocess, FindsAProgramOnPathButNotAFolderOrAMissingName) {
  ASSERT_FALSE(StandIn().empty());
  EXPECT_TRUE(fs::is_regular_file(StandIn())) << StandIn();
  EXPECT_EQ(StandIn().filename(), StandInFile);
  EXPECT_TRUE(FindOnPath("quimbarone-nothing-of-that-name").empty());
}

// Arguments as they were, spaces, quotes and backslashes among them, and both inputs byte for
// byte, fed at once as they come.
TEST(Subprocess, TheProgramGetsItsArgumentsAndBothInputsAsTheyWere) {
  Subprocess child;
  fs::path record = fs::current_path() / "record.txt";
  std::vector<std::string> args{"ffmpeg",
                                "-i",
                                "pipe:0",
                                "a b",
                                "quote\"d",
                                "back\\slash\\",
                                "\\\\\"",
                                "",
                                "-i",
                                child.SecondInputName(),
                                "file:" + record.string()};
  ASSERT_EQ(child.Start(StandIn(), args, true), "");
  std::vector<std::uint8_t> frames = Bytes(5'000'000, 3), sound = Bytes(700'001, 11);
  std::thread second([&] { WriteAll(child, Subprocess::Second, sound); });
  WriteAll(child, Subprocess::Standard, frames);
  second.join();
  child.CloseInput(Subprocess::Standard);
  child.CloseInput(Subprocess::Second);
  std::string messages;
  char block[256];
  for (std::int64_t n; (n = child.ReadMessages(block)) > 0;) messages.append(block, n);
  Subprocess::End end{};
  ASSERT_TRUE(child.WaitForEnd(10s, end));
  EXPECT_EQ(end.how, Subprocess::End::Exited);
  EXPECT_EQ(end.status, 0);
  // Its own newline: "\r\n" on Windows.
  EXPECT_EQ(messages.rfind("stand-in done", 0), 0u) << messages;
  std::stringstream expected;
  for (std::size_t i = 1; i < args.size(); ++i) expected << args[i] << "\n";
  expected << Hash(frames) << "\n" << Hash(sound) << "\n";
  std::stringstream got;
  got << std::ifstream(record, std::ios::binary).rdbuf();
  EXPECT_EQ(got.str(), expected.str());
}

// A program that reads nothing holds no write for longer than its wait, and ends when killed.
TEST(Subprocess, AWriteThatIsNotTakenReturnsAndAKillEndsTheProgram) {
  Subprocess child;
  ASSERT_EQ(child.Start(StandIn(), {"ffmpeg", "stall"}, false), "");
  std::vector<std::uint8_t> bytes = Bytes(8'000'000, 5);
  std::int64_t taken = 0;
  for (int i = 0; i < 20; ++i) {
    std::int64_t n = child.Write(Subprocess::Standard, std::span(bytes).subspan(taken), 50ms);
    ASSERT_GE(n, 0);
    taken += n;
  }
  EXPECT_LT(taken, static_cast<std::int64_t>(bytes.size()));
  Subprocess::End end{};
  EXPECT_FALSE(child.WaitForEnd(10ms, end));
  child.Kill();
  EXPECT_FALSE(child.Started());
}

// What the measurements read of this process: its own file, to start it again, and the processor
// time of a busy thread, which keeps up with the wall clock without getting ahead of it (a unit
// wrong by a power of ten shows either way).
// On a busy machine too: the process's time is measured against this thread's own, not against
// the wall clock, as the thread may get little of a core.
TEST(ThisProcess, NamesItsOwnFileAndCountsItsProcessorTime) {
  EXPECT_EQ(fs::canonical(ThisProgram()).stem(), "quimbarone-tests");
  auto start = std::chrono::steady_clock::now();
  std::chrono::nanoseconds before = ProcessorTime(), used{};
  std::int64_t threadBefore = ThreadProcessorTime();
  while (used < 50ms && std::chrono::steady_clock::now() - start < 10s) {
    used = ProcessorTime() - before;
  }
  auto wall = std::chrono::steady_clock::now() - start;
  std::chrono::nanoseconds threadUsed(ThreadProcessorTime() - threadBefore);
  EXPECT_GE(used, 50ms);
  EXPECT_LE(used, wall + 20ms);
  // The one thread that works is all of the process's time, give or take a scheduler quantum.
  EXPECT_GE(threadUsed, 30ms);
  EXPECT_LE(threadUsed, used + 20ms);
  EXPECT_LE(used, threadUsed + 20ms);
}

}  // namespace
