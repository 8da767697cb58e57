#include "host/live/host_window.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <thread>
#include <vector>

#include "host/live/window_show.h"
#include "host/live/window_size.h"

extern const std::span<const std::uint8_t> WindowIcon;

namespace {

// The least time between two full-screen switches: one can block the window for 100 ms.
constexpr std::chrono::milliseconds SwitchSpacing{250};

// How long the window manager may take to show the window before the user is told, and how
// often it is asked again: one that is still starting up drops the request.
constexpr std::chrono::seconds ShowNotice{5};
constexpr std::chrono::seconds ShowAgain{1};

constexpr Uint32 FullScreen = SDL_WINDOW_FULLSCREEN_DESKTOP;

// How long a still pointer keeps the cursor over the window.
constexpr std::chrono::seconds CursorRest{3};

constexpr const char* Title = "Quimbarone";
constexpr const char* PausedTitle = "Quimbarone (paused)";

// SDL_WINDOW_FULLSCREEN_DESKTOP is more than one bit and includes that of plain full screen, so
// the whole mask is compared.
bool IsFull(SDL_Window* window) { return (SDL_GetWindowFlags(window) & FullScreen) == FullScreen; }

// Displays whose bounds SDL cannot tell, or that come back empty, are left out, so the list may be
// empty.
std::vector<Area> UsableAreas() {
  std::vector<Area> areas;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) {
      areas.push_back({r.x, r.y, r.w, r.h});
    }
  }
  return areas;
}

// The generators' 64x64 icon, red, green, blue and alpha bytes row after row.
constexpr int IconSize = 64;

void SetIcon(SDL_Window* window) {
  // SDL will read 64 * 64 * 4 = 16384 bytes through the bare pointer, so data of another size
  // gives no icon.
  if (WindowIcon.size() != IconSize * IconSize * 4) return;
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(WindowIcon.data()), IconSize,
                                         IconSize, 32, IconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);
  // The surface only borrows WindowIcon's pixels, so freeing it leaves them alone.
  SDL_FreeSurface(icon);
}

}  // namespace

HostWindow::HostWindow(const LiveOptions& options, const LiveBench& bench)
    : options_(options), bench_(bench) {
  renderer_.Start();
}

HostWindow::~HostWindow() {
  Close();
  renderer_.AwaitOnCard();  // no probe left running
}

std::string HostWindow::Open() {
  if (window_) return {};
  if (SDL_GetDisplayUsableBounds(0, &usable_) != 0 || usable_.w <= 0 || usable_.h <= 0) {
    usable_ = {};
  }
  scale_ = DisplayScale(0);
  // --window sets the size for this run, the remembered one aside.
  remembered_.reset();
  if (options_.width == 0) remembered_ = LoadWindowState(statePath_);
  if (!lookSwitched_) look_ = options_.look.value_or(remembered_ ? remembered_->look : Look::Sharp);
  Size size{1280, 960};
  Size asked{options_.width, options_.height};
  if (asked.w > 0) {
    size = usable_.w > 0 ? ClampWindow(asked, usable_.w, usable_.h, {}) : asked;
  } else if (remembered_) {
    size = {remembered_->w, remembered_->h};
  } else if (usable_.w > 0) {
    size = FitWindow(usable_.w, usable_.h, {}, scale_);
  }
  createdWidth_ = size.w;
  createdHeight_ = size.h;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                             flags);
  if (!window_) return SDL_GetError();
  SetIcon(window_);
  std::string failure;
  presentation_ = OpenPresentation(window_, renderer_.AwaitOnCard(), failure);
  if (!presentation_) {
    Close();
    return failure;
  }
  placed_ = false;
  toldWaiting_ = false;
  showAsked_ = showAskedAgain_ = std::chrono::steady_clock::now();
  ShowWithoutWaiting(window_);
  return {};
}

// Meant to be called repeatedly: it never blocks for the window manager, but returns false until
// the window is visible. Two clocks run from Open: showAskedAgain_ restarts with each new request,
// while showAsked_ stays put so that the notice counts the whole wait.
bool HostWindow::Shown() {
  if (placed_) return true;
  if (!window_) return false;
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN) == 0) {
    auto now = std::chrono::steady_clock::now();
    if (now - showAskedAgain_ >= ShowAgain) {
      showAskedAgain_ = now;
      ShowWithoutWaiting(window_);
    }
    if (!toldWaiting_ && now - showAsked_ >= ShowNotice) {
      toldWaiting_ = true;
      std::fprintf(stderr,
                   "quimbarone: the window manager has not shown the window in %d s; still "
                   "waiting\n",
                   static_cast<int>(ShowNotice.count()));
      std::fflush(stderr);
    }
    return false;
  }
  Place();
  placed_ = true;
  return true;
}

void HostWindow::Place() {
  // Placed even when it starts full screen: that is the size it comes back to.
  if (usable_.w > 0) {
    // The decorations are known only once the window manager has framed the mapped window.
    SDL_PumpEvents();
    Decorations around{};
    if (SDL_GetWindowBordersSize(window_, &around.top, &around.left, &around.bottom,
                                 &around.right) != 0) {
      around = {};
    }
    // At the remembered place while the window fits one display there, else centred.
    std::optional<Point> kept;
    if (remembered_) {
      Size size{remembered_->w, remembered_->h};
      Point at{remembered_->x, remembered_->y};
      Point centred = CentreWindow(usable_.x, usable_.y, usable_.w, usable_.h, size, around);
      Area first{usable_.x, usable_.y, usable_.w, usable_.h};
      if (FitsOnOneOf(UsableAreas(), at, size, around)) {
        kept = at;
      } else if (FitsOnOneOf(std::span(&first, 1), centred, size, around)) {
        kept = centred;
      }
    }
    if (kept) {
      SDL_SetWindowPosition(window_, kept->x, kept->y);
    } else {
      Fit(around);
    }
  }
  NoteWindowed();
  bool full = options_.fullscreen || (remembered_ && remembered_->fullscreen);
  if (full) SDL_SetWindowFullscreen(window_, FullScreen);
  // As a window the cursor shows at first, as if the pointer had just moved.
  pointerMoved_ = std::chrono::steady_clock::now();
  ShowCursorAsDue();
  redraw_ = true;
}

