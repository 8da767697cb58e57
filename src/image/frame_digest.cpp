/*
 * Reduces a latched frame to one checksum: ColoursOf resolves it to text pixels or to indices and
 * colours, and a table-driven CRC runs over those bytes.
 */
#include "image/frame_digest.h"

#include <array>
#include <vector>

#include "image/tick_colours.h"

namespace {

constexpr std::array<std::uint32_t, 256> CrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  // Inverting on entry undoes the inversion on return, so an earlier result can be continued.
  crc = ~crc;
  for (std::uint8_t b : bytes) crc = CrcTable[(crc ^ b) & 0xff] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t FrameDigest(const LatchedFrame& frame) {
  std::vector<std::uint8_t> textRgb(frame.textMode ? TextRgbBytes : 0);
  TickColours tick = ColoursOf(frame, textRgb);
  if (tick.textMode) return Crc32(tick.rgb);
  // The inner result seeds the outer call, giving one CRC over both runs.
  return Crc32(tick.colours, Crc32(tick.indices));
}
