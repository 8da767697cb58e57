/*
 * Feeds argument lists to ParseHostOptions and compares the fields of the HostOptions it returns,
 * then checks the text of HostUsage against HostActionTable. An empty error string means the
 * arguments were accepted, so the first test demands one and the refusal test only demands some
 * text, whatever its wording. The usage test reads its expected keys and words from the table, so
 * a new row there needs a usage line too.
 */
#include "app/host_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/actions/host_actions.h"

namespace {

// The tail is what is left, joined by single spaces: "s --fullscreen x" gives "s x". An unknown
// option with one dash stays in it, and the first "--" is dropped while all after it passes
// through unread.
TEST(HostOptions, TakeOutTheHostsOwnAndLeaveTheRestToTheDemoUnchanged) {
  struct Case {
    std::vector<std::string> args;
    std::string tail;
    bool fullscreen;
    int width, height;
    // Optional, so that a seed of 0 differs from no seed given.
    std::optional<std::uint64_t> seed = std::nullopt;
    bool loop = false;
    std::optional<Look> look = std::nullopt;
  };
  // Members a row leaves out take their defaults; the {} before a look stands for no seed.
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
           {{"--look", "whole", "s"}, "s", false, 0, 0, {}, false, Look::Whole},
           {{"--look=scanlines"}, "", false, 0, 0, {}, false, Look::Scanlines},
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
    EXPECT_EQ(o.live.look, c.look) << where;
    EXPECT_FALSE(o.help || o.version) << where;
  }
}

TEST(HostOptions, HelpAndVersion) {
  EXPECT_TRUE(ParseHostOptions({"--help"}).help);
  EXPECT_TRUE(ParseHostOptions({"s", "-h"}).help);
  EXPECT_TRUE(ParseHostOptions({"--version"}).version);
}

// The refused seed 18446744073709551616 is 2^64, one past the largest that the first test accepts.
// A switch without a value refuses one, as in "--loop=1".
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
                                             {"--look"},
                                             {"--look", "Sharp"},
                                             {"--look="},
                                             {"--loop=1"},
                                             {"--help=1"}}) {
    EXPECT_NE(ParseHostOptions(args).error, "") << args.back();
  }
}

// The usage fits 80 columns, and each row of the host actions has a line that names its keys,
// or its mouse use where it has none, and begins its words.
TEST(HostOptions, UsageListsEveryHostActionWithin80Columns) {
  std::string usage = HostUsage();
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  // Without that heading find gives npos and substr throws, which fails the test.
  std::string keys = usage.substr(usage.find("\nKeys:\n"));
  for (const HostActionRow& row : HostActionTable) {
    std::string labels = KeyLabels(row.desktopKeys);
    if (labels.empty()) labels = PointerLabel(row.pointer);
    // The newline and the spaces on both sides make the whole label match, not the start of a
    // longer one.
    std::string names = "\n  " + labels + "  ";
    std::size_t at = keys.find(names);
    // Must stop here: the next line adds to the position found.
    ASSERT_NE(at, std::string::npos) << names;
    std::size_t words = keys.find_first_not_of(' ', at + names.size());
    std::string first(row.help.substr(0, row.help.find(' ')));
    // Compares only the first word's length, so a longer word that begins with it passes too.
    EXPECT_EQ(keys.compare(words, first.size(), first), 0) << names << row.help;
  }
}

}  // namespace
