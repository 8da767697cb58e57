#include "capture/frame_images.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "capture/output_file.h"
#include "capture/video_pixels.h"
#include "image/png.h"
#include "image/tick_colours.h"
#include "os/files.h"

namespace {

std::string FrameStem(std::int64_t tick) {
  char name[32];
  // Zero padding makes names sort in tick order up to 999999: tick 42 gives "000042".
  std::snprintf(name, sizeof name, "%06lld", static_cast<long long>(tick));
  return name;
}

// Even, as 4:2:0 wants.
constexpr int BandRows = 16;

}  // namespace

FrameImages::FrameImages(std::filesystem::path folder, std::optional<VideoSize> video)
    : folder_(std::move(folder)), size_(video) {
  if (!size_) return;
  graphicsScaler_.emplace(ScreenWidth, ScreenHeight, size_->width, size_->height);
  textScaler_.emplace(TextPixelWidth, TextPixelHeight, size_->width, size_->height);
}

std::size_t FrameImages::VideoBytes() const {
  return size_ ? VideoFrameBytes(size_->width, size_->height, size_->lossless) : 0;
}

std::string FrameImages::Make(const HeldFrame& frame, std::vector<std::uint8_t>& video,
                              WorkRoom& room) const {
  std::vector<std::uint8_t>& rgb = room.picture;
  rgb.resize(TextRgbBytes);
  // The video scales the tick's picture; a file takes its colours as they are.
  TickColours tick = size_ ? WriteRgb(frame, rgb) : ColoursOf(frame, rgb);
  if (!folder_.empty()) {
    std::filesystem::path path = folder_ / (FrameStem(frame.tick) + ".png");
    std::vector<std::uint8_t> png = EncodeTickPng(tick);
    if (png.empty()) return "cannot write " + TextOf(path) + ": out of memory";
    if (std::string error = WriteWholeFile(path, png); !error.empty()) return error;
  }
  if (!size_) return "";
  // A band of rows at a time, scaled and converted: of the frame at the video's size, only the
  // form that ffmpeg takes is held whole.
  const BoxScaler& scaler = frame.textMode ? *textScaler_ : *graphicsScaler_;
  int width = size_->width, height = size_->height;
  room.band.resize(static_cast<std::size_t>(width) * BandRows * 3);
  video.resize(VideoBytes());
  for (int y = 0; y < height; y += BandRows) {
    int rows = std::min(BandRows, height - y);
    scaler.ScaleRows(rgb.data(), y, rows, room.band.data(), room.scale);
    ToVideoRows(room.band.data(), width, height, y, rows, size_->lossless, video.data());
  }
  return "";
}
