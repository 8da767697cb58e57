#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "machine/display.h"

// What the display shows at one tick.
struct LatchedFrame {
  std::int64_t tick;
  bool textMode;
  const std::uint8_t* pixels;  // 64,000 colour indices
  const Palette* palette;
  const TextScreen* text;
};

// Fills the buffer with the next samples of the music; called from whatever thread plays it.
using SoundSource = void (*)(std::span<std::int16_t> samples);

// The host machine under the display clock: the live one (a window, real time) or the virtual
// one (an instant clock, for capture and tests). Exactly one is in use.
struct Backend {
  virtual ~Backend() = default;
  // The seed of the random generator: the time of day, or a fixed one.
  virtual std::uint64_t Seed() = 0;
  // Opens the window; on failure returns a message.
  virtual std::string OpenWindow() = 0;
  virtual void CloseWindow() = 0;
  // Nanoseconds since the window opened.
  virtual std::int64_t Now() = 0;
  virtual void SleepUntil(std::int64_t nanoseconds) = 0;
  // One latched tick.
  virtual void Latch(const LatchedFrame& frame) = 0;
  // Looks at host events: keys, window changes, close requests.
  virtual void Pump() = 0;
  virtual void Announce(std::int64_t tick, std::int64_t milliseconds, std::string_view event) = 0;
  // Looks for a sound output that opens, quietly, before the music is loaded.
  virtual void FindSoundOutput() = 0;
  // Plays source's mono samples at rate until StopSound: from the sound device's own thread,
  // or in step with the clock. Without an output the music plays unheard.
  virtual void StartSound(int rate, SoundSource source) = 0;
  // Returns once source is no longer called.
  virtual void StopSound() = 0;
};

void UseBackend(Backend* backend);
Backend& CurrentBackend();

// The clock runs from the window's opening to its closing.
void StartDisplayClock();
void StopDisplayClock();
// Closes the window and forgets the clock, the display and the keys: the end of a run.
void ResetDisplay();
// Called from a signal handler: the next look at the clock ends the program.
void NoteSignal(int signal);