void HostWindow::Fit(Decorations around) {
  Size asked{options_.width, options_.height};
  Size fit = asked.w > 0 ? ClampWindow(asked, usable_.w, usable_.h, around)
                         : FitWindow(usable_.w, usable_.h, around, scale_);
  if (fit.w != createdWidth_ || fit.h != createdHeight_) SDL_SetWindowSize(window_, fit.w, fit.h);
  Point at = CentreWindow(usable_.x, usable_.y, usable_.w, usable_.h, fit, around);
  SDL_SetWindowPosition(window_, at.x, at.y);
  if (asked.w > 0 && (fit.w != asked.w || fit.h != asked.h)) {
    std::fprintf(stderr,
                 "quimbarone: a %dx%d window does not fit the desktop (%dx%d): it opens at %dx%d\n",
                 asked.w, asked.h, usable_.w, usable_.h, fit.w, fit.h);
  }
}

void HostWindow::NoteWindowed() {
  // In full screen the last windowed size and place are kept, not overwritten with the display's.
  if (!window_ || IsFull(window_)) return;
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
}

void HostWindow::ShowPaused(bool paused) {
  if (window_) SDL_SetWindowTitle(window_, paused ? PausedTitle : Title);
}

bool HostWindow::Unseen() const {
  return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
}

Look HostWindow::SwitchLook(bool& fellBack) {
  look_ = NextLook(look_);
  lookSwitched_ = true;
  fellBack = false;
  if (window_) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    fellBack = PlanLook(look_, w, h, 320, 200).fellBack;
  }
  Damaged();
  return look_;
}

void HostWindow::SetSigns(const std::vector<Sign>& signs) {
  if (signs == signs_) return;
  signs_ = signs;
  redraw_ = true;
}

void HostWindow::Close() {
  if (!window_) return;
  // Only a window that was shown tells the next start anything, and --fullscreen and --window
  // hold for their own run: the runs without them keep what they left.
  if (placed_ && !options_.fullscreen && options_.width == 0) {
    NoteWindowed();
    windowed_.fullscreen = IsFull(window_);
    windowed_.look = look_;
    SaveWindowState(statePath_, windowed_);
  } else if (placed_ && remembered_ && lookSwitched_ && remembered_->look != look_) {
    // The window as it was left, with the look chosen in this run.
    remembered_->look = look_;
    SaveWindowState(statePath_, *remembered_);
  }
  presentation_.reset();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_ShowCursor(SDL_ENABLE);
  cursorShown_ = true;
}

void HostWindow::PointerMoved() {
  pointerMoved_ = std::chrono::steady_clock::now();
  ShowCursorAsDue();
}

std::chrono::milliseconds HostWindow::HideCursorIfDue() {
  if (!cursorShown_ || !window_) return {};
  ShowCursorAsDue();
  if (!cursorShown_) return {};
  auto left = pointerMoved_ + CursorRest - std::chrono::steady_clock::now();
  return std::max(std::chrono::milliseconds{1}, std::chrono::ceil<std::chrono::milliseconds>(left));
}

void HostWindow::ShowCursorAsDue() {
  if (!window_) return;
  bool show = !IsFull(window_) && std::chrono::steady_clock::now() - pointerMoved_ < CursorRest;
  if (show == cursorShown_) return;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  cursorShown_ = show;
}

std::chrono::milliseconds HostWindow::SwitchIfDue() {
  if (!toggleWanted_ || !window_) return {};
  auto now = std::chrono::steady_clock::now();
  if (now < nextSwitch_) {
    return std::chrono::ceil<std::chrono::milliseconds>(nextSwitch_ - now);
  }
  toggleWanted_ = false;
  NoteWindowed();
  bool full = IsFull(window_);
  SDL_SetWindowFullscreen(window_, full ? 0 : FullScreen);
  if (bench_.toggleDelay.count() > 0) std::this_thread::sleep_for(bench_.toggleDelay);
  nextSwitch_ = std::chrono::steady_clock::now() + SwitchSpacing;
  Damaged();
  return {};
}

void HostWindow::Damaged() {
  if (presentation_) presentation_->Damaged();
  redraw_ = true;
  // Full screen may also come and go by the window manager's hand.
  if (window_) {
    ShowCursorAsDue();
    NoteWindowed();
  }
}

std::chrono::microseconds HostWindow::ShowInterval() const {
  if (!presentation_ || presentation_->InStepWithDisplay()) return {};
  SDL_DisplayMode mode{};
  // Assumed when SDL does not know the refresh rate; 60 Hz gives 16666 microseconds.
  int rate = 60;
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) {
    rate = mode.refresh_rate;
  }
  return std::chrono::microseconds(1'000'000 / rate);
}

void HostWindow::Show(const std::uint32_t* pixels, int width, int height) {
  if (!presentation_) return;
  presentation_->Show(pixels, width, height, signs_, look_);
  redraw_ = false;
  if (bench_.presentDelay.count() > 0) std::this_thread::sleep_for(bench_.presentDelay);
  if (!firstFrameShown_) {
    firstFrameShown_ = true;
    if (bench_.onFirstFrame) bench_.onFirstFrame();
  }
}
