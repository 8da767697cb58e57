// The file steps as both systems must take them: bytes as they are, "$$$" created new in place
// only of a leftover of ours and deleted only while it is ours, and one run's turn at a time in a
// directory.
#include "os/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

std::span<const std::uint8_t> Span(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Every byte value, newlines and the old end-of-file mark among them, goes out and comes back as
// it was.
TEST(FileSteps, BytesGoOutAndComeBackAsTheyAre) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 3 * 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
  bytes.insert(bytes.end(), {'\r', '\n', '\n', 0x1a, '\r'});
  FileIdentity identity;
  int fd = CreateOwnFile("bytes", {}, identity);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_EQ(WriteBytes(fd, bytes), static_cast<std::int64_t>(bytes.size()));
  ASSERT_TRUE(CloseFile(fd));
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(ReadWholeFile("bytes", back));
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(Contents("bytes").size(), bytes.size());
  std::vector<std::uint8_t> none;
  EXPECT_FALSE(ReadWholeFile("missing", none));
  EXPECT_EQ(errno, ENOENT);
}

// What a run of ours leaves under the name begins what it writes; anything else keeps the name.
TEST(FileSteps, AnOwnFileTakesTheNameOnlyFromALeftoverOfOurs) {
  const std::string ours = "what the run writes";
  struct Case {
    std::string bytes;
    bool leftover;
  };
  for (const Case& c : std::vector<Case>{{"", true},
                                         {"what the", true},
                                         {ours, true},
                                         {ours + "!", false},
                                         {"what thy", false},
                                         {"someone's", false}}) {
    Write("taken", c.bytes);
    FileIdentity identity;
    int fd = CreateOwnFile("taken", Span(ours), identity);
    if (c.leftover) {
      ASSERT_GE(fd, 0) << c.bytes << ": " << std::strerror(errno);
      ASSERT_TRUE(CloseFile(fd));
      EXPECT_EQ(Contents("taken"), "") << c.bytes;
    } else {
      EXPECT_EQ(fd, -1) << c.bytes;
      EXPECT_EQ(errno, EEXIST) << c.bytes;
      EXPECT_EQ(Contents("taken"), c.bytes);
    }
  }
  fs::create_directory("folder");
  FileIdentity identity;
  EXPECT_EQ(CreateOwnFile("folder", Span(ours), identity), -1);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_TRUE(fs::is_directory("folder"));
}

TEST(FileSteps, OnlyTheFileThatWasCreatedIsDeleted) {
  FileIdentity ours, theirs;
  int fd = CreateOwnFile("own", {}, ours);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(CloseFile(fd));
  // Another file under the name since (ours kept elsewhere, so that it is not the same file
  // again): it stays.
  fs::rename("own", "moved");
  fd = CreateOwnFile("own", {}, theirs);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(CloseFile(fd));
  Write("other", "x");
  DeleteOwnFile("own", ours);
  EXPECT_TRUE(fs::exists("own"));
  DeleteOwnFile("other", theirs);
  EXPECT_TRUE(fs::exists("other"));
  // Its own is deleted.
  DeleteOwnFile("own", theirs);
  EXPECT_FALSE(fs::exists("own"));
  EXPECT_FALSE(RemovePath("own"));
  EXPECT_EQ(errno, ENOENT);
}

// What a name holds is looked at again where it is removed: a file of the user's that takes the
// name meanwhile stays, and nothing else is left beside it. Windows refuses to give the name
// away while the step holds it open, so there the file stays where it was.
TEST(FileSteps, AFileThatTakesTheNameMeanwhileIsNeverRemoved) {
  fs::create_directory("race");
  struct Meanwhile {
    Meanwhile() {
      BetweenCheckAndRemoval = [] {
        std::error_code refused;
        fs::rename("race/mine", "race/taken", refused);
      };
    }
    ~Meanwhile() { BetweenCheckAndRemoval = nullptr; }
  };
  // Whether the user's file took the name. It is there, and beside it only what the step left
  // where it did not: ours under the name.
  auto tookTheName = [](const char* step, const std::vector<std::string>& otherwise) {
    bool took = !fs::exists("race/mine");
    EXPECT_EQ(Contents(took ? "race/taken" : "race/mine"), "my notes") << step;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("race")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, took ? std::vector<std::string>{"taken"} : otherwise) << step;
    return took;
  };
  // In place of a leftover of ours.
  Write("race/taken", "");
  Write("race/mine", "my notes");
  FileIdentity identity;
  int fd = -1;
  {
    Meanwhile meanwhile;
    fd = CreateOwnFile("race/taken", {}, identity);
  }
  int error = errno;
  if (tookTheName("create", {"mine", "taken"})) {
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(error, EEXIST);
  } else {
    EXPECT_GE(fd, 0) << std::strerror(error);
  }
  if (fd >= 0) {
    ASSERT_TRUE(CloseFile(fd));
  }
  // In place of the file that was created.
  fs::remove("race/taken");
  fd = CreateOwnFile("race/taken", {}, identity);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_TRUE(CloseFile(fd));
  Write("race/mine", "my notes");
  {
    Meanwhile meanwhile;
    EXPECT_TRUE(DeleteOwnFile("race/taken", identity)) << std::strerror(errno);
  }
  tookTheName("delete", {"mine"});
}

// A move to a free name takes it; to a name in use it fails and leaves both files as they were.
TEST(FileSteps, AMoveIfFreeNeverReplacesAFile) {
  Write("first", "one");
  Write("taken", "mine");
  EXPECT_FALSE(MoveIfFree("first", "taken"));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Contents("taken"), "mine");
  EXPECT_EQ(Contents("first"), "one");
  ASSERT_TRUE(MoveIfFree("first", "free")) << std::strerror(errno);
  EXPECT_EQ(Contents("free"), "one");
  EXPECT_FALSE(fs::exists("first"));
}

TEST(FileSteps, RunsInOneDirectoryTakeTurns) {
  std::atomic<bool> second{false};
  std::thread other;
  {
    DirectoryTurn first;
    first.Take(nullptr);
    other = std::thread([&] {
      DirectoryTurn turn;
      turn.Take(nullptr);
      second = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(second);
  }
  other.join();
  EXPECT_TRUE(second);
}

}  // namespace
