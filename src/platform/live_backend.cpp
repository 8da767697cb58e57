/*
 * Shows the program's screen in an SDL window, passes key presses on and keeps time. Latch copies
 * a frame only if it differs from the one shown and marks it dirty; Pump handles the waiting
 * events and then draws at most once, through Present and Upload. Whatever changes the picture or
 * damages the window therefore only needs to set dirty_. OpenWindow has to succeed before Pump can
 * draw, and it also sets the zero point of the clock that Now and SleepUntil share.
 */
#include "platform/live_backend.h"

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

#include "platform/exit.h"
#include "platform/key_map.h"
#include "platform/keyboard.h"
#include "platform/text_render.h"

namespace {

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using WindowHandle = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererHandle = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, TextureDeleter>;

constexpr int WindowWidth = 1280;
constexpr int WindowHeight = 960;

// 6-bit DAC values become 8-bit ones: 0 -> 0, 63 -> 255.
std::uint8_t Expand(std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); }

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
    // Presenting must not wait for the display, as SleepUntil does the timing.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return SDL_GetError();
    window_.reset(SDL_CreateWindow("Quimbarone", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   WindowWidth, WindowHeight,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window_) return Failed();
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_TARGETTEXTURE));
    // A renderer without target textures will do: Present then scales straight to the window.
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) return Failed();
    graphics_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight));
    text_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB24,
                                  SDL_TEXTUREACCESS_STREAMING, TextPixelWidth, TextPixelHeight));
    if (!graphics_ || !text_) return Failed();
    SDL_SetTextureScaleMode(graphics_.get(), SDL_ScaleModeNearest);
    SDL_SetTextureScaleMode(text_.get(), SDL_ScaleModeNearest);
    // Wake from sleeps close to the deadline, so that little spinning is needed.
    prctl(PR_SET_TIMERSLACK, 1000UL);
    // Now counts nanoseconds from this moment.
    opened_ = std::chrono::steady_clock::now();
    dirty_ = true;
    return {};
  }

  void CloseWindow() override {
    // No window means nothing to undo, so the destructor can call this after an earlier close.
    if (!window_) return;
    // Textures belong to the renderer and the renderer to the window, so they go in that order.
    prescaled_.reset();
    graphics_.reset();
    text_.reset();
    renderer_.reset();
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  std::int64_t Now() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                opened_)
        .count();
  }

  void SleepUntil(std::int64_t deadline) override {
    // Sleep to shortly before the deadline, then spin the rest: exact without using a core.
    constexpr std::int64_t spin = 150'000;
    for (;;) {
      std::int64_t left = deadline - Now();
      if (left <= 0) return;
      // With 5,000,000 ns left it naps for 4,850,000 and spins for the last 150,000. A nap is at
      // most 20 ms, after which the time left is measured afresh; the cap also keeps the
      // nanoseconds field within its valid range.
      if (left > spin) {
        timespec nap{0, static_cast<long>(std::min<std::int64_t>(left - spin, 20'000'000))};
        // A signal cuts the nap short; the clock's next look notices it.
        if (nanosleep(&nap, nullptr) != 0) return;
      } else {
        sched_yield();
      }
    }
  }

  // The frame's data is copied, so the caller may reuse its buffers after this returns.
  void Latch(const LatchedFrame& frame) override {
    if (frame.textMode) {
      // The phase changes every 16 ticks: true for 0 to 15, false for 16 to 31.
      bool blink = (frame.tick / 16) % 2 == 0;
      // Unchanged text is still redrawn when the blink phase turns or when graphics were showing
      // before.
      if (!textShown_ || blink != blink_ ||
          std::memcmp(&lastText_, frame.text, sizeof(TextScreen)) != 0) {
        lastText_ = *frame.text;
        blink_ = blink;
        // The tick is kept for Upload, which may run again later for a window event without a new
        // frame.
        textTick_ = frame.tick;
        dirty_ = true;
      }
      textShown_ = true;
      return;
    }
    // Coming back from text forces a redraw even if pixels and palette are the same as before. A
    // palette change alone is enough too, since colours are looked up at upload.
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
          // The whole-number scale depends on the window's size, so the intermediate texture is
          // made anew.
          if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) prescaled_.reset();
          // Other window events, such as being uncovered, also lead to a repaint.
          dirty_ = true;
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          // A reset loses what render targets held, and may lose the textures themselves.
          prescaled_.reset();
          dirty_ = true;
          break;
        default: break;
      }
    }
    // Drawing waits until the queue is empty, so a burst of resize events costs one redraw.
    if (dirty_) Present();
  }

  void Announce(std::int64_t, std::int64_t, std::string_view) override {}

 private:
  std::string Failed() {
    // Taken before CloseWindow, whose SDL calls could replace the message.
    std::string message = SDL_GetError();
    CloseWindow();
    return message;
  }

  void Key(const SDL_Keysym& key) {
    // The toggle is used up here and does not reach the program's keyboard.
    if (IsFullscreenToggle(key.sym, key.mod)) {
      bool full = SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
      SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      return;
    }
    // A key gives one code or a pair, and a pair is pushed in one call so that it stays together.
    // Any other count pushes nothing.
    std::vector<std::uint8_t> codes = KeyCodes(key.sym, key.mod);
    if (codes.size() == 1) KeyboardPush({codes[0]});
    if (codes.size() == 2) KeyboardPush({codes[0], codes[1]});
  }

  // The largest 4:3 rectangle that fits the window's drawable area, centred.
  SDL_Rect Letterbox() {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    SDL_Rect r{0, 0, w, h};
    // Compares w / h with 4 / 3 without fractions. For 1920 by 1080, 5760 > 4320, so the width
    // becomes 1440 and x is 240; a window that is too tall gets its bars above and below instead.
    if (w * 3 > h * 4) {
      r.w = h * 4 / 3;
      r.x = (w - r.w) / 2;
    } else {
      r.h = w * 3 / 4;
      r.y = (h - r.h) / 2;
    }
    return r;
  }

  // Fills the texture of the mode being shown from the copies that Latch made; the other texture
  // is left as it was.
  void Upload() {
    if (textShown_) {
      std::vector<std::uint8_t> rgb(TextPixelWidth * TextPixelHeight * 3);
      RenderTextScreen(lastText_, textTick_, rgb);
      SDL_UpdateTexture(text_.get(), nullptr, rgb.data(), TextPixelWidth * 3);
      return;
    }
    // The palette is converted once per upload, so that each pixel costs only a table lookup.
    std::array<Uint32, 256> colours;
    for (int i = 0; i < 256; ++i) {
      // Each colour is three bytes, red first, with alpha always full: 63, 0, 0 becomes
      // 0xffff0000.
      colours[i] = 0xff000000u | Uint32{Expand(palette_[3 * i])} << 16 |
                   Uint32{Expand(palette_[3 * i + 1])} << 8 | Expand(palette_[3 * i + 2]);
    }
    void* out = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(graphics_.get(), nullptr, &out, &pitch) != 0) return;
    for (int y = 0; y < ScreenHeight; ++y) {
      // Rows are pitch bytes apart, which may be more than the width times four, so the offset is
      // added in bytes before the cast.
      auto* row = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(out) + y * pitch);
      for (int x = 0; x < ScreenWidth; ++x) row[x] = colours[pixels_[y * ScreenWidth + x]];
    }
    SDL_UnlockTexture(graphics_.get());
  }

  // Crisp scaling: nearest-neighbour by whole factors into a target texture, then a smooth
  // scale of the small remainder to the letterbox.
  void Present() {
    dirty_ = false;
    Upload();
    SDL_Texture* source = textShown_ ? text_.get() : graphics_.get();
    int sw = textShown_ ? TextPixelWidth : ScreenWidth;
    int sh = textShown_ ? TextPixelHeight : ScreenHeight;
    SDL_Rect box = Letterbox();
    // A source 320 wide in a box 1000 wide gets factor 3: it is enlarged to 960, and only the last
    // step to 1000 is smoothed. The lower bound of 1 keeps the texture from having no size when
    // the box is smaller than the source.
    int fx = std::max(1, box.w / sw);
    int fy = std::max(1, box.h / sh);
    // Text and graphics can need different sizes, so a change of mode may also replace the
    // texture.
    if (prescaled_ && (prescaledW_ != sw * fx || prescaledH_ != sh * fy)) prescaled_.reset();
    if (!prescaled_) {
      prescaledW_ = sw * fx;
      prescaledH_ = sh * fy;
      prescaled_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_TARGET, prescaledW_, prescaledH_));
      if (prescaled_) SDL_SetTextureScaleMode(prescaled_.get(), SDL_ScaleModeLinear);
    }
    SDL_Renderer* r = renderer_.get();
    // If the texture could not be made or drawn into, source stays the original and is scaled to
    // the box directly.
    if (prescaled_ && SDL_SetRenderTarget(r, prescaled_.get()) == 0) {
      SDL_RenderCopy(r, source, nullptr, nullptr);
      // Drawing goes back to the window; otherwise the final copy would land in the texture.
      SDL_SetRenderTarget(r, nullptr);
      source = prescaled_.get();
    }
    // Black fills the bars that the box leaves uncovered.
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, source, nullptr, &box);
    SDL_RenderPresent(r);
  }

  WindowHandle window_;
  RendererHandle renderer_;
  TextureHandle graphics_;
  TextureHandle text_;
  // Empty means that Present has to make it again; prescaledW_ and prescaledH_ hold the size it
  // was last made for.
  TextureHandle prescaled_;
  int prescaledW_ = 0;
  int prescaledH_ = 0;
  std::chrono::steady_clock::time_point opened_{};
  std::array<std::uint8_t, ScreenBytes> pixels_{};
  Palette palette_{};
  TextScreen lastText_{};
  std::int64_t textTick_ = 0;
  bool blink_ = false;
  bool textShown_ = false;
  // True from the start, so that the first Pump draws even if no frame has been latched.
  bool dirty_ = true;
};

}  // namespace

std::unique_ptr<Backend> MakeLiveBackend() { return std::make_unique<LiveBackend>(); }
