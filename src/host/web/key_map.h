#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/actions/host_actions.h"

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

// The page's own action a key asks for (F12 and Print Screen only where the browser leaves them
// to the page); a key that is not the page's goes to the demo through BrowserKeyCodes.
HostAction BrowserHostKeyOf(const BrowserKey& press);
