#include "host/web/key_map.h"

#include <array>
#include <utility>

namespace {

// Scan codes of the keys without a character code, by their names in the browser.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 21> ScanCodes{{
    {"F1", 59},         {"F2", 60},   {"F3", 61},        {"F4", 62},       {"F5", 63},
    {"F6", 64},         {"F7", 65},   {"F8", 66},        {"F9", 67},       {"F10", 68},
    {"F12", 134},       {"Home", 71}, {"ArrowUp", 72},   {"PageUp", 73},   {"ArrowLeft", 75},
    {"ArrowRight", 77}, {"End", 79},  {"ArrowDown", 80}, {"PageDown", 81}, {"Insert", 82},
    {"Delete", 83},
}};

}  // namespace

std::vector<std::uint8_t> BrowserKeyCodes(const BrowserKey& press) {
  std::string_view key = press.key;
  if (key == "Escape") return {27};
  if (key == "Enter") return {13};
  if (key == "Backspace") return {8};
  if (key == "Tab")
    return press.shift ? std::vector<std::uint8_t>{0, 15} : std::vector<std::uint8_t>{9};
  if (key.size() == 1 && key[0] >= 32 && key[0] < 127) {
    char c = key[0];
    char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (press.control && lower >= 'a' && lower <= 'z')
      return {static_cast<std::uint8_t>(lower - 'a' + 1)};
    return {static_cast<std::uint8_t>(c)};
  }
  for (auto [name, scan] : ScanCodes) {
    if (key == name) return {0, scan};
  }
  return {};
}

bool IsBrowserFullscreenToggle(const BrowserKey& press) {
  return press.key == "F11" || (press.key == "Enter" && press.alt);
}
