/*
 * Unpacks the stored images into heap buffers. Value and count pairs serve the banner and the
 * walker; skip codes serve the font and the picture, whose buffers must be zeroed first because
 * skipped bytes are not written. The font then goes through RaiseStrokes and OutlineGlyphs in that
 * order, since the outline uses value 1, which the strokes must have left free.
 */
#include "setup/assets.h"

#include <algorithm>

#include "machine/heap.h"
#include "screen/pages.h"

std::uint8_t* GlyphSet = nullptr;
std::uint8_t* Picture = nullptr;
std::uint8_t* Banner = nullptr;
std::uint8_t* WalkerFrames = nullptr;

namespace {

// Pairs of value and count, each value stored count times; the value goes through map.
template <typename Map>
void DecodePairs(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out, Map map) {
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < stream.size(); i += 2) {
    std::uint8_t value = map(stream[i]);
    // Clamped to the room left: with 3 bytes free, a count of 5 stores 3 and later pairs store
    // nothing.
    std::size_t count = std::min<std::size_t>(stream[i + 1], out.size() - at);
    std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(at), count, value);
    at += count;
  }
}

// One code per byte: up to lastSkip skips that many bytes, which keep their value; any other
// code stores map(code) and moves on by one.
template <typename Map>
void DecodeSkips(std::span<const std::uint8_t> stream, std::span<std::uint8_t> out,
                 std::uint8_t lastSkip, Map map) {
  std::size_t at = 0;
  for (std::uint8_t code : stream) {
    if (code <= lastSkip) {
      at += code;
    } else {
      // A skip can carry the position past the end, so it is checked before each store.
      if (at >= out.size()) return;
      out[at++] = map(code);
    }
  }
}

}  // namespace

void DecodeFont(std::span<const std::uint8_t> stream, std::span<std::uint8_t> glyphs) {
  // Codes 251..255 become strokes 1..5. The bytes 3, 252 pass over three pixels and store 2 in the
  // fourth.
  DecodeSkips(stream, glyphs, 250,
              [](std::uint8_t code) { return static_cast<std::uint8_t>(code - 250); });
}

void RaiseStrokes(std::span<std::uint8_t> glyphs) {
  for (std::uint8_t& b : glyphs) {
    // Strokes 1..5 become 2..6; background 0 stays 0.
    if (b != 0) ++b;
  }
}

void OutlineGlyphs(std::span<std::uint8_t> glyphs) {
  for (std::size_t start = 0; start + GlyphBytes <= glyphs.size(); start += GlyphBytes) {
    std::uint8_t* g = &glyphs[start];
    auto at = [g](int x, int y) { return g[x * 27 + y]; };
    for (int x = 0; x < 16; ++x) {
      for (int y = 0; y < 27; ++y) {
        if (at(x, y) != 0) continue;
        // Only neighbours above 1 count, so outline pixels set earlier in this pass do not spread
        // further. The range checks keep the test inside this glyph.
        bool touches = (x > 0 && at(x - 1, y) > 1) || (x < 15 && at(x + 1, y) > 1) ||
                       (y > 0 && at(x, y - 1) > 1) || (y < 26 && at(x, y + 1) > 1);
        if (touches) g[x * 27 + y] = 1;
      }
    }
  }
}

void DecodePicture(std::span<const std::uint8_t> stream, std::span<std::uint8_t> picture) {
  // Codes 105..255 are stored as they are; a gap longer than 104 takes several codes.
  DecodeSkips(stream, picture, 104, [](std::uint8_t code) { return code; });
}

void DecodeBanner(std::span<const std::uint8_t> stream, std::span<std::uint8_t> banner) {
  DecodePairs(stream, banner, [](std::uint8_t v) { return v; });
}

void DecodeWalker(std::span<const std::uint8_t> stream, std::span<std::uint8_t> frames) {
  // Stored 0 becomes 99 and 1 becomes 100; the sum wraps at 256.
  DecodePairs(stream, frames, [](std::uint8_t v) { return static_cast<std::uint8_t>(v + 99); });
}

void DecodeAssets() {
  SetGraphicsMode();
  AllocateWorkPage();
  AllocateBackPage();
  AllocateKeepPage();
  ClearPage(0, Screen);
  ClearPage(0, WorkPage);
  ClearPage(0, BackPage);
  ClearPage(0, KeepPage);

  Banner = HeapAllocate(BannerBytes, "Banner");
  Picture = HeapAllocate(PictureBytes, "Picture");
  GlyphSet = HeapAllocate(GlyphCount * GlyphBytes, "GlyphSet");
  std::span<std::uint8_t> glyphs(GlyphSet, GlyphCount * GlyphBytes);
  std::fill(glyphs.begin(), glyphs.end(), 0);
  DecodeFont(FontStream, glyphs);
  RaiseStrokes(glyphs);
  OutlineGlyphs(glyphs);

  std::fill_n(Picture, PictureBytes, 0);
  DecodePicture(PictureStream, {Picture, PictureBytes});
  DecodeBanner(BannerStream, {Banner, BannerBytes});
  WalkerFrames = HeapAllocate(WalkerFrameCount * WalkerFrameBytes, "WalkerFrames");
  DecodeWalker(WalkerStream, {WalkerFrames, WalkerFrameCount * WalkerFrameBytes});
}

void ReleaseBanner() {
  HeapRelease(Banner);
  Banner = nullptr;
}
