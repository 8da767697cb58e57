#include "host/live/live_backend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "host/live/handover.h"
#include "host/live/live_bench.h"
#include "host/live/paused_clock.h"
#include "host/live/sound_lock.h"
#include "host/live/sound_output.h"
#include "host/live/test_work.h"
#include "host/live/window_thread.h"
#include "host/live/witness.h"
#include "machine/clock.h"
#include "machine/exit.h"
#include "machine/held_frame.h"
#include "machine/keyboard.h"
#include "machine/text_render.h"
#include "os/files.h"
#include "os/stop.h"
#include "os/timers.h"

namespace {

// How often the program looks for a signal or a close request while the window is not shown.
constexpr std::chrono::milliseconds AskSlice{20};
// How long the end of the run waits for the window's thread, whatever it is waiting for.
constexpr std::chrono::seconds WindowAnswerLimit{1};
// How long a loop leaves the contact screen up before its next run, on the display clock.
constexpr std::chrono::seconds LoopRest{5};
// How far the program runs ahead of what the sound device pulls, beyond one pull: the volume of
// the music is set before the device mixes it, however late the program's thread wakes.
constexpr std::chrono::milliseconds SoundLead{15};

// The program's side of the machine, on its own thread.
class LiveBackend : public Backend {
 public:
  LiveBackend(const LiveOptions& options, Handover& handover)
      : options_(options), handover_(handover) {
    if (const char* value = std::getenv(TestWorkVariable); value && *value) {
      if (std::optional<std::vector<TestWork>> work = ParseTestWork(value)) {
        testWork_ = std::move(*work);
      } else {
        std::fprintf(stderr, "quimbarone: %s is not TICK:MS,...; ignored\n", TestWorkVariable);
      }
    }
  }

  // Once a run; the window has it with the run's first tick.
  std::uint64_t Seed() override {
    std::uint64_t seed =
        options_.replay ? options_.replay->seed : options_.seed.value_or(TimeOfDaySeed());
    seedToHand_ = seed;
    return seed;
  }

  std::string OpenWindow() override {
    handover_.AskWindow(Handover::Ask::Open);
    // Shown when the window manager shows it, perhaps never: meanwhile a signal or a close
    // request ends the program as they do once the clock runs.
    while (!handover_.Answered(std::chrono::steady_clock::now() + AskSlice)) {
      ServiceClock();
      if (handover_.CloseAsked()) ExitProgram(0);
    }
    if (std::string failure = handover_.Failure(); !failure.empty()) return failure;
    // Wake from sleeps close to the deadline, so that little spinning is needed.
    fineTimers_.emplace();
    auto now = std::chrono::steady_clock::now();
    clock_.Start(now);
    // The device starts once the program is its lead ahead, so that the music's first sample
    // is heard with the first tick; the window shows each tick that much later.
    playAt_.reset();
    delay_ = {};
    if (lock_) {
      lock_->Forget();
      playAt_ = Lead().count();
      delay_ = Lead() + sound_->Latency();
    }
    look_ = {now, now, ThreadProcessorTime(), sound_->Pulled()};
    Publish();
    typed_.clear();
    nextReplayKey_ = 0;
    // A replay's keys of tick 0 reach the demo as the window opens, as on the virtual clock.
    PushReplayKeys(0);
    nextTestWork_ = 0;
    return {};
  }

  // The contact screen stays after the run, and a loop keeps the window for the next run; it
  // closes when the window's thread ends.
  void CloseWindow() override {
    if (options_.loop || ShowsText()) return;
    handover_.AskWindow(Handover::Ask::Close);
    // On the exit path: a window's thread that does not answer holds up nothing.
    if (!handover_.Answered(std::chrono::steady_clock::now() + WindowAnswerLimit)) {
      windowAnswers_ = false;
    }
  }

  // False once the window's thread has let an answer wait too long.
  bool WindowAnswers() const { return windowAnswers_; }

  // Whether the run left the text screen shown.
  bool ShowsText() const { return handed_.generation != 0 && handed_.textMode; }

