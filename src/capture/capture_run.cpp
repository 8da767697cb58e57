#include "capture/capture_run.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "capture/frame_pipeline.h"
#include "capture/output_file.h"
#include "capture/png.h"
#include "capture/progress.h"
#include "capture/stop_signals.h"
#include "capture/video.h"
#include "capture/video_pixels.h"
#include "capture/video_scaler.h"
#include "capture/wav_file.h"
#include "host/virtual/virtual_backend.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/exit.h"
#include "machine/scan_codes.h"
#include "machine/signals.h"
#include "machine/text_render.h"

namespace {

namespace fs = std::filesystem;

std::string FrameStem(std::int64_t tick) {
  char name[32];
  std::snprintf(name, sizeof name, "%06lld", static_cast<long long>(tick));
  return name;
}

std::int64_t ExpectedRunTicks(const VirtualOptions& run) {
  for (const auto& [tick, codes] : run.keys) {
    if (codes == std::vector<std::uint8_t>{KeyCode::Escape})
      return std::min(WholeRunTicks, tick + EndScreenTicks);
  }
  return WholeRunTicks;
}

// What one run writes, gathered as it goes.
class Capture {
 public:
  explicit Capture(const Options& options)
      : options_(options),
        frames_(options.out / "frames"),
        expectedTicks_(ExpectedRunTicks(options.run)),
        progress_(!options.quiet) {
    if (!options.video.empty()) {
      VideoSize size = VideoSizeFor(options.video);
      graphicsScaler_ =
          std::make_unique<VideoScaler>(ScreenWidth, ScreenHeight, size.width, size.height);
      textScaler_ =
          std::make_unique<VideoScaler>(TextPixelWidth, TextPixelHeight, size.width, size.height);
    }
    if (options.frames || !options.video.empty()) {
      pipeline_ = std::make_unique<FramePipeline>([this](CapturedFrame& f) { return Work(f); },
                                                  [this](CapturedFrame& f) { return HandOn(f); },
                                                  [] { return StopSignal() != 0; });
    }
  }

  void Attach(VirtualOptions& run) {
    run.onLatch = [this](const LatchedFrame& frame) { OnLatch(frame); };
    run.onSound = [this](int rate, std::span<const std::int16_t> samples) {
      OnSound(rate, samples);
    };
    run.onMark = [this](std::int64_t tick, std::int64_t ms, std::string_view event) {
      timeline_ +=
          std::to_string(tick) + '\t' + std::to_string(ms) + '\t' + std::string(event) + '\n';
      // The end screen writes its lines to the terminal: the progress line makes way.
      if (event == "text-mode") {
        progress_.Clear();
        quietWhileEnding_ = true;
      }
    };
  }

  // After the run: the frames and the video completed, or stopped by a signal; then the
  // timeline and the music. Returns the tool's status.
  int Finish(int status) {
    if (StopSignal() == 0) {
      if (video_.Started()) {
        PadSound();
        video_.EndSound();
      }
      if (pipeline_) {
        pipeline_->Finish(
            [this](std::int64_t n) { progress_.Show("encoding: frame", n, written_); });
        Fail(pipeline_->Failure());
      }
      if (video_.Started() && !failed_ && StopSignal() == 0) {
        std::string error = video_.Finish([] { return StopSignal() != 0; });
        if (StopSignal() == 0) Fail(error);
      }
    }
    if (StopSignal() != 0 || failed_) {
      video_.Kill();
      if (pipeline_) pipeline_->Abort();
      video_.Abort();
    }
    progress_.Clear();
    if (!options_.video.empty() && written_ == 0 && !failed_ && StopSignal() == 0) {
      Fail("no frames for " + options_.video.string() + ": the run ended at tick " +
           std::to_string(lastTick_));
    } else if (options_.lastTick != INT64_MAX && options_.lastTick > lastTick_ && !failed_ &&
               StopSignal() == 0) {
      Say("warning: --ticks " + std::to_string(options_.firstTick) + "-" +
          std::to_string(options_.lastTick) + " goes past the run's last tick, " +
          std::to_string(lastTick_));
    }
    WriteRecords();
    if (StopSignal() != 0) return 128 + StopSignal();
    return failed_ ? 1 : status;
  }

 private:
  bool InRange(std::int64_t tick) const {
    return tick >= options_.firstTick && tick <= options_.lastTick;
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
      FailDuringRun(video_.Start(options_.video, options_.fps, soundRate_));
      soundSent_ = TickSample(frame.tick, soundRate_);
      SendSound();
    }
    pipeline_->Submit(frame);
    ++written_;
    lastSubmitted_ = frame.tick;
  }

