#include "capture/video.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "machine/clock.h"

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
  std::string tickRate =
      std::to_string(TickPeriodDenominator) + "/" + std::to_string(TickPeriodNumerator);
  std::vector<std::string> args{
      "ffmpeg",     "-nostdin", "-hide_banner",  "-loglevel",           "error", "-y",
      "-framerate", tickRate,   "-start_number", std::to_string(first), "-i",    pattern};
  auto seconds = [](double ticks) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", ticks * TickPeriodNumerator / TickPeriodDenominator);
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
