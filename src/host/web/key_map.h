#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// A key press as the browser reports it: the key's value (KeyboardEvent.key), which already
// has Shift, Caps Lock and Num Lock applied, and the modifiers held.
struct BrowserKey {
  std::string_view key;
  bool shift = false;
  bool control = false;
  bool alt = false;
};

// The codes the press puts in the key buffer, as the live window's keys do: the character code
// for keys that have one, else 0 and the PC scan code; none for a modifier alone.
std::vector<std::uint8_t> BrowserKeyCodes(const BrowserKey& press);

// The page's own keys, which never reach the buffer: Alt+Enter and F11 switch full screen, Pause
// holds the run, and F12 or Print Screen (where the browser leaves them to the page) take a
// screenshot, with Shift the picture as seen. The old PC's keyboard call returned none of them
// to a program.
enum class BrowserHostKey { None, FullScreen, Pause, Screenshot, ScreenshotAsSeen };
BrowserHostKey BrowserHostKeyOf(const BrowserKey& press);
