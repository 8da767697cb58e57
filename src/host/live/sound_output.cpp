#include "host/live/sound_output.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "host/live/sound_library.h"
#include "os/console.h"

namespace {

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

// An SDL audio device of the driver found.
class DeviceOutput final : public SoundOutput {
 public:
  explicit DeviceOutput(std::string driver) : driver_(std::move(driver)) {}
  ~DeviceOutput() override { Close(); }
  DeviceOutput(const DeviceOutput&) = delete;
  DeviceOutput& operator=(const DeviceOutput&) = delete;

  void Open(int rate, SoundSource source) override {
    if (device_ != 0) return;
    QuietStderr quiet;
    if (SDL_AudioInit(driver_.c_str()) != 0) return;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 256;
    want.callback = Feed;
    want.userdata = this;
    source_ = source;
    rate_ = rate;
    samplesPulled_ = 0;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
      SDL_AudioQuit();
      return;
    }
    SDL_PauseAudioDevice(device_, 0);
  }

  void Suspend(bool suspended) override {
    if (device_ != 0) SDL_PauseAudioDevice(device_, suspended ? 1 : 0);
  }

  void Close() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_AudioQuit();
    device_ = 0;
  }

  std::optional<std::chrono::nanoseconds> Pulled() const override {
    if (device_ == 0) return std::nullopt;
    return std::chrono::nanoseconds(samplesPulled_.load(std::memory_order_relaxed) * 1'000'000'000 /
                                    rate_);
  }

 private:
  // On the device's thread.
  static void Feed(void* output, Uint8* stream, int length) {
    auto* self = static_cast<DeviceOutput*>(output);
    self->source_({reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 2});
    self->samplesPulled_.fetch_add(length / 2, std::memory_order_relaxed);
  }

  std::string driver_;
  SDL_AudioDeviceID device_ = 0;
  SoundSource source_;
  int rate_ = 0;
  // Samples the device has pulled since it opened.
  std::atomic<std::int64_t> samplesPulled_{0};
};

}  // namespace

std::unique_ptr<SoundOutput> FindSoundDevice() {
  QuietSoundLibrary();
  QuietStderr quiet;
  std::string driver = FindOutput();
  if (driver.empty()) return nullptr;
  return std::make_unique<DeviceOutput>(std::move(driver));
}
