#pragma once
#include <cstdint>

#include "setup/assets.h"

// The window the picture scenes show it in: page columns 97..264, rows 15..154.
constexpr int WindowLeft = 97;
constexpr int WindowRight = 264;
constexpr int WindowTop = 15;
constexpr int WindowBottom = 154;

// The picture's outline colour, written into its outer rows and columns; also the seed colour.
constexpr std::uint8_t PictureFrameColour = 147;

// Picture pixel (px, py), row 0 being the top of the image.
inline std::uint8_t PicturePixel(int px, int py) { return Picture[px + PictureWidth * py]; }
