#include "app/host_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(HostOptions, TakeOutTheHostsOwnAndLeaveTheRestToTheDemoUnchanged) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
    bool fullscreen;
    int width, height;
    std::optional<std::uint64_t> seed = std::nullopt;
    bool loop = false;
  };
  for (const Case& c : std::vector<Case>{
           {{}, "", false, 0, 0},
           {{"s"}, "s", false, 0, 0},
           {{"--fullscreen", "s"}, "s", true, 0, 0},
           {{"s", "--fullscreen", "x"}, "s x", true, 0, 0},
           {{"--window", "800x600", "s"}, "s", false, 800, 600},
           {{"--window=1024x768"}, "", false, 1024, 768},
           {{"-x", "s"}, "-x s", false, 0, 0},
           {{"--", "--fullscreen", "-h", "s"}, "--fullscreen -h s", false, 0, 0},
           {{"--seed", "3", "s"}, "s", false, 0, 0, 3},
           {{"--seed=0", "--loop"}, "", false, 0, 0, 0, true},
           {{"--seed", "18446744073709551615"}, "", false, 0, 0, UINT64_MAX},
           {{"s", "--", "--loop"}, "s --loop", false, 0, 0},
       }) {
    HostOptions o = ParseHostOptions(c.args);
    std::string where = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(o.error, "") << where;
    EXPECT_EQ(o.tail, c.tail) << where;
    EXPECT_EQ(o.live.fullscreen, c.fullscreen) << where;
    EXPECT_EQ(o.live.width, c.width) << where;
    EXPECT_EQ(o.live.height, c.height) << where;
    EXPECT_EQ(o.live.seed, c.seed) << where;
    EXPECT_EQ(o.live.loop, c.loop) << where;
    EXPECT_FALSE(o.help || o.version) << where;
  }
}

TEST(HostOptions, HelpAndVersion) {
  EXPECT_TRUE(ParseHostOptions({"--help"}).help);
  EXPECT_TRUE(ParseHostOptions({"s", "-h"}).help);
  EXPECT_TRUE(ParseHostOptions({"--version"}).version);
}

TEST(HostOptions, UnknownOptionsAndBadSizesAreUsageErrors) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--fulscreen"},
                                             {"s", "--bogus"},
                                             {"--window"},
                                             {"--window", "800"},
                                             {"--window", "800x"},
                                             {"--window", "639x480"},
                                             {"--window", "800x600x2"},
                                             {"--window=axb"},
                                             {"--seed"},
                                             {"--seed", "-1"},
                                             {"--seed", "18446744073709551616"},
                                             {"--seed=3x"},
                                             {"--seed="},
                                             {"--loop=1"},
                                             {"--help=1"}}) {
    EXPECT_NE(ParseHostOptions(args).error, "") << args.back();
  }
}

}  // namespace
