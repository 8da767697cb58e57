/*
 * Turns the command line into a HostOptions and builds the text that --help shows. The parser goes
 * through the arguments once, left to right: the host's own options fill fields, and the rest is
 * joined into a tail for the demo. The first bad option ends the parse with a message in error, so
 * the other fields then hold only what came before it. The usage text puts a key list, made from
 * HostActionTable, between two fixed texts, so a changed row there shows up in the help by itself.
 */
#include "app/host_options.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <sstream>
#include <utility>

#include "host/actions/host_actions.h"
#include "machine/decimal.h"
#include "os/files.h"

namespace {

constexpr const char* Options =
    "usage: quimbarone [--fullscreen] [--window WxH] [--look LOOK] [--seed N]\n"
    "                  [--loop] [--record FILE] [--replay FILE] [--witness FILE]\n"
    "                  [--] [s]\n"
    "Plays the demo in a window, with its music; \"s\" plays it without music.\n"
    "  --fullscreen    start full screen\n"
    "  --window WxH    start with a window of that size (at least 640x480)\n"
    "  --look LOOK     how the window draws the picture: sharp (whole factors, the\n"
    "                  rest smoothed: the default), whole (whole factors only, black\n"
    "                  around) or scanlines (each row as lines with a darker half)\n"
    "  --seed N        seed the run as quimbarone-capture --seed N does (default:\n"
    "                  the time of day)\n"
    "  --loop          play again 5 s after the fade, until the window closes\n"
    "  --record FILE   write the run's record to FILE too (each run also leaves it\n"
    "                  as last-run in the state folder); quimbarone-capture --replay\n"
    "                  FILE renders that run\n"
    "  --replay FILE   play the run that FILE records: its seed, arguments, keys and\n"
    "                  end (no --seed or demo arguments; the keyboard's keys other\n"
    "                  than the window's own reach the demo no more)\n"
    "  --witness FILE  log every frame the window presents to FILE: the time on the\n"
    "                  display clock, the tick and its digest (a diagnostic)\n"
    "  --help, -h      this text\n"
    "  --version       the version\n"
    "  --              the rest goes to the demo unchanged\n";

constexpr const char* Closing =
    "The window's size, full-screen state and look and the volume are remembered\n"
    "for the next start.\n"
    "With music the demo writes the tune to a temporary file \"$$$\" in the\n"
    "current directory and deletes it again at once.\n";

constexpr std::size_t Columns = 80;

// "Keys:" and a line for each row's keys, one for each row's mouse use and one for the
// gamepad: the names in a column, the words wrapped beside them within the columns.
std::string KeysUsage() {
  // All entries are gathered before any is laid out, because the width of the first column depends
  // on the longest name.
  std::vector<std::pair<std::string, std::string>> entries;
  for (const HostActionRow& row : HostActionTable) {
    std::string keys = KeyLabels(row.desktopKeys);
    if (!keys.empty()) entries.emplace_back(keys, row.help);
  }
  // A second pass, so that the mouse lines come after all the key lines.
  for (const HostActionRow& row : HostActionTable) {
    if (row.pointer == Pointer::None) continue;
    entries.emplace_back(PointerLabel(row.pointer),
                         row.pointerHelp.empty() ? row.help : row.pointerHelp);
  }
  entries.emplace_back("gamepad", ButtonLabels(false) + "; no other button reaches the demo");

  std::size_t column = 0;
  // The 4 is two spaces of indent and at least two after the longest name: with names of up to 10
  // characters the words start at column 14. The resize below therefore only pads and cuts no
  // name.
  for (const auto& [names, words] : entries) column = std::max(column, names.size() + 4);
  std::string text = "Keys:\n";
  for (const auto& [names, words] : entries) {
    std::string line = "  " + names;
    line.resize(column, ' ');
    bool bare = true;
    std::istringstream in(words);
    for (std::string word; in >> word; bare = false) {
      // The 1 is the space before the word: at 75 characters a word of 4 still fits in the 80, and
      // one of 5 starts a new line. A bare line takes its first word whatever its length, so a
      // word too long for the room sticks out instead of leaving an empty line before it.
      if (!bare && line.size() + 1 + word.size() > Columns) {
        text += line + "\n";
        line.assign(column, ' ');
        bare = true;
      }
      line += (bare ? "" : " ") + word;
    }
    text += line + "\n";
  }
  return text;
}

// "WxH" with both at least the smallest window.
bool ParseSize(const std::string& text, int& width, int& height) {
  const char* end = text.data() + text.size();
  // from_chars takes no leading space or plus sign, and the second call must end at the end of the
  // text, so "640x480" passes and "640x480 " does not. A minus sign is read, but then fails the
  // lower bound. The width may already be stored when the height turns out bad.
  auto [x, wrong] = std::from_chars(text.data(), end, width);
  if (wrong != std::errc() || x == end || *x != 'x') return false;
  auto [rest, bad] = std::from_chars(x + 1, end, height);
  return bad == std::errc() && rest == end && width >= 640 && height >= 480 && width <= 16384 &&
         height <= 16384;
}

// An option's value: after "=", else the next argument; empty when there is none.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::size_t nameLength,
               std::string& value) {
  const std::string& a = args[i];
  // Expects an argument that IsOption has matched, so anything longer than the name has "=" next:
  // "--seed=5" with length 6 gives "5". "--seed=" counts as a value, an empty one.
  if (a.size() > nameLength) {
    value = a.substr(nameLength + 1);
    return true;
  }
  if (i + 1 >= args.size()) return false;
  // Moving the caller's index on keeps the loop from reading the value again as an argument of its
  // own. The value is taken even if it starts with "--".
  value = args[++i];
  return true;
}

