#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "capture/video.h"

// The music as the run mixes it: kept whole for audio.wav, and sent to the video in step with
// its frames, from the start of the first one's tick.
class SoundTrack {
 public:
  void Add(int rate, std::span<const std::int16_t> samples);
  // 0 while nothing has been mixed: a silent run.
  int Rate() const { return rate_; }
  // The video's sound begins at this tick.
  void StartVideoAt(std::int64_t tick);
  // Sends what has been mixed of the music up to the end of tick last; returns "" or what went
  // wrong.
  std::string SendThrough(VideoEncoder& video, std::int64_t last);
  // Silence from what was sent to the end of tick last, should the music stop before it.
  std::string PadThrough(VideoEncoder& video, std::int64_t last);
  // audio.wav, or no file for a silent run; returns "" or what went wrong.
  std::string Write(const std::filesystem::path& file) const;

 private:
  int rate_ = 0;
  std::vector<std::int16_t> samples_;
  std::int64_t sent_ = 0;  // to the video
};
