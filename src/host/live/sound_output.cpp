#include "host/live/sound_output.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/live/sound_library.h"
#include "os/console.h"

namespace {

// The SDL audio driver whose device opened in FindSoundDevice; empty when none did.
std::string outputDriver;
SDL_AudioDeviceID device = 0;
SoundSource pulled = nullptr;
int deviceRate = 0;
// Samples the device has pulled since it opened.
std::atomic<std::int64_t> samplesPulled{0};

// Whether the current driver's default device opens; it is closed again at once.
bool DeviceOpens() {
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 256;  // closing waits for the device's thread to finish a buffer
  SDL_AudioDeviceID probe =
      SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, SDL_AUDIO_ALLOW_ANY_CHANGE);
  if (probe == 0) return false;
  SDL_CloseAudioDevice(probe);
  return true;
}

// The first driver whose device opens: the ones SDL_AUDIODRIVER names, else every real one SDL
// knows, in its order ("disk" would write a file, "dummy" plays nothing).
std::string FindOutput() {
  if (const char* wanted = SDL_getenv("SDL_AUDIODRIVER"); wanted && *wanted) {
    std::string found;
    if (SDL_AudioInit(nullptr) == 0 && DeviceOpens()) found = SDL_GetCurrentAudioDriver();
    SDL_AudioQuit();
    return found;
  }
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    std::string_view name = SDL_GetAudioDriver(i);
    if (name == "disk" || name == "dummy") continue;
    bool opens = SDL_AudioInit(name.data()) == 0 && DeviceOpens();
    SDL_AudioQuit();
    if (opens) return std::string(name);
  }
  return {};
}

void FeedDevice(void*, Uint8* stream, int length) {
  pulled({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2});
  samplesPulled.fetch_add(length / 2, std::memory_order_relaxed);
}

}  // namespace

bool FindSoundDevice() {
  QuietSoundLibrary();
  QuietStderr quiet;
  outputDriver = FindOutput();
  return !outputDriver.empty();
}

void OpenSoundDevice(int rate, SoundSource source) {
  if (outputDriver.empty() || device != 0) return;
  QuietStderr quiet;
  if (SDL_AudioInit(outputDriver.c_str()) != 0) return;
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 256;
  want.callback = FeedDevice;
  pulled = source;
  deviceRate = rate;
  samplesPulled = 0;
  device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    SDL_AudioQuit();
    return;
  }
  SDL_PauseAudioDevice(device, 0);
}

void HoldSoundDevice(bool held) {
  if (device != 0) SDL_PauseAudioDevice(device, held ? 1 : 0);
}

void CloseSoundDevice() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  SDL_AudioQuit();
  device = 0;
}

std::optional<std::chrono::nanoseconds> SoundPulled() {
  if (device == 0) return std::nullopt;
  return std::chrono::nanoseconds(samplesPulled.load(std::memory_order_relaxed) * 1'000'000'000 /
                                  deviceRate);
}
