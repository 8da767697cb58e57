/*
 * Turns a browser's key press into codes for the key buffer or into an action of the page. For
 * codes, the keys with fixed character codes are tried first, then single printable characters,
 * then the scan code table; a key found in none of them gives an empty list.
 */
#include "host/web/key_map.h"

#include <array>
#include <utility>

#include "machine/scan_codes.h"

namespace {

// Scan codes of the keys without a character code, by their names in the browser. F11 and F12
// are not among them: the old keyboard call dropped both.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 20> ScanCodes{{
    {"F1", ScanCode::F1},         {"F2", ScanCode::F1 + 1},      {"F3", ScanCode::F1 + 2},
    {"F4", ScanCode::F1 + 3},     {"F5", ScanCode::F1 + 4},      {"F6", ScanCode::F1 + 5},
    {"F7", ScanCode::F1 + 6},     {"F8", ScanCode::F1 + 7},      {"F9", ScanCode::F1 + 8},
    {"F10", ScanCode::F1 + 9},    {"Home", ScanCode::Home},      {"ArrowUp", ScanCode::Up},
    {"PageUp", ScanCode::PageUp}, {"ArrowLeft", ScanCode::Left}, {"ArrowRight", ScanCode::Right},
    {"End", ScanCode::End},       {"ArrowDown", ScanCode::Down}, {"PageDown", ScanCode::PageDown},
    {"Insert", ScanCode::Insert}, {"Delete", ScanCode::Delete},
}};

}  // namespace

std::vector<std::uint8_t> BrowserKeyCodes(const BrowserKey& press) {
  std::string_view key = press.key;
  if (key == "Escape") return {KeyCode::Escape};
  if (key == "Enter") return {KeyCode::Enter};
  if (key == "Backspace") return {KeyCode::Backspace};
  // Tab with Shift has no character code of its own, so it goes as 0 and a scan code.
  if (key == "Tab") {
    return press.shift ? std::vector<std::uint8_t>{0, ScanCode::ShiftTab}
                       : std::vector<std::uint8_t>{KeyCode::Tab};
  }
  // One byte from space to "~"; names such as "F1" are longer and go on to the table.
  if (key.size() == 1 && key[0] >= 32 && key[0] < 127) {
    char c = key[0];
    // Ctrl gives the same code whatever the letter's case: "c" and "C" both give 3. Without Ctrl
    // the character keeps its case.
    char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // Ctrl changes letters only; with a digit or a sign the plain character goes out.
    if (press.control && lower >= 'a' && lower <= 'z')
      return {static_cast<std::uint8_t>(lower - 'a' + 1)};
    return {static_cast<std::uint8_t>(c)};
  }
  for (auto [name, scan] : ScanCodes) {
    if (key == name) return {0, scan};
  }
  return {};
}

// Packs the modifiers into one set of bits, 0 when none is held, so that combinations such as Ctrl
// with Shift reach the lookup whole.
HostAction BrowserHostKeyOf(const BrowserKey& press) {
  auto held =
      static_cast<std::uint8_t>((press.shift ? ShiftHeld : 0) | (press.control ? ControlHeld : 0) |
                                (press.alt ? AltHeld : 0));
  return HostActionOfKey(KeySet::Browser, press.key, held);
}
