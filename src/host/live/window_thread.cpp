#include "host/live/window_thread.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/live/display_loss.h"
#include "host/live/first_start.h"
#include "host/live/handover.h"
#include "host/live/host_window.h"
#include "host/live/key_map.h"
#include "host/live/quit_watch.h"
#include "host/live/screenshot.h"
#include "host/live/signs.h"
#include "host/live/sound_gain.h"
#include "host/live/volume_state.h"
#include "host/live/window_image.h"
#include "machine/scan_codes.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the signs of a saved screenshot, of a look, of the volume and of the host keys stay.
constexpr std::chrono::seconds ShotNoteTime{2};
constexpr std::chrono::seconds VolumeNoteTime{2};
constexpr std::chrono::seconds KeysHintTime{4};

struct ControllerCloser {
  void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};
using ControllerHandle = std::unique_ptr<SDL_GameController, ControllerCloser>;

// SDL's game controllers for this window's life: those plugged in before and during it come as
// events. Without them there is simply no gamepad.
class Gamepads {
 public:
  Gamepads() : started_(Start()) {}
  ~Gamepads() {
    open_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  void Added(int device) {
    if (SDL_GameController* c = SDL_GameControllerOpen(device)) open_.emplace_back(c);
  }
  void Removed(SDL_JoystickID id) {
    std::erase_if(open_, [id](const ControllerHandle& c) {
      return SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get())) == id;
    });
  }

 private:
  // The face buttons by place, as on an Xbox pad or a Steam Deck: B is the east one on a pad
  // that prints B elsewhere, too. The environment may still say otherwise.
  static bool Start() {
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  }

  bool started_;
  std::vector<ControllerHandle> open_;
};

// The window's side: takes events, answers the program and shows the newest frame, keeping what
// it took from the hand-over between showings.
class WindowThread {
 public:
  WindowThread(const LiveOptions& options, const LiveBench& bench, Handover& handover,
               Witness& witness)
      : window_(options, bench), handover_(handover), witness_(witness) {
    volume_ = LoadVolume(volumePath_).value_or(VolumeSteps);
    savedVolume_ = volume_;
    HandOverGain();
  }

  // Until the program has ended; the volume is kept for the next start.
  void Run() {
    ServeUntilEnd();
    if (volume_ != savedVolume_) SaveVolume(volumePath_, volume_);
  }

 private:
  void ServeUntilEnd() {
    for (;;) {
      std::chrono::milliseconds wait = window_.SwitchIfDue();
      for (std::chrono::milliseconds next :
           {showWait_, window_.HideCursorIfDue(), SignChangeWait()}) {
        if (next.count() > 0 && (wait.count() == 0 || next < wait)) wait = next;
      }
      SDL_Event event;
      int timeout = wait.count() > 0 ? static_cast<int>(wait.count()) : 100;
      if (SDL_WaitEventTimeout(&event, timeout)) {
        Take(event);
        while (SDL_PollEvent(&event)) Take(event);
      }
      handover_.Woken();
      if (!Serve()) return;
    }
  }

