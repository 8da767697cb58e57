#pragma once
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/live/display_probe.h"
#include "host/live/live_bench.h"
#include "host/live/live_options.h"
#include "host/live/presentation.h"
#include "host/live/signs.h"
#include "host/live/window_size.h"
#include "host/live/window_state.h"

// The window on the main thread: its size on the desktop (the one it was left at, where that
// still fits), the full-screen switch, the title and the presentation.
class HostWindow {
 public:
  HostWindow(const LiveOptions& options, const LiveBench& bench);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Empty on success, else why the window did not open. The window is then on its way to the
  // screen, not yet there: see Shown. One that is open stays as it is.
  std::string Open();
  // Whether the window manager has shown the window; the first time it has, the window is
  // fitted to the desktop and made full screen if asked. Until then asks again now and then,
  // and says once on stderr when the window manager keeps it waiting.
  bool Shown();
  // Remembers a window that was shown for the next start, and closes it.
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

  // A press of F11 or Alt+Enter (not an auto-repeat): presses are coalesced, and switches come
  // at most every SwitchSpacing, so that no storm of them can hold up the picture.
  void ToggleWanted() { toggleWanted_ = !toggleWanted_; }
  // Switches when one is due; returns how long until the next is, if one waits.
  std::chrono::milliseconds SwitchIfDue();
  // The window changed size, was uncovered or lost its drawing targets.
  void Damaged();
  // The window moved.
  void Moved() { NoteWindowed(); }
  // The pointer moved over the window: as a window, the cursor shows until it has been still
  // for CursorRest. Full screen never shows it.
  void PointerMoved();
  // Hides a cursor that has rested; returns how long until it is due, if it shows.
  std::chrono::milliseconds HideCursorIfDue();
  // The title says whether the demo is held.
  void ShowPaused(bool paused);
  // Hidden or minimised: also on another workspace, where the window manager unmaps it.
  bool Unseen() const;
  // Ctrl+F11: the next look, from the next Show on. Returns it, and whether the window is too
  // small for it, so that the picture is sharp instead.
  Look SwitchLook(bool& fellBack);
  // The signs over the picture from the next Show on.
  void SetSigns(const std::vector<Sign>& signs);
  bool NeedsRedraw() const { return redraw_; }
  // Pixels are 0x00RRGGBB.
  void Show(const std::uint32_t* pixels, int width, int height);
  // How long after a Show the next one is worth it: nothing when Show itself waits for the
  // display's refresh, else the refresh period (the CPU path draws no more than is seen).
  std::chrono::microseconds ShowInterval() const;

 private:
  // At the size asked for (clamped to the desktop), else the remembered one where it still fits,
  // else the one that fits.
  void Place();
  void Fit(Decorations around);
  // Keeps the size and place the window has as a window, for the next start.
  void NoteWindowed();
  // Shows or hides the cursor as the mode and the pointer's last move say.
  void ShowCursorAsDue();

  const LiveOptions& options_;
  const LiveBench& bench_;
  std::filesystem::path statePath_ = WindowStatePath();
  std::optional<WindowState> remembered_;
  WindowState windowed_;
  RendererProbe renderer_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presentation> presentation_;
  bool toggleWanted_ = false;
  std::chrono::steady_clock::time_point pointerMoved_{};
  bool cursorShown_ = true;
  std::chrono::steady_clock::time_point nextSwitch_{};
  bool redraw_ = false;
  std::vector<Sign> signs_;
  Look look_ = Look::Sharp;
  bool lookSwitched_ = false;  // by Ctrl+F11, so that it is remembered
  SDL_Rect usable_{};          // empty when the desktop's size is not known
  double scale_ = 1;           // the desktop's scale factor
  int createdWidth_ = 0;
  int createdHeight_ = 0;
  bool placed_ = false;
  std::chrono::steady_clock::time_point showAsked_{};
  std::chrono::steady_clock::time_point showAskedAgain_{};
  bool toldWaiting_ = false;
  bool firstFrameShown_ = false;
};
