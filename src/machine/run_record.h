#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// What a run depended on beyond the program: its seed, the demo's arguments, each key as it
// reached the buffer and each move of the schedule by the demo's own work. Given them again, any
// clock plays the same run: the capture tool renders what a window showed.

// A key's codes and the tick at whose latch they reached the buffer (0: as the window opened).
struct RecordedKey {
  std::int64_t tick = 0;
  std::vector<std::uint8_t> codes;
  bool operator==(const RecordedKey&) const = default;
};

// The work the clock counted at one look at the schedule's present, where it was more than a
// tick: look is the look's place among the run's looks, from 0 at the window's opening. A look
// is every reading of the present (each service of the clock, pause, clock reading and sample
// of the schedule), so the place is the same on any clock that runs the same demo.
struct ScheduleMove {
  std::int64_t look = 0;
  std::int64_t work = 0;  // nanoseconds
  bool operator==(const ScheduleMove&) const = default;
};

struct RunRecord {
  std::uint64_t seed = 0;
  std::string arguments;  // the demo's command tail
  std::vector<RecordedKey> keys;
  std::vector<ScheduleMove> moves;
  std::int64_t lastTick = 0;
  int status = 0;
  bool operator==(const RunRecord&) const = default;
};

// The record of the run in progress, kept as it goes; RunProgram begins and ends it.
void BeginRunRecord(std::string arguments);
// The run's seed, from the backend, as the screen layer starts.
std::uint64_t RunSeed();
void RecordKey(std::int64_t tick, std::span<const std::uint8_t> codes);
void RecordMove(std::int64_t look, std::int64_t work);
RunRecord EndRunRecord(std::int64_t lastTick, int status);
