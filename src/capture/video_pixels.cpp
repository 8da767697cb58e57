/*
 * Converts a band of RGB rows into its place in a whole video frame, as four-byte pixels or planar
 * 4:2:0. ToVideoRows picks the converter, and VideoFrameBytes gives the size the frame buffer
 * needs. Nothing is kept between calls, and separate bands write separate bytes, so their order is
 * free.
 */
#include "capture/video_pixels.h"

namespace {

// BT.709: Y' = 0.2126 R + 0.7152 G + 0.0722 B, luma on 16..235 and chroma on 16..240.
constexpr float Kr = 0.2126f, Kb = 0.0722f, Kg = 1 - Kr - Kb;
constexpr float LumaScale = 219.0f / 255, ChromaScale = 224.0f / 255;

std::uint8_t Luma(float r, float g, float b) {
  // The extra half makes the truncating cast round to nearest: white gives 235.5, stored as 235.
  return static_cast<std::uint8_t>(16.5f + LumaScale * (Kr * r + Kg * g + Kb * b));
}

// rgb begins at the band's own first row, so first moves only the output pointers.
void ToYuv420(const std::uint8_t* rgb, int width, int height, int first, int count,
              std::uint8_t* out) {
  std::size_t plane = static_cast<std::size_t>(width) * height;
  std::size_t chromaWidth = static_cast<std::size_t>(width / 2);
  std::uint8_t* y = out + static_cast<std::size_t>(first) * width;
  // At 960x720 u starts at byte 691200 and v at 864000.
  std::uint8_t* u = out + plane + first / 2 * chromaWidth;
  std::uint8_t* v = out + plane + chromaWidth * (height / 2) + first / 2 * chromaWidth;
  std::size_t pixels = static_cast<std::size_t>(width) * count;
  for (std::size_t i = 0; i < pixels; ++i) y[i] = Luma(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  // Chroma from the mean of each 2x2 block.
  for (int row = 0; row < count / 2; ++row) {
    const std::uint8_t* top = rgb + static_cast<std::size_t>(2 * row) * width * 3;
    const std::uint8_t* bottom = top + static_cast<std::size_t>(width) * 3;
    for (int column = 0; column < width / 2; ++column) {
      int at = 6 * column;
      float mean[3];
      for (int c = 0; c < 3; ++c) {
        mean[c] = (top[at + c] + top[at + 3 + c] + bottom[at + c] + bottom[at + 3 + c]) / 4.0f;
      }
      float luma = Kr * mean[0] + Kg * mean[1] + Kb * mean[2];
      std::size_t index = row * chromaWidth + column;
      // The divisor brings the blue difference to -127.5..127.5, so pure blue gives 240, pure
      // yellow 16 and grey 128.
      u[index] =
          static_cast<std::uint8_t>(128.5f + ChromaScale * (mean[2] - luma) / (2 * (1 - Kb)));
      v[index] =
          static_cast<std::uint8_t>(128.5f + ChromaScale * (mean[0] - luma) / (2 * (1 - Kr)));
    }
  }
}

void ToBgr0(const std::uint8_t* rgb, int width, int first, int count, std::uint8_t* out) {
  out += static_cast<std::size_t>(first) * width * 4;
  std::size_t pixels = static_cast<std::size_t>(width) * count;
  for (std::size_t i = 0; i < pixels; ++i) {
    out[4 * i] = rgb[3 * i + 2];
    out[4 * i + 1] = rgb[3 * i + 1];
    out[4 * i + 2] = rgb[3 * i];
    out[4 * i + 3] = 0;
  }
}

}  // namespace

std::size_t VideoFrameBytes(int width, int height, bool lossless) {
  std::size_t plane = static_cast<std::size_t>(width) * height;
  // Each chroma plane is a quarter of the luma plane: 1036800 bytes in all at 960x720.
  return lossless ? 4 * plane : plane + plane / 2;
}

void ToVideoRows(const std::uint8_t* rgb, int width, int height, int first, int count,
                 bool lossless, std::uint8_t* frame) {
  if (lossless) {
    ToBgr0(rgb, width, first, count, frame);
  } else {
    ToYuv420(rgb, width, height, first, count, frame);
  }
}
