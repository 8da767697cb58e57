#include "host/live/handover.h"

#include <SDL.h>

#include <utility>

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
                        std::optional<std::uint64_t> seed) {
  {
    std::lock_guard hold(lock_);
    if (frame) frame_ = *frame;
    latchedTick_ = tick;
    if (seed) latchedSeed_ = *seed;
  }
  if (frame) Wake();
}

bool Handover::TakeEvents(HostEvents& events) {
  if (!eventsWaiting_.exchange(false)) return false;
  std::lock_guard hold(lock_);
  events.keys.clear();
  events.keys.swap(events_.keys);
  events.paused = events_.paused;
  events.closeAsked = events_.closeAsked;
  return true;
}

void Handover::EndProgram() {
  {
    std::lock_guard hold(lock_);
    programEnded_ = true;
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

void Handover::SetPaused(bool paused) {
  std::lock_guard hold(lock_);
  events_.paused = paused;
  eventsWaiting_ = true;
}

bool Handover::Serve(HeldFrame& taken, ForWindow& asked) {
  std::lock_guard hold(lock_);
  if (programEnded_) return false;
  asked.ask = std::exchange(ask_, Ask::None);
  asked.togglesAsked = std::exchange(togglesAsked_, 0);
  if (frame_.generation != taken.generation) taken = frame_;
  asked.latchedTick = latchedTick_;
  asked.latchedSeed = latchedSeed_;
  return true;
}

void Handover::Answer(const std::string& failure) {
  std::lock_guard hold(lock_);
  failure_ = failure;
  answeredAsk_ = true;
  answered_.notify_all();
}

void Handover::Wake() {
  if (wakePending_.exchange(true)) return;
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}
