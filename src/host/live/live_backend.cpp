#include "host/live/live_backend.h"

#include <SDL.h>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "host/live/host_window.h"
#include "host/live/key_map.h"
#include "host/live/sound_output.h"
#include "machine/exit.h"
#include "machine/keyboard.h"
#include "machine/text_render.h"

namespace {

// More key presses than the program can take between two ticks are dropped here already.
constexpr std::size_t KeyQueueLimit = 64;

// What the program's thread and the window's thread hand each other, under one lock.
struct Handover {
  std::mutex lock;
  std::condition_variable answered;
  // The newest latched frame, when the window has not taken it yet.
  bool fresh = false;
  bool textMode = false;
  std::int64_t tick = 0;
  std::array<std::uint8_t, ScreenBytes> pixels{};
  Palette palette{};
  TextScreen text{};
  // From the window: key presses, oldest first, and a close request.
  std::deque<std::vector<std::uint8_t>> keys;
  bool closeAsked = false;
  int togglesAsked = 0;
  // From the program: opening or closing the window, answered with a failure or nothing.
  enum class Ask { None, Open, Close } ask = Ask::None;
  bool answeredAsk = false;
  std::string failure;
  bool programEnded = false;
};

Handover* handover = nullptr;
Uint32 wakeEvent = 0;
std::atomic<bool> wakePending = false;
// Whether keys or a close request wait for the program.
std::atomic<bool> forProgram = false;

// Wakes the window's thread from its wait for events.
void Wake() {
  if (wakePending.exchange(true)) return;
  SDL_Event event{};
  event.type = wakeEvent;
  SDL_PushEvent(&event);
}

// The program's side of the machine.
class LiveBackend : public Backend {
 public:
  std::uint64_t Seed() override {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u +
           static_cast<std::uint64_t>(now.tv_usec);
  }

  std::string OpenWindow() override {
    std::string failure = Ask(Handover::Ask::Open);
    if (!failure.empty()) return failure;
    // Wake from sleeps close to the deadline, so that little spinning is needed.
    prctl(PR_SET_TIMERSLACK, 1000UL);
    opened_ = std::chrono::steady_clock::now();
    forceNext_ = true;
    return {};
  }

  void CloseWindow() override { Ask(Handover::Ask::Close); }

  std::int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                opened_)
        .count();
  }

  void SleepUntil(std::int64_t deadline) override {
    // Sleep to shortly before the deadline, then spin the rest: exact without using a core.
    constexpr std::int64_t spin = 20'000;
    for (;;) {
      std::int64_t left = deadline - Now();
      if (left <= 0) return;
      if (left > spin) {
        timespec nap{0, static_cast<long>(std::min<std::int64_t>(left - spin, 20'000'000))};
        // A signal cuts the nap short; the clock's next look notices it.
        if (nanosleep(&nap, nullptr) != 0) return;
      } else {
        sched_yield();
      }
    }
  }

  // Hands the frame to the window only when it shows something new.
  void Latch(const LatchedFrame& frame) override {
    if (frame.textMode) {
      bool blinked = CursorShown(frame.tick) != CursorShown(textTick_);
      if (!forceNext_ && textShown_ && !blinked &&
          std::memcmp(&shownText_, frame.text, sizeof(TextScreen)) == 0) {
        return;
      }
      shownText_ = *frame.text;
      textTick_ = frame.tick;
      textShown_ = true;
    } else {
      if (!forceNext_ && !textShown_ &&
          std::memcmp(shownPixels_.data(), frame.pixels, ScreenBytes) == 0 &&
          shownPalette_ == *frame.palette) {
        return;
      }
      std::memcpy(shownPixels_.data(), frame.pixels, ScreenBytes);
      shownPalette_ = *frame.palette;
      textShown_ = false;
    }
    forceNext_ = false;
    {
      std::lock_guard hold(handover->lock);
      handover->fresh = true;
      handover->textMode = frame.textMode;
      handover->tick = frame.tick;
      if (frame.textMode) {
        handover->text = *frame.text;
      } else {
        handover->pixels = shownPixels_;
        handover->palette = shownPalette_;
      }
    }
    Wake();
  }

  void Pump() override {
    // Called at every look at the clock: the lock only when there is something.
    if (!forProgram.exchange(false)) return;
    std::deque<std::vector<std::uint8_t>> keys;
    {
      std::lock_guard hold(handover->lock);
      if (handover->closeAsked) ExitProgram(0);
      keys.swap(handover->keys);
    }
    for (const auto& codes : keys) KeyboardPush(codes);
  }

  void Announce(std::int64_t, std::int64_t, std::string_view) override {}

  void FindSoundOutput() override {
    if (FindSoundDevice() || toldNoSound_) return;
    toldNoSound_ = true;
    std::fputs("quimbarone: no sound device; the demo plays without sound\n", stderr);
    std::fflush(stderr);
  }
  void StartSound(int rate, SoundSource source) override { OpenSoundDevice(rate, source); }
  void StopSound() override { CloseSoundDevice(); }

 private:
  std::string Ask(Handover::Ask what) {
    std::unique_lock hold(handover->lock);
    handover->ask = what;
    handover->answeredAsk = false;
    hold.unlock();
    Wake();
    hold.lock();
    handover->answered.wait(hold, [] { return handover->answeredAsk; });
    return handover->failure;
  }

  std::chrono::steady_clock::time_point opened_{};
  std::array<std::uint8_t, ScreenBytes> shownPixels_{};
  Palette shownPalette_{};
  TextScreen shownText_{};
  std::int64_t textTick_ = 0;
  bool textShown_ = false;
  bool forceNext_ = true;
  bool toldNoSound_ = false;
};

