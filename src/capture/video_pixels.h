#pragma once
#include <cstddef>
#include <cstdint>

// The frames as ffmpeg reads them, so that it converts nothing: blue, green, red and a spare
// byte for the lossless video, which FFV1 stores as they are, else planar YUV 4:2:0 in BT.709's
// limited range, as the H.264 stream is tagged. From 3-byte RGB pixels; width and height even.
std::size_t VideoFrameBytes(int width, int height, bool lossless);
void ToVideoFrame(const std::uint8_t* rgb, int width, int height, bool lossless, std::uint8_t* out);
