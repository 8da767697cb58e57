/*
 * Reads a key written CODE@TICK and writes it back. The part before the last "@" is looked up
 * among the key names and, failing that, read as one or two numbers. Writing uses numbers only, so
 * "a@5" comes back as "97@5", the same key.
 */
#include "host/virtual/seed_and_keys.h"

#include <array>
#include <climits>
#include <optional>
#include <utility>

#include "machine/decimal.h"
#include "machine/scan_codes.h"

namespace {

// Key names and the codes they put in the buffer: the character code, or 0 and the scan code.
struct KeyName {
  // A view, so its text must outlive the table, as the literals and static strings below do.
  std::string_view name;
  std::vector<std::uint8_t> codes;
};

std::vector<KeyName> KeyNames() {
  std::vector<KeyName> names{{"esc", {KeyCode::Escape}},          {"enter", {KeyCode::Enter}},
                             {"space", {KeyCode::Space}},         {"tab", {KeyCode::Tab}},
                             {"backspace", {KeyCode::Backspace}}, {"up", {0, ScanCode::Up}},
                             {"down", {0, ScanCode::Down}},       {"left", {0, ScanCode::Left}},
                             {"right", {0, ScanCode::Right}}};
  static constexpr std::array<std::string_view, 10> FunctionKeys{"f1", "f2", "f3", "f4", "f5",
                                                                 "f6", "f7", "f8", "f9", "f10"};
  // F1 to F10 have consecutive scan codes: with F1 at 59, f10 is 68.
  for (std::uint8_t i = 0; i < FunctionKeys.size(); ++i) {
    names.push_back({FunctionKeys[i], {0, static_cast<std::uint8_t>(ScanCode::F1 + i)}});
  }
  static constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";
  for (std::size_t i = 0; i < Letters.size(); ++i) {
    names.push_back({Letters.substr(i, 1), {static_cast<std::uint8_t>(Letters[i])}});
  }
  return names;
}

// Digits have no names, so "5" is character code 5 and not the key 5, which is 53.
std::optional<std::vector<std::uint8_t>> ParseKeyCodes(std::string_view text) {
  for (const KeyName& key : KeyNames()) {
    if (key.name == text) return key.codes;
  }
  std::size_t colon = text.find(':');
  // Without a colon, npos makes the whole text the first number.
  auto first = ParseNumber<int>(text.substr(0, colon), 0, 255);
  if (!first) return std::nullopt;
  std::vector<std::uint8_t> codes{static_cast<std::uint8_t>(*first)};
  if (colon == std::string_view::npos) return codes;
  auto second = ParseNumber<int>(text.substr(colon + 1), 0, 255);
  if (!second) return std::nullopt;
  codes.push_back(static_cast<std::uint8_t>(*second));
  return codes;
}

}  // namespace

// Sets key only on success. The codes are checked before the tick, so a text wrong in both gives
// Code.
KeyFault ParseKeyAtTick(std::string_view text, RecordedKey& key) {
  std::size_t at = text.rfind('@');
  if (at == std::string_view::npos) return KeyFault::NoTick;
  auto codes = ParseKeyCodes(text.substr(0, at));
  if (!codes) return KeyFault::Code;
  auto tick = ParseNumber<std::int64_t>(text.substr(at + 1), 0, INT64_MAX);
  if (!tick) return KeyFault::Tick;
  key = {*tick, std::move(*codes)};
  return KeyFault::None;
}

KeyFault AddKeyAtTick(std::string_view text,
                      std::multimap<std::int64_t, std::vector<std::uint8_t>>& keys) {
  RecordedKey key;
  KeyFault fault = ParseKeyAtTick(text, key);
  // A multimap keeps equal keys in the order they were added, so keys of one tick stay in the
  // order given.
  if (fault == KeyFault::None) keys.emplace(key.tick, std::move(key.codes));
  return fault;
}

std::string KeyAtTickText(const RecordedKey& key) {
  std::string text;
  for (std::uint8_t code : key.codes) {
    if (!text.empty()) text += ':';
    text += std::to_string(code);
  }
  return text + "@" + std::to_string(key.tick);
}