  // After the run, its text screen stays, the cursor blinking on the display clock that goes on,
  // until a key or a press that is none of the host's (with a length: that long on the clock),
  // a close request or a stop request. The host's keys keep their use. Returns the stop's
  // status, if one came.
  std::optional<int> Rest(std::optional<std::chrono::nanoseconds> length) {
    auto now = std::chrono::steady_clock::now();
    std::int64_t until = length ? clock_.Nanoseconds(now) + length->count()
                                : std::numeric_limits<std::int64_t>::max();
    for (;;) {
      try {
        ServiceClock();
      } catch (const ProgramExit& stop) {
        return stop.status;
      }
      if (handover_.TakeEvents(events_)) {
        if (events_.closeAsked) return std::nullopt;
        // The run took what came up to its last look; a loop's rest takes no press, so that its
        // next run starts with none.
        if (!length && (!events_.keys.empty() || events_.pressed)) return std::nullopt;
        now = std::chrono::steady_clock::now();
        if (events_.paused) {
          clock_.Stop(now);
        } else {
          clock_.Resume(now);
        }
        Publish();
      }
      std::int64_t reading = clock_.Nanoseconds(std::chrono::steady_clock::now());
      if (reading >= until) return std::nullopt;
      // The tick at which the cursor last changed, handed on as a latch would.
      std::int64_t changed = handed_.tick;
      for (std::int64_t next = (changed / CursorBlinkTicks + 1) * CursorBlinkTicks;
           TickNanoseconds(next) <= reading; next += CursorBlinkTicks) {
        changed = next;
      }
      if (changed != handed_.tick) {
        handed_.Keep({changed, true, handed_.pixels.data(), &handed_.palette, &handed_.text});
        handover_.HandTick(changed, &handed_, std::nullopt, true);
      }
      Nap(std::chrono::nanoseconds(AskSlice).count());
    }
  }

  std::int64_t Now() override {
    auto now = std::chrono::steady_clock::now();
    std::optional<std::chrono::nanoseconds> pulledNow = sound_->Pulled();
    // Only a look later than the nap's end by more than a stall could be one: the program's own
    // work since then tells.
    if (now - look_.quietUntil >
        (pulledNow ? PausedClock::SoundStallLimit : PausedClock::StallLimit)) {
      Look look{now, now, ThreadProcessorTime(), pulledNow};
      auto worked = std::chrono::nanoseconds(look.work - look_.work);
      std::optional<std::chrono::nanoseconds> pulled;
      // The device pulls a period at a time, and may have waited a period to pull.
      if (look.pulled && look_.pulled) {
        pulled = *look.pulled - *look_.pulled + 2 * sound_->Period();
      }
      clock_.Looked(look_.at, look_.quietUntil + worked, now, pulled);
      look_ = look;
    }
    if (lock_ && pulledNow) {
      sound_->TakePulls(pulls_);
      lock_->Follow(pulls_, clock_, now);
    }
    std::int64_t reading = clock_.Nanoseconds(now);
    if (playAt_ && !clock_.Stopped() && reading >= *playAt_) {
      playAt_.reset();
      sound_->Play(true);
      lock_->Forget();
    }
    Publish();
    return reading;
  }

  std::int64_t ProgramTime() override {
    std::int64_t time = ThreadProcessorTime();
    // The clock reads it as a wait returns: work that a test adds at a latch is done after the
    // reading, so that the clock counts it as the demo's own rather than as a late wake.
    if (testWorkDue_ > 0) {
      while (ThreadProcessorTime() < time + testWorkDue_) {
      }
      testWorkDue_ = 0;
    }
    return time;
  }

  void SleepUntil(std::int64_t deadline) override {
    // Sleep to shortly before the deadline, then spin the rest: exact without using a core.
    for (;;) {
      std::int64_t left = deadline - Now();
      // What the window sends is taken at once, as the hold stops the clock short of deadline.
      if (left <= 0 || handover_.EventsWaiting()) return;
      std::int64_t margin = NapMargin();
      if (left > margin) {
        // A signal cuts the nap short; the clock's next look notices it. While the Pause key
        // holds the clock the deadline does not come nearer, so the clock looks after every nap:
        // a signal that came between two naps ends the run too.
        std::int64_t nap = std::min<std::int64_t>(left - margin, 20'000'000);
        auto now = std::chrono::steady_clock::now();
        look_ = {now, now + std::chrono::nanoseconds(nap), ThreadProcessorTime(), sound_->Pulled()};
        if (!Nap(nap) || clock_.Stopped()) return;
      } else {
        std::this_thread::yield();
      }
    }
  }

  // Hands the frame to the window only when it shows something new. The keys typed since the
  // last latch reach the demo here, or a replay's of this tick, so that the tick they reached
  // it at is exact; a replay ends where its run did.
  void Latch(const LatchedFrame& frame) override {
    if (options_.replay && frame.tick > options_.replay->lastTick) {
      ExitProgram(options_.replay->status);
    }
    PushReplayKeys(frame.tick);
    for (const auto& codes : typed_) KeyboardPush(codes);
    typed_.clear();
    for (; nextTestWork_ < testWork_.size() && testWork_[nextTestWork_].tick <= frame.tick;
         ++nextTestWork_) {
      if (testWork_[nextTestWork_].tick == frame.tick) {
        testWorkDue_ += testWork_[nextTestWork_].nanoseconds;
      }
    }
    bool same = handed_.LooksLike(frame);
    if (!same) handed_.Keep(frame);
    handover_.HandTick(frame.tick, same ? nullptr : &handed_, std::exchange(seedToHand_, {}));
  }

  void Pump() override {
    // Called at every look at the clock: the lock only when there is something.
    if (!handover_.TakeEvents(events_)) return;
    if (events_.closeAsked) ExitProgram(0);
    // Before the keys: the Esc that ends a hold reaches the demo once the clock runs again.
    if (events_.paused != clock_.Stopped()) {
      auto now = std::chrono::steady_clock::now();
      if (events_.paused) {
        clock_.Stop(now);
        // The device goes on where it stopped, once the program is its lead ahead again.
        if (std::optional<std::chrono::nanoseconds> pulled = sound_->Pulled()) {
          playAt_ = (*pulled + Lead()).count();
        }
        sound_->Play(false);
      } else {
        clock_.Resume(now);
        if (lock_) lock_->Forget();
      }
      // The hold is no stall: the next look counts from here.
      look_ = {now, now, ThreadProcessorTime(), sound_->Pulled()};
      Publish();
    }
    // A replay's keys are the record's alone.
    if (options_.replay) return;
    for (auto& codes : events_.keys) {
      if (typed_.size() < Handover::KeyQueueLimit) typed_.push_back(std::move(codes));
    }
  }

