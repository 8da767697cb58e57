#pragma once
#include <cstdint>

// Palette entries hold 6-bit components; the display applies them when it shows the Screen.
void SetPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void GetPaletteEntry(std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
                     std::uint8_t& blue);
