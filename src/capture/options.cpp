#include "capture/options.h"

#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "machine/scan_codes.h"

const char* const UsageText =
    "Usage: quimbarone-capture [options] OUTDIR [-- DEMO-ARGS]\n"
    "Runs the demo on a virtual clock and writes what a viewer would have seen and heard:\n"
    "OUTDIR/frames/NNNNNN.png (what tick N showed), OUTDIR/audio.wav (the music as mixed;\n"
    "none with -- s) and OUTDIR/timeline.tsv (tick, ms, event). DEMO-ARGS is the demo's own\n"
    "command line. The exit status is the demo's.\n"
    "\n"
    "Options (a value also as --opt=value):\n"
    "  --seed N          seed of the random generator (default 1)\n"
    "  --key CODE@TICK   put a key in the key buffer at that tick; repeatable. CODE is a\n"
    "                    character code (27), two codes for a two-code key (0:59 is F1), or\n"
    "                    a name: esc, enter, space, tab, backspace, f1..f10, up, down, left,\n"
    "                    right, a..z\n"
    "  --ticks A-B       write only the frames of ticks A to B (1 <= A <= B)\n"
    "  --no-frames       write no frames\n"
    "  --video FILE      also encode the run into FILE with ffmpeg: .mkv is lossless (FFV1,\n"
    "                    FLAC), anything else H.264 and AAC (.mp4)\n"
    "  --fps N           the video's frame rate, 1 to 240 (default the display's 70.086)\n"
    "  --quiet           show no progress\n"
    "  -h, --help        show this help and exit\n"
    "  --version         show the version and exit\n";

namespace {

using Error = std::optional<std::string>;

// Key names and the codes they put in the buffer: the character code, or 0 and the scan code.
struct KeyName {
  std::string_view name;
  std::vector<std::uint8_t> codes;
};

std::vector<KeyName> KeyNames() {
  std::vector<KeyName> names{{"esc", {KeyCode::Escape}},          {"enter", {KeyCode::Enter}},
                             {"space", {KeyCode::Space}},         {"tab", {KeyCode::Tab}},
                             {"backspace", {KeyCode::Backspace}}, {"up", {0, ScanCode::Up}},
                             {"down", {0, ScanCode::Down}},       {"left", {0, ScanCode::Left}},
                             {"right", {0, ScanCode::Right}}};
  static constexpr std::array<std::string_view, 10> FunctionKeys{"f1", "f2", "f3", "f4", "f5",
                                                                 "f6", "f7", "f8", "f9", "f10"};
  for (std::uint8_t i = 0; i < FunctionKeys.size(); ++i) {
    names.push_back({FunctionKeys[i], {0, static_cast<std::uint8_t>(ScanCode::F1 + i)}});
  }
  static constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";
  for (std::size_t i = 0; i < Letters.size(); ++i) {
    names.push_back({Letters.substr(i, 1), {static_cast<std::uint8_t>(Letters[i])}});
  }
  return names;
}

// A decimal number from min to max, the whole text.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text, Number min, Number max) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
      value > max)
    return std::nullopt;
  return value;
}

std::optional<std::vector<std::uint8_t>> ParseKeyCodes(std::string_view text) {
  for (const KeyName& key : KeyNames()) {
    if (key.name == text) return key.codes;
  }
  std::size_t colon = text.find(':');
  auto first = ParseNumber<int>(text.substr(0, colon), 0, 255);
  if (!first) return std::nullopt;
  std::vector<std::uint8_t> codes{static_cast<std::uint8_t>(*first)};
  if (colon == std::string_view::npos) return codes;
  auto second = ParseNumber<int>(text.substr(colon + 1), 0, 255);
  if (!second) return std::nullopt;
  codes.push_back(static_cast<std::uint8_t>(*second));
  return codes;
}

Error AddKey(Options& options, const std::string& spec) {
  std::size_t at = spec.rfind('@');
  if (at == std::string::npos) return "--key takes CODE@TICK: " + spec;
  auto codes = ParseKeyCodes(std::string_view(spec).substr(0, at));
  if (!codes) return "bad key code in --key " + spec;
  auto tick = ParseNumber<std::int64_t>(std::string_view(spec).substr(at + 1), 0, INT64_MAX);
  if (!tick) return "bad tick in --key " + spec;
  options.run.keys.emplace(*tick, std::move(*codes));
  return std::nullopt;
}

Error SetTicks(Options& options, const std::string& range) {
  std::size_t dash = range.find('-');
  std::optional<std::int64_t> first, last;
  if (dash != std::string::npos) {
    first = ParseNumber<std::int64_t>(std::string_view(range).substr(0, dash), 1, INT64_MAX);
    last = ParseNumber<std::int64_t>(std::string_view(range).substr(dash + 1), 1, INT64_MAX);
  }
  if (!first || !last || *first > *last) {
    return "--ticks takes A-B with 1 <= A <= B: " + range;
  }
  options.firstTick = *first;
  options.lastTick = *last;
  return std::nullopt;
}

// One option that takes a value.
Error SetValue(Options& options, std::string_view name, const std::string& value) {
  if (name == "--seed") {
    auto seed = ParseNumber<std::uint64_t>(value, 0, UINT64_MAX);
    if (!seed) return "bad --seed: " + value;
    options.run.seed = *seed;
  } else if (name == "--key") {
    return AddKey(options, value);
  } else if (name == "--ticks") {
    return SetTicks(options, value);
  } else if (name == "--video") {
    if (value.empty()) return std::string("--video needs a file name");
    options.video = value;
  } else if (name == "--fps") {
    auto fps = ParseNumber<int>(value, 1, MaxFramesPerSecond);
    if (!fps) {
      return "--fps takes a whole number from 1 to " + std::to_string(MaxFramesPerSecond) + ": " +
             value;
    }
    options.fps = *fps;
  }
  return std::nullopt;
}

}  // namespace

Error ParseOptions(const std::vector<std::string>& args, Options& options) {
  static constexpr std::array<std::string_view, 5> Valued{"--seed", "--key", "--ticks", "--video",
                                                          "--fps"};
  bool haveOut = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      for (std::size_t j = i + 1; j < args.size(); ++j) {
        if (j > i + 1) options.tail += ' ';
        options.tail += args[j];
      }
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      if (haveOut) return "more than one OUTDIR: " + arg;
      if (arg.empty()) return std::string("OUTDIR is empty");
      options.out = arg;
      haveOut = true;
      continue;
    }
    std::size_t equals = arg.find('=');
    std::string_view name = std::string_view(arg).substr(0, equals);
    bool valued = false;
    for (std::string_view v : Valued) valued = valued || v == name;
    if (valued) {
      std::string value;
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return std::string(name) + " needs a value";
      }
      if (Error error = SetValue(options, name, value)) return error;
      continue;
    }
    if (equals != std::string::npos && name.substr(0, 2) == "--") {
      bool known =
          name == "--no-frames" || name == "--quiet" || name == "--help" || name == "--version";
      if (known) return std::string(name) + " takes no value";
    }
    if (arg == "-h" || arg == "--help") {
      options.action = Options::Action::Help;
      return std::nullopt;
    } else if (arg == "--version") {
      options.action = Options::Action::Version;
      return std::nullopt;
    } else if (arg == "--no-frames") {
      options.frames = false;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else {
      return "unknown option " + arg;
    }
  }
  if (!haveOut) return std::string("no OUTDIR");
  return std::nullopt;
}
