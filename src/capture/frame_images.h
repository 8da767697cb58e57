#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "capture/frame_pipeline.h"
#include "capture/video.h"
#include "image/box_scaler.h"

// What each latched tick becomes: its PNG in the frames folder, and its frame at the video's size.
class FrameImages {
 public:
  // An empty folder: no PNGs; no size: no video frames.
  FrameImages(std::filesystem::path folder, std::optional<VideoSize> video);
  // The size of a video frame; 0 without one.
  std::size_t VideoBytes() const;
  // From the pool's threads: the PNG written, the video frame put in video. Returns "" or what
  // went wrong.
  std::string Make(const HeldFrame& frame, std::vector<std::uint8_t>& video, WorkRoom& room) const;

 private:
  std::filesystem::path folder_;
  std::optional<VideoSize> size_;
  std::optional<BoxScaler> graphicsScaler_, textScaler_;
};
