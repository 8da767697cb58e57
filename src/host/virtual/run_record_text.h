#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "machine/run_record.h"

// A run's record as text, one item a line, "NAME VALUE":
//   quimbarone-record 1 VERSION   the format (1) and the version of the program that wrote it
//   render N                      the render version the run was played at
//   seed N                        the run's seed
//   arguments TEXT                the demo's arguments, percent-encoded (may be left out)
//   key CODE@TICK                 a key as the capture tool's --key writes it, at the tick at
//                                 whose latch it reached the buffer; in the order they did
//   move WORK@LOOK                a move of the schedule: the nanoseconds of work the clock
//                                 counted at its LOOKth look; looks in increasing order
//   end STATUS@TICK               the run's exit status and last tick; the last line
// The page's address holds the same items from render on, as name=value pairs.

// Bumped exactly when a seeded capture changes: a record plays the same run only on a program
// that renders as the one that made it did.
constexpr int RenderVersion = 1;
// The largest record read; a long run with many keys and moves stays far below it.
constexpr std::size_t RecordLimit = 1 << 20;

std::string RecordText(const RunRecord& record, std::string_view programVersion);
// What is wrong with text as a record, in one line; none when record holds it.
std::optional<std::string> ReadRecordText(std::string_view text, RunRecord& record);

// The record as the page's address carries it (without the "?"), and read back.
std::string RecordQuery(const RunRecord& record);
std::optional<std::string> ReadRecordQuery(std::string_view query, RunRecord& record);
