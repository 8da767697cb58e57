#pragma once
#include <cstdint>
#include <span>

#include "machine/backend.h"

// CRC-32 as zlib computes it, continuing from crc.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);

// What one tick showed, as the capture tool writes it: the 64,000 colour indices followed by
// the palette in 8-bit components, or in text mode the 720x400 RGB pixels. Its CRC-32 lets the
// web build be compared with the capture tick by tick.
std::uint32_t FrameDigest(const LatchedFrame& frame);
