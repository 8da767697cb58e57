// A gamepad on the live window, through SDL's game-controller names, as SDL's virtual joystick
// presents one in this process: Start holds, B is Esc, Back switches full screen, Y saves a
// screenshot, and no other button reaches the demo, whether the pad was plugged in before the
// window or while it is up; on the contact screen that the run leaves, such a button ends the
// program.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "host/live/display_probe.h"
#include "host/live/live_bench.h"
#include "host/live/window_state.h"
#include "image/png.h"
#include "machine/clock.h"
#include "machine/exit.h"
#include "machine/keyboard.h"
#include "machine/text_render.h"
#include "support/subprocess.h"

namespace {

// A pad with every button and axis SDL names, in SDL's order.
SDL_Joystick* PlugInPad() {
  SDL_VirtualJoystickDesc pad{};
  pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  pad.naxes = SDL_CONTROLLER_AXIS_MAX;
  pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  pad.name = "Quimbarone test pad";
  int device = SDL_JoystickAttachVirtualEx(&pad);
  return device < 0 ? nullptr : SDL_JoystickOpen(device);
}

// The live machine on SDL's offscreen window, with its files in home.
void StartOffscreen(const TempDirectory& home) {
  setenv("HOME", home.path.c_str(), 1);
  setenv("XDG_STATE_HOME", (home.path / "state").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home.path / "config").c_str(), 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The offscreen window never has the keyboard's focus, without which SDL drops pad events.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

TEST(LiveGamepad, StartHoldsBIsEscBackSwitchesFullScreenYSavesAndNoOtherButtonCounts) {
  TempDirectory home;
  StartOffscreen(home);
  ASSERT_EQ(ProbeDisplay(), "");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  SDL_Joystick* before = PlugInPad();
  ASSERT_NE(before, nullptr) << SDL_GetError();

  std::array<std::uint8_t, ScreenBytes> pixels{};
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 5);
  Palette palette = DefaultPalette();
  TextScreen text{};
  std::vector<std::uint8_t> keys;
  bool heldStill = false, goesOnAfterB = false, goesOnAfterTheRest = false;
  std::string opened = "not run";
  // Presses A on the contact screen that the run leaves, and closes the window if that does not
  // end the program within 10 s.
  SDL_Joystick* during = nullptr;
  std::thread presser;
  std::atomic<bool> ended = false, closedInstead = false;

  LiveOptions options;
  options.seed = 7;
  int status = RunLiveBench(options, {}, [&](Backend& backend, LiveBenchRequests& requests) {
    backend.Seed();
    opened = backend.OpenWindow();
    if (!opened.empty()) return 1;
    backend.Latch({5, false, pixels.data(), &palette, &text});
    // The window's thread reads the pad at its next look; the program takes what it sent, whose
    // keys reach the buffer at the next latch.
    auto settle = [&] {
      auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
      while (std::chrono::steady_clock::now() < end) {
        backend.Pump();
        backend.Latch({5, false, pixels.data(), &palette, &text});
        while (KeyWaiting()) keys.push_back(ReadKey());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    };
    auto press = [&](SDL_Joystick* pad, int button) {
      SDL_JoystickSetVirtualButton(pad, button, SDL_PRESSED);
      settle();
      SDL_JoystickSetVirtualButton(pad, button, SDL_RELEASED);
      settle();
    };
    auto runs = [&] {
      std::int64_t then = backend.Now();
      settle();
      return backend.Now() > then;
    };
    press(before, SDL_CONTROLLER_BUTTON_START);
    heldStill = !runs();
    during = PlugInPad();
    if (!during) return 1;
    settle();
    // As Esc does while held: the demo goes on, and gets the key.
    press(during, SDL_CONTROLLER_BUTTON_B);
    goesOnAfterB = runs();
    press(during, SDL_CONTROLLER_BUTTON_BACK);
    press(during, SDL_CONTROLLER_BUTTON_Y);
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
      if (button == SDL_CONTROLLER_BUTTON_START || button == SDL_CONTROLLER_BUTTON_B ||
          button == SDL_CONTROLLER_BUTTON_BACK || button == SDL_CONTROLLER_BUTTON_Y) {
        continue;
      }
      SDL_JoystickSetVirtualButton(during, button, SDL_PRESSED);
      settle();
      SDL_JoystickSetVirtualButton(during, button, SDL_RELEASED);
    }
    settle();
    goesOnAfterTheRest = runs();
    backend.Latch({6, true, pixels.data(), &palette, &text});
    backend.CloseWindow();
    presser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      SDL_JoystickSetVirtualButton(during, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
      for (int i = 0; i < 1000 && !ended; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!ended) {
        closedInstead = true;
        requests.AskClose();
      }
    });
    return 0;
  });
  ended = true;
  if (presser.joinable()) presser.join();
  if (during) SDL_JoystickClose(during);
  SDL_JoystickClose(before);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  ASSERT_EQ(opened, "");
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(heldStill) << "Start holds the clock";
  EXPECT_TRUE(goesOnAfterB) << "B goes on";
  EXPECT_TRUE(goesOnAfterTheRest) << "no other button holds";
  EXPECT_FALSE(closedInstead) << "A did not end the rest on the contact screen";
  EXPECT_EQ(keys, std::vector<std::uint8_t>{27}) << "only B reaches the demo, as Esc";
  // Back switched once: the window was left full screen.
  std::optional<WindowState> left = LoadWindowState(WindowStatePath());
  ASSERT_TRUE(left);
  EXPECT_TRUE(left->fullscreen);
  // Y saved the frame shown, once.
  std::filesystem::path folder = home.path / "Quimbarone";
  std::vector<std::filesystem::path> shots;
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(folder, none)) {
    shots.push_back(entry.path());
  }
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_EQ(shots[0].filename(), "quimbarone-seed7-tick000005.png");
  std::vector<std::uint8_t> png = EncodeIndexedPng(pixels.data(), palette);
  EXPECT_EQ(ReadText(shots[0]), std::string(png.begin(), png.end()));
}

