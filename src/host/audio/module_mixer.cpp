#include "host/audio/module_mixer.h"

#include <xmp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "machine/backend.h"
#include "machine/player.h"
#include "os/files.h"

namespace {

constexpr int Channels = 4;
constexpr std::size_t ChunkSamples = 1024;
constexpr std::uint8_t VolumeSlide = 0x0a;  // command A as libxmp stores it

struct ContextDeleter {
  void operator()(xmp_context context) const {
    int state = xmp_get_player(context, XMP_PLAYER_STATE);
    if (state >= XMP_STATE_PLAYING) xmp_end_player(context);
    if (state >= XMP_STATE_LOADED) xmp_release_module(context);
    xmp_free_context(context);
  }
};
using ContextHandle = std::unique_ptr<std::remove_pointer_t<xmp_context>, ContextDeleter>;

// One libxmp context per module channel, the other three muted in it: each channel's share of
// the mix comes out on its own and takes its scale exactly (libxmp's own channel volume has
// only 101 steps).
struct Playback {
  std::array<ContextHandle, Channels> contexts;
  std::array<std::array<std::int16_t, ChunkSamples>, Channels> shares{};
  int rate = 0;
};

std::unique_ptr<Playback> playback;
// Written by the program's thread, read by the sound output's.
std::array<std::atomic<std::uint8_t>, Channels> scales{};

void MixChannels(Playback& p, std::span<std::int16_t> out) {
  std::array<int, Channels> gain{};
  for (int k = 0; k < Channels; ++k) {
    int scale = scales[k].load(std::memory_order_relaxed);
    gain[k] = scale == 255 ? 256 : scale;
  }
  while (!out.empty()) {
    std::size_t n = std::min(out.size(), ChunkSamples);
    for (int k = 0; k < Channels; ++k) {
      xmp_play_buffer(p.contexts[k].get(), p.shares[k].data(), static_cast<int>(n * 2), 0);
    }
    for (std::size_t i = 0; i < n; ++i) {
      int sum = 0;
      for (int k = 0; k < Channels; ++k) sum += p.shares[k][i] * gain[k];
      out[i] = static_cast<std::int16_t>(std::clamp((sum + 128) >> 8, -32768, 32767));
    }
    out = out.subspan(n);
  }
}

// What the backend's sound output pulls while the music plays.
void PullMusic(void* music, std::span<std::int16_t> out) {
  MixChannels(*static_cast<Playback*>(music), out);
}

void LeaveOutVolumeSlides(xmp_context context) {
  xmp_module_info info{};
  xmp_get_module_info(context, &info);
  for (int t = 0; t < info.mod->trk; ++t) {
    xmp_track* track = info.mod->xxt[t];
    for (int row = 0; row < track->rows; ++row) {
      xmp_event* event = track->event + row;
      if (event->fxt == VolumeSlide) event->fxt = event->fxp = 0;
      if (event->f2t == VolumeSlide) event->f2t = event->f2p = 0;
    }
  }
}

// A libxmp failure as a playback status: memory, or the file's contents.
std::int16_t PlaybackStatusOf(int xmpResult) { return xmpResult == -XMP_ERROR_SYSTEM ? 4 : 1; }

std::int16_t Load(Playback& p, const std::vector<std::uint8_t>& module, bool skipVolumeSlides) {
  for (int k = 0; k < Channels; ++k) {
    p.contexts[k].reset(xmp_create_context());
    xmp_context context = p.contexts[k].get();
    if (!context) return 4;
    int result =
        xmp_load_module_from_memory(context, module.data(), static_cast<long>(module.size()));
    if (result != 0) return PlaybackStatusOf(result);
    if (skipVolumeSlides) LeaveOutVolumeSlides(context);
    result = xmp_start_player(context, p.rate, XMP_FORMAT_MONO);
    if (result != 0) return PlaybackStatusOf(result);
    for (int other = 0; other < Channels; ++other) {
      if (other != k) xmp_channel_mute(context, other, 1);
    }
  }
  return 0;
}

}  // namespace

void InitPlayer() {
  for (auto& scale : scales) scale = 0;
  CurrentBackend().FindSoundOutput();
}

void SetVolume(std::uint8_t channel1, std::uint8_t channel2, std::uint8_t channel3,
               std::uint8_t channel4) {
  scales[0] = channel1;
  scales[1] = channel2;
  scales[2] = channel3;
  scales[3] = channel4;
}

void StartPlayback(std::int16_t& playbackStatus, std::int16_t /*outputDevice*/,
                   std::int16_t sampleRate, std::int16_t skipVolumeSlides,
                   std::int16_t /*playMode*/, const std::string& fileName) {
  if (playback) {
    playbackStatus = 2;
    return;
  }
  try {
    std::vector<std::uint8_t> module;
    if (!ReadWholeFile(fileName, module)) {
      playbackStatus = 1;
      return;
    }
    auto p = std::make_unique<Playback>();
    p->rate = std::clamp<int>(sampleRate, XMP_MIN_SRATE, XMP_MAX_SRATE);
    playbackStatus = Load(*p, module, skipVolumeSlides == 1);
    if (playbackStatus != 0) return;
    playback = std::move(p);
    CurrentBackend().StartSound(playback->rate, {PullMusic, playback.get()});
  } catch (const std::bad_alloc&) {
    playbackStatus = 4;
  }
}

void StopPlayback() {
  if (!playback) return;
  CurrentBackend().StopSound();
  playback.reset();
}

int PlaybackRate() { return playback ? playback->rate : 0; }

bool MixPlayback(std::span<std::int16_t> out) {
  if (!playback) return false;
  MixChannels(*playback, out);
  return true;
}
