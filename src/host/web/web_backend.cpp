#include "host/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/web/key_map.h"
#include "host/web/page.h"
#include "host/web/web_clock.h"
#include "host/web/web_sound.h"
#include "image/frame_digest.h"
#include "image/seen_picture.h"
#include "image/tick_colours.h"
#include "machine/clock.h"
#include "machine/display.h"
#include "machine/exit.h"
#include "machine/held_frame.h"
#include "machine/keyboard.h"
#include "machine/scan_codes.h"
#include "machine/text_render.h"

namespace {

class WebBackend;
// The backend whose window (the canvas) is open, and whether the animation-frame loop that
// shows its ticks runs: a loop outlives the run that started it by one frame at most.
WebBackend* windowOwner = nullptr;
bool animating = false;

// A screenshot as seen: 4:3, as the live window's.
constexpr int SeenWidth = 1280;
constexpr int SeenHeight = 960;

// With sound, each tick is shown when its first sample is heard, so the picture trails the
// program by the sound's delay; never by more than this, whatever the sound does.
constexpr std::int64_t MostPictureDelay = 100'000'000;

class WebBackend : public Backend {
 public:
  explicit WebBackend(WebRun run) : run_(std::move(run)) {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
  }
  ~WebBackend() override {
    CloseWindow();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  }

  std::uint64_t Seed() override {
    std::uint64_t seed = run_.replay ? run_.replay->seed : run_.seed.value_or(TimeOfDaySeed());
    quimbarone_seed(std::to_string(seed).c_str());
    return seed;
  }

  std::string OpenWindow() override {
    clock_.Start(emscripten_get_now());
    open_ = true;
    nextReplayKey_ = 0;
    PushReplayKeys(0);
    windowOwner = this;
    if (!animating) {
      animating = true;
      emscripten_request_animation_frame_loop(OnAnimationFrame, nullptr);
    }
    return {};
  }

  // The canvas keeps the last tick (the end screen) after the run.
  void CloseWindow() override {
    if (!open_) return;
    latched_.clear();
    held_ = newest_;
    ShowNewest(emscripten_get_now(), true);
    open_ = false;
    if (windowOwner == this) windowOwner = nullptr;
    keys_.clear();
    if (clock_.Held()) quimbarone_held(0);
    clock_.holds = 0;
  }

  // Holds the run or lets it go on: the sleep under way looks again at when to wake.
  void SetHold(WebClock::Hold hold, bool on) {
    if (!clock_.SetHold(hold, on, emscripten_get_now())) return;
    quimbarone_held(clock_.Held() ? 1 : 0);
    quimbarone_wake();
  }

  // Ends the run through the exit path at its next look at the clock, as closing the desktop
  // window does; a sleep under way, held or not, returns at once.
  void RequestClose() {
    closeAsked_ = true;
    quimbarone_wake();
  }

  std::int64_t Now() override { return clock_.Now(emscripten_get_now()); }

  // A plain timer: a tick latched a millisecond or two late is still shown at the next
  // animation frame, and pauses count from when they were due, so lateness does not add up.
  void SleepUntil(std::int64_t deadline) override {
    FeedWebSound(deadline, clock_.origin);
    while (!closeAsked_ && Now() < deadline) {
      quimbarone_sleep_until(clock_.WakeTime(deadline));
      clock_.Woke(deadline, emscripten_get_now());
    }
  }

  void Announce(std::int64_t tick, std::int64_t, std::string_view mark) override {
    if (mark.starts_with("exit")) quimbarone_ended_at(static_cast<double>(tick));
  }

  // Keeps the tick when it looks different from the one kept, until it is shown: the canvas is
  // redrawn only then.
  // The keys pressed since the last latch reach the demo here, or a replay's of this tick, so
  // that the tick they reached it at is exact; a replay ends where its run did.
  void Latch(const LatchedFrame& frame) override {
    if (run_.replay && frame.tick > run_.replay->lastTick) ExitProgram(run_.replay->status);
    PushReplayKeys(frame.tick);
    for (const std::vector<std::uint8_t>& codes : keys_) KeyboardPush(codes);
    keys_.clear();
    if (newest_.LooksLike(frame)) return;
    newest_.Keep(frame);
    latched_.push_back(newest_);
    while (latched_.size() > 1 &&
           TickNanoseconds(latched_[1].tick) <= TickNanoseconds(newest_.tick) - MostPictureDelay) {
      latched_.pop_front();
    }
  }

