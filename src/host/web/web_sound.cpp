#include "host/web/web_sound.h"

#include <cmath>
#include <vector>

#include "host/web/page.h"

namespace {

// How far ahead of the display clock the mix is scheduled: more than the browser's timer
// jitter, little enough not to be heard as a delay after a key.
constexpr std::int64_t LeadNanoseconds = 120'000'000;

SoundSource source;
int rate = 0;
std::int64_t mixed = 0;  // samples handed to the page
std::vector<std::int16_t> piece;

}  // namespace

void StartWebSound(int sampleRate, SoundSource sound) {
  if (!quimbarone_sound_available()) return;
  source = sound;
  rate = sampleRate;
  mixed = 0;
  quimbarone_sound_start(rate);
}

void FeedWebSound(std::int64_t clock, double origin) {
  if (!source) return;
  std::int64_t target = (clock + LeadNanoseconds) * rate / 1'000'000'000;
  if (target <= mixed) return;
  piece.resize(static_cast<std::size_t>(target - mixed));
  source(piece);
  quimbarone_sound_queue(piece.data(), static_cast<int>(piece.size()), static_cast<double>(mixed),
                         static_cast<double>(clock) / 1e9, origin);
  mixed = target;
}

std::optional<std::int64_t> HeardWebSound(double at) {
  if (!source) return std::nullopt;
  double heard = quimbarone_sound_heard(at);
  if (std::isnan(heard)) return std::nullopt;
  return static_cast<std::int64_t>(heard * 1e9);
}

void StopWebSound() {
  if (!source) return;
  source = {};
  quimbarone_sound_stop();
}
