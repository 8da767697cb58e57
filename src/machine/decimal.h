#pragma once
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

// Numbers as a command line or a page's address writes them, the run's seed among them.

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

// A seed of the random generator: 0 to 2^64-1 in decimal.
inline std::optional<std::uint64_t> ParseSeed(std::string_view text) {
  return ParseNumber<std::uint64_t>(text, 0, UINT64_MAX);
}
