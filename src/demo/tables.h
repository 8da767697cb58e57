#pragma once
#include <array>
#include <cstdint>
#include <span>

// 128 sin(i pi / 128) and -128 cos(i pi / 128), to the nearest integer: one step is 1/256 turn.
extern std::array<std::int16_t, 256> SineTable;
extern std::array<std::int16_t, 256> CosineTable;
// The brightness of each picture colour, (red + green + blue) div 5; 0 for every other entry.
extern std::array<std::uint8_t, 256> ShadeTable;

// The picture's own colours for entries 105..255: 151 red, then 151 green, then 151 blue bytes.
extern const std::span<const std::uint8_t> PicturePaletteBytes;
inline std::uint8_t PictureRed(int entry) { return PicturePaletteBytes[entry - 105]; }
inline std::uint8_t PictureGreen(int entry) { return PicturePaletteBytes[151 + entry - 105]; }
inline std::uint8_t PictureBlue(int entry) { return PicturePaletteBytes[302 + entry - 105]; }

// The low byte of v, as a byte store keeps it: palette and colour arithmetic wraps.
constexpr std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(v); }

// The start-up palette (entries 0..104 with this run's tints) and both trigonometric tables.
void InitTablesAndPalettes();
// Entries 64..104 become entry 63 plus 1..41 in each component, capped at 63.
void BrightenRamp();
void SetFigureColours();
void SetPicturePalette();
void BuildShadeTable();
