#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

// The video's frame size: graphics frames enlarged x3 across and x3.6 down to 960x720, or, for
// the lossless .mkv, x5 and x6 to 1600x1200, where they decode back to the latched pixels.
// Both are 4:3 with square pixels; the text screen is scaled into the same size.
struct VideoSize {
  int width;
  int height;
  bool lossless;
};
VideoSize VideoSizeFor(const std::filesystem::path& file);

// ffmpeg making the video as the run goes: it reads the frames, raw as video_pixels.h makes
// them, on its standard input and the music as 16-bit samples on descriptor 3, and writes under a
// temporary name that is renamed once the video is complete. Each method returns "" or what went
// wrong.
class VideoEncoder {
 public:
  VideoEncoder() = default;
  ~VideoEncoder() { Abort(); }
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // soundRate 0: a video without sound. fps 0: the display's rate.
  std::string Start(const std::filesystem::path& file, int fps, int soundRate);
  bool Started() const { return child_ > 0; }
  // From one thread, in tick order.
  std::string SendFrame(std::span<const std::uint8_t> frame);
  // From another.
  std::string SendSound(std::span<const std::int16_t> samples);
  // Once the sound is complete: ffmpeg waits for its end before it takes the last frames.
  void EndSound();
  // Ends the input and waits for ffmpeg; gives up once stop says so.
  std::string Finish(const std::function<bool()>& stop);
  // Stops ffmpeg, so that a send blocked in another thread returns.
  void Kill();
  // Stops ffmpeg and removes what it wrote; no send may be under way.
  void Abort();

 private:
  std::string Failed(const std::string& what) const;

  std::filesystem::path file_, temporary_;
  VideoSize size_{};
  pid_t child_ = -1;
  int frames_ = -1, sound_ = -1;
};
