#pragma once
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

// How a repeatable run is written down, the same for the capture tool's command line, the live
// program's --seed and the page's address: a seed, and keys as CODE@TICK.

// A decimal number from min to max, the whole text.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text, Number min, Number max) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
      value > max)
    return std::nullopt;
  return value;
}

// A seed: 0 to 2^64-1 in decimal.
std::optional<std::uint64_t> ParseSeed(std::string_view text);

// What is wrong with a key written CODE@TICK.
enum class KeyFault { None, NoTick, Code, Tick };

// Reads CODE@TICK into keys (the virtual clock's keys by tick). CODE is a character code (27),
// two codes for a two-code key (0:59 is F1), or a name: esc, enter, space, tab, backspace,
// f1..f10, up, down, left, right, a..z.
KeyFault AddKeyAtTick(std::string_view text,
                      std::multimap<std::int64_t, std::vector<std::uint8_t>>& keys);