  void OnSound(int rate, std::span<const std::int16_t> samples) {
    soundRate_ = rate;
    sound_.insert(sound_.end(), samples.begin(), samples.end());
    if (video_.Started()) SendSound();
  }

  // The music from the first frame's tick to the end of the last one asked for.
  void SendSound() {
    if (soundRate_ == 0) return;
    std::int64_t lastFrame = std::min(options_.lastTick, lastTick_);
    std::int64_t end =
        std::min(static_cast<std::int64_t>(sound_.size()), TickSample(lastFrame + 1, soundRate_));
    if (end <= soundSent_) return;
    FailDuringRun(video_.SendSound(std::span(sound_).subspan(
        static_cast<std::size_t>(soundSent_), static_cast<std::size_t>(end - soundSent_))));
    soundSent_ = end;
  }

  // Silence to the end of the last frame, should the music stop before it.
  void PadSound() {
    if (soundRate_ == 0) return;
    std::int64_t end = TickSample(lastSubmitted_ + 1, soundRate_);
    if (end <= soundSent_) return;
    std::vector<std::int16_t> silence(static_cast<std::size_t>(end - soundSent_));
    Fail(video_.SendSound(silence));
    soundSent_ = end;
  }

  // From the pool's threads.
  std::string Work(CapturedFrame& frame) {
    thread_local std::vector<std::uint8_t> rgb(TextPixelWidth * TextPixelHeight * 3);
    if (frame.textMode) RenderTextScreen(frame.text, frame.tick, rgb);
    if (options_.frames) {
      fs::path path = frames_ / (FrameStem(frame.tick) + ".png");
      std::vector<std::uint8_t> png = frame.textMode
                                          ? EncodeTextPng(rgb.data())
                                          : EncodeIndexedPng(frame.pixels.data(), frame.palette);
      if (png.empty()) return "cannot write " + path.string() + ": out of memory";
      if (std::string error = WriteWholeFile(path, png); !error.empty()) return error;
    }
    if (graphicsScaler_) {
      VideoSize size = VideoSizeFor(options_.video);
      thread_local std::vector<std::uint8_t> scaled;
      scaled.resize(static_cast<std::size_t>(size.width) * size.height * 3);
      if (frame.textMode) {
        textScaler_->Scale(rgb.data(), scaled.data());
      } else {
        std::array<std::uint8_t, 768> colours = ExpandPalette(frame.palette);
        for (int i = 0; i < ScreenBytes; ++i) {
          const std::uint8_t* entry = &colours[3 * frame.pixels[i]];
          for (int c = 0; c < 3; ++c) rgb[3 * i + c] = entry[c];
        }
        graphicsScaler_->Scale(rgb.data(), scaled.data());
      }
      frame.video.resize(VideoFrameBytes(size.width, size.height, size.lossless));
      ToVideoFrame(scaled.data(), size.width, size.height, size.lossless, frame.video.data());
    }
    return "";
  }

  // From the pipeline's own thread, in tick order.
  std::string HandOn(CapturedFrame& frame) {
    return graphicsScaler_ ? video_.SendFrame(frame.video) : "";
  }

  void Fail(const std::string& error) {
    if (error.empty() || failed_) return;
    progress_.Clear();
    Say(error);
    failed_ = true;
  }

  void FailDuringRun(const std::string& error) {
    if (error.empty() || StopSignal() != 0) return;
    Fail(error);
    ExitProgram(1);
  }

  void WriteRecords() {
    fs::path timeline = options_.out / "timeline.tsv";
    Fail(WriteWholeFile(timeline, std::span(reinterpret_cast<const std::uint8_t*>(timeline_.data()),
                                            timeline_.size())));
    fs::path audio = options_.out / "audio.wav";
    if (soundRate_ > 0) {
      Fail(WriteWholeFile(audio, WavBytes(soundRate_, sound_)));
    } else {
      std::error_code ignored;
      fs::remove(audio, ignored);  // a silent run leaves none
    }
  }

  const Options& options_;
  fs::path frames_;
  std::int64_t expectedTicks_;
  Progress progress_;
  bool quietWhileEnding_ = false;
  std::unique_ptr<VideoScaler> graphicsScaler_, textScaler_;
  VideoEncoder video_;
  std::unique_ptr<FramePipeline> pipeline_;
  std::string timeline_;
  std::vector<std::int16_t> sound_;
  int soundRate_ = 0;
  std::int64_t soundSent_ = 0;
  std::int64_t lastTick_ = 0;  // the run's
  std::int64_t written_ = 0;   // frames given to the pipeline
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
  InstallSignalHandlers();
  WatchStopSignals();
  int status = RunProgram(*backend, options.tail);
  return capture.Finish(status);
}