// The window's side: takes events, answers the program and shows the newest frame.
class WindowThread {
 public:
  explicit WindowThread(const LiveOptions& options) : window_(options) {}

  // Until the program has ended.
  void Run() {
    for (;;) {
      std::chrono::milliseconds wait = window_.SwitchIfDue();
      if (showWait_.count() > 0 && (wait.count() == 0 || showWait_ < wait)) wait = showWait_;
      SDL_Event event;
      int timeout = wait.count() > 0 ? static_cast<int>(wait.count()) : 100;
      if (SDL_WaitEventTimeout(&event, timeout)) {
        Take(event);
        while (SDL_PollEvent(&event)) Take(event);
      }
      wakePending = false;
      if (!Serve()) return;
    }
  }

 private:
  void Take(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT: RequestClose(); break;
      case SDL_KEYDOWN: Key(event.key); break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESIZED) {
          window_.Damaged();
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: window_.Damaged(); break;
      default: break;
    }
  }

  void Key(const SDL_KeyboardEvent& key) {
    if (IsFullscreenToggle(key.keysym.sym, key.keysym.mod)) {
      if (!key.repeat) window_.ToggleWanted();
      return;
    }
    std::vector<std::uint8_t> codes = KeyCodes(key.keysym.sym, key.keysym.mod);
    if (codes.empty()) return;
    std::lock_guard hold(handover->lock);
    if (handover->keys.size() < KeyQueueLimit) handover->keys.push_back(std::move(codes));
    forProgram = true;
  }

  // Answers what the program asked and shows its newest frame; false once it has ended.
  bool Serve() {
    Handover::Ask ask;
    bool fresh;
    {
      std::lock_guard hold(handover->lock);
      if (handover->programEnded) return false;
      ask = handover->ask;
      handover->ask = Handover::Ask::None;
      for (; handover->togglesAsked > 0; --handover->togglesAsked) window_.ToggleWanted();
      fresh = handover->fresh;
      if (fresh) {
        handover->fresh = false;
        textMode_ = handover->textMode;
        tick_ = handover->tick;
        if (textMode_) {
          text_ = handover->text;
        } else {
          pixels_ = handover->pixels;
          palette_ = handover->palette;
        }
      }
    }
    if (ask != Handover::Ask::None) {
      std::string failure;
      if (ask == Handover::Ask::Open) {
        failure = window_.Open();
      } else {
        window_.Close();
      }
      std::lock_guard hold(handover->lock);
      handover->failure = failure;
      handover->answeredAsk = true;
      handover->answered.notify_all();
    }
    if (fresh) {
      unshown_ = true;
      converted_ = false;
    }
    showWait_ = {};
    if (!window_.IsOpen() || !(unshown_ || window_.NeedsRedraw())) return true;
    auto now = std::chrono::steady_clock::now();
    if (now < nextShow_) {
      showWait_ = std::chrono::ceil<std::chrono::milliseconds>(nextShow_ - now);
      return true;
    }
    if (!converted_) Convert();
    converted_ = true;
    unshown_ = false;
    if (textMode_) {
      window_.Show(image_.data(), TextPixelWidth, TextPixelHeight);
    } else {
      window_.Show(image_.data(), ScreenWidth, ScreenHeight);
    }
    // In the display's cadence, not drifting after a late wake.
    nextShow_ = std::max(nextShow_ + window_.ShowInterval(), now);
    return true;
  }

  // Into 0x00RRGGBB; under an unchanged palette only the rows that changed.
  void Convert() {
    if (textMode_) {
      RenderTextScreen(text_, tick_, textRgb_);
      for (std::size_t i = 0; i < image_.size(); ++i) {
        image_[i] =
            Uint32{textRgb_[3 * i]} << 16 | Uint32{textRgb_[3 * i + 1]} << 8 | textRgb_[3 * i + 2];
      }
      imageValid_ = false;
      return;
    }
    bool all = !imageValid_ || palette_ != imagePalette_;
    if (all) {
      for (int i = 0; i < 256; ++i) {
        colours_[i] = Uint32{ExpandComponent(palette_[3 * i])} << 16 |
                      Uint32{ExpandComponent(palette_[3 * i + 1])} << 8 |
                      ExpandComponent(palette_[3 * i + 2]);
      }
      imagePalette_ = palette_;
    }
    for (int y = 0; y < ScreenHeight; ++y) {
      const std::uint8_t* in = &pixels_[y * ScreenWidth];
      std::uint8_t* was = &imagePixels_[y * ScreenWidth];
      if (!all && std::memcmp(in, was, ScreenWidth) == 0) continue;
      std::memcpy(was, in, ScreenWidth);
      Uint32* out = &image_[y * ScreenWidth];
      for (int x = 0; x < ScreenWidth; ++x) out[x] = colours_[in[x]];
    }
    imageValid_ = true;
  }

  HostWindow window_;
  bool unshown_ = false;    // a frame was taken but not shown yet
  bool converted_ = false;  // image_ holds the frame taken last
  std::chrono::steady_clock::time_point nextShow_{};
  std::chrono::milliseconds showWait_{};
  bool textMode_ = false;
  std::int64_t tick_ = 0;
  std::array<std::uint8_t, ScreenBytes> pixels_{};
  Palette palette_{};
  TextScreen text_{};
  std::vector<std::uint8_t> textRgb_ =
      std::vector<std::uint8_t>(TextPixelWidth * TextPixelHeight * 3);
  std::vector<Uint32> image_ = std::vector<Uint32>(TextPixelWidth * TextPixelHeight);
  // What image_ shows in graphics mode, when imageValid_.
  bool imageValid_ = false;
  std::array<std::uint8_t, ScreenBytes> imagePixels_{};
  Palette imagePalette_{};
  std::array<Uint32, 256> colours_{};
};

// The signals that end the program go to its thread, where they cut its sleeps short.
sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}

}  // namespace

int RunLive(const LiveOptions& options, const std::function<int()>& program) {
  Handover shared;
  handover = &shared;
  forProgram = false;
  wakeEvent = SDL_RegisterEvents(1);
  LiveBackend backend;
  UseBackend(&backend);
  int status = 0;
  {
    WindowThread window(options);
    sigset_t ending = EndingSignals();
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    std::thread worker([&] {
      pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
      status = program();
      std::lock_guard hold(shared.lock);
      shared.programEnded = true;
      shared.answeredAsk = true;
      shared.answered.notify_all();
      Wake();
    });
    window.Run();
    worker.join();
    pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
  }
  UseBackend(nullptr);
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
    forProgram = true;
  }
  Wake();
}