// B twice a second apart, as Esc: where the display stays in graphics the second ends the run
// as closing the window does, and where the first took the display to the text screen it does
// not, and the demo reads both.
TEST(LiveGamepad, BTwiceEndsTheRunOnlyWhereTheDisplayStaysInGraphics) {
  TempDirectory home;
  StartOffscreen(home);
  ASSERT_EQ(ProbeDisplay(), "");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  SDL_Joystick* pad = PlugInPad();
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  std::array<std::uint8_t, ScreenBytes> pixels{};
  Palette palette = DefaultPalette();
  TextScreen text{};
  for (bool takesEsc : {false, true}) {
    std::vector<std::uint8_t> keys;
    bool playedOn = false;
    LiveOptions options;
    options.seed = 7;
    int status = RunLiveBench(options, {}, [&](Backend& backend, LiveBenchRequests& requests) {
      backend.Seed();
      if (!backend.OpenWindow().empty()) return 1;
      // Each tick latched as the clock reaches it, for 4 s: B down for 0.3 s from 0.2 s and from
      // 1.5 s, long enough for the window's thread to see it.
      auto start = std::chrono::steady_clock::now();
      bool textMode = false;
      const std::array<std::pair<int, Uint8>, 4> presses{
          {{200, SDL_PRESSED}, {500, SDL_RELEASED}, {1500, SDL_PRESSED}, {1800, SDL_RELEASED}}};
      std::size_t pressed = 0;
      for (std::int64_t tick = 1; tick < 4 * 70; ++tick) {
        backend.SleepUntil(TickNanoseconds(tick));
        backend.Latch({tick, textMode, pixels.data(), &palette, &text});
        // A close ends the run here, as it unwinds to the program's exit path.
        try {
          backend.Pump();
        } catch (const ProgramExit& stop) {
          backend.CloseWindow();
          return stop.status;
        }
        while (KeyWaiting()) {
          keys.push_back(ReadKey());
          if (takesEsc) textMode = true;
        }
        auto since = std::chrono::steady_clock::now() - start;
        if (pressed < presses.size() && since > std::chrono::milliseconds(presses[pressed].first)) {
          SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, presses[pressed++].second);
        }
      }
      playedOn = true;
      // Closed, so that no contact screen rests for a key.
      requests.AskClose();
      backend.CloseWindow();
      return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(playedOn, takesEsc) << (takesEsc ? "ended though the demo took the Esc"
                                               : "played on after the second B");
    // The close ends the run before the demo could read the second.
    std::vector<std::uint8_t> read(takesEsc ? 2 : 1, 27);
    EXPECT_EQ(keys, read) << "taken: " << takesEsc;
  }
  SDL_JoystickClose(pad);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace
