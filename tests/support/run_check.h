#pragma once
// A live run checked against its replay: the record played again in-process on the virtual
// clock, and every frame its witness log says the window presented, and the music its sound
// device pulled, held to what the replay shows and mixes.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "machine/held_frame.h"
#include "machine/run_record.h"

// One line of a witness log.
struct WitnessLine {
  std::int64_t time = 0;  // on the display clock, less the window's delay
  std::int64_t tick = 0;
  std::uint32_t digest = 0;
  bool afterEnd = false;  // drawn by the host once the run had ended
};

// The witness log in file; false with why (the first line that is not one).
bool ReadWitness(const std::filesystem::path& file, std::vector<WitnessLine>& lines,
                 std::string& why);

// What the replay of a record showed and mixed.
struct Replay {
  std::map<std::int64_t, std::uint32_t> digests;  // each latched tick's
  HeldFrame lastText;                             // the last text-mode tick, if any
  RunRecord ended;                                // the replay's own record
  int rate = 0;
  std::vector<std::int16_t> mix;
};

// Plays record on the virtual clock: its seed, keys, end and moves.
Replay ReplayRecord(const RunRecord& record);

// What is wrong with the frames presented, one fault a line; empty when each is the replay's
// frame of its tick, the ticks never go back, the run's last tick was shown and the replay ended
// where and as the record says.
std::string CheckWitness(const RunRecord& record, const Replay& replay,
                         const std::vector<WitnessLine>& lines);

// What is wrong with the music that the sound device pulled (16-bit samples at the replay's
// rate, one channel); empty when it is the replay's mix once the silences (the holds', the
// start's) are taken out of both.
std::string CheckMusic(const Replay& replay, const std::vector<std::int16_t>& played);

// The record in file, and the whole check of a run against its witness log; what is wrong, or
// empty. played: the sound device's raw samples, or empty not to check the music.
bool ReadRecordFile(const std::filesystem::path& file, RunRecord& record, std::string& why);
std::string CheckRun(const std::filesystem::path& record, const std::filesystem::path& witness,
                     const std::filesystem::path& played = {});
