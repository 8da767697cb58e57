#include "capture/capture_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "capture/frame_images.h"
#include "capture/frame_pipeline.h"
#include "capture/output_file.h"
#include "capture/progress.h"
#include "capture/sound_track.h"
#include "capture/video.h"
#include "host/virtual/run_record_text.h"
#include "host/virtual/virtual_backend.h"
#include "image/png.h"
#include "machine/backend.h"
#include "machine/exit.h"
#include "machine/scan_codes.h"
#include "machine/signals.h"
#include "os/files.h"
#include "os/stop.h"

namespace {

namespace fs = std::filesystem;

std::int64_t ExpectedRunTicks(const VirtualOptions& run) {
  if (run.end) return run.end->lastTick;
  for (const auto& [tick, codes] : run.keys) {
    if (codes == std::vector<std::uint8_t>{KeyCode::Escape})
      return tick < WholeRunTicks - EndScreenTicks ? tick + EndScreenTicks : WholeRunTicks;
  }
  return WholeRunTicks;
}

bool Signalled() { return StopStatus() != 0; }

// The video's frame size, when there is a video.
std::optional<VideoSize> VideoSizeOf(const Options& options) {
  if (options.video.empty()) return std::nullopt;
  return VideoSizeFor(*ContainerOf(options.video), options.videoWidth, options.videoHeight);
}

// What one run writes, gathered as it goes; and what ends it early.
class Capture {
 public:
  explicit Capture(const Options& options)
      : options_(options),
        expectedTicks_(ExpectedRunTicks(options.run)),
        progress_(!options.quiet),
        images_(options.frames ? options.out / "frames" : fs::path(), VideoSizeOf(options)),
        video_(Signalled) {
    if (options.frames || !options.video.empty()) {
      pipeline_ = std::make_unique<FramePipeline>(
          [this](const HeldFrame& frame, std::vector<std::uint8_t>& video, WorkRoom& room) {
            return images_.Make(frame, video, room);
          },
          [this](const HeldFrame&, std::span<const std::uint8_t> video) { return HandOn(video); },
          images_.VideoBytes());
    }
  }

  void Attach(VirtualOptions& run) {
    run.onLatch = [this](const LatchedFrame& frame) { OnLatch(frame); };
    run.onSound = [this](int rate, std::span<const std::int16_t> samples) {
      sound_.Add(rate, samples);
      if (video_.Started()) FailDuringRun(sound_.SendThrough(video_, LastVideoTick()));
    };
    run.onMark = [this](std::int64_t tick, std::int64_t ms, std::string_view mark) {
      Mark(tick, ms, mark);
    };
  }

  // After the run: every frame it latched is written, stopped or not; the video is completed
  // unless a signal or a failure stopped the run. Then the timeline and the music. Returns the
  // tool's status.
  int Finish(int status) {
    if (video_.Started()) {
      Fail(sound_.PadThrough(video_, lastSubmitted_));
      video_.EndSound();
    }
    if (pipeline_) {
      pipeline_->Finish(
          [this](std::int64_t n) { progress_.Show("encoding: frame", n, submitted_); });
      Fail(pipeline_->Failure());
    }
    if (!Stopped()) CompleteOutputs();
    video_.Abort();  // a video not completed
    progress_.Clear();
    WriteRecords();
    if (Signalled()) return StopStatus();
    return failed_ ? 1 : status;
  }

 private:
  bool Stopped() const { return Signalled() || failed_; }

  bool InRange(std::int64_t tick) const {
    return tick >= options_.firstTick && tick <= options_.lastTick;
  }

  std::int64_t LastVideoTick() const { return std::min(options_.lastTick, lastTick_); }

  void Mark(std::int64_t tick, std::int64_t ms, std::string_view mark) {
    timeline_ += std::to_string(tick) + '\t' + std::to_string(ms) + '\t' + std::string(mark) + '\n';
    // The end screen writes its lines to the terminal: the progress line makes way.
    if (mark == "text-mode") {
      progress_.Clear();
      quietWhileEnding_ = true;
    }
  }