bool IsOption(const std::string& arg, const std::string& name) {
  // The "=" is part of the match, so "--windowed" is not taken for "--window" and ends as an
  // unknown option.
  return arg == name || arg.rfind(name + "=", 0) == 0;
}

}  // namespace

// KeysUsage gives a std::string, which is what lets + join the two plain character pointers to it.
std::string HostUsage() { return Options + KeysUsage() + Closing; }

HostOptions ParseHostOptions(const std::vector<std::string>& args) {
  HostOptions options;
  auto add = [&](const std::string& arg) {
    if (!options.tail.empty()) options.tail += ' ';
    options.tail += arg;
  };
  // The options that name a file, and where each goes.
  const std::pair<std::string, std::filesystem::path*> files[] = {
      {"--record", &options.record},
      {"--replay", &options.replay},
      {"--witness", &options.live.witness}};
  auto fileOption =
      [&](const std::string& arg) -> const std::pair<std::string, std::filesystem::path*>* {
    for (const auto& option : files) {
      if (IsOption(arg, option.first)) return &option;
    }
    return nullptr;
  };
  bool hostsOwn = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A single dash other than "-h" belongs to the demo, as does everything after the first "--".
    // That "--" itself is dropped, but a second one is passed on.
    if (!hostsOwn || (a.rfind("--", 0) != 0 && a != "-h")) {
      add(a);
    } else if (a == "--") {
      hostsOwn = false;
    } else if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a == "--fullscreen") {
      options.live.fullscreen = true;
    } else if (a == "--loop") {
      options.live.loop = true;
    } else if (IsOption(a, "--window")) {
      std::string size;
      // The 8 is the length of "--window", as 6 is for "--look" and "--seed"; it must match the
      // name, or the value is cut in the wrong place.
      if (!TakeValue(args, i, 8, size)) {
        options.error = "--window needs a size WxH";
        return options;
      }
      if (!ParseSize(size, options.live.width, options.live.height)) {
        options.error = "bad window size " + size + " (WxH, at least 640x480)";
        return options;
      }
    } else if (IsOption(a, "--look")) {
      std::string name;
      if (!TakeValue(args, i, 6, name)) {
        options.error = "--look needs sharp, whole or scanlines";
        return options;
      }
      options.live.look = LookNamed(name);
      if (!options.live.look) {
        options.error = "bad --look " + name + " (sharp, whole or scanlines)";
        return options;
      }
    } else if (const auto* option = fileOption(a)) {
      std::string file;
      // An empty name is refused because an empty path means that the option was not given, as the
      // --replay checks at the end rely on.
      if (!TakeValue(args, i, option->first.size(), file) || file.empty()) {
        options.error = option->first + " needs a file name";
        return options;
      }
      *option->second = PathOf(file);
    } else if (IsOption(a, "--seed")) {
      std::string number;
      if (!TakeValue(args, i, 6, number)) {
        options.error = "--seed needs a number";
        return options;
      }
      options.live.seed = ParseSeed(number);
      if (!options.live.seed) {
        options.error = "bad --seed " + number + " (0 to " +
                        std::to_string(std::numeric_limits<std::uint64_t>::max()) + ")";
        return options;
      }
    } else {
      options.error = "unknown option " + a;
      return options;
    }
  }
  // A record holds its run's seed and arguments: others would be another run.
  if (!options.replay.empty() && options.live.seed) {
    // Checked after the loop, so the order of the options does not matter.
    options.error = "--replay takes the seed from the record, not --seed";
  } else if (!options.replay.empty() && !options.tail.empty()) {
    options.error = "--replay takes the demo's arguments from the record";
  }
  return options;
}
