/*
 * Splits the text at commas into pairs of tick and work, and one bad item fails the whole list.
 */
#include "host/live/test_work.h"

#include <algorithm>

#include "machine/decimal.h"

std::optional<std::vector<TestWork>> ParseTestWork(std::string_view value) {
  std::vector<TestWork> items;
  // Runs up to value.size() itself, so an empty text or a trailing comma yields an empty item,
  // which has no colon and fails.
  for (std::size_t at = 0; at <= value.size();) {
    std::size_t comma = std::min(value.find(',', at), value.size());
    std::string_view item = value.substr(at, comma - at);
    std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::optional<std::int64_t> tick = ParseNumber<std::int64_t>(item.substr(0, colon), 0, 1 << 30);
    std::optional<std::int64_t> ms = ParseNumber<std::int64_t>(item.substr(colon + 1), 1, 60'000);
    if (!tick || !ms) return std::nullopt;
    items.push_back({*tick, *ms * 1'000'000});
    at = comma + 1;
  }
  // Items of one tick keep their order.
  std::stable_sort(items.begin(), items.end(),
                   [](const TestWork& a, const TestWork& b) { return a.tick < b.tick; });
  return items;
}
