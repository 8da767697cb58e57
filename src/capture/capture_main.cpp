// quimbarone-capture: runs the demo on the virtual clock and writes what a viewer would have
// seen and heard: one PNG per tick, the music as a WAV, a timeline of the run, and on request a
// video made of them as the run goes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "capture/capture_run.h"
#include "capture/options.h"
#include "capture/output_file.h"

namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    fs::path candidate = fs::path(dir.empty() ? "." : dir) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool IsFrameStem(const std::string& stem) {
  return stem.size() == 6 && stem.find_first_not_of("0123456789") == std::string::npos;
}

// Removes the frames of an earlier run (and what a killed one left half-written), and nothing
// else; returns how many there were.
int RemoveOldFrames(const fs::path& frames) {
  int removed = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(frames, error)) {
    std::string name = entry.path().filename().string();
    bool frame = name.size() == 10 && IsFrameStem(name.substr(0, 6)) && name.ends_with(".png");
    bool partial = name.size() > 7 && IsFrameStem(name.substr(1, 6)) &&
                   IsTemporaryNameOf(name, name.substr(1, 6), ".png");
    if ((frame || partial) && entry.is_regular_file(error) && fs::remove(entry.path(), error)) {
      ++removed;
    }
  }
  return removed;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (auto error = ParseOptions({argv + 1, argv + argc}, options)) {
    Say(*error);
    std::fputs("Try 'quimbarone-capture --help' for more information.\n", stderr);
    return 2;
  }
  if (options.action == Options::Action::Help) {
    std::fputs(UsageText, stdout);
    return 0;
  }
  if (options.action == Options::Action::Version) {
    std::printf("quimbarone-capture %s\n", QUIMBARONE_VERSION);
    return 0;
  }
  if (!options.video.empty() && !OnPath("ffmpeg")) {
    Say("--video needs ffmpeg on PATH");
    return 2;
  }
  fs::path frames = options.out / "frames";
  std::error_code error;
  fs::create_directories(options.frames ? frames : options.out, error);
  if (error) {
    Say("cannot create " + (options.frames ? frames : options.out).string() + ": " +
        error.message());
    return 1;
  }
  if (options.frames) {
    if (int removed = RemoveOldFrames(frames)) {
      Say("removed " + std::to_string(removed) + " frames of an earlier run from " +
          frames.string());
    }
  }
  return RunCapture(std::move(options));
}
