#include "host/live/sound_gain.h"

#include <cstddef>

void ApplyGain(std::span<std::int16_t> samples, std::uint32_t from, std::uint32_t to) {
  if (from == UnityGain && to == UnityGain) return;
  auto n = static_cast<std::int64_t>(samples.size());
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t gain = from + (std::int64_t{to} - from) * (i + 1) / n;
    // Rounded to the nearest; a gain of at most unity cannot leave the samples' range.
    std::int64_t scaled = (samples[static_cast<std::size_t>(i)] * gain + UnityGain / 2) >> 16;
    samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(scaled);
  }
}
