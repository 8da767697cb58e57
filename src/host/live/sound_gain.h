#pragma once
#include <atomic>
#include <cstdint>
#include <span>

// The listener's volume, applied to what the device plays and to nothing else: the mix, the
// capture and a recording of the run never hear it. A gain in 65536ths, which the window's thread
// sets and the device's thread reads without a lock.
constexpr std::uint32_t UnityGain = 65536;
using OutputGain = std::atomic<std::uint32_t>;

// The volume in steps of a tenth, 0 to VolumeSteps, where VolumeSteps leaves the music as it is.
constexpr int VolumeSteps = 10;
constexpr std::uint32_t GainOfVolume(int tenths, bool muted) {
  if (muted || tenths <= 0) return 0;
  if (tenths >= VolumeSteps) return UnityGain;
  return UnityGain * static_cast<std::uint32_t>(tenths) / VolumeSteps;
}

// Scales samples by a gain that moves from `from` to `to` across them, reaching `to` on the last:
// a step of the volume is a ramp over one pull, not a click. Unity throughout leaves every sample
// as it was.
void ApplyGain(std::span<std::int16_t> samples, std::uint32_t from, std::uint32_t to);
