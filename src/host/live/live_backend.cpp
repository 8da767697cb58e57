#include "host/live/live_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <optional>
#include <thread>

#include "host/live/handover.h"
#include "host/live/paused_clock.h"
#include "host/live/sound_output.h"
#include "host/live/window_thread.h"
#include "machine/clock.h"
#include "machine/exit.h"
#include "machine/held_frame.h"
#include "machine/keyboard.h"
#include "os/stop.h"
#include "os/timers.h"

namespace {

// How often the program looks for a signal or a close request while the window is not shown.
constexpr std::chrono::milliseconds AskSlice{20};
// How long the end of the run waits for the window's thread, whatever it is waiting for.
constexpr std::chrono::seconds WindowAnswerLimit{1};

// The program's side of the machine, on its own thread.
class LiveBackend : public Backend {
 public:
  explicit LiveBackend(const LiveOptions& options) : options_(options) {}

  std::uint64_t Seed() override { return seed_ = options_.seed.value_or(TimeOfDaySeed()); }

  std::string OpenWindow() override {
    Ask(Handover::Ask::Open);
    // Shown when the window manager shows it, perhaps never: meanwhile a signal or a close
    // request ends the program as they do once the clock runs.
    while (!Answered(std::chrono::steady_clock::now() + AskSlice)) {
      ServiceClock();
      std::lock_guard hold(handover->lock);
      if (handover->closeAsked) ExitProgram(0);
    }
    {
      std::lock_guard hold(handover->lock);
      if (!handover->failure.empty()) return handover->failure;
    }
    // Wake from sleeps close to the deadline, so that little spinning is needed.
    fineTimers_.emplace();
    auto now = std::chrono::steady_clock::now();
    clock_.Start(now);
    look_ = {now, now, ThreadProcessorTime(), SoundPulled()};
    return {};
  }

  // A loop keeps the window, and the contact screen in it, for the next run; it closes when the
  // window's thread ends.
  void CloseWindow() override {
    if (options_.loop) return;
    Ask(Handover::Ask::Close);
    // On the exit path: a window's thread that does not answer holds up nothing.
    if (!Answered(std::chrono::steady_clock::now() + WindowAnswerLimit)) windowAnswers_ = false;
  }

  // False once the window's thread has let an answer wait too long.
  bool WindowAnswers() const { return windowAnswers_; }

  std::int64_t Now() override {
    auto now = std::chrono::steady_clock::now();
    // Only a look later than the nap's end by more than a stall could be one: the program's own
    // work since then tells.
    if (now - look_.quietUntil > PausedClock::StallLimit) {
      Look look{now, now, ThreadProcessorTime(), SoundPulled()};
      auto worked = std::chrono::nanoseconds(look.work - look_.work);
      std::optional<std::chrono::nanoseconds> pulled;
      if (look.pulled && look_.pulled) pulled = *look.pulled - *look_.pulled;
      clock_.Looked(look_.at, look_.quietUntil + worked, now, pulled);
      look_ = look;
    }
    return clock_.Nanoseconds(now);
  }

  std::int64_t ProgramTime() override { return ThreadProcessorTime(); }

  void SleepUntil(std::int64_t deadline) override {
    // Sleep to shortly before the deadline, then spin the rest: exact without using a core.
    for (;;) {
      std::int64_t left = deadline - Now();
      // What the window sends is taken at once, as the hold stops the clock short of deadline.
      if (left <= 0 || hostEventsWaiting) return;
      std::int64_t margin = NapMargin();
      if (left > margin) {
        // A signal cuts the nap short; the clock's next look notices it. While the Pause key
        // holds the clock the deadline does not come nearer, so the clock looks after every nap:
        // a signal that came between two naps ends the run too.
        std::int64_t nap = std::min<std::int64_t>(left - margin, 20'000'000);
        auto now = std::chrono::steady_clock::now();
        look_ = {now, now + std::chrono::nanoseconds(nap), ThreadProcessorTime(), SoundPulled()};
        if (!Nap(nap) || clock_.Held()) return;
      } else {
        std::this_thread::yield();
      }
    }
  }

  // Hands the frame to the window only when it shows something new.
  void Latch(const LatchedFrame& frame) override {
    bool same = handed_.LooksLike(frame);
    if (!same) handed_.Keep(frame);
    {
      std::lock_guard hold(handover->lock);
      if (!same) handover->frame = handed_;
      handover->latchedTick = frame.tick;
      handover->latchedSeed = seed_;
    }
    if (!same) Wake();
  }

