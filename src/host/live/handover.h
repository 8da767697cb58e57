#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/live/paused_clock.h"
#include "host/live/sound_gain.h"
#include "machine/held_frame.h"

// What the live machine's two threads hand each other, under one lock: the program's thread (the
// demo and its clock) and the window's thread (SDL's main thread). RunLive makes one for its run
// and gives it to both, and to the program it runs.
class Handover {
 public:
  // What the program asks of the window.
  enum class Ask { None, Open, Close };
  // What waits for the program: key presses, oldest first, the window's hold, a close
  // request, and whether a click or a gamepad button that is none of the host's came since the
  // last take (which, as a key does, ends the rest on the contact screen).
  struct HostEvents {
    std::deque<std::vector<std::uint8_t>> keys;
    bool paused = false;
    bool closeAsked = false;
    bool pressed = false;
  };
  // What the window takes each time it serves the program.
  struct ForWindow {
    Ask ask = Ask::None;
    int togglesAsked = 0;
    // The tick shown, which may look as the held frame does, and its run's seed: what a
    // screenshot's name carries.
    std::int64_t shownTick = 0;
    std::uint64_t latchedSeed = 0;
    // The newest tick latched, and whether the newest frame by then is the text screen.
    std::int64_t latchedTick = 0;
    bool latchedText = false;
    // How long until the next frame waiting is due; zero when none waits or the clock stands.
    std::chrono::nanoseconds nextFrameIn{};
    // Whether the frame taken was drawn by the host after the run ended (the contact screen at
    // rest), not latched by the demo.
    bool takenAfterEnd = false;
  };

  // Registers the SDL event that wakes the window's thread, so SDL has started (ProbeDisplay).
  Handover();
  Handover(const Handover&) = delete;
  Handover& operator=(const Handover&) = delete;

  // From any thread: a full-screen switch as F11 asks for one, and the end of the run as the
  // window's close button asks for it.
  void AskFullscreenToggle();
  void AskClose();

  // From the program's thread.
  void AskWindow(Ask what);
  // Whether the window has answered the last ask by the deadline.
  bool Answered(std::chrono::steady_clock::time_point deadline);
  // Why the window did not open; empty when it did.
  std::string Failure();
  bool CloseAsked();
  // Each tick latched; frame is the tick when it looks new (else null), seed the run's with its
  // first tick (else none); afterEnd for the ticks the host hands after the run has ended. The
  // window shows it once the clock less the delay reaches it.
  void HandTick(std::int64_t tick, const HeldFrame* frame, std::optional<std::uint64_t> seed,
                bool afterEnd = false);
  // The display clock's course, and how far behind it the window shows each tick: the time the
  // sound device takes to make a sample heard after the program has set it, so that a tick is
  // seen as its music is heard. Whenever either changes.
  void SetClock(const PausedClock& clock, std::chrono::nanoseconds delay);
  // Whether events wait, without the lock: the clock looks at every turn of its sleep.
  bool EventsWaiting() const { return eventsWaiting_; }
  // Takes the events that wait; false when none do.
  bool TakeEvents(HostEvents& events);
  // The program is through: the window's thread ends, and whatever it was asked is answered.
  void EndProgram();

  // From the window's thread. More key presses than the program takes between two ticks are
  // dropped here already.
  static constexpr std::size_t KeyQueueLimit = 64;
  void PushKey(std::vector<std::uint8_t> codes);
  // A click or a gamepad button that does none of the host's actions.
  void Press();
  // The window's hold, while the Pause key holds the run or the window cannot be seen (hidden or
  // minimised): the program stops its clock and the music at its next look.
  void SetPaused(bool paused);
  // Takes what the program asked and handed, and into taken the newest frame due by now if taken
  // holds an older one; false once the program has ended.
  bool Serve(HeldFrame& taken, ForWindow& asked, std::chrono::steady_clock::time_point now);
  void Answer(const std::string& failure);
  // The display clock's reading at now less the delay: where the ticks shown have got to.
  std::int64_t ShownAt(std::chrono::steady_clock::time_point now);
  // The tick that the display clock reaches after from now on, as the program latches it.
  std::int64_t TickAfter(std::chrono::steady_clock::time_point now, std::chrono::nanoseconds after);
  // Called once the wake's event has been taken, so that the next wake sends one again.
  void Woken() { wakePending_ = false; }

  // The listener's volume: the window's thread sets it, the sound device's thread plays at it.
  OutputGain& Gain() { return gain_; }

 private:
  // Wakes the window's thread from its wait for events.
  void Wake();

  std::uint32_t wakeEvent_;
  std::atomic<bool> wakePending_ = false;
  // Whether keys, a close request or a change of the hold wait for the program.
  std::atomic<bool> eventsWaiting_ = false;
  OutputGain gain_{UnityGain};

  std::mutex lock_;
  std::condition_variable answered_;
  // The latched frames that look new and are not yet shown, oldest first: the window takes the
  // newest that is due, when its generation is one it has not taken.
  static constexpr std::size_t FrameQueue = 16;
  std::vector<HeldFrame> frames_ = std::vector<HeldFrame>(FrameQueue);
  std::array<bool, FrameQueue> afterEnd_{};
  std::size_t oldest_ = 0;
  std::size_t waiting_ = 0;
  PausedClock clock_;
  std::chrono::nanoseconds delay_{};
  std::int64_t latchedTick_ = 0;
  std::uint64_t latchedSeed_ = 0;
  bool latchedText_ = false;
  HostEvents events_;
  int togglesAsked_ = 0;
  Ask ask_ = Ask::None;
  bool answeredAsk_ = false;
  std::string failure_;
  bool programEnded_ = false;
};