  void Pump() override {
    if (closeAsked_) ExitProgram(0);
  }

  void StartSound(int rate, SoundSource source) override { StartWebSound(rate, source); }
  void StopSound() override { StopWebSound(); }

 private:
  static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* event, void* data) {
    auto* self = static_cast<WebBackend*>(data);
    if (!self->open_) return EM_FALSE;
    BrowserKey press{event->key, event->shiftKey != 0, event->ctrlKey != 0, event->altKey != 0};
    switch (BrowserHostKeyOf(press)) {
      case HostAction::FullScreen: quimbarone_toggle_fullscreen(); return EM_TRUE;
      case HostAction::Pause:
        self->SetHold(WebClock::PauseKey, !(self->clock_.holds & WebClock::PauseKey));
        return EM_TRUE;
      case HostAction::Screenshot: quimbarone_screenshot(); return EM_TRUE;
      case HostAction::ScreenshotAsSeen: self->SaveAsSeen(); return EM_TRUE;
      // Esc's key is the demo's: it goes on below. The look and the volume's rows have no
      // browser key (the page's volume is its slider and wheel).
      case HostAction::Escape:
      case HostAction::Look:
      case HostAction::VolumeUp:
      case HostAction::VolumeDown:
      case HostAction::Mute:
      case HostAction::None: break;
    }
    if (event->metaKey) return EM_FALSE;  // the browser's and the desktop's own shortcuts
    std::vector<std::uint8_t> codes = BrowserKeyCodes(press);
    if (codes.empty()) return EM_FALSE;
    // A replay's keys are the record's alone; its Esc ends it, as the End button does.
    if (self->run_.replay) {
      if (codes == std::vector<std::uint8_t>{KeyCode::Escape}) self->RequestClose();
      return !press.control;
    }
    // While paused, Esc goes on and reaches the demo as usual; other keys are dropped.
    if (self->clock_.holds & WebClock::PauseKey) {
      if (codes != std::vector<std::uint8_t>{KeyCode::Escape}) return !press.control;
      self->SetHold(WebClock::PauseKey, false);
    }
    self->keys_.push_back(std::move(codes));
    return !press.control;  // Ctrl+key still reaches the browser, as its shortcuts need
  }

  static EM_BOOL OnAnimationFrame(double time, void*) {
    if (!windowOwner) {
      animating = false;
      return EM_FALSE;
    }
    windowOwner->ShowHeard(time);
    return EM_TRUE;
  }

  // This animation frame's drawing is on the screen at the next one, for a frame: it shows the
  // newest tick whose sound starts before the middle of that frame, nearest to its start. Without
  // sound, the newest tick.
  void ShowHeard(double time) {
    if (lastFrame_ > 0) frameInterval_ = std::clamp(time - lastFrame_, 1.0, 50.0);
    lastFrame_ = time;
    double shownAt = time + frameInterval_;
    std::optional<std::int64_t> heard = HeardWebSound(shownAt + frameInterval_ / 2);
    std::size_t due = 0;
    for (; due < latched_.size(); ++due) {
      std::int64_t at = TickNanoseconds(latched_[due].tick);
      if (heard && at > *heard && at > TickNanoseconds(newest_.tick) - MostPictureDelay) break;
    }
    if (due == 0) return;
    held_ = std::move(latched_[due - 1]);
    ShowNewest(shownAt, false);
    latched_.erase(latched_.begin(), latched_.begin() + static_cast<std::ptrdiff_t>(due));
  }

  // The shown tick at 4:3 as the capture tool's --size scales it, square pixels for any viewer.
  void SaveAsSeen() {
    if (shown_ == 0) return;
    LatchedFrame frame{shownFrame_.tick, shownFrame_.textMode, shownFrame_.pixels.data(),
                       &shownFrame_.palette, &shownFrame_.text};
    std::vector<std::uint8_t> rgb = SeenPicture(frame, SeenWidth, SeenHeight);
    std::vector<std::uint8_t> rgba(std::size_t{SeenWidth} * SeenHeight * 4, 255);
    for (std::size_t i = 0; i < std::size_t{SeenWidth} * SeenHeight; ++i) {
      std::memcpy(&rgba[4 * i], &rgb[3 * i], 3);
    }
    quimbarone_screenshot_as_seen(rgba.data(), SeenWidth, SeenHeight,
                                  static_cast<double>(shownFrame_.tick));
  }

