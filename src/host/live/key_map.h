#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

// The codes one key press puts in the key buffer, as a PC keyboard gives them: the character
// code for keys that have one, else 0 and the scan code; none for a modifier alone.
std::vector<std::uint8_t> KeyCodes(SDL_Keycode key, Uint16 modifiers);

// The host's own keys, which never reach the buffer: the old PC's keyboard call never returned
// them to a program. Alt+Enter and F11 switch between window and full screen, Pause holds the
// picture and the music, F12 and Print Screen save the frame shown, and with Shift the picture
// as it is seen.
enum class HostKey { None, FullscreenToggle, Pause, Screenshot, ScreenshotAsSeen };
HostKey HostKeyOf(SDL_Keycode key, Uint16 modifiers);

// What a gamepad's button (SDL's game-controller names) does: Start holds as Pause does, Back
// (Select) switches full screen, Y saves the frame shown, and B, the east button, is the Esc key.
// No other button does anything, so none reaches the demo.
struct ButtonUse {
  HostKey host = HostKey::None;
  bool escape = false;
};
ButtonUse ButtonUseOf(Uint8 button);
