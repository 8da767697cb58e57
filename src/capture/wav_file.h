/*
 * Builds a WAV file image in memory: a 44-byte header, each number written low byte first, then
 * the samples.
 */
#pragma once
#include <cstdint>
#include <span>
#include <vector>

// A mono 16-bit PCM WAV file's bytes.
inline std::vector<std::uint8_t> WavBytes(int rate, std::span<const std::int16_t> samples) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(44 + 2 * samples.size());
  auto put = [&](std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto text = [&](const char* four) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(four[i]));
  };
  auto dataBytes = static_cast<std::uint32_t>(2 * samples.size());
  text("RIFF");
  // This size leaves out the RIFF tag and the field itself, 8 of the 44 header bytes: three
  // samples give 36 + 6 = 42.
  put(36 + dataBytes, 4);
  text("WAVE");
  text("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate) * 2, 4);
  put(2, 2);
  put(16, 2);
  text("data");
  put(dataBytes, 4);
  for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return bytes;
}
