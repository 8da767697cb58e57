// quimbarone-capture: runs the demo on the virtual clock and writes what a viewer would have
// seen and heard: one PNG per tick, the music as a WAV, a timeline of the run, and on request a
// video made of them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "app/program.h"
#include "capture/options.h"
#include "capture/png.h"
#include "capture/video.h"
#include "capture/wav_file.h"
#include "host/virtual/virtual_backend.h"
#include "machine/backend.h"
#include "machine/exit.h"
#include "machine/signals.h"
#include "machine/text_render.h"

namespace {

std::string FrameName(std::int64_t tick) {
  char name[32];
  std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(tick));
  return name;
}

void SayCannotWrite(const std::filesystem::path& path) {
  std::fprintf(stderr, "quimbarone-capture: cannot write %s\n", path.c_str());
}

// During the run a failure leaves through the program's own exit path, so the timeline still
// ends with its exit line.
[[noreturn]] void CannotWrite(const std::filesystem::path& path) {
  SayCannotWrite(path);
  ExitProgram(1);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  std::filesystem::path frames = options.out / "frames";
  std::error_code error;
  std::filesystem::create_directories(options.frames ? frames : options.out, error);
  if (error) {
    std::fprintf(stderr, "quimbarone-capture: cannot create %s: %s\n", options.out.c_str(),
                 error.message().c_str());
    return 2;
  }
  std::filesystem::path audioPath = options.out / "audio.wav";
  std::filesystem::remove(audioPath, error);  // a silent run leaves none
  std::ofstream timeline(options.out / "timeline.tsv");
  if (!timeline) {
    SayCannotWrite(options.out / "timeline.tsv");
    return 1;
  }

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
  if (withAudio && !audio.Finish()) {
    SayCannotWrite(audioPath);
    return 1;
  }
  if (!options.video.empty() && EncodeVideo(options, lastFrame, withAudio) != 0) return 1;
  return status;
}
