/*
 * Checks, from tables of inputs and expected results, how SDL key, mouse and gamepad input is
 * translated for the live window. A key press has two translations: KeyCodes gives the bytes the
 * demo would read, and HostKeyOf gives the action the window takes for itself. Clicks, wheel turns
 * and pad buttons have no bytes and map to a HostAction alone. The functions are called directly
 * with SDL constants, so no window or event loop is needed and the cases do not depend on one
 * another.
 */
#include "host/live/key_map.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
  SDL_Keycode key;
  Uint16 modifiers;
  // One byte for a character, a zero and then the scan code for a key without one, and empty for a
  // key that gives the demo nothing.
  std::vector<std::uint8_t> codes;
};

TEST(KeyMap, CharacterCodesOrZeroAndTheScanCode) {
  // Shift and Caps Lock cancel out on a letter, so both together give 'a' again. Ctrl with a
  // letter gives its place in the alphabet, 3 for c. Keypad 7 is a digit only under Num Lock, and
  // otherwise scan code 71 after a zero.
  const KeyCase cases[] = {
      {SDLK_ESCAPE, KMOD_NONE, {27}},
      {SDLK_RETURN, KMOD_NONE, {13}},
      {SDLK_BACKSPACE, KMOD_NONE, {8}},
      {SDLK_TAB, KMOD_NONE, {9}},
      {SDLK_SPACE, KMOD_NONE, {32}},
      {SDLK_a, KMOD_NONE, {'a'}},
      {SDLK_a, KMOD_LSHIFT, {'A'}},
      {SDLK_a, KMOD_CAPS, {'A'}},
      {SDLK_a, KMOD_CAPS | KMOD_RSHIFT, {'a'}},
      {SDLK_c, KMOD_LCTRL, {3}},
      {SDLK_1, KMOD_NONE, {'1'}},
      {SDLK_1, KMOD_LSHIFT, {'!'}},
      {SDLK_SLASH, KMOD_RSHIFT, {'?'}},
      {SDLK_F1, KMOD_NONE, {0, 59}},
      {SDLK_F10, KMOD_NONE, {0, 68}},
      {SDLK_UP, KMOD_NONE, {0, 72}},
      {SDLK_DELETE, KMOD_NONE, {0, 83}},
      {SDLK_KP_7, KMOD_NUM, {'7'}},
      {SDLK_KP_7, KMOD_NONE, {0, 71}},
      {SDLK_KP_ENTER, KMOD_NONE, {13}},
      {SDLK_LSHIFT, KMOD_LSHIFT, {}},
      {SDLK_RCTRL, KMOD_RCTRL, {}},
      {SDLK_CAPSLOCK, KMOD_NONE, {}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(KeyCodes(c.key, c.modifiers), c.codes) << SDL_GetKeyName(c.key);
  }
}

TEST(KeyMap, TheHostsKeysAreThoseTheOldKeyboardCallDropped) {
  // Alt+Enter is in both translations: it switches full screen, yet KeyCodes still gives 13 for
  // it. Only asking HostKeyOf first keeps that 13 from the demo.
  const std::pair<KeyCase, HostAction> cases[] = {
      {{SDLK_F11, KMOD_NONE, {}}, HostAction::FullScreen},
      {{SDLK_RETURN, KMOD_LALT, {13}}, HostAction::FullScreen},
      {{SDLK_KP_ENTER, KMOD_RALT, {13}}, HostAction::FullScreen},
      {{SDLK_PAUSE, KMOD_NONE, {}}, HostAction::Pause},
      {{SDLK_F12, KMOD_NONE, {}}, HostAction::Screenshot},
      {{SDLK_PRINTSCREEN, KMOD_NONE, {}}, HostAction::Screenshot},
      {{SDLK_F12, KMOD_LSHIFT, {}}, HostAction::ScreenshotAsSeen},
      {{SDLK_PRINTSCREEN, KMOD_RSHIFT, {}}, HostAction::ScreenshotAsSeen},
      {{SDLK_RETURN, KMOD_NONE, {13}}, HostAction::None},
      {{SDLK_ESCAPE, KMOD_LALT, {27}}, HostAction::None},
      {{SDLK_F10, KMOD_NONE, {0, 68}}, HostAction::None},
  };
  for (const auto& [key, host] : cases) {
    EXPECT_EQ(HostKeyOf(key.key, key.modifiers), host) << SDL_GetKeyName(key.key);
    // The window asks HostKeyOf first; the keys that are the host's alone have no code either.
    EXPECT_EQ(KeyCodes(key.key, key.modifiers), key.codes) << SDL_GetKeyName(key.key);
  }
}

// A right-click holds and a middle one mutes whatever their count, a left one switches full
// screen on every second quick press, and no other click counts; the wheel steps the volume by
// its direction, however far it turns.
TEST(KeyMap, ClicksAndTheWheel) {
  // Each pair is the button and its click count, so four quick left presses switch full screen at
  // the second and back at the fourth.
  const std::pair<std::pair<Uint8, Uint8>, HostAction> clicks[] = {
      {{SDL_BUTTON_RIGHT, 1}, HostAction::Pause}, {{SDL_BUTTON_RIGHT, 2}, HostAction::Pause},
      {{SDL_BUTTON_LEFT, 1}, HostAction::None},   {{SDL_BUTTON_LEFT, 2}, HostAction::FullScreen},
      {{SDL_BUTTON_LEFT, 3}, HostAction::None},   {{SDL_BUTTON_LEFT, 4}, HostAction::FullScreen},
      {{SDL_BUTTON_MIDDLE, 1}, HostAction::Mute}, {{SDL_BUTTON_MIDDLE, 2}, HostAction::Mute},
      {{SDL_BUTTON_X1, 1}, HostAction::None},
  };
  for (const auto& [click, action] : clicks) {
    EXPECT_EQ(ClickUseOf(click.first, click.second), action)
        << int(click.first) << " x" << int(click.second);
  }
  const std::pair<Sint32, HostAction> turns[] = {
      {1, HostAction::VolumeUp},    {3, HostAction::VolumeUp},    {0, HostAction::None},
      {-1, HostAction::VolumeDown}, {-4, HostAction::VolumeDown},
  };
  for (const auto& [y, action] : turns) EXPECT_EQ(WheelUseOf(y), action) << y;
}

// The shoulder buttons step the volume; the others that are not the host's reach nothing.
TEST(KeyMap, GamepadButtons) {
  // B needs an Escape action of its own because a pad button has no key code, while the Esc key is
  // no host key and passes as byte 27.
  const std::pair<Uint8, HostAction> buttons[] = {
      {SDL_CONTROLLER_BUTTON_START, HostAction::Pause},
      {SDL_CONTROLLER_BUTTON_B, HostAction::Escape},
      {SDL_CONTROLLER_BUTTON_BACK, HostAction::FullScreen},
      {SDL_CONTROLLER_BUTTON_Y, HostAction::Screenshot},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, HostAction::VolumeUp},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, HostAction::VolumeDown},
      {SDL_CONTROLLER_BUTTON_A, HostAction::None},
      {SDL_CONTROLLER_BUTTON_X, HostAction::None},
  };
  // Uint8 would print as a character, so the cast makes a failure show the button's number.
  for (const auto& [button, action] : buttons)
    EXPECT_EQ(ButtonUseOf(button), action) << int(button);
}

}  // namespace
