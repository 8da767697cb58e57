#include "image/frame_digest.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The browser test compares these digests with Python's zlib.crc32 of the capture's files.
TEST(FrameDigest, IsZlibsCrc32AndContinuesAcrossPieces) {
  EXPECT_EQ(Crc32(Bytes("")), 0u);
  EXPECT_EQ(Crc32(Bytes("123456789")), 0xcbf43926u);
  EXPECT_EQ(Crc32(Bytes("6789"), Crc32(Bytes("12345"))), 0xcbf43926u);
}

}  // namespace
