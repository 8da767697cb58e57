#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

// The codes one key press puts in the key buffer, as a PC keyboard gives them: the character
// code for keys that have one, else 0 and the scan code; none for a modifier alone.
std::vector<std::uint8_t> KeyCodes(SDL_Keycode key, Uint16 modifiers);

// The host's own keys, which never reach the buffer: the old PC's keyboard call never returned
// them to a program. Alt+Enter and F11 switch between window and full screen, Pause holds the
// picture and the music, F12 and Print Screen save the frame shown.
enum class HostKey { None, FullscreenToggle, Pause, Screenshot };
HostKey HostKeyOf(SDL_Keycode key, Uint16 modifiers);
