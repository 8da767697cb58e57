#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/live/sound_gain.h"
#include "machine/backend.h"

// The live machine's sound output, opened and closed on the program's thread. SDL's device
// pulls the music's mix from a thread of its own; a machine without one has the silent twin.
class SoundOutput {
 public:
  // One pull of the device: when it began, and the samples pulled before it.
  struct Pull {
    std::chrono::steady_clock::time_point at;
    std::int64_t before = 0;
  };

  virtual ~SoundOutput() = default;
  // Opens at rate, mono (SDL converts to what the device takes), held: nothing is pulled until
  // Play. Where the device does not open, nothing plays.
  virtual void Open(int rate, SoundSource source) = 0;
  // Pulls source, or stops pulling while the run is held (and before it starts): the mix goes
  // on where it stopped.
  virtual void Play(bool playing) = 0;
  // Stops pulling and closes the device; source is no longer called once it returns.
  virtual void Close() = 0;
  // How much music the playing device has pulled, for telling a stall of the whole process (the
  // device stood still too) from one of the program's thread alone; none while nothing plays.
  virtual std::optional<std::chrono::nanoseconds> Pulled() const = 0;
  // The pulls since the last call, oldest first, into pulls; on the program's thread.
  virtual void TakePulls(std::vector<Pull>& pulls) = 0;
  // The open device's rate, the music one pull takes, and how long after a pull its first
  // sample is heard; 0 when none is open.
  virtual int Rate() const = 0;
  virtual std::chrono::nanoseconds Period() const = 0;
  virtual std::chrono::nanoseconds Latency() const = 0;
};

// Plays nothing and pulls nothing.
class SilentOutput final : public SoundOutput {
 public:
  void Open(int, SoundSource) override {}
  void Play(bool) override {}
  void Close() override {}
  std::optional<std::chrono::nanoseconds> Pulled() const override { return std::nullopt; }
  void TakePulls(std::vector<Pull>& pulls) override { pulls.clear(); }
  int Rate() const override { return 0; }
  std::chrono::nanoseconds Period() const override { return {}; }
  std::chrono::nanoseconds Latency() const override { return {}; }
};

// Sets what the sound libraries read from the environment, before the run's threads start: the
// environment is no place to write once another thread may read it.
void ChooseSoundServerSettings();

// The first output whose device opens, found quietly (the sound libraries tell stderr about
// missing hardware); null when there is none. It plays the mix at gain, which may change while
// it plays.
std::unique_ptr<SoundOutput> FindSoundDevice(const OutputGain& gain);
