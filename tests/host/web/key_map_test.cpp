/*
 * Checks how a browser key press is split between the program and the page: BrowserKeyCodes gives
 * the codes for the program, BrowserHostKeyOf the page's own action. Each test walks a table of
 * presses, and no row depends on another. F11 and F12 give an action and no codes, F10 and plain
 * Enter the reverse.
 */
#include "host/web/key_map.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct KeyCase {
  BrowserKey press;
  std::vector<std::uint8_t> codes;
};

// The browser has already applied Shift, Caps Lock and Num Lock to the key's value; the codes
// are those the live window's keys give.
TEST(BrowserKeyMap, CharacterCodesOrZeroAndTheScanCode) {
  // Control with a letter gives its place in the alphabet in either case: c is 3, Z is 26. A press
  // without codes expects an empty list, not a lone 0.
  const KeyCase cases[] = {
      {{"Escape"}, {27}},
      {{"Enter"}, {13}},
      {{"Backspace"}, {8}},
      {{"Tab"}, {9}},
      {{"Tab", true}, {0, 15}},
      {{" "}, {32}},
      {{"a"}, {'a'}},
      {{"A", true}, {'A'}},
      {{"c", false, true}, {3}},
      {{"Z", true, true}, {26}},
      {{"!", true}, {'!'}},
      {{"~", true}, {'~'}},
      {{"7"}, {'7'}},
      {{"F1"}, {0, 59}},
      {{"F10"}, {0, 68}},
      {{"F11"}, {}},
      {{"F12"}, {}},
      {{"Home"}, {0, 71}},
      {{"ArrowUp"}, {0, 72}},
      {{"PageDown"}, {0, 81}},
      {{"Delete"}, {0, 83}},
      {{"Shift", true}, {}},
      {{"Control", false, true}, {}},
      {{"CapsLock"}, {}},
      {{"Dead"}, {}},
      {{"\xc3\xa9"}, {}},  // é: no code on the old keyboard
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(BrowserKeyCodes(c.press), c.codes) << c.press.key;
  }
}

TEST(BrowserKeyMap, ThePagesOwnKeys) {
  // Shift picks the other screenshot action, and Enter acts only with the third flag set.
  const std::pair<BrowserKey, HostAction> cases[] = {
      {{"F11"}, HostAction::FullScreen},
      {{"Enter", false, false, true}, HostAction::FullScreen},
      {{"Pause"}, HostAction::Pause},
      {{"F12"}, HostAction::Screenshot},
      {{"PrintScreen"}, HostAction::Screenshot},
      {{"F12", true}, HostAction::ScreenshotAsSeen},
      {{"PrintScreen", true}, HostAction::ScreenshotAsSeen},
      {{"Enter"}, HostAction::None},
      {{"F10"}, HostAction::None},
      {{"p"}, HostAction::None},
      {{"Escape"}, HostAction::None},
  };
  for (const auto& [press, host] : cases) EXPECT_EQ(BrowserHostKeyOf(press), host) << press.key;
}

}  // namespace
