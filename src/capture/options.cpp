/*
 * Turns the capture tool's command line into an Options and says in one line what is wrong with
 * it. ParseOptions walks the arguments once and passes each option that takes a value to SetValue,
 * which leaves keys, tick ranges and sizes to their own helpers; rules between options are checked
 * after the walk, so their order does not matter. An empty Error means success, and after a
 * failure options may be partly filled. LoadReplay is a second step: it needs the replay path that
 * ParseOptions stores, and the empty key list it insists on.
 */
#include "capture/options.h"

#include <array>
#include <string_view>
#include <utility>

#include "app/record_file.h"
#include "capture/video.h"
#include "host/virtual/seed_and_keys.h"
#include "machine/decimal.h"
#include "os/files.h"

// The limits and defaults here are plain text: a change to MaxFramesPerSecond or to the sizes in
// VideoSizeFor must be made here too.
const char* const UsageText =
    "Usage: quimbarone-capture [options] OUTDIR [-- DEMO-ARGS]\n"
    "       quimbarone-capture --replay FILE [options] OUTDIR\n"
    "Runs the demo on a virtual clock and writes what a viewer would have seen and heard:\n"
    "OUTDIR/frames/NNNNNN.png (what tick N showed), OUTDIR/audio.wav (the music as mixed;\n"
    "none with -- s) and OUTDIR/timeline.tsv (tick, ms, event). DEMO-ARGS is the demo's own\n"
    "command line. The exit status is the demo's. With --replay, the run that FILE records\n"
    "(a live run's, as quimbarone --record or its last-run file keeps it): its seed, its\n"
    "arguments, its keys at their ticks, its moves of the schedule and its end.\n"
    "\n"
    "Options (a value also as --opt=value):\n"
    "  --seed N          seed of the random generator (default 1)\n"
    "  --key CODE@TICK   put a key in the key buffer at that tick; repeatable. CODE is a\n"
    "                    character code (27), two codes for a two-code key (0:59 is F1), or\n"
    "                    a name: esc, enter, space, tab, backspace, f1..f10, up, down, left,\n"
    "                    right, a..z\n"
    "  --replay FILE     render the run recorded in FILE (no --seed, --key or DEMO-ARGS)\n"
    "  --record FILE     also write the record of the run rendered to FILE\n"
    "  --ticks A-B       write only the frames of ticks A to B (1 <= A <= B)\n"
    "  --no-frames       write no frames\n"
    "  --video FILE      also encode the run into FILE with ffmpeg: .mp4, .m4v or .mov\n"
    "                    (H.264, AAC), .mkv (lossless FFV1, FLAC) or .webm (VP9, Opus)\n"
    "  --fps N           the video's frame rate, 1 to 240 (default the display's 70.086)\n"
    "  --size WxH        the video's frame size, even sides (default 960x720, 1600x1200 for\n"
    "                    .mkv); not 4:3: the picture 4:3 between black bars. For an upload\n"
    "                    site: --size 1440x1080 --fps 60 (2880x2160 for 4K)\n"
    "  --quiet           show no progress\n"
    "  -h, --help        show this help and exit\n"
    "  --version         show the version and exit\n";

