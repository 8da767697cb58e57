#include "host/live/sound_output.h"

#include <SDL.h>
#ifdef __linux__
#include <sched.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <span>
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

// How long after a pull its first sample leaves the server, which SDL does not report: the
// server takes a pull when it has room for it, so little of it waits there, and the window's
// own showing takes a few milliseconds too. As measured end to end under PulseAudio and
// PipeWire (make bench).
constexpr std::chrono::milliseconds ServerLatency{8};

// The real-time priority the device's thread asks for: RealtimeKit's usual ceiling, below the
// sound server's threads and libpipewire's own.
constexpr int PullPriority = 20;

// SDL raises a device thread that it runs itself (through RealtimeKit, on Linux), but PipeWire's
// driver pulls on a thread of libpipewire's, left at the priority it was made with, where a late
// pull is a gap in the music: the first pull raises whichever thread it comes on. Real time
// directly where the process may take it, as libpipewire takes it for its own threads, else
// through SDL (RealtimeKit on Linux), else the highest nice level the process may take.
void RaisePullingThread() {
#ifdef __linux__
  sched_param priority{};
  priority.sched_priority = PullPriority;
  if (sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &priority) == 0) return;
#endif
  if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL) == 0) return;
#ifdef __linux__
  SDL_LinuxSetThreadPriorityAndPolicy(gettid(), SDL_THREAD_PRIORITY_TIME_CRITICAL, SCHED_OTHER);
#endif
}

// An SDL audio device of the driver found.
class DeviceOutput final : public SoundOutput {
 public:
  DeviceOutput(std::string driver, const OutputGain& gain)
      : driver_(std::move(driver)), gain_(gain) {}
  ~DeviceOutput() override { Close(); }
  DeviceOutput(const DeviceOutput&) = delete;
  DeviceOutput& operator=(const DeviceOutput&) = delete;

  void Open(int rate, SoundSource source) override {
    if (device_ != 0) return;
    QuietStderr quiet;
    // The device's thread mixes each pull as it comes; a late one is a gap in the music, so it
    // runs before the machine's other work where the system allows.
    SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
    if (SDL_AudioInit(driver_.c_str()) != 0) return;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    // 25 ms: what PulseAudio takes beside busy loops without running dry, and short enough for
    // the picture's delay behind the program. SDL's dummy device takes its own pace from a
    // power of two and pulls ours at it: there, the one below.
    auto samples = static_cast<unsigned>(std::max(rate / 40, 64));
    if (driver_ == "dummy") samples = std::bit_floor(samples);
    want.samples = static_cast<Uint16>(samples);
    want.callback = Feed;
    want.userdata = this;
    SDL_AudioSpec have{};
    source_ = source;
    rate_ = rate;
    samplesPulled_ = 0;
    pullsWritten_ = 0;
    pullsRead_ = 0;
    playing_ = false;
    raised_ = false;
    playedGain_ = gain_.load(std::memory_order_relaxed);
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
      SDL_AudioQuit();
      return;
    }
    period_ = std::chrono::nanoseconds(std::int64_t{have.samples} * 1'000'000'000 / rate);
  }

  void Play(bool playing) override {
    if (device_ == 0 || playing == playing_) return;
    SDL_PauseAudioDevice(device_, playing ? 0 : 1);
    playing_ = playing;
  }

  void Close() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_AudioQuit();
    device_ = 0;
    playing_ = false;
  }

  std::optional<std::chrono::nanoseconds> Pulled() const override {
    if (device_ == 0 || !playing_) return std::nullopt;
    return std::chrono::nanoseconds(samplesPulled_.load(std::memory_order_relaxed) * 1'000'000'000 /
                                    rate_);
  }

  void TakePulls(std::vector<Pull>& pulls) override {
    pulls.clear();
    std::uint64_t written = pullsWritten_.load(std::memory_order_acquire);
    for (std::uint64_t i = std::max(pullsRead_, written - std::min<std::uint64_t>(written, Ring));
         i < written; ++i) {
      const Slot& slot = slots_[i % Ring];
      pulls.push_back({std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(
                           slot.at.load(std::memory_order_relaxed))),
                       slot.before.load(std::memory_order_relaxed)});
    }
    pullsRead_ = written;
  }

  int Rate() const override { return device_ != 0 ? rate_ : 0; }
  std::chrono::nanoseconds Period() const override {
    return device_ != 0 ? period_ : std::chrono::nanoseconds{};
  }
  std::chrono::nanoseconds Latency() const override {
    return device_ != 0 ? std::chrono::nanoseconds(ServerLatency) : std::chrono::nanoseconds{};
  }

 private:
  // On the device's thread: the pull is noted as it begins.
  static void Feed(void* output, Uint8* stream, int length) {
    auto* self = static_cast<DeviceOutput*>(output);
    if (!self->raised_) {
      RaisePullingThread();
      self->raised_ = true;
    }
    std::int64_t before = self->samplesPulled_.load(std::memory_order_relaxed);
    std::uint64_t n = self->pullsWritten_.load(std::memory_order_relaxed);
    Slot& slot = self->slots_[n % Ring];
    slot.at.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                  std::memory_order_relaxed);
    slot.before.store(before, std::memory_order_relaxed);
    self->pullsWritten_.store(n + 1, std::memory_order_release);
    std::span<std::int16_t> samples{reinterpret_cast<std::int16_t*>(stream),
                                    static_cast<std::size_t>(length) / 2};
    self->source_(samples);
    // The listener's volume, after the mix; a change ramps over this pull.
    std::uint32_t gain = self->gain_.load(std::memory_order_relaxed);
    ApplyGain(samples, self->playedGain_, gain);
    self->playedGain_ = gain;
    self->samplesPulled_.store(before + length / 2, std::memory_order_relaxed);
  }

  // The last pulls, written by the device's thread and read by the program's: far more than the
  // device makes between two looks at the clock.
  static constexpr std::uint64_t Ring = 64;
  struct Slot {
    std::atomic<std::int64_t> at{0};
    std::atomic<std::int64_t> before{0};
  };

  std::string driver_;
  const OutputGain& gain_;
  // The gain at the end of the last pull, and whether a pull has raised its thread, on the
  // device's thread.
  std::uint32_t playedGain_ = UnityGain;
  bool raised_ = false;
  SDL_AudioDeviceID device_ = 0;
  SoundSource source_;
  int rate_ = 0;
  std::chrono::nanoseconds period_{};
  bool playing_ = false;
  // Samples the device has pulled since it opened.
  std::atomic<std::int64_t> samplesPulled_{0};
  std::array<Slot, Ring> slots_{};
  std::atomic<std::uint64_t> pullsWritten_{0};
  std::uint64_t pullsRead_ = 0;
};

}  // namespace

void ChooseSoundServerSettings() {
  // SDL's PipeWire driver asks libpipewire's real-time configuration for a context that its stream
  // does not use: the stream makes a context of its own on the plain one, whose thread then runs
  // each of the server's cycles at normal priority and, beside busy work, misses some, each a gap
  // in the music. Every context of the process takes the real-time one, unless the environment
  // names another; only libpipewire reads it.
  SDL_setenv("PIPEWIRE_CONFIG_NAME", "client-rt.conf", 0);
}

std::unique_ptr<SoundOutput> FindSoundDevice(const OutputGain& gain) {
  QuietSoundLibrary();
  QuietStderr quiet;
  std::string driver = FindOutput();
  if (driver.empty()) return nullptr;
  return std::make_unique<DeviceOutput>(std::move(driver), gain);
}
