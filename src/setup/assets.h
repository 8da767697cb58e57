#pragma once
#include <cstdint>
#include <span>

// The stored images, run-length encoded.
extern const std::span<const std::uint8_t> FontStream;
extern const std::span<const std::uint8_t> PictureStream;
extern const std::span<const std::uint8_t> BannerStream;
extern const std::span<const std::uint8_t> WalkerStream;

constexpr int GlyphCount = 74;
constexpr int GlyphBytes = 16 * 27;  // column-major: byte x * 27 + y
constexpr int PictureWidth = 168;
constexpr int PictureHeight = 140;
constexpr int PictureBytes = PictureWidth * PictureHeight;
constexpr int BannerBytes = 192 * 30;
constexpr int WalkerFrameCount = 36;
constexpr int WalkerFrameBytes = 20 * 28;  // row-major: byte y * 20 + x

// The decoded images, taken from the heap once. Glyph g (1..74) starts at byte
// (g - 1) * GlyphBytes of GlyphSet; frame f (0..35) at byte f * WalkerFrameBytes of WalkerFrames.
extern std::uint8_t* GlyphSet;
extern std::uint8_t* Picture;
extern std::uint8_t* Banner;
extern std::uint8_t* WalkerFrames;

inline const std::uint8_t* Glyph(int number) { return GlyphSet + (number - 1) * GlyphBytes; }

// Graphics mode, the three pages taken and cleared, the four images decoded.
void DecodeAssets();
// The banner's last use is over: its memory goes back to the heap.
void ReleaseBanner();

// The decoders, each a single forward pass that stops at the end of its buffer.
void DecodeFont(std::span<const std::uint8_t> stream, std::span<std::uint8_t> glyphs);
void RaiseStrokes(std::span<std::uint8_t> glyphs);
void OutlineGlyphs(std::span<std::uint8_t> glyphs);
void DecodePicture(std::span<const std::uint8_t> stream, std::span<std::uint8_t> picture);
void DecodeBanner(std::span<const std::uint8_t> stream, std::span<std::uint8_t> banner);
void DecodeWalker(std::span<const std::uint8_t> stream, std::span<std::uint8_t> frames);
