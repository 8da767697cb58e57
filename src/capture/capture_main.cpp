// quimbarone-capture: runs the demo on the virtual clock and writes what a viewer would have
// seen and heard: one PNG per tick, the music as a WAV, a timeline of the run, and on request a
// video made of them.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/png.h"
#include "platform/signals.h"
#include "platform/text_render.h"
#include "platform/virtual_backend.h"
#include "setup/program.h"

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

struct Options {
  std::filesystem::path out;
  VirtualOptions run;
  bool frames = true;
  std::int64_t firstTick = 1;
  std::int64_t lastTick = INT64_MAX;
  std::string tail;
  std::filesystem::path video;
  std::int64_t fps = 0;  // 0: the display's rate
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "quimbarone-capture: %s\n%s", message.c_str(), Usage);
  std::exit(2);
}

std::int64_t Number(const std::string& text, const std::string& what) {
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

std::uint8_t Code(const std::string& text) {
  std::int64_t value = Number(text, "key code");
  if (value > 255) Fail("bad key code: " + text);
  return static_cast<std::uint8_t>(value);
}

void AddKey(Options& options, const std::string& spec) {
  std::size_t at = spec.find('@');
  if (at == std::string::npos) Fail("--key takes CODE@TICK: " + spec);
  std::string codes = spec.substr(0, at);
  std::int64_t tick = Number(spec.substr(at + 1), "tick");
  std::vector<std::uint8_t> key;
  std::size_t colon = codes.find(':');
  if (colon == std::string::npos) {
    key = {Code(codes)};
  } else {
    key = {Code(codes.substr(0, colon)), Code(codes.substr(colon + 1))};
  }
  options.run.keys.emplace(tick, key);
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

Options Parse(int argc, char** argv) {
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
      options.run.seed = static_cast<std::uint64_t>(Number(value(), "seed"));
    } else if (a == "--key") {
      AddKey(options, value());
    } else if (a == "--ticks") {
      const std::string& range = value();
      std::size_t dash = range.find('-');
      if (dash == std::string::npos) Fail("--ticks takes A-B: " + range);
      options.firstTick = Number(range.substr(0, dash), "tick");
      options.lastTick = Number(range.substr(dash + 1), "tick");
    } else if (a == "--no-frames") {
      options.frames = false;
    } else if (a == "--video") {
      options.video = value();
      if (options.video.empty()) Fail("--video needs a file name");
    } else if (a == "--fps") {
      options.fps = Number(value(), "frame rate");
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

std::string FrameName(std::int64_t tick) {
  char name[32];
  std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(tick));
  return name;
}

// A mono 16-bit WAV written as the samples come; the sizes are filled in by Finish.
class WavFile {
 public:
  bool Open(const std::filesystem::path& path, int rate) {
    file_.open(path, std::ios::binary | std::ios::trunc);
    rate_ = rate;
    Header(0);
    return static_cast<bool>(file_);
  }
  bool IsOpen() const { return file_.is_open(); }
  bool Append(std::span<const std::int16_t> samples) {
    for (std::int16_t s : samples) Put16(static_cast<std::uint16_t>(s));
    samples_ += samples.size();
    return static_cast<bool>(file_);
  }
  bool Finish() {
    file_.seekp(0);
    Header(static_cast<std::uint32_t>(samples_ * 2));
    file_.close();
    return !file_.fail();
  }

 private:
  void Put16(std::uint16_t v) {
    file_.put(static_cast<char>(v & 0xff));
    file_.put(static_cast<char>(v >> 8));
  }
  void Put32(std::uint32_t v) {
    Put16(static_cast<std::uint16_t>(v & 0xffff));
    Put16(static_cast<std::uint16_t>(v >> 16));
  }
  void Header(std::uint32_t dataBytes) {
    file_.write("RIFF", 4);
    Put32(36 + dataBytes);
    file_.write("WAVEfmt ", 8);
    Put32(16);
    Put16(1);  // PCM
    Put16(1);  // mono
    Put32(static_cast<std::uint32_t>(rate_));
    Put32(static_cast<std::uint32_t>(rate_) * 2);
    Put16(2);
    Put16(16);
    file_.write("data", 4);
    Put32(dataBytes);
  }

  std::ofstream file_;
  int rate_ = 0;
  std::size_t samples_ = 0;
};

[[noreturn]] void CannotWrite(const std::filesystem::path& path) {
  std::fprintf(stderr, "quimbarone-capture: cannot write %s\n", path.c_str());
  std::exit(1);
}

// Runs ffmpeg on the frames and the music. Graphics frames (320x200) and text frames (720x400)
// both go to 960x720: first enlarged by a whole factor, crisp, then scaled down smoothly.
// Frame file n is what tick n showed, so the music starts at tick n's time.
int EncodeVideo(const Options& options, std::int64_t lastFrame, bool withAudio) {
  std::int64_t first = std::max<std::int64_t>(options.firstTick, 1);
  if (lastFrame < first) {
    std::fprintf(stderr, "quimbarone-capture: no frames for the video\n");
    return 1;
  }
  // "file:" keeps ffmpeg from taking a name for a protocol or an option.
  std::string pattern = "file:";
  for (char c : (options.out / "frames").string()) pattern += c == '%' ? "%%" : std::string(1, c);
  pattern += "/%06d.png";
  std::vector<std::string> args{
      "ffmpeg",     "-nostdin",    "-hide_banner",  "-loglevel",           "error", "-y",
      "-framerate", "125875/1796", "-start_number", std::to_string(first), "-i",    pattern};
  auto seconds = [](double ticks) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", ticks * 1796 / 125875);
    return std::string(text);
  };
  if (withAudio) {
    args.insert(args.end(), {"-ss", seconds(static_cast<double>(first)), "-i",
                             "file:" + (options.out / "audio.wav").string()});
  }
  args.insert(args.end(), {"-vf",
                           "scale=iw*ceil(720/ih):ih*ceil(720/ih):flags=neighbor,"
                           "scale=960:720:flags=area,setsar=1,format=yuv420p"});
  // Just this run's frames, should OUTDIR hold more from an earlier one, and the music with them;
  // the end falls half a frame after the last one starts.
  args.insert(args.end(), {"-t", seconds(static_cast<double>(lastFrame - first) + 0.5)});
  if (options.fps > 0) args.insert(args.end(), {"-r", std::to_string(options.fps)});
  args.push_back("file:" + options.video.string());

  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "quimbarone-capture: cannot start ffmpeg\n");
    return 1;
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "quimbarone-capture: ffmpeg could not make %s\n", options.video.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  std::filesystem::path frames = options.out / "frames";
  std::error_code error;
  std::filesystem::create_directories(options.frames ? frames : options.out, error);
  if (error) Fail("cannot create " + options.out.string() + ": " + error.message());
  std::filesystem::path audioPath = options.out / "audio.wav";
  std::filesystem::remove(audioPath, error);  // a silent run leaves none
  std::ofstream timeline(options.out / "timeline.tsv");
  if (!timeline) Fail("cannot write " + (options.out / "timeline.tsv").string());

  std::vector<std::uint8_t> rgb(TextPixelWidth * TextPixelHeight * 3);
  std::int64_t lastFrame = 0;
  if (options.frames) {
    options.run.onLatch = [&](const LatchedFrame& frame) {
      if (frame.tick < options.firstTick || frame.tick > options.lastTick) return;
      std::string path = (frames / FrameName(frame.tick)).string();
      bool written = false;
      if (frame.textMode) {
        RenderTextScreen(*frame.text, frame.tick, rgb);
        written = WriteRgbPng(path, rgb.data(), TextPixelWidth, TextPixelHeight);
      } else {
        written = WriteIndexedPng(path, frame.pixels, ScreenWidth, ScreenHeight, *frame.palette);
      }
      if (!written) CannotWrite(path);
      lastFrame = frame.tick;
    };
  }
  WavFile audio;
  options.run.onSound = [&](int rate, std::span<const std::int16_t> samples) {
    if (!audio.IsOpen() && !audio.Open(audioPath, rate)) CannotWrite(audioPath);
    if (!audio.Append(samples)) CannotWrite(audioPath);
  };
  options.run.onEvent = [&](std::int64_t tick, std::int64_t ms, std::string_view event) {
    timeline << tick << '\t' << ms << '\t' << event << '\n';
    timeline.flush();
  };

  auto backend = MakeVirtualBackend(std::move(options.run));
  UseBackend(backend.get());
  InstallSignalHandlers();
  int status = RunProgram(options.tail);
  bool withAudio = audio.IsOpen();
  if (withAudio && !audio.Finish()) CannotWrite(audioPath);
  if (!options.video.empty() && EncodeVideo(options, lastFrame, withAudio) != 0) return 1;
  return status;
}