  void FindSoundOutput() override {
    sound_ = FindSoundDevice(handover_.Gain());
    if (sound_) return;
    sound_ = std::make_unique<SilentOutput>();
    if (toldNoSound_) return;
    toldNoSound_ = true;
    std::fputs("quimbarone: no sound device; the demo plays without sound\n", stderr);
    std::fflush(stderr);
  }
  void StartSound(int rate, SoundSource source) override {
    sound_->Open(rate, source);
    if (sound_->Rate() > 0) lock_.emplace(sound_->Rate(), Lead());
  }
  void StopSound() override {
    // The music up to the schedule's present is heard before the device closes: the device runs
    // its lead behind the program, and the fade's last steps are in that lead.
    if (std::optional<std::chrono::nanoseconds> pulled = sound_->Pulled(); pulled && lock_) {
      std::int64_t rate = sound_->Rate();
      // To the next tick: a reading of the schedule's present would be a look of the run's.
      auto due =
          std::chrono::nanoseconds(TickSample(TicksPassed() + 1, rate) * 1'000'000'000 / rate);
      auto limit = std::chrono::steady_clock::now() + Lead() + 2 * sound_->Period();
      while (*pulled < due && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pulled = sound_->Pulled();
        if (!pulled) break;
      }
      // And the last pull has left the device.
      std::this_thread::sleep_for(sound_->Latency());
    }
    sound_->Close();
    lock_.reset();
    playAt_.reset();
  }

 private:
  std::chrono::nanoseconds Lead() const { return sound_->Period() + SoundLead; }

  // A replay's keys of tick, in the record's order.
  void PushReplayKeys(std::int64_t tick) {
    if (!options_.replay) return;
    const std::vector<RecordedKey>& keys = options_.replay->keys;
    for (; nextReplayKey_ < keys.size() && keys[nextReplayKey_].tick <= tick; ++nextReplayKey_) {
      if (keys[nextReplayKey_].tick == tick) KeyboardPush(keys[nextReplayKey_].codes);
    }
  }

  // Hands the window the clock's course whenever it changes.
  void Publish() {
    if (clock_.Version() == publishedVersion_ && delay_ == publishedDelay_) return;
    publishedVersion_ = clock_.Version();
    publishedDelay_ = delay_;
    handover_.SetClock(clock_, delay_);
  }

  const LiveOptions& options_;
  Handover& handover_;
  // Set by Seed, handed over with the run's first tick.
  std::optional<std::uint64_t> seedToHand_;
  Handover::HostEvents events_;
  PausedClock clock_;
  std::uint64_t publishedVersion_ = ~std::uint64_t{0};
  std::chrono::nanoseconds publishedDelay_{-1};
  // How far behind the clock the window shows each tick: the device's lead and latency.
  std::chrono::nanoseconds delay_{};
  // While sound plays: the clock kept with the device, the pulls taken at the last look, and
  // the reading at which the held device is to play.
  std::optional<SoundLock> lock_;
  std::vector<SoundOutput::Pull> pulls_;
  std::optional<std::int64_t> playAt_;
  // The last nap's start (or the last look at a stall): when, when the nap was to end, the
  // program's processor time and the music pulled by then (none without a device playing). A
  // stall shows against it.
  struct Look {
    std::chrono::steady_clock::time_point at, quietUntil;
    std::int64_t work = 0;
    std::optional<std::chrono::nanoseconds> pulled;
  };
  Look look_;
  // The keys typed since the last latch, and a replay's next key.
  std::vector<std::vector<std::uint8_t>> typed_;
  std::size_t nextReplayKey_ = 0;
  // The work a test adds (test_work.h), the next to come, and what is to be done at once.
  std::vector<TestWork> testWork_;
  std::size_t nextTestWork_ = 0;
  std::int64_t testWorkDue_ = 0;
  // What was handed to the window last, kept here to compare without the lock.
  HeldFrame handed_;
  std::optional<FineTimers> fineTimers_;
  // The silent twin until an output is found, and where none is.
  std::unique_ptr<SoundOutput> sound_ = std::make_unique<SilentOutput>();
  bool toldNoSound_ = false;
  bool windowAnswers_ = true;
};

// A live run, the program's or the benchmark's, over handover.
int Run(const LiveOptions& options, const LiveBench& bench, Handover& handover,
        const std::function<int(Backend&)>& program) {
  Witness witness;
  if (std::string why; !options.witness.empty() && !witness.Open(options.witness, why)) {
    std::fprintf(stderr, "quimbarone: cannot write the witness log %s: %s\n",
                 TextOf(options.witness).c_str(), why.c_str());
    return 1;
  }
  ChooseSoundServerSettings();
  LiveBackend backend(options, handover);
  int status = 0;
  // The stop requests go to the program's thread, where they cut its sleeps short.
  BlockStopRequests();
  std::promise<void> windowEnded;
  std::future<void> windowEnd = windowEnded.get_future();
  std::thread worker([&] {
    TakeStopRequests();
    // A late wake of the program's thread is a late volume change for the device, which mixes a
    // lead behind it: above the busy loops of a loaded machine where the system allows.
    SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
    for (;;) {
      status = program(backend);
      if (status != 0 || handover.CloseAsked()) break;
      // The contact screen stays as the old PC's screen did, or until a loop's next run.
      if (backend.ShowsText()) {
        std::optional<std::chrono::nanoseconds> length;
        if (options.loop) length = LoopRest;
        if (std::optional<int> stop = backend.Rest(length)) {
          status = *stop;
          break;
        }
      }
      if (!options.loop || handover.CloseAsked()) break;
    }
    // SDL keeps its error text per thread and frees it only for threads of its own.
    SDL_TLSCleanup();
    handover.EndProgram();
    // The program has been through its exit path; a window's thread stuck in the display's
    // hands does not keep the process alive.
    auto limit = backend.WindowAnswers() ? WindowAnswerLimit : std::chrono::seconds(0);
    if (windowEnd.wait_for(limit) != std::future_status::ready) {
      std::fputs("quimbarone: the window does not answer; ending without closing it\n", stderr);
      std::fflush(nullptr);
      std::_Exit(status);
    }
  });
  ServeWindow(options, bench, handover, witness);
  windowEnded.set_value();
  worker.join();
  TakeStopRequests();
  return status;
}

}  // namespace

int RunLive(const LiveOptions& options, const std::function<int(Backend&)>& program) {
  Handover handover;
  return Run(options, {}, handover, program);
}

void LiveBenchRequests::AskFullscreenToggle() { handover_.AskFullscreenToggle(); }
void LiveBenchRequests::AskClose() { handover_.AskClose(); }

int RunLiveBench(const LiveOptions& options, const LiveBench& bench,
                 const std::function<int(Backend&, LiveBenchRequests&)>& program) {
  Handover handover;
  LiveBenchRequests requests(handover);
  return Run(options, bench, handover,
             [&](Backend& backend) { return program(backend, requests); });
}
