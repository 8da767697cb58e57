#include "capture/video.h"

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "capture/output_file.h"
#include "machine/clock.h"
#include "os/files.h"
#include "os/process.h"

const char* const VideoExtensions = ".mp4, .m4v, .mov, .mkv or .webm";

namespace {

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// H.264 and VP9 take 4:2:0, which every player takes, tagged as BT.709 as video_pixels.h makes it.
const std::vector<std::string> Bt709{"-colorspace", "bt709", "-color_primaries", "bt709",
                                     "-color_trc",  "bt709", "-color_range",     "tv"};

std::vector<std::string> CodecArguments(Container container) {
  std::vector<std::string> args;
  switch (container) {
    case Container::Matroska:
      return {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slices", "16", "-c:a", "flac"};
    case Container::Mp4:
      // superfast at quality 16: a whole run in well under a quarter of its length on 8 cores,
      // and a mean error of under 2 levels in the frames' colours. The index goes first, so
      // that it plays while it loads.
      args = {"-c:v", "libx264", "-preset", "superfast", "-crf", "16"};
      args.insert(args.end(), Bt709.begin(), Bt709.end());
      args.insert(args.end(), {"-c:a", "aac", "-b:a", "160k", "-movflags", "+faststart"});
      return args;
    case Container::WebM:
      // VP9's default settings take seven times the run's length; its realtime mode, with rows in
      // parallel, between a quarter and a third of it, and a mean error near H.264's.
      args = {"-c:v",    "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",
              "-row-mt", "1",          "-crf",      "32",       "-b:v",      "0"};
      args.insert(args.end(), Bt709.begin(), Bt709.end());
      args.insert(args.end(), {"-c:a", "libopus", "-b:a", "160k"});
      return args;
  }
  return args;
}

}  // namespace

std::optional<Container> ContainerOf(const std::filesystem::path& file) {
  std::string extension = Lowercase(file.extension().string());
  if (extension == ".mp4" || extension == ".m4v" || extension == ".mov") return Container::Mp4;
  if (extension == ".mkv") return Container::Matroska;
  if (extension == ".webm") return Container::WebM;
  return std::nullopt;
}

VideoSize VideoSizeFor(Container container, int width, int height) {
  bool lossless = container == Container::Matroska;
  if (width > 0 && height > 0) return {width, height, lossless};
  return lossless ? VideoSize{1600, 1200, true} : VideoSize{960, 720, false};
}

std::int64_t VideoFramesOf(std::int64_t ticks, int fps) {
  if (fps == 0) return ticks;
  // The fps filter keeps the length, rounded to the nearest frame.
  return (2 * ticks * TickPeriodNumerator * fps + TickPeriodDenominator) /
         (2 * TickPeriodDenominator);
}

std::filesystem::path FindFfmpeg() { return FindOnPath("ffmpeg"); }

std::string VideoEncoder::Start(const std::filesystem::path& file, VideoSize size, int fps,
                                int soundRate) {
  file_ = file;
  container_ = *ContainerOf(file);
  TemporaryFile temporary = CreateLockedTemporaryFor(file);
  if (temporary.fd < 0) return CannotWrite(file, errno);
  lock_ = temporary.fd;
  temporary_ = temporary.path;
  std::filesystem::path program = FindFfmpeg();
  if (program.empty()) return Failed("ffmpeg is not on PATH");

  std::string rate =
      std::to_string(TickPeriodDenominator) + "/" + std::to_string(TickPeriodNumerator);
  // Both inputs say what they hold, so ffmpeg need not look ahead in them: it would wait on one
  // for what comes only after the other has been read. At this level it reports only errors, and
  // -xerror makes it quit on each, a full disk say, which ends the run at once with its line.
  std::vector<std::string> args{"ffmpeg",
                                "-nostdin",
                                "-hide_banner",
                                "-loglevel",
                                "error",
                                "-xerror",
                                "-y",
                                "-probesize",
                                "32",
                                "-analyzeduration",
                                "0",
                                "-f",
                                "rawvideo",
                                "-pix_fmt",
                                size.lossless ? "bgr0" : "yuv420p",
                                "-video_size",
                                std::to_string(size.width) + "x" + std::to_string(size.height),
                                "-framerate",
                                rate,
                                "-i",
                                "pipe:0"};
  if (soundRate > 0) {
    args.insert(args.end(), {"-probesize", "32", "-analyzeduration", "0", "-thread_queue_size",
                             "4096", "-f", "s16le", "-ar", std::to_string(soundRate), "-ac", "1",
                             "-i", ffmpeg_.SecondInputName()});
  }
  for (std::string& a : CodecArguments(container_)) args.push_back(std::move(a));
  args.insert(args.end(), {"-aspect", "4:3"});
  // FLAC keeps the mixer's own rate, so that the sound decodes to audio.wav's samples; the lossy
  // codecs take 48 kHz, which every player plays.
  if (soundRate > 0 && container_ != Container::Matroska) {
    args.insert(args.end(), {"-ar", "48000"});
  }
  // The fps filter keeps the length: the last frame lasts to the end of its tick.
  if (fps > 0) args.insert(args.end(), {"-vf", "fps=" + std::to_string(fps)});
  // "file:" keeps ffmpeg from taking the name for a protocol; the temporary name keeps the
  // extension, by which ffmpeg picks the container.
  args.push_back("file:" + TextOf(temporary_));
  if (std::string why = ffmpeg_.Start(program, args, soundRate > 0); !why.empty()) {
    std::string failure = Failed("cannot start ffmpeg: " + why);
    Abort();
    return failure;
  }
  return "";
}

std::string VideoEncoder::Send(Subprocess::Input input, const void* data, std::size_t size,
                               const char* what) {
  switch (ffmpeg_.Send(input, data, size, FfmpegPatience, stop_)) {
    case ChildProcess::Sent::All:
    case ChildProcess::Sent::Stopped:  // stopped, not failed
      return "";
    case ChildProcess::Sent::Stalled:
      return Failed("ffmpeg took no " + std::string(what) + " for " +
                    std::to_string(FfmpegPatience.count()) + " s");
    case ChildProcess::Sent::Gone: break;
  }
  return Failed("ffmpeg stopped taking " + std::string(what));
}

std::string VideoEncoder::SendFrame(std::span<const std::uint8_t> frame) {
  return Send(Subprocess::Standard, frame.data(), frame.size(), "frames");
}

std::string VideoEncoder::SendSound(std::span<const std::int16_t> samples) {
  return Send(Subprocess::Second, samples.data(), samples.size_bytes(), "sound");
}

void VideoEncoder::EndSound() { ffmpeg_.CloseInput(Subprocess::Second); }

std::string VideoEncoder::Finish() {
  ffmpeg_.CloseInput(Subprocess::Standard);
  ffmpeg_.CloseInput(Subprocess::Second);
  Subprocess::End end{Subprocess::End::Exited, 0};
  // ffmpeg still encodes what it has taken; it is stuck only once the video stops changing.
  FileState written = StateOf(lock_);
  auto changed = std::chrono::steady_clock::now();
  while (!ffmpeg_.Exited(end)) {
    if (stop_()) {
      Abort();
      return "";
    }
    FileState now = StateOf(lock_);
    if (now != written) {
      written = now;
      changed = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - changed >= FfmpegPatience) {
      std::string error = Failed("ffmpeg wrote nothing to the video for " +
                                 std::to_string(FfmpegPatience.count()) + " s");
      Abort();
      return error;
    }
    // Often enough to stop ffmpeg promptly on a signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (end.how == Subprocess::End::Lost) {
    std::string error = Failed(std::string("cannot wait for ffmpeg: ") + std::strerror(end.status));
    Abort();
    return error;
  }
  if (end.how != Subprocess::End::Exited || end.status != 0) {
    std::string error = Failed(end.how == Subprocess::End::Exited
                                   ? "ffmpeg failed with status " + std::to_string(end.status)
                                   : "ffmpeg was killed by signal " + std::to_string(end.status));
    Abort();
    return error;
  }
  if (!MoveReplacing(temporary_, file_)) {
    int error = errno;
    Abort();
    return CannotWrite(file_, error);
  }
  temporary_.clear();
  Abort();
  return "";
}

void VideoEncoder::Abort() {
  ffmpeg_.Kill();
  if (!temporary_.empty()) RemovePath(temporary_);
  temporary_.clear();
  if (lock_ >= 0) CloseFile(lock_);
  lock_ = -1;
}

std::string VideoEncoder::Failed(const std::string& what) {
  std::string failure = "cannot make " + TextOf(file_) + ": " + what;
  // Whatever it was doing, ffmpeg has failed.
  std::string last = ffmpeg_.LastMessage();
  return last.empty() ? failure : failure + ": ffmpeg: " + last;
}
