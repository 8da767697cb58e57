#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "machine/run_record.h"

// How a repeatable run is written down, the same for the capture tool's command line and the
// page's address: a seed (ParseSeed, machine/decimal.h, which the live program's --seed shares),
// and keys as CODE@TICK.

// What is wrong with a key written CODE@TICK.
enum class KeyFault { None, NoTick, Code, Tick };

// Reads CODE@TICK into keys (the virtual clock's keys by tick). CODE is a character code (27),
// two codes for a two-code key (0:59 is F1), or a name: esc, enter, space, tab, backspace,
// f1..f10, up, down, left, right, a..z.
KeyFault AddKeyAtTick(std::string_view text,
                      std::multimap<std::int64_t, std::vector<std::uint8_t>>& keys);
KeyFault ParseKeyAtTick(std::string_view text, RecordedKey& key);
// A key as CODE@TICK with its codes in numbers (0:59@700), as a record writes it.
std::string KeyAtTickText(const RecordedKey& key);
