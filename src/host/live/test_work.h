#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// A test seam, never the user's: QUIMBARONE_TEST_WORK=TICK:MS,... makes the program's thread spin
// MS milliseconds of its processor time after the latch of each TICK, once the wait that latched
// it returns: the demo's own work, as on a slow machine, so that the run's schedule really moves
// and its record holds the moves. Unset, it costs a comparison a latch.
inline constexpr const char* TestWorkVariable = "QUIMBARONE_TEST_WORK";

struct TestWork {
  std::int64_t tick = 0;
  std::int64_t nanoseconds = 0;
};

// The variable's items in the order of their ticks; none when it is not a list of them.
std::optional<std::vector<TestWork>> ParseTestWork(std::string_view value);
