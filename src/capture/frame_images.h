#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "capture/frame_pipeline.h"
#include "capture/video.h"
#include "image/box_scaler.h"

// What each latched tick becomes: its PNG in the frames folder, and its frame at the video's size.
class FrameImages {
 public:
  // An empty folder: no PNGs; no size: no video frames.
  FrameImages(std::filesystem::path folder, std::optional<VideoSize> video);
  // From the pool's threads: the PNG written, the video frame put in frame.video. Returns "" or
  // what went wrong.
  std::string Make(CapturedFrame& frame) const;

 private:
  std::filesystem::path folder_;
  std::optional<VideoSize> size_;
  std::optional<BoxScaler> graphicsScaler_, textScaler_;
};
