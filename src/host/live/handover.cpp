/*
 * Passes frames, requests and input between the program's thread and the window's thread through
 * members guarded by lock_. HandTick queues frames in a ring, and Serve takes out the newest one
 * due on the delayed clock. Input goes the other way through events_, which TakeEvents collects.
 * An ask made by AskWindow is settled by Answer or EndProgram, and Answered waits for either.
 */
#include "host/live/handover.h"

#include <SDL.h>

#include <utility>

#include "machine/clock.h"

namespace {

// The last tick at or before a time on the display clock; 0 before the first.
std::int64_t TickAt(std::int64_t nanoseconds) {
  if (nanoseconds <= 0) return 0;
  // An estimate from whole milliseconds, which drops the rest; the two loops then move it to the
  // exact tick by TickNanoseconds.
  std::int64_t tick =
      nanoseconds / 1'000'000 * TickPeriodDenominator / (TickPeriodNumerator * 1'000);
  while (TickNanoseconds(tick + 1) <= nanoseconds) ++tick;
  while (tick > 0 && TickNanoseconds(tick) > nanoseconds) --tick;
  return tick;
}

}  // namespace

Handover::Handover() : wakeEvent_(SDL_RegisterEvents(1)) {}

void Handover::AskFullscreenToggle() {
  {
    std::lock_guard hold(lock_);
    ++togglesAsked_;
  }
  Wake();
}

void Handover::AskClose() {
  {
    std::lock_guard hold(lock_);
    events_.closeAsked = true;
    eventsWaiting_ = true;
  }
  Wake();
}

void Handover::AskWindow(Ask what) {
  {
    std::lock_guard hold(lock_);
    ask_ = what;
    // Cleared together with the new ask, so that an answer to an earlier one cannot pass for this
    // one's.
    answeredAsk_ = false;
  }
  Wake();
}

bool Handover::Answered(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock hold(lock_);
  return answered_.wait_until(hold, deadline, [this] { return answeredAsk_; });
}

std::string Handover::Failure() {
  std::lock_guard hold(lock_);
  return failure_;
}

bool Handover::CloseAsked() {
  std::lock_guard hold(lock_);
  return events_.closeAsked;
}

void Handover::HandTick(std::int64_t tick, const HeldFrame* frame,
                        std::optional<std::uint64_t> seed, bool afterEnd) {
  {
    std::lock_guard hold(lock_);
    if (frame) {
      // A new run starts its ticks again: what the last one left is not shown.
      if (waiting_ > 0 && frames_[(oldest_ + waiting_ - 1) % FrameQueue].tick >= frame->tick) {
        waiting_ = 0;
      }
      if (waiting_ == FrameQueue) {
        // A full ring gives up its oldest frame: with oldest_ 5 and 16 waiting, oldest_ becomes 6
        // and the new frame goes to (6 + 15) % 16 = 5, the slot just freed.
        oldest_ = (oldest_ + 1) % FrameQueue;
        --waiting_;
      }
      frames_[(oldest_ + waiting_) % FrameQueue] = *frame;
      afterEnd_[(oldest_ + waiting_) % FrameQueue] = afterEnd;
      ++waiting_;
      latchedText_ = frame->textMode;
    }
    latchedTick_ = tick;
    if (seed) latchedSeed_ = *seed;
  }
  if (frame) Wake();
}

void Handover::SetClock(const PausedClock& clock, std::chrono::nanoseconds delay) {
  {
    std::lock_guard hold(lock_);
    clock_ = clock;
    delay_ = delay;
  }
  Wake();
}

bool Handover::TakeEvents(HostEvents& events) {
  // The flag is cleared before the lock is taken: an event that slips in between is taken now and
  // leaves the flag set, so the next take may find nothing new, but no event is left without a
  // flag.
  if (!eventsWaiting_.exchange(false)) return false;
  std::lock_guard hold(lock_);
  events.keys.clear();
  events.keys.swap(events_.keys);
  events.paused = events_.paused;
  events.closeAsked = events_.closeAsked;
  events.pressed = std::exchange(events_.pressed, false);
  return true;
}

void Handover::EndProgram() {
  {
    std::lock_guard hold(lock_);
    programEnded_ = true;
    // Releases a thread still waiting in Answered, since Serve hands out no more asks from here
    // on.
    answeredAsk_ = true;
    answered_.notify_all();
  }
  Wake();
}

void Handover::PushKey(std::vector<std::uint8_t> codes) {
  std::lock_guard hold(lock_);
  if (events_.keys.size() < KeyQueueLimit) events_.keys.push_back(std::move(codes));
  eventsWaiting_ = true;
}

void Handover::Press() {
  std::lock_guard hold(lock_);
  events_.pressed = true;
  eventsWaiting_ = true;
}

void Handover::SetPaused(bool paused) {
  std::lock_guard hold(lock_);
  events_.paused = paused;
  eventsWaiting_ = true;
}

bool Handover::Serve(HeldFrame& taken, ForWindow& asked,
                     std::chrono::steady_clock::time_point now) {
  std::lock_guard hold(lock_);
  if (programEnded_) return false;
  asked.ask = std::exchange(ask_, Ask::None);
  asked.togglesAsked = std::exchange(togglesAsked_, 0);
  std::int64_t shown = clock_.Nanoseconds(now) - delay_.count();
  std::optional<std::size_t> due;
  // With ticks 10, 12 and 15 waiting and the clock at 13, this passes over 10, settles on 12 and
  // leaves 15 queued.
  while (waiting_ > 0 && TickNanoseconds(frames_[oldest_].tick) <= shown) {
    due = oldest_;
    oldest_ = (oldest_ + 1) % FrameQueue;
    --waiting_;
  }
  if (due && frames_[*due].generation != taken.generation) {
    taken = frames_[*due];
    asked.takenAfterEnd = afterEnd_[*due];
  }
  // The clock can run ahead of the program: with tick 100 latched and the clock at 103, the tick
  // shown is 100.
  asked.shownTick = std::min(latchedTick_, TickAt(shown));
  asked.latchedSeed = latchedSeed_;
  asked.latchedTick = latchedTick_;
  asked.latchedText = latchedText_;
  asked.nextFrameIn = {};
  if (waiting_ > 0 && !clock_.Stopped()) {
    // The clock runs at about the host's pace; a wait that proves a little short looks again.
    asked.nextFrameIn = std::chrono::nanoseconds(
        std::max<std::int64_t>(TickNanoseconds(frames_[oldest_].tick) - shown, 1));
  }
  return true;
}

std::int64_t Handover::ShownAt(std::chrono::steady_clock::time_point now) {
  std::lock_guard hold(lock_);
  return clock_.Nanoseconds(now) - delay_.count();
}

std::int64_t Handover::TickAfter(std::chrono::steady_clock::time_point now,
                                 std::chrono::nanoseconds after) {
  std::lock_guard hold(lock_);
  return TickAt(clock_.Nanoseconds(now) + after.count());
}

void Handover::Answer(const std::string& failure) {
  std::lock_guard hold(lock_);
  failure_ = failure;
  answeredAsk_ = true;
  answered_.notify_all();
}

void Handover::Wake() {
  // One wake event stands for many changes. Woken must come before the Serve that follows it, or a
  // change made between the two would wait without an event.
  if (wakePending_.exchange(true)) return;
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}