namespace {

using Error = std::optional<std::string>;

Error AddKey(Options& options, const std::string& text) {
  switch (AddKeyAtTick(text, options.run.keys)) {
    case KeyFault::None: return std::nullopt;
    case KeyFault::NoTick: return "--key takes CODE@TICK: " + text;
    case KeyFault::Code: return "bad key code in --key " + text;
    case KeyFault::Tick: return "bad tick in --key " + text;
  }
  // The switch has no default, so a KeyFault without a case of its own would end here and count as
  // success.
  return std::nullopt;
}

// Splits at the first dash: "100-250" gives 100 and 250, and "5-5" is a range of one tick. Without
// a dash both numbers stay empty and get the same message as a bad one. Options change only once
// both ends are good.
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

// "1440x1080" splits at the lowercase x into 1440 and 1080. The sides have different upper bounds,
// so 4320x7680 is refused although 7680x4320 is taken.
Error SetSize(Options& options, const std::string& size) {
  std::size_t x = size.find('x');
  std::optional<int> width, height;
  if (x != std::string::npos) {
    width = ParseNumber<int>(std::string_view(size).substr(0, x), MinVideoSide, MaxVideoWidth);
    height = ParseNumber<int>(std::string_view(size).substr(x + 1), MinVideoSide, MaxVideoHeight);
  }
  if (!width || !height || *width % 2 != 0 || *height % 2 != 0) {
    return "--size takes WxH with even sides, from " + std::to_string(MinVideoSide) + "x" +
           std::to_string(MinVideoSide) + " to " + std::to_string(MaxVideoWidth) + "x" +
           std::to_string(MaxVideoHeight) + ": " + size;
  }
  options.videoWidth = *width;
  options.videoHeight = *height;
  return std::nullopt;
}

// One option that takes a value.
Error SetValue(Options& options, std::string_view name, const std::string& value) {
  if (name == "--seed") {
    auto seed = ParseSeed(value);
    if (!seed) return "bad --seed: " + value;
    options.run.seed = *seed;
    // Kept apart from the seed, since a seed equal to the default would not show that --seed was
    // given, which --replay must refuse.
    options.seedGiven = true;
  } else if (name == "--replay" || name == "--record") {
    // "--replay=" gets here with an empty value; stored, it would look the same as the option not
    // being given.
    if (value.empty()) return std::string(name) + " needs a file name";
    (name == "--replay" ? options.replay : options.record) = PathOf(value);
  } else if (name == "--key") {
    return AddKey(options, value);
  } else if (name == "--ticks") {
    return SetTicks(options, value);
  } else if (name == "--video") {
    if (value.empty()) return std::string("--video needs a file name");
    options.video = PathOf(value);
  } else if (name == "--size") {
    return SetSize(options, value);
  } else if (name == "--fps") {
    // 0 is refused because in options.fps it stands for the display's own rate.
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
  // Each name here needs its branch in SetValue, which otherwise drops the value and reports
  // success.
  static constexpr std::array<std::string_view, 8> Valued{
      "--seed", "--key", "--ticks", "--video", "--fps", "--size", "--replay", "--record"};
  bool haveOut = false;
  bool demoArguments = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // A bare "--" leaves the tail empty, just as no "--" does; the flag lets --replay refuse
      // both forms of it.
      demoArguments = true;
      for (std::size_t j = i + 1; j < args.size(); ++j) {
        // Joined by single spaces into one command line; options after "--" are not read as the
        // tool's own.
        if (j > i + 1) options.tail += ' ';
        options.tail += args[j];
      }
      break;
    }
    // A lone "-" is too short for an option and is taken as OUTDIR.
    if (arg.size() < 2 || arg[0] != '-') {
      if (haveOut) return "more than one OUTDIR: " + arg;
      if (arg.empty()) return std::string("OUTDIR is empty");
      options.out = PathOf(arg);
      haveOut = true;
      continue;
    }
    // Only the first equals sign splits, so "--video=a=b.mp4" names the file a=b.mp4. Without one,
    // name is the whole argument.
    std::size_t equals = arg.find('=');
    std::string_view name = std::string_view(arg).substr(0, equals);
    bool valued = false;
    for (std::string_view v : Valued) valued = valued || v == name;
    if (valued) {
      std::string value;
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // Taken whatever it looks like: "--record --quiet" records to a file called --quiet.
        value = args[++i];
      } else {
        return std::string(name) + " needs a value";
      }
      if (Error error = SetValue(options, name, value)) return error;
      continue;
    }
    // Otherwise "--quiet=1" would be reported as an unknown option.
    if (equals != std::string::npos && name.substr(0, 2) == "--") {
      bool known =
          name == "--no-frames" || name == "--quiet" || name == "--help" || name == "--version";
      if (known) return std::string(name) + " takes no value";
    }
    if (arg == "-h" || arg == "--help") {
      // Returns before the checks below, so help needs no OUTDIR; a mistake earlier on the line is
      // still reported first.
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
  if (!options.replay.empty()) {
    // The record holds the run's seed, keys and arguments: others would be another run.
    if (options.seedGiven)
      return std::string("--replay takes the seed from the record, not --seed");
    if (!options.run.keys.empty()) {
      return std::string("--replay takes the keys from the record, not --key");
    }
    if (demoArguments) return std::string("--replay takes the demo's arguments from the record");
  }
  if (options.fps != 0 && options.video.empty()) return std::string("--fps needs --video");
  // The width speaks for both sides, as SetSize stores them together and never as 0.
  if (options.videoWidth != 0 && options.video.empty()) {
    return std::string("--size needs --video");
  }
  // VideoEncoder::Start uses ContainerOf's result unchecked, so an extension it does not know must
  // be stopped here.
  if (!options.video.empty() && !ContainerOf(options.video)) {
    return "--video makes " + std::string(VideoExtensions) + " files: " + TextOf(options.video);
  }
  return std::nullopt;
}

std::optional<std::string> LoadReplay(Options& options) {
  RunRecord record;
  // Read into a local record, so that a failure leaves options as they were.
  if (std::optional<std::string> fault = LoadRunRecord(options.replay, record)) return fault;
  options.run.seed = record.seed;
  for (const RecordedKey& key : record.keys) options.run.keys.emplace(key.tick, key.codes);
  options.run.end = RunEnd{record.lastTick, record.status};
  options.tail = record.arguments;
  // Moved last, because the lines above still read from record.
  options.replayed = std::move(record);
  return std::nullopt;
}