  void Take(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT: handover_.AskClose(); break;
      case SDL_KEYDOWN: Key(event.key); break;
      case SDL_MOUSEBUTTONDOWN: Click(event.button); break;
      case SDL_MOUSEWHEEL:
        // SDL gives a naturally scrolling desktop's turns the other way round: turned back.
        Do(WheelUseOf(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y
                                                                      : event.wheel.y));
        break;
      case SDL_CONTROLLERDEVICEADDED: gamepads_.Added(event.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: gamepads_.Removed(event.cdevice.which); break;
      case SDL_CONTROLLERBUTTONDOWN: Button(event.cbutton.button); break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            event.window.event == SDL_WINDOWEVENT_RESIZED) {
          window_.Damaged();
        } else if (event.window.event == SDL_WINDOWEVENT_MOVED) {
          window_.Moved();
        } else if (event.window.event == SDL_WINDOWEVENT_HIDDEN ||
                   event.window.event == SDL_WINDOWEVENT_SHOWN ||
                   event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                   event.window.event == SDL_WINDOWEVENT_RESTORED ||
                   event.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
          Unseen(window_.Unseen());
        }
        break;
      case SDL_MOUSEMOTION: window_.PointerMoved(); break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: window_.Damaged(); break;
      default: break;
    }
  }

  void Key(const SDL_KeyboardEvent& key) {
    if (HostAction action = HostKeyOf(key.keysym.sym, key.keysym.mod); action != HostAction::None) {
      if (!key.repeat) Do(action);
      return;
    }
    Type(KeyCodes(key.keysym.sym, key.keysym.mod));
  }

  void Click(const SDL_MouseButtonEvent& click) { Do(ClickUseOf(click.button, click.clicks)); }

  void Button(Uint8 button) { Do(ButtonUseOf(button)); }

  void Do(HostAction action) {
    switch (action) {
      case HostAction::Escape: Type({KeyCode::Escape}); break;
      case HostAction::FullScreen: window_.ToggleWanted(); break;
      case HostAction::Pause: Hold(!paused_); break;
      case HostAction::Screenshot: shotWanted_ = Shot::Exact; break;
      case HostAction::ScreenshotAsSeen: shotWanted_ = Shot::AsSeen; break;
      case HostAction::Look: SwitchLook(); break;
      case HostAction::VolumeUp: StepVolume(1); break;
      case HostAction::VolumeDown: StepVolume(-1); break;
      case HostAction::Mute:
        muted_ = !muted_;
        HandOverGain();
        break;
      // Any other click or button: the program's rest on the contact screen ends, as on a key.
      case HostAction::None: handover_.Press(); break;
    }
  }

  // A key's codes for the demo's buffer.
  void Type(std::vector<std::uint8_t> codes) {
    if (codes.empty()) return;
    // While held only Esc counts: it goes on, and then reaches the demo as ever.
    if (paused_) {
      if (codes != std::vector<std::uint8_t>{KeyCode::Escape}) return;
      Hold(false);
    }
    bool escape = codes == std::vector<std::uint8_t>{KeyCode::Escape};
    handover_.PushKey(std::move(codes));
    if (escape) {
      auto now = Clock::now();
      if (quit_.Escape(now, handover_.TickAfter(now, QuitWatch::TakenWithin))) {
        handover_.AskClose();
      }
    }
  }

  // The Pause key: the program's thread stops its clock and the music at its next look.
  void Hold(bool paused) {
    paused_ = paused;
    HandOverHold();
  }

  // A window that cannot be seen holds the demo as the Pause key does, until it is shown again,
  // whichever way the window manager hides it; the Pause key's own hold is left as it is.
  void Unseen(bool unseen) {
    unseen_ = unseen;
    HandOverHold();
  }

  // The title says so either way: it is all that a taskbar or a pager shows of a hidden window.
  void HandOverHold() {
    window_.ShowPaused(paused_ || unseen_);
    handover_.SetPaused(paused_ || unseen_);
  }

  // A step of the wheel or a shoulder button; it unmutes, so that the step is heard.
  void StepVolume(int step) {
    volume_ = std::clamp(volume_ + step, 0, VolumeSteps);
    muted_ = false;
    volumeNoteUntil_ = Clock::now() + VolumeNoteTime;
    HandOverGain();
  }

  void HandOverGain() {
    handover_.Gain().store(GainOfVolume(volume_, muted_), std::memory_order_relaxed);
  }

  // The tick that is shown, as the capture tool writes it for that run, or as it is seen; the
  // sign names the file and its folder.
  void SaveShot() {
    bool asSeen = shotWanted_ == Shot::AsSeen;
    shotWanted_ = Shot::None;
    if (taken_.generation == 0) return;
    LatchedFrame frame{asked_.shownTick, taken_.textMode, taken_.pixels.data(), &taken_.palette,
                       &taken_.text};
    ScreenshotReport report = SaveScreenshot(frame, asked_.latchedSeed, ScreenshotFolder(), asSeen);
    std::fprintf(stderr, "%s\n", report.line.c_str());
    std::fflush(stderr);
    shotNote_ = report.note;
    shotNoteUntil_ = Clock::now() + ShotNoteTime;
  }

  // The look's name, and where the window is too small for it, what it shows instead.
  void SwitchLook() {
    bool fellBack = false;
    Look look = window_.SwitchLook(fellBack);
    lookNote_ = {std::string("Look: ") + LookName(look)};
    if (fellBack) lookNote_.push_back("too small a window: sharp");
    lookNoteUntil_ = Clock::now() + ShotNoteTime;
  }

  // "Paused" while held and "Muted" while muted; the first start's keys, a saved screenshot's
  // note, the look's, "Esc again to quit" and the volume after a step while they last.
  std::vector<Sign> Signs(Clock::time_point now) const {
    std::vector<Sign> signs;
    if (paused_) signs.push_back({{"Paused"}, SignPlace::Middle});
    if (now < keysHintUntil_) signs.push_back({HostKeysHint()});
    if (now < shotNoteUntil_) signs.push_back({shotNote_});
    if (now < lookNoteUntil_) signs.push_back({lookNote_});
    if (quit_.SignUp(now)) signs.push_back({{"Esc again to quit"}});
    if (muted_) {
      signs.push_back({{"Muted"}});
    } else if (now < volumeNoteUntil_) {
      signs.push_back({{"Volume " + std::to_string(volume_ * 100 / VolumeSteps) + " %"}});
    }
    return signs;
  }

  // How long until a sign that lasts a while goes, if one is up.
  std::chrono::milliseconds SignChangeWait() const {
    auto now = Clock::now();
    std::chrono::milliseconds wait{};
    for (Clock::time_point until : {shotNoteUntil_, keysHintUntil_, lookNoteUntil_,
                                    volumeNoteUntil_, quit_.SignUntil(now).value_or(now)}) {
      if (until <= now) continue;
      auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now);
      if (wait.count() == 0 || left < wait) wait = left;
    }
    return wait;
  }

  // Answers what the program asked and shows its newest frame; false once it has ended.
  bool Serve() {
    if (!handover_.Serve(taken_, asked_, Clock::now())) return false;
    if (quit_.Latched(asked_.latchedTick, asked_.latchedText)) handover_.AskClose();
    for (int i = 0; i < asked_.togglesAsked; ++i) window_.ToggleWanted();
    if (shotWanted_ != Shot::None) SaveShot();
    if (asked_.ask == Handover::Ask::Open) {
      std::string failure = window_.Open();
      if (failure.empty()) {
        opening_ = true;
      } else {
        handover_.Answer(failure);
      }
    } else if (asked_.ask == Handover::Ask::Close) {
      opening_ = false;
      window_.Close();
      handover_.Answer({});
    }
    // The program's clock starts once the window is on the screen, however long that takes.
    if (opening_ && window_.Shown()) {
      opening_ = false;
      handover_.Answer({});
      // Once in the user's life, until the mark goes.
      if (!keysHintDone_) {
        keysHintDone_ = true;
        std::filesystem::path mark = KeysShownMarkPath();
        if (!KeysShown(mark)) {
          keysHintUntil_ = Clock::now() + KeysHintTime;
          MarkKeysShown(mark);
        }
      }
    }
    window_.SetSigns(Signs(Clock::now()));
    // A frame that waits for its music is shown when it is due.
    showWait_ = std::chrono::ceil<std::chrono::milliseconds>(asked_.nextFrameIn);
    bool unshown = taken_.generation != shown_;
    if (!window_.IsOpen() || !(unshown || window_.NeedsRedraw())) return true;
    auto now = std::chrono::steady_clock::now();
    if (now < nextShow_) {
      auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextShow_ - now);
      if (showWait_.count() == 0 || wait < showWait_) showWait_ = wait;
      return true;
    }
    if (unshown) image_.Convert(taken_);
    shown_ = taken_.generation;
    window_.Show(image_.Pixels(), image_.Width(), image_.Height());
    if (unshown && witness_) {
      witness_.Presented(handover_.ShownAt(Clock::now()), taken_, asked_.takenAfterEnd);
    }
    // In the display's cadence, not drifting after a late wake.
    nextShow_ = std::max(nextShow_ + window_.ShowInterval(), now);
    return true;
  }

  Gamepads gamepads_;
  HostWindow window_;
  Handover& handover_;
  Witness& witness_;
  bool opening_ = false;  // open, and the program waits for it to be shown
  bool paused_ = false;
  bool unseen_ = false;
  enum class Shot { None, Exact, AsSeen } shotWanted_ = Shot::None;
  std::vector<std::string> shotNote_;
  Clock::time_point shotNoteUntil_{};
  std::vector<std::string> lookNote_;
  Clock::time_point lookNoteUntil_{};
  // The volume in tenths, and the one the state folder has; mute is the run's alone.
  std::filesystem::path volumePath_ = VolumePath();
  int volume_ = VolumeSteps;
  int savedVolume_ = VolumeSteps;
  bool muted_ = false;
  Clock::time_point volumeNoteUntil_{};
  bool keysHintDone_ = false;
  Clock::time_point keysHintUntil_{};
  QuitWatch quit_;
  // What the program asked and handed at the last serving; the tick shown and the seed name a
  // screenshot.
  Handover::ForWindow asked_;
  // The newest frame taken from the hand-over, and the generation shown last.
  HeldFrame taken_;
  std::uint64_t shown_ = 0;
  std::chrono::steady_clock::time_point nextShow_{};
  std::chrono::milliseconds showWait_{};
  WindowImage image_;
};

}  // namespace

void ServeWindow(const LiveOptions& options, const LiveBench& bench, Handover& handover,
                 Witness& witness) {
  EndRunOnLostDisplay(handover);
  WindowThread window(options, bench, handover, witness);
  window.Run();
}
