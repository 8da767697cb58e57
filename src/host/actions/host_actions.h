#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// What the window's and the page's own inputs do: one row per action, which both hosts' key
// maps, --help, the first start's sign and the documents' test read. The old PC's keyboard call
// never returned a host's own key to a program, so none of them reaches the key buffer; only the
// row of the demo's own Esc hands its inputs on. A row needs no key: an action may have only a
// mouse use or a button.

enum class HostAction {
  None,
  Escape,
  FullScreen,
  Pause,
  Screenshot,
  ScreenshotAsSeen,
  Look,
  VolumeUp,
  VolumeDown,
  Mute
};

// The modifiers a key is pressed with, as bits.
constexpr std::uint8_t ShiftHeld = 1, ControlHeld = 2, AltHeld = 4;

// A key of a row: its name on that host, the modifiers it needs and those it must not have, and
// how --help and the documents write it (nothing for a twin they leave out, such as the keypad's
// Enter); onSign when the first start's sign names it too.
struct Chord {
  std::string_view key;
  std::uint8_t with = 0, without = 0;
  std::string_view label = {};
  bool onSign = false;
};

// The mouse's uses, as media players have them; the old PC had no mouse for the demo to read.
enum class Pointer { None, DoubleClick, RightClick, WheelUp, WheelDown, MiddleClick };
std::string_view PointerLabel(Pointer pointer);

// The gamepad's buttons by SDL's game-controller names (B is the east one), in the order in which
// the documents list them.
enum class PadButton { None, Start, B, Back, Y, RightShoulder, LeftShoulder };
std::string_view PadButtonLabel(PadButton button);

struct HostActionRow {
  HostAction action;
  std::span<const Chord> desktopKeys;  // SDL's key names
  Pointer pointer;
  PadButton button;
  std::span<const Chord> browserKeys;  // the names of KeyboardEvent.key
  // An action of the demo's own (Esc): its keys reach the key buffer as they are, and its
  // handler types the key for its other inputs.
  bool reachesDemo;
  std::string_view help;         // --help's line for the keys
  std::string_view pointerHelp;  // --help's line for the pointer, when it says more or less
  std::string_view buttonHelp;   // what the button does, in --help's gamepad line
  std::string_view sign;         // the first start's word for it
};

extern const std::span<const HostActionRow> HostActionTable;

// The keys as --help writes them, joined by ", ": those it names, or only those on the sign.
std::string KeyLabels(std::span<const Chord> keys, bool onSignOnly = false);
// The gamepad's buttons in order, each with its row's words for --help or for the sign.
std::string ButtonLabels(bool forSign);

// The action a host's key asks for: the first row whose key it is, among the keys of the
// desktop or of the browser. Keys that reach the demo (Esc) are not the host's: None.
enum class KeySet { Desktop, Browser };
HostAction HostActionOfKey(KeySet keys, std::string_view key, std::uint8_t held);
HostAction HostActionOfPointer(Pointer pointer);
HostAction HostActionOfButton(PadButton button);
