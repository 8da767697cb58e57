#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "capture/child_process.h"

// The containers a video is made in, by the file's extension in any case: .mp4, .m4v and .mov
// hold H.264 and AAC, .mkv lossless FFV1 and FLAC, .webm VP9 and Opus.
enum class Container { Mp4, Matroska, WebM };
std::optional<Container> ContainerOf(const std::filesystem::path& file);
// The extensions, for messages: ".mp4, .m4v, .mov, .mkv or .webm".
extern const char* const VideoExtensions;

// The video's frame size: by default graphics frames enlarged x3 across and x3.6 down to 960x720,
// or, for the lossless .mkv, x5 and x6 to 1600x1200, where they decode back to the latched
// pixels. Both are 4:3 with square pixels; the text screen is scaled into the same size. A size
// asked for (width and height above 0) keeps the picture 4:3 between black bars.
struct VideoSize {
  int width;
  int height;
  bool lossless;
};
VideoSize VideoSizeFor(Container container, int width = 0, int height = 0);

// How many frames the video holds of ticks frames of the display at fps (0: one a tick).
std::int64_t VideoFramesOf(std::int64_t ticks, int fps);

// The longest ffmpeg may take no byte of the run, or, once the run has ended, write nothing to
// the video, before it counts as stuck. Nothing shorter tells a stuck ffmpeg from a slow encode,
// whatever it has said: one that has failed quits, and that ends the run at once.
constexpr std::chrono::seconds FfmpegPatience{30};

// The ffmpeg on PATH, or "" when there is none.
std::filesystem::path FindFfmpeg();

// ffmpeg making the video as the run goes: it reads the frames, raw as video_pixels.h makes
// them, on its standard input and the music as 16-bit samples on descriptor 3, and writes under a
// temporary name, locked while it is written, that is renamed once the video is complete. It
// dies with the thread that starts it (child_process.h). Each method returns "" or what went wrong,
// with ffmpeg's own last message when it has one.
class VideoEncoder {
 public:
  // A send or a wait gives up once stop says so, which is no failure.
  explicit VideoEncoder(std::function<bool()> stop) : stop_(std::move(stop)) {}
  ~VideoEncoder() { Abort(); }
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // soundRate 0: a video without sound. fps 0: the display's rate.
  std::string Start(const std::filesystem::path& file, VideoSize size, int fps, int soundRate);
  bool Started() const { return ffmpeg_.Running(); }
  // From one thread, in tick order.
  std::string SendFrame(std::span<const std::uint8_t> frame);
  // From another.
  std::string SendSound(std::span<const std::int16_t> samples);
  // Once the sound is complete: ffmpeg waits for its end before it takes the last frames.
  void EndSound();
  // Ends the input, waits for ffmpeg to complete the video and gives it its name.
  std::string Finish();
  // Stops ffmpeg and removes what it wrote; no send may be under way.
  void Abort();

 private:
  std::string Send(Subprocess::Input input, const void* data, std::size_t size, const char* what);
  std::string Failed(const std::string& what);

  std::function<bool()> stop_;
  std::filesystem::path file_, temporary_;
  Container container_{};
  ChildProcess ffmpeg_;
  int lock_ = -1;
};
