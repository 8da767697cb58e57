/*
 * Keeps the window's size, place, full screen state and look between runs as a few lines of text.
 * Loading reads the file and hands its text to a parser that takes the lines off the front in a
 * fixed order and gives up at the first that does not match. Saving formats the state and writes
 * it, unless the path is empty or a folder stands there.
 */
#include "host/live/window_state.h"

#include <charconv>
#include <system_error>
#include <vector>

#include "host/live/host_files.h"
#include "os/files.h"
#include "os/user_folders.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Heading = "quimbarone window 1\n";
// The bounds of a window that this program could have left, and of a place on any desktop.
constexpr int Smallest = 200, Largest = 16384, FarthestPlace = 65536;

// "NAME A B\n" at the front of text, with both numbers within bounds.
bool TakePair(std::string_view& text, std::string_view name, int low, int high, int& a, int& b) {
  if (text.substr(0, name.size() + 1) != std::string(name) + " ") return false;
  const char* at = text.data() + name.size() + 1;
  const char* end = text.data() + text.size();
  auto [afterA, wrongA] = std::from_chars(at, end, a);
  // The end is tested before the character is read, since the text may stop right after the
  // number. Exactly one space may part the two numbers, as from_chars skips no blanks.
  if (wrongA != std::errc() || afterA == end || *afterA != ' ') return false;
  auto [afterB, wrongB] = std::from_chars(afterA + 1, end, b);
  if (wrongB != std::errc() || afterB == end || *afterB != '\n') return false;
  if (a < low || a > high || b < low || b > high) return false;
  // Only a full match moves text on to the next line; a and b may have been written even when the
  // pair is refused.
  text.remove_prefix(static_cast<std::size_t>(afterB + 1 - text.data()));
  return true;
}

// A folder in the file's place is the user's, not a file of ours to replace.
bool IsFolder(const fs::path& path) {
  std::error_code ignored;
  // The link itself is looked at, not its target, so a symbolic link to a folder does not count as
  // one. A path that cannot be examined does not either.
  return fs::symlink_status(path, ignored).type() == fs::file_type::directory;
}

}  // namespace

std::string FormatWindowState(const WindowState& state) {
  // ParseWindowState takes the lines in this very order, so the two have to change together.
  return std::string(Heading) + "size " + std::to_string(state.w) + " " + std::to_string(state.h) +
         "\nplace " + std::to_string(state.x) + " " + std::to_string(state.y) + "\nfullscreen " +
         (state.fullscreen ? "yes" : "no") + "\nlook " + LookName(state.look) + "\n";
}

std::optional<WindowState> ParseWindowState(std::string_view text) {
  WindowState state;
  if (text.substr(0, Heading.size()) != Heading) return std::nullopt;
  text.remove_prefix(Heading.size());
  if (!TakePair(text, "size", Smallest, Largest, state.w, state.h)) return std::nullopt;
  if (!TakePair(text, "place", -FarthestPlace, FarthestPlace, state.x, state.y)) {
    return std::nullopt;
  }
  if (text.starts_with("fullscreen yes\n")) {
    state.fullscreen = true;
  } else if (!text.starts_with("fullscreen no\n")) {
    return std::nullopt;
  }
  // One of the two lines matched above, so the newline is there to be found.
  text.remove_prefix(text.find('\n') + 1);
  // The look line may be absent, and the state then keeps its default look.
  if (text.empty()) return state;
  if (!text.starts_with("look ") || !text.ends_with("\n")) return std::nullopt;
  // Drops the 5 characters of "look " and the final newline, 6 in all, which the test above
  // ensures are there. A further line would become part of the name.
  std::optional<Look> look = LookNamed(text.substr(5, text.size() - 6));
  if (!look) return std::nullopt;
  state.look = *look;
  return state;
}

fs::path WindowStatePath() {
  fs::path folder = StateFolder();
  if (folder.empty()) return {};
  return folder / "window";
}

std::optional<WindowState> LoadWindowState(const fs::path& path) {
  if (path.empty()) return std::nullopt;
  if (IsFolder(path)) {
    SayAboutFile(TextOf(path) +
                 " is a folder: it is left as it is, and the window is not remembered");
    return std::nullopt;
  }
  std::optional<std::string> text = ReadStateFile(path, "window");
  if (!text) return std::nullopt;
  std::optional<WindowState> state = ParseWindowState(*text);
  if (!state) {
    SayAboutFile("ignoring the remembered window in " + TextOf(path) + ": not one of ours");
  }
  return state;
}

void SaveWindowState(const fs::path& path, const WindowState& state) {
  // LoadWindowState has said so for a folder.
  if (path.empty() || IsFolder(path)) return;
  std::string text = FormatWindowState(state);
  std::string why;
  if (SaveStateFile(path, text, why)) return;
  SayAboutFile("cannot remember the window in " + TextOf(path) + ": " + why);
}
