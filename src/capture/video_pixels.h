#pragma once
#include <cstddef>
#include <cstdint>

// The frames as ffmpeg reads them, so that it converts nothing: blue, green, red and a spare
// byte for the lossless video, which FFV1 stores as they are, else planar YUV 4:2:0 in BT.709's
// limited range, as the H.264 stream is tagged. Width and height even.
std::size_t VideoFrameBytes(int width, int height, bool lossless);
// Puts rows first to first + count - 1 of a frame in their place in it, from 3-byte RGB pixels
// in rgb; first and count even, as 4:2:0 takes its colour from pairs of rows.
void ToVideoRows(const std::uint8_t* rgb, int width, int height, int first, int count,
                 bool lossless, std::uint8_t* frame);
