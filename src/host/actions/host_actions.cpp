/*
 * Answers which host action a key, mouse use or gamepad button asks for, and writes the labels by
 * which help and the sign name those inputs. Both jobs read one constant table, so a changed row
 * changes the lookup and the wording together. Lookups walk the table from the top and stop at the
 * first match, which makes row order matter wherever two chords could accept the same key press.
 * Nothing here changes at run time.
 */
#include "host/actions/host_actions.h"

namespace {

// The same names on both hosts, but for Enter.
constexpr std::array<Chord, 1> EscKeys{{{"Escape", 0, 0, "Esc", true}}};
// F11 refuses Control because Ctrl+F11 belongs to the look row further down, which a plain F11
// chord would otherwise hide.
constexpr std::array<Chord, 3> DesktopFullScreenKeys{{
    {"F11", 0, ControlHeld, "F11", true},
    {"Return", AltHeld, 0, "Alt+Enter", true},
    {"Keypad Enter", AltHeld},
}};
// No browser chord uses Ctrl+F11, so F11 needs no exclusion here and switches full screen with
// Control held too.
constexpr std::array<Chord, 2> BrowserFullScreenKeys{{
    {"F11", 0, 0, "F11", true},
    {"Enter", AltHeld, 0, "Alt+Enter", true},
}};
constexpr std::array<Chord, 1> PauseKeys{{{"Pause", 0, 0, "Pause", true}}};
// Refusing Shift leaves Shift+F12 to the as-seen row, which is searched after this one.
constexpr std::array<Chord, 2> ScreenshotKeys{{
    {"F12", 0, ShiftHeld, "F12", true},
    {"PrintScreen", 0, ShiftHeld, "Print Screen"},
}};
constexpr std::array<Chord, 2> AsSeenKeys{{
    {"F12", ShiftHeld, 0, "Shift+F12", true},
    {"PrintScreen", ShiftHeld},
}};

constexpr std::array<Chord, 1> LookKeys{{{"F11", ControlHeld, 0, "Ctrl+F11"}}};

// As the documents list them.
constexpr std::array PadButtons{PadButton::Start,         PadButton::B,
                                PadButton::Back,          PadButton::Y,
                                PadButton::RightShoulder, PadButton::LeftShoulder};

// The None test comes first because rows without a button store None: without it the as-seen
// screenshot row would be returned.
const HostActionRow* RowWithButton(PadButton button) {
  if (button == PadButton::None) return nullptr;
  for (const HostActionRow& row : HostActionTable) {
    if (row.button == button) return &row;
  }
  return nullptr;
}

// Modifiers named in neither mask are ignored. Alt+Enter needs 4, so Alt with Shift (held 5) still
// matches, while F12 with Shift (held 1) fails against its without mask of 1.
bool Matches(const Chord& chord, std::string_view key, std::uint8_t held) {
  return chord.key == key && (held & chord.with) == chord.with && (held & chord.without) == 0;
}

// The fields are filled by position, and the last four are all text, so swapping two of them still
// compiles. A row with a button needs both its button help and its sign word, since ButtonLabels
// adds them without testing for empty text.
constexpr HostActionRow Rows[] = {
    {HostAction::Escape, EscKeys, Pointer::None, PadButton::B, EscKeys, true,
     "end the demo through its contact screen; during the picture's fade to a negative, the fold "
     "wipes and the finale, which take no Esc, Esc again within 3 s quits",
     "", "is Esc", "end or quit"},
    {HostAction::FullScreen, DesktopFullScreenKeys, Pointer::DoubleClick, PadButton::Back,
     BrowserFullScreenKeys, false, "switch full screen", "", "switches full screen", "full screen"},
    {HostAction::Pause, PauseKeys, Pointer::RightClick, PadButton::Start, PauseKeys, false,
     "hold the picture and the music; Pause again or Esc goes on",
     "hold the picture and the music, and go on", "holds", "pause"},
    {HostAction::Screenshot, ScreenshotKeys, Pointer::None, PadButton::Y, ScreenshotKeys, false,
     "save the frame shown as a PNG, named by the seed and the tick, in the Quimbarone folder of "
     "the pictures folder",
     "", "saves the frame shown", "screenshot"},
    {HostAction::ScreenshotAsSeen, AsSeenKeys, Pointer::None, PadButton::None, AsSeenKeys, false,
     "save the tick as seen: 4:3 at 1280x960, named ...-view.png", "", "", "screenshot as seen"},
    // The page draws the picture in one look, the browser's own scaling.
    {HostAction::Look,
     LookKeys,
     Pointer::None,
     PadButton::None,
     {},
     false,
     "switch the look: sharp, whole, scanlines, and remember it",
     "",
     "",
     "look"},
    // The listener's volume, heard at the output only: the mix and a capture never change.
    {HostAction::VolumeUp,
     {},
     Pointer::WheelUp,
     PadButton::RightShoulder,
     {},
     false,
     "turn the volume up a tenth, to the music as mixed",
     "",
     "turns the volume up",
     "volume up"},
    {HostAction::VolumeDown,
     {},
     Pointer::WheelDown,
     PadButton::LeftShoulder,
     {},
     false,
     "turn the volume down a tenth, to silence; it is remembered for the next start",
     "",
     "turns it down",
     "volume down"},
    {HostAction::Mute,
     {},
     Pointer::MiddleClick,
     PadButton::None,
     {},
     false,
     "mute the music, and unmute it",
     "",
     "",
     "mute"},
};

}  // namespace

