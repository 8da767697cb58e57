#include "capture/frame_images.h"

#include <array>
#include <cstdio>
#include <vector>

#include "capture/output_file.h"
#include "capture/video_pixels.h"
#include "image/png.h"
#include "machine/text_render.h"
#include "os/files.h"

namespace {

std::string FrameStem(std::int64_t tick) {
  char name[32];
  std::snprintf(name, sizeof name, "%06lld", static_cast<long long>(tick));
  return name;
}

}  // namespace

FrameImages::FrameImages(std::filesystem::path folder, std::optional<VideoSize> video)
    : folder_(std::move(folder)), size_(video) {
  if (!size_) return;
  graphicsScaler_.emplace(ScreenWidth, ScreenHeight, size_->width, size_->height);
  textScaler_.emplace(TextPixelWidth, TextPixelHeight, size_->width, size_->height);
}

std::string FrameImages::Make(CapturedFrame& frame) const {
  std::vector<std::uint8_t>& rgb = frame.rgb;
  rgb.resize(TextPixelWidth * TextPixelHeight * 3);
  if (!folder_.empty()) {
    std::filesystem::path path = folder_ / (FrameStem(frame.tick) + ".png");
    // A text screen is rendered into rgb on the way, for the video frame below.
    LatchedFrame tick{frame.tick, frame.textMode, frame.pixels.data(), &frame.palette, &frame.text};
    std::vector<std::uint8_t> png = EncodeTickPng(tick, rgb);
    if (png.empty()) return "cannot write " + TextOf(path) + ": out of memory";
    if (std::string error = WriteWholeFile(path, png); !error.empty()) return error;
  } else if (size_ && frame.textMode) {
    RenderTextScreen(frame.text, frame.tick, rgb);
  }
  if (size_) {
    std::vector<std::uint8_t>& scaled = frame.scaled;
    scaled.resize(static_cast<std::size_t>(size_->width) * size_->height * 3);
    if (frame.textMode) {
      textScaler_->Scale(rgb.data(), scaled.data(), frame.across);
    } else {
      std::array<std::uint8_t, 768> colours = ExpandPalette(frame.palette);
      for (int i = 0; i < ScreenBytes; ++i) {
        const std::uint8_t* entry = &colours[3 * frame.pixels[i]];
        for (int c = 0; c < 3; ++c) rgb[3 * i + c] = entry[c];
      }
      graphicsScaler_->Scale(rgb.data(), scaled.data(), frame.across);
    }
    frame.video.resize(VideoFrameBytes(size_->width, size_->height, size_->lossless));
    ToVideoFrame(scaled.data(), size_->width, size_->height, size_->lossless, frame.video.data());
  }
  return "";
}
