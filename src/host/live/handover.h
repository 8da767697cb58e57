#pragma once
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "machine/held_frame.h"

// More key presses than the program can take between two ticks are dropped here already.
inline constexpr std::size_t KeyQueueLimit = 64;

// What the live machine's two threads hand each other, under one lock: the program's thread (the
// demo and its clock) and the window's thread (SDL's main thread).
struct Handover {
  std::mutex lock;
  std::condition_variable answered;
  // The newest latched frame that looks new; the window takes it when its generation is one it
  // has not taken.
  HeldFrame frame;
  // The last tick latched, which may look as the held frame does, and its run's seed: what a
  // screenshot's name carries.
  std::int64_t latchedTick = 0;
  std::uint64_t latchedSeed = 0;
  // From the window: key presses, oldest first, a close request and the Pause key's hold.
  std::deque<std::vector<std::uint8_t>> keys;
  bool closeAsked = false;
  bool paused = false;
  int togglesAsked = 0;
  // From the program: opening or closing the window, answered with a failure or nothing.
  enum class Ask { None, Open, Close } ask = Ask::None;
  bool answeredAsk = false;
  std::string failure;
  bool programEnded = false;
};

inline Handover* handover = nullptr;
inline Uint32 wakeEvent = 0;
inline std::atomic<bool> wakePending = false;
// Whether keys, a close request or a change of the hold wait for the program.
inline std::atomic<bool> hostEventsWaiting = false;

// Wakes the window's thread from its wait for events.
inline void Wake() {
  if (wakePending.exchange(true)) return;
  SDL_Event event{};
  event.type = wakeEvent;
  SDL_PushEvent(&event);
}
