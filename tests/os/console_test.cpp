// The quiet streams: what is written while one lives is lost, and the stream leads where it led
// before once it ends.
#include "os/console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "os/descriptors.h"
#include "os/files.h"

namespace {

TEST(QuietStreams, WhatIsWrittenWhileOneLivesIsLostAndTheStreamComesBack) {
  struct Case {
    const char* name;
    std::FILE* stream;
    // A shared_ptr<void> still destroys the object as its real type, so one table can hold both
    // quiet classes.
    std::function<std::shared_ptr<void>()> quiet;
  };
  const std::vector<Case> cases{
      {"stderr", stderr, [] { return std::make_shared<QuietStderr>(); }},
      {"stdout", stdout, [] { return std::make_shared<QuietStdout>(); }},
  };
  for (const Case& c : cases) {
    // Empties the buffer first, or text written earlier would land in the test's file.
    std::fflush(c.stream);
    int fd = DescriptorOf(c.stream);
    int saved = CopyDescriptor(fd);
    ASSERT_GE(saved, 0);
    std::filesystem::path file;
    int caught = CreateUniqueFile(".", "stream-", ".txt", file);
    ASSERT_GE(caught, 0);
    ASSERT_TRUE(PointDescriptor(fd, caught));
    // Not flushed here: this may still be buffered when the quiet object starts, and must reach
    // the file all the same.
    std::fputs("before ", c.stream);
    {
      auto quiet = c.quiet();
      std::fputs("while quiet ", c.stream);
    }
    std::fputs("after", c.stream);
    // Must come before the descriptor is pointed back, or a buffered "after" would go to the
    // original stream and be missing from the file.
    std::fflush(c.stream);
    PointDescriptor(fd, saved);
    CloseFile(saved);
    CloseFile(caught);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "before after") << c.name;
  }
}

}  // namespace
