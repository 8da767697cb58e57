#pragma once
#include <chrono>
#include <memory>
#include <optional>

#include "machine/backend.h"

// The live machine's sound output, opened and closed on the program's thread. SDL's device
// pulls the music's mix from a thread of its own; a machine without one has the silent twin.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Opens at rate, mono (SDL converts to what the device takes), and starts pulling source;
  // where the device does not open, nothing plays.
  virtual void Open(int rate, SoundSource source) = 0;
  // Stops pulling while the Pause key holds the run, and pulls again after: the mix goes on
  // where it stopped.
  virtual void Suspend(bool suspended) = 0;
  // Stops pulling and closes the device; source is no longer called once it returns.
  virtual void Close() = 0;
  // How much music the open device has pulled, for telling a stall of the whole process (the
  // device stood still too) from one of the program's thread alone; none while nothing plays.
  virtual std::optional<std::chrono::nanoseconds> Pulled() const = 0;
};

// Plays nothing and pulls nothing.
class SilentOutput final : public SoundOutput {
 public:
  void Open(int, SoundSource) override {}
  void Suspend(bool) override {}
  void Close() override {}
  std::optional<std::chrono::nanoseconds> Pulled() const override { return std::nullopt; }
};

// The first output whose device opens, found quietly (the sound libraries tell stderr about
// missing hardware); null when there is none.
std::unique_ptr<SoundOutput> FindSoundDevice();
