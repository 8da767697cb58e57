/*
 * RenderTune writes a module to tune.mod in the current directory, starts the player on it and
 * takes the samples from the mixer, and Rms reduces such a buffer to one level.
 */
#pragma once
// The stored tune as the player mixes it without a sound device, from its first sample on. Needs
// the virtual backend in use (a VirtualMachine).
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "host/audio/module_mixer.h"
#include "machine/player.h"
#include "setup/music.h"

constexpr int TuneRate = 14000;
constexpr std::array<std::uint8_t, 4> FullVolume{255, 255, 255, 255};

// An empty span gives 0, the same as silence; {3, -4} gives the root of 25 / 2, about 3.54.
inline double Rms(std::span<const std::int16_t> samples) {
  double sum = 0;
  for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

inline void WriteModule(const std::filesystem::path& path, std::span<const std::uint8_t> module) {
  // The temporary stream closes at the end of the statement, so the file is complete before
  // StartPlayback opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(module.data()),
             static_cast<std::streamsize>(module.size()));
}

inline std::vector<std::int16_t> RenderTune(std::size_t count,
                                            std::array<std::uint8_t, 4> scales = FullVolume,
                                            std::int16_t skipVolumeSlides = 0,
                                            std::span<const std::uint8_t> module = EmbeddedModule) {
  WriteModule("tune.mod", module);
  InitPlayer();
  SetVolume(scales[0], scales[1], scales[2], scales[3]);
  // Starts as a failure, so only a status set to 0 lets the mixing go ahead.
  std::int16_t status = -1;
  StartPlayback(status, 7, TuneRate, skipVolumeSlides, 4, "tune.mod");
  std::filesystem::remove("tune.mod");
  std::vector<std::int16_t> samples(count);
  // An empty result tells the caller that the start or the mixing failed.
  if (status != 0 || !MixPlayback(samples)) samples.clear();
  StopPlayback();
  return samples;
}