  void Pump() override {
    // Called at every look at the clock: the lock only when there is something.
    if (!hostEventsWaiting.exchange(false)) return;
    std::deque<std::vector<std::uint8_t>> keys;
    bool paused;
    {
      std::lock_guard hold(handover->lock);
      if (handover->closeAsked) ExitProgram(0);
      keys.swap(handover->keys);
      paused = handover->paused;
    }
    // Before the keys: the Esc that ends a hold reaches the demo once the clock runs again.
    if (paused != clock_.Held()) {
      auto now = std::chrono::steady_clock::now();
      if (paused) {
        clock_.Hold(now);
      } else {
        clock_.Release(now);
      }
      HoldSoundDevice(paused);
    }
    for (const auto& codes : keys) KeyboardPush(codes);
  }

  void FindSoundOutput() override {
    if (FindSoundDevice() || toldNoSound_) return;
    toldNoSound_ = true;
    std::fputs("quimbarone: no sound device; the demo plays without sound\n", stderr);
    std::fflush(stderr);
  }
  void StartSound(int rate, SoundSource source) override { OpenSoundDevice(rate, source); }
  void StopSound() override { CloseSoundDevice(); }

 private:
  void Ask(Handover::Ask what) {
    {
      std::lock_guard hold(handover->lock);
      handover->ask = what;
      handover->answeredAsk = false;
    }
    Wake();
  }

  // Whether the window's thread has answered by the deadline.
  bool Answered(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock hold(handover->lock);
    return handover->answered.wait_until(hold, deadline, [] { return handover->answeredAsk; });
  }

  const LiveOptions& options_;
  std::uint64_t seed_ = 0;
  PausedClock clock_;
  // The last nap's start (or the last look at a stall): when, when the nap was to end, the
  // program's processor time and the music pulled by then (none without a device playing). A
  // stall shows against it.
  struct Look {
    std::chrono::steady_clock::time_point at, quietUntil;
    std::int64_t work = 0;
    std::optional<std::chrono::nanoseconds> pulled;
  };
  Look look_;
  // What was handed to the window last, kept here to compare without the lock.
  HeldFrame handed_;
  std::optional<FineTimers> fineTimers_;
  bool toldNoSound_ = false;
  bool windowAnswers_ = true;
};

}  // namespace

int RunLive(const LiveOptions& options, const std::function<int(Backend&)>& program) {
  Handover shared;
  handover = &shared;
  hostEventsWaiting = false;
  wakeEvent = SDL_RegisterEvents(1);
  LiveBackend backend(options);
  int status = 0;
  // The stop requests go to the program's thread, where they cut its sleeps short.
  BlockStopRequests();
  std::promise<void> windowEnded;
  std::future<void> windowEnd = windowEnded.get_future();
  std::thread worker([&] {
    TakeStopRequests();
    for (;;) {
      status = program(backend);
      if (!options.loop || status != 0) break;
      std::lock_guard hold(shared.lock);
      if (shared.closeAsked) break;
    }
    // SDL keeps its error text per thread and frees it only for threads of its own.
    SDL_TLSCleanup();
    {
      std::lock_guard hold(shared.lock);
      shared.programEnded = true;
      shared.answeredAsk = true;
      shared.answered.notify_all();
    }
    Wake();
    // The program has been through its exit path; a window's thread stuck in the display's
    // hands does not keep the process alive.
    auto limit = backend.WindowAnswers() ? WindowAnswerLimit : std::chrono::seconds(0);
    if (windowEnd.wait_for(limit) != std::future_status::ready) {
      std::fputs("quimbarone: the window does not answer; ending without closing it\n", stderr);
      std::fflush(nullptr);
      std::_Exit(status);
    }
  });
  ServeWindow(options);
  windowEnded.set_value();
  worker.join();
  TakeStopRequests();
  handover = nullptr;
  return status;
}

void RequestFullscreenToggle() {
  if (!handover) return;
  {
    std::lock_guard hold(handover->lock);
    ++handover->togglesAsked;
  }
  Wake();
}

void RequestClose() {
  if (!handover) return;
  {
    std::lock_guard hold(handover->lock);
    handover->closeAsked = true;
    hostEventsWaiting = true;
  }
  Wake();
}
