/*
 * Turns SDL key presses into the bytes for a PC key buffer, and keys, gamepad buttons, clicks and
 * wheel turns into the host's actions. KeyCodes tries the keypad, the control keys, the letters,
 * the other printable characters and last the scan codes, and the first match decides. The
 * functions for host actions only translate SDL's values; the HostActionOf functions choose the
 * action. Nothing here keeps state between calls.
 */
#include "host/live/key_map.h"

#include <cstring>

#include "machine/scan_codes.h"

namespace {

// The two strings pair by position, as on a US keyboard, so they must keep the same length and
// order: '2' is at index 2 and gives '@'. A character not listed, such as the space, comes back
// unchanged.
char Shifted(char c) {
  constexpr const char* plain = "`1234567890-=[]\\;',./";
  constexpr const char* shifted = "~!@#$%^&*()_+{}|:\"<>?";
  const char* at = std::strchr(plain, c);
  return at ? shifted[at - plain] : c;
}

// Scan codes of the keys without a character code.
std::uint8_t ScanCodeOf(SDL_Keycode key) {
  // Counts on both sets of codes running in order: F3 gives F1 + 2. F11 and F12 fall through to 0,
  // so KeyCodes gives nothing for them.
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    return static_cast<std::uint8_t>(ScanCode::F1 + (key - SDLK_F1));
  }
  switch (key) {
    case SDLK_HOME: return ScanCode::Home;
    case SDLK_UP: return ScanCode::Up;
    case SDLK_PAGEUP: return ScanCode::PageUp;
    case SDLK_LEFT: return ScanCode::Left;
    case SDLK_RIGHT: return ScanCode::Right;
    case SDLK_END: return ScanCode::End;
    case SDLK_DOWN: return ScanCode::Down;
    case SDLK_PAGEDOWN: return ScanCode::PageDown;
    case SDLK_INSERT: return ScanCode::Insert;
    case SDLK_DELETE: return ScanCode::Delete;
    default: return 0;
  }
}

// Keypad keys: digits with Num Lock on, else the cursor keys printed on them.
SDL_Keycode Keypad(SDL_Keycode key, bool numLock, char& character) {
  // Stays 0 unless the key types a character; KeyCodes then goes on with the returned key.
  character = 0;
  switch (key) {
    case SDLK_KP_DIVIDE: character = '/'; return key;
    case SDLK_KP_MULTIPLY: character = '*'; return key;
    case SDLK_KP_MINUS: character = '-'; return key;
    case SDLK_KP_PLUS: character = '+'; return key;
    case SDLK_KP_ENTER: character = '\r'; return key;
    default: break;
  }
  constexpr SDL_Keycode digits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                    SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
  // Indexed by digit. The 5 has no cursor key: its 0 matches nothing in KeyCodes, which then
  // returns no codes.
  constexpr SDL_Keycode cursor[] = {SDLK_INSERT, SDLK_END,   SDLK_DOWN, SDLK_PAGEDOWN, SDLK_LEFT,
                                    0,           SDLK_RIGHT, SDLK_HOME, SDLK_UP,       SDLK_PAGEUP};
  for (int d = 0; d < 10; ++d) {
    if (key != digits[d]) continue;
    if (numLock) character = static_cast<char>('0' + d);
    return cursor[d];
  }
  if (key == SDLK_KP_PERIOD) {
    if (numLock) character = '.';
    return SDLK_DELETE;
  }
  return key;
}

}  // namespace

std::vector<std::uint8_t> KeyCodes(SDL_Keycode key, Uint16 modifiers) {
  bool shift = modifiers & KMOD_SHIFT;
  bool control = modifiers & KMOD_CTRL;
  char keypadCharacter = 0;
  key = Keypad(key, modifiers & KMOD_NUM, keypadCharacter);
  // Before the modifiers are looked at, so Shift and Ctrl do not change a keypad character.
  if (keypadCharacter != 0) return {static_cast<std::uint8_t>(keypadCharacter)};

  switch (key) {
    case SDLK_ESCAPE: return {KeyCode::Escape};
    case SDLK_RETURN: return {KeyCode::Enter};
    case SDLK_BACKSPACE: return {KeyCode::Backspace};
    case SDLK_TAB:
      return shift ? std::vector<std::uint8_t>{0, ScanCode::ShiftTab}
                   : std::vector<std::uint8_t>{KeyCode::Tab};
    default: break;
  }
  if (key >= SDLK_a && key <= SDLK_z) {
    // Ctrl+C gives 3, whatever Shift and Caps Lock say.
    if (control) return {static_cast<std::uint8_t>(key - SDLK_a + 1)};
    // Shift and Caps Lock cancel each other out. The cast matters: the mask's bit is not 1, so it
    // would never equal a true shift.
    bool upper = shift != static_cast<bool>(modifiers & KMOD_CAPS);
    return {static_cast<std::uint8_t>(upper ? key - SDLK_a + 'A' : key)};
  }
  // SDLK_DELETE is 127, so the upper bound leaves it to ScanCodeOf.
  if (key >= 32 && key < 127) {
    char c = static_cast<char>(key);
    return {static_cast<std::uint8_t>(shift ? Shifted(c) : c)};
  }
  std::uint8_t scan = ScanCodeOf(key);
  if (scan != 0) return {0, scan};
  return {};
}

HostAction HostKeyOf(SDL_Keycode key, Uint16 modifiers) {
  // SDL's masks cover the left and right keys alike.
  auto held = static_cast<std::uint8_t>((modifiers & KMOD_SHIFT ? ShiftHeld : 0) |
                                        (modifiers & KMOD_CTRL ? ControlHeld : 0) |
                                        (modifiers & KMOD_ALT ? AltHeld : 0));
  return HostActionOfKey(KeySet::Desktop, SDL_GetKeyName(key), held);
}

HostAction ButtonUseOf(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_START: return HostActionOfButton(PadButton::Start);
    case SDL_CONTROLLER_BUTTON_BACK: return HostActionOfButton(PadButton::Back);
    case SDL_CONTROLLER_BUTTON_Y: return HostActionOfButton(PadButton::Y);
    case SDL_CONTROLLER_BUTTON_B: return HostActionOfButton(PadButton::B);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return HostActionOfButton(PadButton::RightShoulder);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return HostActionOfButton(PadButton::LeftShoulder);
    default: return HostAction::None;
  }
}

HostAction ClickUseOf(Uint8 button, Uint8 clicks) {
  if (button == SDL_BUTTON_RIGHT) return HostActionOfPointer(Pointer::RightClick);
  if (button == SDL_BUTTON_MIDDLE) return HostActionOfPointer(Pointer::MiddleClick);
  // A quick click after a double-click counts on: every second one is a double-click.
  if (button == SDL_BUTTON_LEFT && clicks % 2 == 0) {
    return HostActionOfPointer(Pointer::DoubleClick);
  }
  return HostAction::None;
}

// Only the sign counts: a y of 3 is one WheelUp, and 0, as from a purely sideways turn, does
// nothing.
HostAction WheelUseOf(Sint32 y) {
  if (y > 0) return HostActionOfPointer(Pointer::WheelUp);
  if (y < 0) return HostActionOfPointer(Pointer::WheelDown);
  return HostAction::None;
}
