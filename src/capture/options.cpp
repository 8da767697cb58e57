#include "capture/options.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

constexpr const char* Usage =
    "usage: quimbarone-capture [options] OUTDIR [-- DEMO-ARGS]\n"
    "Runs the demo on a virtual clock and writes OUTDIR/frames/NNNNNN.png (what tick N showed),\n"
    "OUTDIR/audio.wav (the music as mixed, mono 16-bit; none with -- s) and OUTDIR/timeline.tsv\n"
    "(tick, ms, event). The exit status is the demo's.\n"
    "  --seed N         seed of the random generator (default 1)\n"
    "  --key CODE@TICK  put CODE in the key buffer at that tick (0:59@TICK for a two-code key);\n"
    "                   repeatable\n"
    "  --ticks A-B      write only the frames of ticks A to B\n"
    "  --no-frames      write no frames\n"
    "  --video FILE     encode the frames and the music into FILE with ffmpeg (on PATH), 960x720,\n"
    "                   at the display's 70.086 frames a second\n"
    "  --fps N          the video's frame rate instead (e.g. 60)\n"
    "  --help           this text\n";

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "quimbarone-capture: %s\n%s", message.c_str(), Usage);
  std::exit(2);
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::int64_t ParseNumber(const std::string& text, const std::string& what) {
  std::size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value < 0) Fail("bad " + what + ": " + text);
  return value;
}

std::uint8_t ParseKeyCode(const std::string& text) {
  std::int64_t value = ParseNumber(text, "key code");
  if (value > 255) Fail("bad key code: " + text);
  return static_cast<std::uint8_t>(value);
}

void AddKey(Options& options, const std::string& spec) {
  std::size_t at = spec.find('@');
  if (at == std::string::npos) Fail("--key takes CODE@TICK: " + spec);
  std::string codes = spec.substr(0, at);
  std::int64_t tick = ParseNumber(spec.substr(at + 1), "tick");
  std::vector<std::uint8_t> key;
  std::size_t colon = codes.find(':');
  if (colon == std::string::npos) {
    key = {ParseKeyCode(codes)};
  } else {
    key = {ParseKeyCode(codes.substr(0, colon)), ParseKeyCode(codes.substr(colon + 1))};
  }
  options.run.keys.emplace(tick, key);
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string> args(argv + 1, argv + argc);
  bool haveOut = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) Fail(a + " needs a value");
      return args[++i];
    };
    if (a == "--help") {
      std::fputs(Usage, stdout);
      std::exit(0);
    } else if (a == "--seed") {
      options.run.seed = static_cast<std::uint64_t>(ParseNumber(value(), "seed"));
    } else if (a == "--key") {
      AddKey(options, value());
    } else if (a == "--ticks") {
      const std::string& range = value();
      std::size_t dash = range.find('-');
      if (dash == std::string::npos) Fail("--ticks takes A-B: " + range);
      options.firstTick = ParseNumber(range.substr(0, dash), "tick");
      options.lastTick = ParseNumber(range.substr(dash + 1), "tick");
    } else if (a == "--no-frames") {
      options.frames = false;
    } else if (a == "--video") {
      options.video = value();
      if (options.video.empty()) Fail("--video needs a file name");
    } else if (a == "--fps") {
      options.fps = ParseNumber(value(), "frame rate");
      if (options.fps == 0) Fail("bad frame rate: 0");
    } else if (a == "--") {
      for (std::size_t j = i + 1; j < args.size(); ++j) {
        if (j > i + 1) options.tail += ' ';
        options.tail += args[j];
      }
      break;
    } else if (!a.empty() && a[0] == '-') {
      Fail("unknown option " + a);
    } else if (!haveOut) {
      options.out = a;
      haveOut = true;
    } else {
      Fail("more than one OUTDIR");
    }
  }
  if (!haveOut) Fail("no OUTDIR");
  if (!options.video.empty() && !options.frames) Fail("--video is made from the frames");
  if (!options.video.empty() && !OnPath("ffmpeg")) Fail("--video needs ffmpeg on PATH");
  return options;
}
