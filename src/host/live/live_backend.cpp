#include "host/live/live_backend.h"

#include <SDL.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/live/key_map.h"
#include "host/live/presentation.h"
#include "host/live/sound_output.h"
#include "machine/exit.h"
#include "machine/keyboard.h"
#include "machine/text_render.h"

namespace {

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using WindowHandle = std::unique_ptr<SDL_Window, WindowDeleter>;

constexpr int WindowWidth = 1280;
constexpr int WindowHeight = 960;

class LiveBackend : public Backend {
 public:
  ~LiveBackend() override { CloseWindow(); }

  std::uint64_t Seed() override {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u +
           static_cast<std::uint64_t>(now.tv_usec);
  }

  std::string OpenWindow() override {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
    window_.reset(SDL_CreateWindow("Quimbarone", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   WindowWidth, WindowHeight,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) return Failed(SDL_GetError());
    std::string failure;
    presentation_ = OpenPresentation(window_.get(), failure);
    if (!presentation_) return Failed(failure);
    // Wake from sleeps close to the deadline, so that little spinning is needed.
    prctl(PR_SET_TIMERSLACK, 1000UL);
    opened_ = std::chrono::steady_clock::now();
    dirty_ = true;
    return {};
  }

  void CloseWindow() override {
    if (!window_) return;
    presentation_.reset();
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  std::int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                opened_)
        .count();
  }

  void SleepUntil(std::int64_t deadline) override {
    // The newest latched frame goes to the window in time the program would sleep anyway, so
    // that showing it never delays the program's own clock.
    if (dirty_) {
      if (deadline - Now() > presentCost_ + 1'000'000) {
        Present();
      } else {
        presentCost_ -= presentCost_ / 8;  // one slow showing must not stop all later ones
      }
    }
    // Sleep to shortly before the deadline, then spin the rest: exact without using a core.
    constexpr std::int64_t spin = 150'000;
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

  void Latch(const LatchedFrame& frame) override {
    if (frame.textMode) {
      bool blinked = CursorShown(frame.tick) != CursorShown(textTick_);
      if (!textShown_ || blinked || std::memcmp(&lastText_, frame.text, sizeof(TextScreen)) != 0) {
        lastText_ = *frame.text;
        textTick_ = frame.tick;
        dirty_ = true;
      }
      textShown_ = true;
      return;
    }
    if (textShown_ || std::memcmp(pixels_.data(), frame.pixels, ScreenBytes) != 0 ||
        palette_ != *frame.palette) {
      std::memcpy(pixels_.data(), frame.pixels, ScreenBytes);
      palette_ = *frame.palette;
      dirty_ = true;
    }
    textShown_ = false;
  }

  void Pump() override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_QUIT: ExitProgram(0);
        case SDL_KEYDOWN: Key(event.key.keysym); break;
        case SDL_WINDOWEVENT:
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          presentation_->Resized();
          dirty_ = true;
          break;
        default: break;
      }
    }
  }

  void Announce(std::int64_t, std::int64_t, std::string_view) override {}

  void FindSoundOutput() override { FindSoundDevice(); }
  void StartSound(int rate, SoundSource source) override { OpenSoundDevice(rate, source); }
  void StopSound() override { CloseSoundDevice(); }

 private:
  std::string Failed(std::string message) {
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return message;
  }

  void Key(const SDL_Keysym& key) {
    if (IsFullscreenToggle(key.sym, key.mod)) {
      bool full = SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
      SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      return;
    }
    KeyboardPush(KeyCodes(key.sym, key.mod));
  }

  void Present() {
    std::int64_t start = Now();
    ShowLatched();
    std::int64_t took = Now() - start;
    presentCost_ = (presentCost_ * 3 + took) / 4;
  }

  void ShowLatched() {
    dirty_ = false;
    if (textShown_) {
      RenderTextScreen(lastText_, textTick_, textRgb_);
      for (std::size_t i = 0; i < image_.size() && 3 * i < textRgb_.size(); ++i) {
        image_[i] =
            Uint32{textRgb_[3 * i]} << 16 | Uint32{textRgb_[3 * i + 1]} << 8 | textRgb_[3 * i + 2];
      }
      presentation_->Show(image_.data(), TextPixelWidth, TextPixelHeight);
      return;
    }
    std::array<Uint32, 256> colours;
    for (int i = 0; i < 256; ++i) {
      colours[i] = Uint32{ExpandComponent(palette_[3 * i])} << 16 |
                   Uint32{ExpandComponent(palette_[3 * i + 1])} << 8 |
                   ExpandComponent(palette_[3 * i + 2]);
    }
    for (int i = 0; i < ScreenBytes; ++i) image_[i] = colours[pixels_[i]];
    presentation_->Show(image_.data(), ScreenWidth, ScreenHeight);
  }

  WindowHandle window_;
  std::unique_ptr<Presentation> presentation_;
  std::chrono::steady_clock::time_point opened_{};
  std::array<std::uint8_t, ScreenBytes> pixels_{};
  Palette palette_{};
  TextScreen lastText_{};
  std::vector<std::uint8_t> textRgb_ =
      std::vector<std::uint8_t>(TextPixelWidth * TextPixelHeight * 3);
  std::vector<Uint32> image_ = std::vector<Uint32>(TextPixelWidth * TextPixelHeight);
  std::int64_t textTick_ = 0;
  bool textShown_ = false;
  bool dirty_ = true;
  std::int64_t presentCost_ = 0;  // nanoseconds, a running average
};

}  // namespace

std::unique_ptr<Backend> MakeLiveBackend() { return std::make_unique<LiveBackend>(); }
