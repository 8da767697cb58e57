// quimbarone-capture: runs the demo on the virtual clock and writes what a viewer would have
// seen and heard: one PNG per tick, the music as a WAV, a timeline of the run, and on request a
// video made of them as the run goes.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "capture/capture_run.h"
#include "capture/options.h"
#include "capture/output_file.h"
#include "capture/video.h"
#include "os/console.h"
#include "os/files.h"

namespace {

namespace fs = std::filesystem;

// What is wrong with --video FILE before anything runs, or "".
std::string VideoFileProblem(const fs::path& video) {
  std::error_code error;
  if (fs::is_directory(video, error)) {
    return "--video takes a file, and " + TextOf(video) + " is a directory";
  }
  fs::path folder = video.parent_path().empty() ? "." : video.parent_path();
  if (!fs::is_directory(folder, error)) {
    return "--video " + TextOf(video) + ": there is no directory " + TextOf(folder);
  }
  if (FindFfmpeg().empty()) return "--video needs ffmpeg on PATH";
  return "";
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
    std::string name = TextOf(entry.path().filename());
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
  KeepNewlines();
  Options options;
  if (auto error = ParseOptions(ProgramArguments(argc, argv), options)) {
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
  if (!options.replay.empty()) {
    if (std::optional<std::string> fault = LoadReplay(options)) {
      Say(*fault);
      return 2;
    }
  }
  if (std::string problem = options.video.empty() ? "" : VideoFileProblem(options.video);
      !problem.empty()) {
    Say(problem);
    return 2;
  }
  fs::path frames = options.out / "frames";
  std::error_code error;
  fs::create_directories(options.frames ? frames : options.out, error);
  if (error) {
    Say("cannot create " + TextOf(options.frames ? frames : options.out) + ": " + error.message());
    return 1;
  }
  // OUTDIR is held for the run, through a hidden file in it that is removed at the end: a second
  // run into it would remove and overwrite this one's frames. (A lock on the directory itself
  // would meet the music's turn in the current directory, which OUTDIR may be.) The second run
  // fails at once rather than waiting, as waiting would only have it replace what the first has
  // just made.
  RunLock lock;
  if (!lock.Take(options.out / ".capture-lock")) {
    Say("another capture is writing to " + TextOf(options.out));
    return 1;
  }
  if (options.frames) {
    if (int removed = RemoveOldFrames(frames)) {
      Say("removed " + std::to_string(removed) + " frames of an earlier run from " +
          TextOf(frames));
    }
  }
  if (!options.video.empty()) {
    for (const std::string& name : RemoveLeftoversOf(options.video)) {
      Say("removed " + name + ", left by an earlier run");
    }
  }
  return RunCapture(std::move(options));
}