  // Pushes a replay's keys of tick.
  void PushReplayKeys(std::int64_t tick) {
    if (!run_.replay) return;
    const std::vector<RecordedKey>& keys = run_.replay->keys;
    for (; nextReplayKey_ < keys.size() && keys[nextReplayKey_].tick <= tick; ++nextReplayKey_) {
      if (keys[nextReplayKey_].tick == tick) KeyboardPush(keys[nextReplayKey_].codes);
    }
  }

  // The witness's time of a frame on the screen at browser time shownAt: the display clock less
  // the sound's delay, as the picture trails the clock, so that tick T is on time at
  // TickNanoseconds(T).
  std::int64_t WitnessTime(double shownAt) {
    std::int64_t now = clock_.Now(shownAt);
    std::optional<std::int64_t> heard = HeardWebSound(shownAt);
    return heard ? std::clamp(*heard, now - MostPictureDelay, now) : now;
  }

  // Shows the tick due, held_, on the screen at browser time shownAt; afterEnd: drawn after the
  // demo ended.
  void ShowNewest(double shownAt, bool afterEnd) {
    if (held_.generation == shown_) return;
    shown_ = held_.generation;
    shownFrame_ = held_;
    if (run_.witness) {
      LatchedFrame frame{held_.tick, held_.textMode, held_.pixels.data(), &held_.palette,
                         &held_.text};
      quimbarone_witness(static_cast<double>(WitnessTime(shownAt)), static_cast<double>(held_.tick),
                         FrameDigest(frame), afterEnd ? 1 : 0);
    }
    TickColours tick = ColoursOf(held_, rgb_);
    if (tick.textMode) {
      for (std::size_t i = 0; i < tick.rgb.size() / 3; ++i) {
        std::memcpy(&rgba_[4 * i], &tick.rgb[3 * i], 3);
        rgba_[4 * i + 3] = 255;
      }
    } else {
      std::array<std::uint32_t, 256> colours;
      for (int i = 0; i < 256; ++i) {
        const std::uint8_t* entry = &tick.colours[3 * i];
        colours[i] = entry[0] | entry[1] << 8 | entry[2] << 16 | 0xff000000u;
      }
      for (int i = 0; i < ScreenBytes; ++i) {
        std::memcpy(&rgba_[4 * i], &colours[tick.indices[i]], 4);  // RGBA in memory order
      }
    }
    quimbarone_show(rgba_.data(), tick.width, tick.height, static_cast<double>(held_.tick),
                    TickSeconds(held_.tick), shownAt);
  }

  WebRun run_;
  std::size_t nextReplayKey_ = 0;  // a replay's next key
  WebClock clock_;
  bool open_ = false;
  bool closeAsked_ = false;
  std::deque<std::vector<std::uint8_t>> keys_;
  HeldFrame newest_;               // the newest tick latched
  std::deque<HeldFrame> latched_;  // the ticks not yet shown, oldest first
  HeldFrame held_;                 // the tick due to be shown
  std::uint64_t shown_ = 0;        // the generation the canvas shows
  HeldFrame shownFrame_;           // and its tick, for a screenshot as seen
  double lastFrame_ = 0;           // the last animation frame's browser time
  double frameInterval_ = 1000.0 / 60;
  std::vector<std::uint8_t> rgb_ = std::vector<std::uint8_t>(TextRgbBytes);
  std::vector<std::uint8_t> rgba_ = std::vector<std::uint8_t>(TextPixelWidth * TextPixelHeight * 4);
};

}  // namespace

std::unique_ptr<Backend> MakeWebBackend(WebRun run) {
  return std::make_unique<WebBackend>(std::move(run));
}

// The page was hidden or shown again: a hidden page's timers are held to about one a second,
// so it could not keep time; it holds the run as the Pause key does.
extern "C" EMSCRIPTEN_KEEPALIVE void PageHidden(int hidden) {
  if (windowOwner) windowOwner->SetHold(WebClock::Hidden, hidden != 0);
}

// The page's End button, half a second after its Esc: where the demo reads no keys (the wipes,
// the finale), the run ends as a closed window ends it. The contact screen ends by itself.
extern "C" EMSCRIPTEN_KEEPALIVE void EndRun() {
  if (windowOwner && !DisplayInTextMode()) windowOwner->RequestClose();
}
