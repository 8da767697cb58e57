#pragma once
#include <cstdint>
#include <string>

#include "machine/display.h"

// An 8-bit indexed PNG whose palette is the 6-bit one expanded to 8 bits.
bool WriteIndexedPng(const std::string& path, const std::uint8_t* pixels, int width, int height,
                     const Palette& palette);
bool WriteRgbPng(const std::string& path, const std::uint8_t* rgb, int width, int height);
