#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "machine/display_memory.h"

// What the display shows at one tick. The pointers hold only during the Latch call that gets
// it: a reader that keeps the tick copies it (HeldFrame).
struct LatchedFrame {
  std::int64_t tick;
  bool textMode;
  const std::uint8_t* pixels;  // 64,000 colour indices
  const Palette* palette;
  const TextScreen* text;
};

// Fills the buffer with the next samples of the music; called from whatever thread plays it.
// context is the mixer's own, passed back to fill.
struct SoundSource {
  void (*fill)(void* context, std::span<std::int16_t> samples) = nullptr;
  void* context = nullptr;

  explicit operator bool() const { return fill != nullptr; }
  void operator()(std::span<std::int16_t> samples) const { fill(context, samples); }
};

// The time of day in microseconds, the seed of a run that was given none.
std::uint64_t TimeOfDaySeed();

// The host machine under the display clock: the live one (a window, real time), the browser's,
// or the virtual one (an instant clock, for capture and tests). Exactly one is in use, the one
// RunProgram was given. Every call comes from the thread that runs the program, in this order:
// - Seed once, as the screen layer starts;
// - FindSoundOutput, then StartSound as the music starts (neither with the silent switch);
// - OpenWindow at the first graphics-mode switch; from then on Now and SleepUntil drive the
//   clock, ProgramTime as each wait returns and at the next where the work between took over
//   a tick, Latch for every tick in order, none left out, and Pump at every look at the clock;
// - StopSound as the music ends (the end screen's fade, or the exit path), then CloseWindow on
//   the exit path when OpenWindow succeeded.
// Announce may come at any time. OpenWindow, Pump and Latch may end the run with ExitProgram (a
// close request, or a signal while the window is awaited; a failure of whoever reads the
// ticks): it unwinds to RunProgram's exit path.
struct Backend {
  virtual ~Backend() = default;
  // The seed of the random generator.
  virtual std::uint64_t Seed() { return TimeOfDaySeed(); }
  // Opens the window; on failure returns a message.
  virtual std::string OpenWindow() { return {}; }
  virtual void CloseWindow() {}
  // Nanoseconds since the window opened, never going back.
  virtual std::int64_t Now() = 0;
  // Returns at the deadline, or earlier when a signal came: the clock looks again.
  virtual void SleepUntil(std::int64_t nanoseconds) = 0;
  // The program thread's own processor time in nanoseconds, from any origin, where the host
  // can tell; else the clock's time. The clock tells the demo's work from a late wake by it.
  virtual std::int64_t ProgramTime() { return Now(); }
  // One latched tick.
  virtual void Latch(const LatchedFrame& frame) = 0;
  // Looks at host events: keys (pushed with KeyboardPush), window changes, close requests.
  virtual void Pump() {}
  // A mark of the timeline (Announce in timeline.h), for a backend that records them.
  virtual void Announce(std::int64_t /*tick*/, std::int64_t /*milliseconds*/,
                        std::string_view /*mark*/) {}
  // Looks for a sound output that opens, quietly, before the music is loaded.
  virtual void FindSoundOutput() {}
  // Plays source's mono samples at rate until StopSound: from the sound device's own thread,
  // or in step with the clock. Without an output the music plays unheard.
  virtual void StartSound(int /*rate*/, SoundSource /*source*/) {}
  // Returns once source is no longer called.
  virtual void StopSound() {}
};

// RunProgram selects the backend for a run; tests that drive the machine without a whole run
// select it themselves.
void UseBackend(Backend* backend);
Backend& CurrentBackend();