const std::span<const HostActionRow> HostActionTable{Rows};

// The desktop full-screen keys give "F11, Alt+Enter", the unlabelled keypad chord dropping out.
// The screenshot keys give "F12, Print Screen", or just "F12" for the sign. No keys give an empty
// string.
std::string KeyLabels(std::span<const Chord> keys, bool onSignOnly) {
  std::string labels;
  for (const Chord& chord : keys) {
    if (chord.label.empty() || (onSignOnly && !chord.onSign)) continue;
    if (!labels.empty()) labels += ", ";
    labels += chord.label;
  }
  return labels;
}

// The order comes from PadButtons, not from the table, so the help text begins "Start holds, B is
// Esc".
std::string ButtonLabels(bool forSign) {
  std::string labels;
  for (PadButton button : PadButtons) {
    const HostActionRow* row = RowWithButton(button);
    if (!row) continue;
    if (!labels.empty()) labels += ", ";
    labels += std::string(PadButtonLabel(button)) + " " +
              std::string(forSign ? row->sign : row->buttonHelp);
  }
  return labels;
}

std::string_view PointerLabel(Pointer pointer) {
  switch (pointer) {
    case Pointer::DoubleClick: return "double-click";
    case Pointer::RightClick: return "right-click";
    case Pointer::WheelUp: return "wheel up";
    case Pointer::WheelDown: return "wheel down";
    case Pointer::MiddleClick: return "middle-click";
    case Pointer::None: break;
  }
  return "";
}

std::string_view PadButtonLabel(PadButton button) {
  switch (button) {
    case PadButton::Start: return "Start";
    case PadButton::B: return "B";
    case PadButton::Back: return "Back";
    case PadButton::Y: return "Y";
    case PadButton::RightShoulder: return "RB";
    case PadButton::LeftShoulder: return "LB";
    case PadButton::None: break;
  }
  return "";
}

// A matching chord ends the search even when its row reaches the demo, so Esc returns None just as
// an unknown key does.
HostAction HostActionOfKey(KeySet keys, std::string_view key, std::uint8_t held) {
  for (const HostActionRow& row : HostActionTable) {
    for (const Chord& chord : keys == KeySet::Desktop ? row.desktopKeys : row.browserKeys) {
      if (Matches(chord, key, held)) return row.reachesDemo ? HostAction::None : row.action;
    }
  }
  return HostAction::None;
}

// Several rows have no pointer use; without this first test, None would match the Escape row.
HostAction HostActionOfPointer(Pointer pointer) {
  if (pointer == Pointer::None) return HostAction::None;
  for (const HostActionRow& row : HostActionTable) {
    if (row.pointer == pointer) return row.action;
  }
  return HostAction::None;
}

// Unlike the key lookup, this ignores reachesDemo: B returns Escape, and the caller has to act on
// it.
HostAction HostActionOfButton(PadButton button) {
  const HostActionRow* row = RowWithButton(button);
  return row ? row->action : HostAction::None;
}
