#include "host/audio/module_mixer.h"

#include <xmp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/player.h"
#include "os/files.h"

namespace {

constexpr int Channels = 4;
constexpr std::size_t ChunkSamples = 1024;
constexpr std::uint8_t VolumeSlide = 0x0a;  // command A as libxmp stores it

// Undoes just the steps a context has reached, in reverse order, so one whose load or player start
// failed in Load can be freed the same way as one that plays.
struct ContextDeleter {
  void operator()(xmp_context context) const {
    int state = xmp_get_player(context, XMP_PLAYER_STATE);
    if (state >= XMP_STATE_PLAYING) xmp_end_player(context);
    if (state >= XMP_STATE_LOADED) xmp_release_module(context);
    xmp_free_context(context);
  }
};
using ContextHandle = std::unique_ptr<std::remove_pointer_t<xmp_context>, ContextDeleter>;

using Scales = std::array<std::uint8_t, Channels>;

// A change of the channels' scales and the sample it begins at.
struct VolumeChange {
  std::int64_t at;
  Scales scales;
};

// One libxmp context per module channel, the other three muted in it: each channel's share of
// the mix comes out on its own and takes its scale exactly (libxmp's own channel volume has
// only 101 steps).
struct Playback {
  std::array<ContextHandle, Channels> contexts;
  std::array<std::array<std::int16_t, ChunkSamples>, Channels> shares{};
  int rate = 0;
  // On the thread that mixes: the samples mixed so far and the gains they took.
  std::int64_t mixed = 0;
  std::array<int, Channels> gain{};
  // Volume changes from the program's thread, oldest first, each from the sample of the
  // schedule's present when it was made: whoever mixes, and however far ahead, the fade lands
  // where it does on the virtual clock.
  std::mutex changesLock;
  std::deque<VolumeChange> changes;
};

std::unique_ptr<Playback> playback;
// The scales as last set, which a playback starts with.
Scales scales{};

std::array<int, Channels> GainOf(const Scales& scales) {
  std::array<int, Channels> gain{};
  for (int k = 0; k < Channels; ++k) gain[k] = scales[k] == 255 ? 256 : scales[k];
  return gain;
}

// Takes the changes due by the next sample; returns how many samples may be mixed before the
// next one is due (0: no limit).
std::int64_t TakeDueChanges(Playback& p) {
  std::lock_guard hold(p.changesLock);
  while (!p.changes.empty() && p.changes.front().at <= p.mixed) {
    p.gain = GainOf(p.changes.front().scales);
    p.changes.pop_front();
  }
  return p.changes.empty() ? 0 : p.changes.front().at - p.mixed;
}

void MixChannels(Playback& p, std::span<std::int16_t> out) {
  while (!out.empty()) {
    std::size_t n = std::min(out.size(), ChunkSamples);
    if (std::int64_t room = TakeDueChanges(p); room > 0) {
      n = std::min<std::size_t>(n, static_cast<std::size_t>(room));
    }
    const std::array<int, Channels>& gain = p.gain;
    for (int k = 0; k < Channels; ++k) {
      xmp_play_buffer(p.contexts[k].get(), p.shares[k].data(), static_cast<int>(n * 2), 0);
    }
    for (std::size_t i = 0; i < n; ++i) {
      int sum = 0;
      for (int k = 0; k < Channels; ++k) sum += p.shares[k][i] * gain[k];
      out[i] = static_cast<std::int16_t>(std::clamp((sum + 128) >> 8, -32768, 32767));
    }
    p.mixed += static_cast<std::int64_t>(n);
    out = out.subspan(n);
  }
}

// What the backend's sound output pulls while the music plays.
void PullMusic(void* music, std::span<std::int16_t> out) {
  MixChannels(*static_cast<Playback*>(music), out);
}

// Edits the loaded patterns in place, so it has to run after the load and before playing. An event
// has two effect slots; either may hold the slide, and its parameter is cleared with it.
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

// Returns 0 once all four contexts are playing, else the first failure's status. Contexts made
// before a failure stay in p, whose destructor frees them.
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
  scales = {};
  CurrentBackend().FindSoundOutput();
}

void SetVolume(std::uint8_t channel1, std::uint8_t channel2, std::uint8_t channel3,
               std::uint8_t channel4) {
  scales = {channel1, channel2, channel3, channel4};
  if (!playback) return;
  VolumeChange change{ScheduleSample(playback->rate), scales};
  std::lock_guard hold(playback->changesLock);
  playback->changes.push_back(change);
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
    p->gain = GainOf(scales);
    playback = std::move(p);
    CurrentBackend().StartSound(playback->rate, {PullMusic, playback.get()});
  } catch (const std::bad_alloc&) {
    playbackStatus = 4;
  }
}

void StopPlayback() {
  if (!playback) return;
  // The output has to stop pulling before the contexts it reads are freed.
  CurrentBackend().StopSound();
  playback.reset();
}

int PlaybackRate() { return playback ? playback->rate : 0; }

bool MixPlayback(std::span<std::int16_t> out) {
  if (!playback) return false;
  MixChannels(*playback, out);
  return true;
}
