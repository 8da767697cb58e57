#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/actions/host_actions.h"

// The codes one key press puts in the key buffer, as a PC keyboard gives them: the character
// code for keys that have one, else 0 and the scan code; none for a modifier alone.
std::vector<std::uint8_t> KeyCodes(SDL_Keycode key, Uint16 modifiers);

// What a key, a gamepad button (SDL's game-controller names) or a mouse press (its button and
// SDL's count of quick presses) does of the host's own actions; a key that is not the host's
// goes to the demo through KeyCodes.
HostAction HostKeyOf(SDL_Keycode key, Uint16 modifiers);
HostAction ButtonUseOf(Uint8 button);
HostAction ClickUseOf(Uint8 button, Uint8 clicks);
// A turn of the wheel, by SDL's sign of y (a natural-scrolling desktop has flipped it already).
HostAction WheelUseOf(Sint32 y);
