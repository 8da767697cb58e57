#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "image/tick_colours.h"
#include "machine/display.h"

// PNG files of the frames, made in memory. Each carries the pixel aspect that makes its picture
// fill 4:3 (pHYs, without a unit). An empty result means the encoder ran out of memory.

// An 8-bit indexed 320x200 frame whose palette is the 6-bit one expanded to 8 bits.
std::vector<std::uint8_t> EncodeIndexedPng(const std::uint8_t* pixels, const Palette& palette);
// An RGB frame of the 720x400 text screen.
std::vector<std::uint8_t> EncodeTextPng(const std::uint8_t* rgb);

// What the display showed at one tick, as the capture tool writes it and the screenshots copy
// it: the indexed frame in graphics mode, the text screen in text mode.
std::vector<std::uint8_t> EncodeTickPng(const TickColours& tick);
// An RGB picture already at 4:3 (seen_picture.h), of square pixels.
std::vector<std::uint8_t> EncodeSeenPng(const std::uint8_t* rgb, int width, int height);