  void OnLatch(const LatchedFrame& frame) {
    lastTick_ = frame.tick;
    if (!quietWhileEnding_) progress_.Show("rendering: tick", frame.tick, expectedTicks_);
    if (!pipeline_) return;
    // A failure in the pool ends the run through the program's exit path, whenever it is seen.
    FailDuringRun(pipeline_->Failure());
    if (!InRange(frame.tick)) return;
    if (!options_.video.empty() && !video_.Started()) {
      // The music starts before the first tick, so whether there is any is known here.
      FailDuringRun(
          video_.Start(options_.video, *VideoSizeOf(options_), options_.fps, sound_.Rate()));
      sound_.StartVideoAt(frame.tick);
      FailDuringRun(sound_.SendThrough(video_, LastVideoTick()));
    }
    pipeline_->Submit(frame);
    ++submitted_;
    lastSubmitted_ = frame.tick;
  }

  // From the pipeline's own thread, in tick order. After a signal the video is dropped: what
  // ffmpeg no longer takes is no failure.
  std::string HandOn(std::span<const std::uint8_t> video) {
    if (options_.video.empty()) return "";
    std::string error = video_.SendFrame(video);
    return Signalled() ? "" : error;
  }

  // The video, which must hold a frame, and a word on a range that the run did not reach.
  void CompleteOutputs() {
    if (!options_.video.empty()) {
      if (submitted_ == 0) {
        Fail("no frames for " + TextOf(options_.video) + ": the run ended at tick " +
             std::to_string(lastTick_));
      } else if (VideoFramesOf(submitted_, options_.fps) == 0) {
        Fail("no frames for " + TextOf(options_.video) + ": " + std::to_string(submitted_) +
             " ticks make no frame at --fps " + std::to_string(options_.fps));
      } else {
        Fail(video_.Finish());
      }
    }
    if (options_.lastTick != INT64_MAX && options_.lastTick > lastTick_ && !Stopped()) {
      Say("warning: --ticks " + std::to_string(options_.firstTick) + "-" +
          std::to_string(options_.lastTick) + " goes past the run's last tick, " +
          std::to_string(lastTick_));
    }
  }

  // A failure is told once.
  void Fail(const std::string& error) {
    if (error.empty() || failed_) return;
    progress_.Clear();
    Say(error);
    failed_ = true;
  }

  void FailDuringRun(const std::string& error) {
    if (error.empty() || Signalled()) return;
    Fail(error);
    ExitProgram(1);
  }

  void WriteRecords() {
    fs::path timeline = options_.out / "timeline.tsv";
    Fail(WriteWholeFile(timeline, std::span(reinterpret_cast<const std::uint8_t*>(timeline_.data()),
                                            timeline_.size())));
    Fail(sound_.Write(options_.out / "audio.wav"));
  }

  const Options& options_;
  std::int64_t expectedTicks_;
  Progress progress_;
  bool quietWhileEnding_ = false;
  FrameImages images_;
  SoundTrack sound_;
  VideoEncoder video_;
  std::unique_ptr<FramePipeline> pipeline_;
  std::string timeline_;
  std::int64_t lastTick_ = 0;   // the run's
  std::int64_t submitted_ = 0;  // frames given to the pipeline
  std::int64_t lastSubmitted_ = 0;
  bool failed_ = false;
};

}  // namespace

void Say(const std::string& message) {
  std::fprintf(stderr, "quimbarone-capture: %s\n", message.c_str());
}

int RunCapture(Options options) {
  Capture capture(options);
  capture.Attach(options.run);
  auto backend = MakeVirtualBackend(std::move(options.run));
  // The requests to stop end the run through the program's exit path, and the tool sees them
  // too while it finishes the frames and the video after it.
  InstallSignalHandlers();
  RunRecord record;
  ProgramRun run{options.tail, options.replayed ? &options.replayed->moves : nullptr};
  int status = RunProgram(*backend, run, &record);
  int finished = capture.Finish(status);
  if (StopStatus() != 0) return finished;
  if (options.replayed && (record.lastTick != options.replayed->lastTick ||
                           record.status != options.replayed->status)) {
    Say("the replay ended at tick " + std::to_string(record.lastTick) + " with status " +
        std::to_string(record.status) + ", the record at tick " +
        std::to_string(options.replayed->lastTick) + " with status " +
        std::to_string(options.replayed->status) + ": it is not a run of this program");
    finished = 1;
  }
  if (!options.record.empty()) {
    std::string text = RecordText(record, QUIMBARONE_VERSION);
    std::string error = WriteWholeFile(
        options.record, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!error.empty()) {
      Say(error);
      finished = 1;
    }
  }
  return finished;
}
