#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

// The codes one key press puts in the key buffer, as a PC keyboard gives them: the character
// code for keys that have one, else 0 and the scan code; none for a modifier alone.
std::vector<std::uint8_t> KeyCodes(SDL_Keycode key, Uint16 modifiers);

// Alt+Enter and F11 switch between window and full screen and never reach the buffer.
bool IsFullscreenToggle(SDL_Keycode key, Uint16 modifiers);
