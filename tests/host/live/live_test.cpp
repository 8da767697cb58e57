// The live program as a user starts it: its own options, its messages without a display or a
// sound device, how it ends, and its window on a virtual X screen with and without a window
// manager.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/live/demo_process.h"
#include "host/live/scaler.h"
#include "host/live/screenshot.h"
#include "host/live/signs.h"
#include "host/live/virtual_desktop.h"
#include "host/live/window_state.h"
#include "machine/text_render.h"
#include "support/subprocess.h"
#include "support/tune.h"

namespace {

using std::chrono::milliseconds;

TEST(LiveProgram, EndsOnSigtermWithStatus143AndLeavesNothing) {
  DemoRun run = StartDemo({}, {}, [] { Wait(milliseconds(1500)); });
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_EQ(run.errors, "");
  EXPECT_FALSE(run.leftovers);
}

TEST(LiveProgram, HelpVersionAndUsageErrorsEndAtOnceAndTouchNothing) {
  DemoRun help = StartDemo({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: quimbarone", 0), 0u) << help.out;
  for (const char* word : {"Esc", "F11", "Alt+Enter", "\"$$$\"", "current directory", "\"s\""}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(StartDemo({"s", "-h"}).out, help.out);
  DemoRun version = StartDemo({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("quimbarone ", 0), 0u) << version.out;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--bogus"}, {"s", "--window", "12"}}) {
    DemoRun wrong = StartDemo(args);
    EXPECT_EQ(wrong.status, 2) << args.back();
    EXPECT_NE(wrong.errors.find("try --help"), std::string::npos) << wrong.errors;
    EXPECT_EQ(std::count(wrong.errors.begin(), wrong.errors.end(), '\n'), 1) << wrong.errors;
    EXPECT_FALSE(wrong.leftovers);
  }
  for (const DemoRun& run : {help, version}) {
    EXPECT_EQ(run.errors, "");
    EXPECT_FALSE(run.leftovers);
    EXPECT_LT(run.seconds, 1.0);
  }
}

// With no display SDL would fall back to a driver that shows nothing; that is no display. The
// message names the displays that the asked drivers use. The X display is one that no test
// starts, nor anyone who tries a server by hand at a low number.
TEST(LiveProgram, WithoutADisplaySaysWhichAndEndsWithStatus1BeforeTheMusic) {
  struct Case {
    std::optional<std::string> videoDriver, display, wayland;
    std::string names, notNamed;
  };
  for (const Case& c : std::vector<Case>{
           {std::nullopt, std::nullopt, std::nullopt, "DISPLAY is not set", "Wayland"},
           {std::nullopt, ":5977", std::nullopt, "display \":5977\"", "Wayland"},
           {std::nullopt, ":5977", "wayland-77",
            "display \":5977\" does not open, and Wayland display \"wayland-77\" does not open",
            "not set"},
           {"x11", ":5977", "wayland-77", "display \":5977\"", "Wayland"},
           {"no-such-driver", ":5977", std::nullopt, "display \":5977\"", "Wayland"},
           {"wayland", ":5977", "wayland-77", "Wayland display \"wayland-77\" does not open",
            ":5977"},
           {"Wayland", ":5977", std::nullopt, "WAYLAND_DISPLAY is not set", ":5977"},
       }) {
    DemoRun run = StartDemo({}, {{"SDL_VIDEODRIVER", c.videoDriver},
                                 {"DISPLAY", c.display},
                                 {"WAYLAND_DISPLAY", c.wayland}});
    EXPECT_EQ(run.status, 1) << c.names;
    EXPECT_EQ(run.errors.rfind("quimbarone: cannot open a window: ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find(c.names), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find(c.notNamed), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("quimbarone-capture renders without a display"), std::string::npos);
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_FALSE(run.leftovers) << "no \"$$$\"";
    EXPECT_LT(run.seconds, 2.0);
  }
}

TEST(LiveProgram, WithoutASoundDeviceSaysSoOnceAndPlaysOn) {
  DemoRun run =
      StartDemo({}, {{"SDL_AUDIODRIVER", "no-such-driver"}}, [] { Wait(milliseconds(1500)); });
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_EQ(run.errors, "quimbarone: no sound device; the demo plays without sound\n");
  DemoRun silent =
      StartDemo({"s"}, {{"SDL_AUDIODRIVER", "no-such-driver"}}, [] { Wait(milliseconds(500)); });
  EXPECT_EQ(silent.errors, "") << "no music, no sound device wanted";
}

std::string Describe(const VirtualDesktop::Geometry& g) {
  return std::string(g.shown ? "shown " : "not shown ") + std::to_string(g.w) + "x" +
         std::to_string(g.h) + " at " + std::to_string(g.x) + "," + std::to_string(g.y) +
         ", frame " + std::to_string(g.left) + " " + std::to_string(g.right) + " " +
         std::to_string(g.top) + " " + std::to_string(g.bottom);
}

bool ShownAt(const VirtualDesktop::Geometry& g, int w, int h) {
  return g.shown && g.w == w && g.h == h;
}

// Shown whole on a screen of that size, its frame included, at 4:3.
bool FitsOnScreen(const VirtualDesktop::Geometry& g, int width, int height) {
  return g.shown && g.top > 0 && g.x - g.left >= 0 && g.y - g.top >= 0 &&
         g.x + g.w + g.right <= width && g.y + g.h + g.bottom <= height && g.w * 3 == g.h * 4;
}

// On a laptop's screen under a window manager the whole window, its title bar included, is on
// screen, at 4:3, as large as fits; on a 1080p screen it is 1280x960.
TEST(LiveWindow, FitsTheScreenWithItsDecorations) {
  for (bool small : {true, false}) {
    int width = small ? 1366 : 1920;
    int height = small ? 768 : 1080;
    VirtualDesktop desktop(width, height, true);
    ASSERT_NE(desktop.Display(), "");
    auto fits = [&](const VirtualDesktop::Geometry& g) {
      return FitsOnScreen(g, width, height) && (small ? g.h > 700 : g.w == 1280);
    };
    VirtualDesktop::Geometry g;
    StartDemo({"s"}, {{"SDL_VIDEODRIVER", {}}, {"DISPLAY", desktop.Display()}},
              [&] { g = desktop.WindowWhen(fits); });
    EXPECT_TRUE(fits(g)) << Describe(g) << " on " << width << "x" << height;
  }
}

// A desktop at twice the usual DPI, as a 4K screen at 200 % is: the first window is twice
// 1280x960.
TEST(LiveWindow, FollowsTheDesktopsScaleFactor) {
  VirtualDesktop desktop(3840, 2160, true, 192);
  ASSERT_NE(desktop.Display(), "");
  VirtualDesktop::Geometry g;
  DemoRun run = StartDemo({"s"}, {{"SDL_VIDEODRIVER", {}}, {"DISPLAY", desktop.Display()}},
                          [&] { g = desktop.WindowWhen([](const auto& g) { return g.shown; }); });
  EXPECT_TRUE(ShownAt(g, 2560, 1920) && FitsOnScreen(g, 3840, 2160)) << Describe(g);
  EXPECT_EQ(run.errors, "");
}

// --fullscreen starts full screen; F11 held down (the server repeats it) switches back once, to
// the size that fits.
TEST(LiveWindow, StartsFullScreenAndAHeldF11SwitchesOnce) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  VirtualDesktop::Geometry full;
  VirtualDesktop::Geometry back;
  VirtualDesktop::Geometry after;
  DemoRun run = StartDemo(
      {"--fullscreen", "s"}, {{"SDL_VIDEODRIVER", {}}, {"DISPLAY", desktop.Display()}}, [&] {
        full = desktop.WindowWhen([](const auto& g) { return ShownAt(g, 1920, 1080); });
        desktop.Tool({"xdotool", "keydown", "F11"});
        Wait(milliseconds(1500));
        desktop.Tool({"xdotool", "keyup", "F11"});
        back = desktop.WindowWhen([](const auto& g) { return ShownAt(g, 1280, 960); });
        Wait(milliseconds(500));
        after = desktop.Window();
      });
  EXPECT_TRUE(ShownAt(full, 1920, 1080)) << Describe(full);
  EXPECT_TRUE(ShownAt(back, 1280, 960)) << Describe(back);
  EXPECT_TRUE(ShownAt(after, 1280, 960)) << "switched once only: " << Describe(after);
  EXPECT_EQ(run.errors, "");
}

// A window manager that drops the request to show the window, as openbox does while it starts
// up: the demo asks again, and its window comes full screen all the same.
TEST(LiveWindow, ARequestToShowThatTheWindowManagerDropsIsMadeAgain) {
  VirtualDesktop desktop(1920, 1080, false);
  ASSERT_NE(desktop.Display(), "");
  desktop.DropWindowRequests();
  VirtualDesktop::Geometry g;
  DemoRun run = StartDemo(
      {"--fullscreen", "s"}, {{"SDL_VIDEODRIVER", {}}, {"DISPLAY", desktop.Display()}}, [&] {
        ASSERT_TRUE(desktop.DroppedARequestToShow());
        desktop.StartWindowManager();
        g = desktop.WindowWhen([](const auto& g) { return ShownAt(g, 1920, 1080); });
      });
  EXPECT_TRUE(ShownAt(g, 1920, 1080)) << Describe(g);
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_EQ(run.errors, "");
}

// Without a window manager each switch blocks the window for 100 ms; a storm of them must leave
// the demo's keys and its end as they are.
TEST(LiveWindow, EscAfterAStormOfF11EndsTheDemoThroughItsContactScreen) {
  VirtualDesktop desktop(1920, 1080, false);
  ASSERT_NE(desktop.Display(), "");
  DemoRun run = StartDemo(
      {"s"}, {{"SDL_VIDEODRIVER", {}}, {"DISPLAY", desktop.Display()}},
      [&] {
        desktop.Window();
        desktop.Tool({"xdotool", "key", "--delay", "20", "--repeat", "50", "F11"});
        desktop.Tool({"xdotool", "key", "Escape"});
        PressOnTheContactScreen(desktop);
      },
      true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 5) << run.out;
  EXPECT_EQ(run.errors, "");
  EXPECT_LT(run.seconds, 15.0) << "ended by Esc, not by the demo's own end";
}

// A window manager that takes the request to show the window and never answers: the demo waits
// for it and says so once, yet SIGTERM still ends it at once through its exit path, and so does
// a request to close the window.
TEST(LiveWindow, AWindowManagerThatNeverShowsTheWindowHoldsUpNeitherASignalNorAClose) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  desktop.StopWindowManager();
  Environment onDesktop{{"SDL_VIDEODRIVER", {}}, {"DISPLAY", desktop.Display()}};
  DemoRun stopped = StartDemo({}, onDesktop, [&] {
    desktop.Window();
    Wait(milliseconds(6000));
  });
  EXPECT_EQ(stopped.status, 128 + SIGTERM);
  EXPECT_LT(stopped.secondsToStop, 2.0);
  EXPECT_FALSE(stopped.leftovers) << "no \"$$$\"";
  EXPECT_EQ(stopped.errors,
            "quimbarone: the window manager has not shown the window in 5 s; still waiting\n");
  DemoRun closed = StartDemo(
      {"s"}, onDesktop,
      [&] {
        desktop.Window();
        desktop.Close();
      },
      true);
  EXPECT_EQ(closed.status, 0);
  EXPECT_EQ(closed.errors, "");
  EXPECT_LT(closed.seconds, 5.0);
}

// The window's thread stuck in a call to a display that stopped answering: SIGTERM still ends
// the demo through its exit path, and the process without the window.
TEST(LiveWindow, ADisplayThatStopsAnsweringHoldsUpNoSignal) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  DemoRun run = StartDemo({}, {{"SDL_VIDEODRIVER", {}}, {"DISPLAY", desktop.Display()}}, [&] {
    desktop.Window();
    Wait(milliseconds(1000));
    desktop.StopServer();
    Wait(milliseconds(500));
  });
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_LT(run.secondsToStop, 2.0);
  EXPECT_FALSE(run.leftovers) << "no \"$$$\"";
  EXPECT_EQ(run.errors, "quimbarone: the window does not answer; ending without closing it\n");
}

// A size asked for that the desktop cannot hold, title bar included, shrinks to the largest 4:3
// that it can, and the program says so.
TEST(LiveWindow, StartsAtTheSizeAskedForOrTheLargestThatFits) {
  struct Case {
    int screenW, screenH;
    std::string asked;
    int w, h;  // 0: at most the screen with the frame, at 4:3
  };
  for (const Case& c :
       std::vector<Case>{{1920, 1080, "800x600", 800, 600}, {1024, 600, "4000x3000", 0, 0}}) {
    VirtualDesktop desktop(c.screenW, c.screenH, true);
    ASSERT_NE(desktop.Display(), "");
    auto wanted = [&](const VirtualDesktop::Geometry& g) {
      return c.w > 0 ? ShownAt(g, c.w, c.h)
                     : FitsOnScreen(g, c.screenW, c.screenH) && g.h > c.screenH - 100;
    };
    VirtualDesktop::Geometry g;
    DemoRun run = StartDemo({"--window", c.asked, "s"},
                            {{"SDL_VIDEODRIVER", {}}, {"DISPLAY", desktop.Display()}},
                            [&] { g = desktop.WindowWhen(wanted); });
    EXPECT_TRUE(wanted(g)) << Describe(g) << " on " << c.screenW << "x" << c.screenH;
    std::string said = "quimbarone: a " + c.asked + " window does not fit the desktop (" +
                       std::to_string(c.screenW) + "x" + std::to_string(c.screenH) +
                       "): it opens at " + std::to_string(g.w) + "x" + std::to_string(g.h) + "\n";
    EXPECT_EQ(run.errors, c.w > 0 ? "" : said);
  }
}

// The screenshots in folder, by name.
std::vector<std::string> Shots(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(folder, none)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The tick a screenshot's name carries.
std::int64_t TickOf(const std::string& name) {
  return std::stoll(name.substr(name.find("-tick") + 5, 6));
}

// What quimbarone-capture writes for that tick of that seed's silent run, with the keys given.
std::string CapturedFrame(std::int64_t tick, std::vector<std::string> keys = {}) {
  TempDirectory out;
  std::string ticks = std::to_string(tick) + "-" + std::to_string(tick);
  std::vector<std::string> args{CAPTURE_TOOL, "--quiet", "--seed", "3", "--ticks", ticks};
  args.insert(args.end(), keys.begin(), keys.end());
  args.insert(args.end(), {out.path.string(), "--", "s"});
  RunProcess(args, out.path);
  char name[16];
  std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(tick));
  return Slurp(out.path / "frames" / name);
}

// On a machine busier than the demo's cores can serve, shots taken while the scenes move and
// one taken as the Pause key holds the run are each the very file that the capture tool writes
// for their tick, and two taken while held name the same tick: a busy host costs no tick. The
// title says it holds, and SIGTERM still ends the program.
TEST(LiveHostKeys, ScreenshotsAreTheCapturesFramesOnABusyMachineAndTwoWhileHeldNameOneTick) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  std::filesystem::create_directories(home.path / "config");
  std::filesystem::create_directories(home.path / "Shots");
  std::ofstream(home.path / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Shots\"\n";
  std::string title;
  cpu_set_t cores = TwoCores();
  DemoRun run = StartDemo(
      {"--seed", "3", "s"}, OnDesktop(desktop, home.path),
      [&] {
        AwaitWindow(desktop);
        // Until the SIGTERM, whose prompt end is measured as on any machine.
        BusyLoops busy(cores);
        // At about 8, 16 and 24 s, in scenes whose frames change at every tick.
        for (int shot = 0; shot < 3; ++shot) {
          Wait(milliseconds(8000));
          desktop.Tool({"xdotool", "key", "F12"});
        }
        Wait(milliseconds(150));
        desktop.Tool({"xdotool", "key", "Pause"});
        Wait(milliseconds(300));
        title = desktop.Tool({"xdotool", "search", "--name", "^Quimbarone", "getwindowname"});
        desktop.Tool({"xdotool", "key", "F12"});
        Wait(milliseconds(2000));
        // Print Screen too, where the desktop leaves it to the window: openbox keeps it.
        desktop.Tool({"xdotool", "key", "F12"});
        Wait(milliseconds(300));
      },
      false, &cores);
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_LT(run.secondsToStop, 2.0) << "a signal ends a held run at once";
  EXPECT_EQ(title, "Quimbarone (paused)\n");
  std::filesystem::path folder = home.path / "Shots" / "Quimbarone";
  std::vector<std::string> shots = Shots(folder);
  ASSERT_EQ(shots.size(), 5u) << run.errors;
  std::int64_t held = TickOf(shots.back());
  // In the order taken; the second of the held tick gets a name of its own.
  std::vector<std::string> taken;
  for (int i = 0; i < 3; ++i) taken.push_back(ScreenshotName(3, TickOf(shots[i]), 1));
  EXPECT_LT(TickOf(shots[2]), held);
  taken.push_back(ScreenshotName(3, held, 1));
  taken.push_back(ScreenshotName(3, held, 2));
  std::string said;
  for (const std::string& name : taken) {
    said += "quimbarone: saved tick " + std::to_string(TickOf(name)) + " of seed 3 as " +
            (folder / name).string() + "\n";
  }
  EXPECT_EQ(run.errors, said);
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(shots, taken);
  for (const std::string& name : shots) {
    std::string captured = CapturedFrame(TickOf(name));
    ASSERT_FALSE(captured.empty()) << name;
    EXPECT_TRUE(Slurp(folder / name) == captured) << name << " is not the capture's file";
  }
}

// On the contact screen the shot is the capture's 720x400 text frame: the block is the same
// whenever Esc came, and the cursor's blink is the tick's.
TEST(LiveHostKeys, AShotOfTheContactScreenIsTheCapturesTextFrame) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  DemoRun run = StartDemo(
      {"--seed", "3", "s"}, OnDesktop(desktop, home.path),
      [&] {
        AwaitWindow(desktop);
        Wait(milliseconds(1000));
        desktop.Tool({"xdotool", "key", "Escape"});
        Wait(milliseconds(1000));
        desktop.Tool({"xdotool", "key", "F12"});
        PressOnTheContactScreen(desktop, true);
      },
      true);
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> shots = Shots(home.path / "Quimbarone");
  ASSERT_EQ(shots.size(), 1u) << run.errors;
  std::int64_t tick = TickOf(shots[0]);
  EXPECT_EQ(Slurp(home.path / "Quimbarone" / shots[0]),
            CapturedFrame(tick, {"--key", "27@" + std::to_string(tick - 40)}));
}

// A video's or a picture's frames as ffmpeg decodes them, RGB.
std::string DecodedRgb(const std::filesystem::path& file) {
  ProcessResult decoded = RunProcess(
      {"ffmpeg", "-v", "error", "-i", file.string(), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
      "/");
  EXPECT_EQ(decoded.status, 0) << decoded.err;
  return decoded.out;
}

// Shift+F12 saves the tick as seen: the very picture that quimbarone-capture --size 1280x960
// puts in its video for that tick. It is taken on the contact screen (the same whenever Esc
// came) while held on a first start, with the signs up, which it never holds.
TEST(LiveHostKeys, AShotAsSeenIsTheCapturesVideoFrameOfItsTickWithoutTheSigns) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  DemoRun run = StartDemo({"--seed", "3", "s"}, OnDesktop(desktop, home.path), [&] {
    AwaitWindow(desktop);
    desktop.Tool({"xdotool", "key", "Escape"});
    Wait(milliseconds(1000));
    desktop.Tool({"xdotool", "key", "Pause"});
    Wait(milliseconds(300));
    desktop.Tool({"xdotool", "key", "shift+F12"});
    Wait(milliseconds(500));
  });
  std::vector<std::string> shots = Shots(home.path / "Quimbarone");
  ASSERT_EQ(shots.size(), 1u) << run.errors;
  std::int64_t tick = TickOf(shots[0]);
  EXPECT_EQ(shots[0], ScreenshotName(3, tick, 1, true));
  TempDirectory out;
  std::string ticks = std::to_string(tick) + "-" + std::to_string(tick);
  ProcessResult capture = RunProcess(
      {CAPTURE_TOOL, "--quiet", "--seed", "3", "--key", "27@" + std::to_string(tick - 40),
       "--ticks", ticks, "--no-frames", "--size", "1280x960", "--video",
       (out.path / "seen.mkv").string(), (out.path / "capture").string(), "--", "s"},
      out.path);
  ASSERT_EQ(capture.status, 0) << capture.err;
  std::string seen = DecodedRgb(home.path / "Quimbarone" / shots[0]);
  EXPECT_EQ(seen.size(), 1280u * 960 * 3);
  EXPECT_TRUE(seen == DecodedRgb(out.path / "seen.mkv")) << "not the capture's frame";
}

// The window comes back as it was left: its size, and full screen with the size it returns to;
// --window sets the size for one run, and a state file that is not ours is ignored and replaced.
TEST(LiveWindow, ComesBackAsItWasLeftAndIgnoresAStateFileThatIsNotOurs) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  Environment environment = OnDesktop(desktop, home.path);
  std::filesystem::path state = home.path / "state" / "quimbarone" / "window";
  auto id = [&] {
    desktop.Window();
    std::string found = desktop.Tool({"xdotool", "search", "--name", "^Quimbarone$"});
    return found.substr(0, found.find('\n'));
  };
  DemoRun resized = StartDemo({"s"}, environment, [&] {
    desktop.Tool({"xdotool", "windowsize", id(), "800", "600"});
    Wait(milliseconds(500));
    desktop.Tool({"xdotool", "key", "F11"});
    Wait(milliseconds(500));
  });
  EXPECT_EQ(resized.errors, "");
  // The window once the window manager has settled it, and then what F11 leaves.
  auto settled = [&](const std::vector<std::string>& args, VirtualDesktop::Geometry* switched) {
    VirtualDesktop::Geometry at;
    DemoRun run = StartDemo(args, environment, [&] {
      desktop.Window();
      Wait(milliseconds(500));
      at = desktop.Window();
      if (!switched) return;
      desktop.Tool({"xdotool", "key", "F11"});
      Wait(milliseconds(500));
      *switched = desktop.Window();
    });
    return std::pair(at, run.errors);
  };
  VirtualDesktop::Geometry back;
  auto [full, restored] = settled({"s"}, &back);
  EXPECT_EQ(restored, "");
  EXPECT_EQ(full.w, 1920);
  EXPECT_EQ(full.h, 1080);
  EXPECT_EQ(back.w, 800);
  EXPECT_EQ(back.h, 600);

  std::ofstream(state) << "size 99999 99999\n\x01\x02";
  auto [fresh, ignored] = settled({"s"}, nullptr);
  EXPECT_EQ(ignored, "quimbarone: ignoring the remembered window in " + state.string() +
                         ": not one of ours\n");
  EXPECT_EQ(fresh.w, 1280);
  EXPECT_EQ(fresh.h, 960);
  EXPECT_EQ(Slurp(state).rfind("quimbarone window 1\nsize 1280 960\n", 0), 0u) << Slurp(state);

  auto [asked, said] = settled({"--window", "1024x768", "s"}, nullptr);
  EXPECT_EQ(asked.w, 1024);
  EXPECT_EQ(asked.h, 768);
  EXPECT_EQ(said, "") << "--window does not read the state";
}

// --fullscreen and --window take their place for their own run only: the window that the runs
// without them left is the one the next plain run opens at.
TEST(LiveWindow, FullscreenAndWindowRunsLeaveTheRememberedWindowAsItWas) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  Environment environment = OnDesktop(desktop, home.path);
  std::filesystem::path state = home.path / "state" / "quimbarone" / "window";
  std::filesystem::create_directories(state.parent_path());
  const std::string left = FormatWindowState({200, 100, 800, 600, false});
  std::ofstream(state) << left;
  struct Case {
    std::vector<std::string> args;
    int w, h;
  };
  for (const Case& c : std::vector<Case>{{{"--fullscreen", "s"}, 1920, 1080},
                                         {{"--window", "1024x768", "s"}, 1024, 768},
                                         {{"s"}, 800, 600}}) {
    VirtualDesktop::Geometry g;
    DemoRun run = StartDemo(c.args, environment, [&] {
      g = desktop.WindowWhen([&](const auto& g) { return ShownAt(g, c.w, c.h); });
    });
    EXPECT_TRUE(ShownAt(g, c.w, c.h)) << c.args.front() << ": " << Describe(g);
    EXPECT_EQ(run.errors, "");
    if (c.args.size() > 1) {
      EXPECT_EQ(Slurp(state), left) << c.args.front() << " saved its window";
    }
  }
}

// As a window, the cursor shows while the pointer moves over it and hides after 3 s at rest.
TEST(LiveWindow, TheCursorHidesAfterThreeSecondsAtRest) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  bool moved = false, resting = false, rested = false, again = false;
  double hiddenAfter = 0;
  StartDemo({"s"}, {{"SDL_VIDEODRIVER", {}}, {"DISPLAY", desktop.Display()}}, [&] {
    VirtualDesktop::Geometry g =
        desktop.WindowWhen([](const auto& g) { return ShownAt(g, 1280, 960); });
    desktop.Tool({"xdotool", "mousemove", std::to_string(g.x + 100), std::to_string(g.y + 100)});
    auto still = std::chrono::steady_clock::now();
    Wait(milliseconds(300));
    moved = desktop.CursorShown();
    Wait(milliseconds(1700));
    resting = desktop.CursorShown();
    while (!rested && std::chrono::steady_clock::now() - still < std::chrono::seconds(8)) {
      Wait(milliseconds(100));
      rested = !desktop.CursorShown();
    }
    hiddenAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - still).count();
    desktop.Tool({"xdotool", "mousemove_relative", "5", "5"});
    Wait(milliseconds(300));
    again = desktop.CursorShown();
  });
  EXPECT_TRUE(moved) << "shown while it moves";
  EXPECT_TRUE(resting) << "still shown 2 s after a move";
  EXPECT_TRUE(rested) << "hidden " << hiddenAfter << " s after a move";
  EXPECT_TRUE(again) << "shown again by a move";
}

// Waits up to 10 s for the window of this id to be shown or not: by its id, as a held window's
// title is not the one VirtualDesktop looks for.
void AwaitViewable(const VirtualDesktop& desktop, const std::string& id, bool viewable) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string info = desktop.Tool({"xwininfo", "-id", id});
    if ((info.find("IsViewable") != std::string::npos) == viewable) return;
    Wait(milliseconds(20));
  }
}

// A window that cannot be seen holds its tick, as the Pause key does, and goes on when it is
// seen again: the shots before and after it are as many ticks apart as the time it was seen, and
// meanwhile the title says so to the pager and the taskbar. Minimised, or on another desktop,
// which under openbox unmaps it.
TEST(LiveWindow, AWindowThatCannotBeSeenHoldsItsTickAndSaysSoInItsTitle) {
  struct Case {
    const char* name;
    std::vector<std::string> hide, show;  // xdotool's words; "%w" is the window
  };
  const Case cases[] = {
      {"minimised", {"windowminimize", "%w"}, {"windowactivate", "%w"}},
      {"on another workspace", {"set_desktop", "1"}, {"set_desktop", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualDesktop desktop(1920, 1080, true);
    ASSERT_NE(desktop.Display(), "");
    TempDirectory home;
    using Clock = std::chrono::steady_clock;
    Clock::time_point first, away, back, second;
    std::string id, awayTitle, backTitle;
    auto xdotool = [&](std::vector<std::string> words) {
      for (std::string& word : words) {
        if (word == "%w") word = id;
      }
      words.insert(words.begin(), "xdotool");
      return desktop.Tool(words);
    };
    DemoRun run = StartDemo({"--seed", "3", "s"}, OnDesktop(desktop, home.path), [&] {
      AwaitWindow(desktop);
      std::string found = desktop.Tool({"xdotool", "search", "--name", "^Quimbarone$"});
      id = found.substr(0, found.find('\n'));
      Wait(milliseconds(1000));
      desktop.Tool({"xdotool", "key", "F12"});
      first = Clock::now();
      Wait(milliseconds(300));
      away = Clock::now();
      xdotool(c.hide);
      AwaitViewable(desktop, id, false);
      Wait(milliseconds(3000));
      awayTitle = desktop.Tool({"xdotool", "getwindowname", id});
      xdotool(c.show);
      AwaitViewable(desktop, id, true);
      back = Clock::now();
      desktop.Tool({"xdotool", "windowactivate", id});
      Wait(milliseconds(300));
      backTitle = desktop.Tool({"xdotool", "getwindowname", id});
      desktop.Tool({"xdotool", "key", "F12"});
      second = Clock::now();
      Wait(milliseconds(1500));
      desktop.Tool({"xdotool", "key", "F12"});
      Wait(milliseconds(300));
    });
    EXPECT_EQ(run.status, 128 + SIGTERM);
    EXPECT_EQ(awayTitle, "Quimbarone (paused)\n");
    EXPECT_EQ(backTitle, "Quimbarone\n");
    std::vector<std::string> shots = Shots(home.path / "Quimbarone");
    ASSERT_EQ(shots.size(), 3u) << run.errors;
    auto ticks = [](Clock::duration d) {
      return std::chrono::duration<double>(d).count() * 70.086;
    };
    double shown = ticks((away - first) + (second - back));
    double held = ticks(back - away);
    ASSERT_GT(held, 150) << "away for over 2 s";
    std::int64_t across = TickOf(shots[1]) - TickOf(shots[0]);
    EXPECT_LT(across, shown + 70) << "ticks across the stretch away; shown for " << shown
                                  << ", away for " << held;
    EXPECT_GT(TickOf(shots[2]) - TickOf(shots[1]), 50) << "goes on when back";
  }
}

// The largest share of colour in the window's picture: 0 for the grey text screen.
double Saturation(const VirtualDesktop& desktop, const std::string& window) {
  std::string value = desktop.Tool(
      {"import", "-window", window, "-colorspace", "HSL", "-format", "%[fx:maxima.g]", "info:"});
  return value.empty() ? -1 : std::stod(value);
}

// With --loop, Esc ends the run through its contact block, which stays 5 s after the fade
// whatever is pressed, and the next run starts by itself in the same window; closing the window
// ends the program with status 0, even while the Pause key holds it.
TEST(LiveWindow, ALoopStartsAgainInTheSameWindowFiveSecondsAfterTheFade) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  bool textShown = false;
  bool graphicsAgain = false;
  double again = 0;  // seconds from the contact block's first showing
  std::string before, after;
  DemoRun run = StartDemo(
      {"--loop", "s"}, OnDesktop(desktop, home.path),
      [&] {
        desktop.Window();
        before = desktop.Tool({"xdotool", "search", "--name", "^Quimbarone$"});
        std::string window = before.substr(0, before.find('\n'));
        Wait(milliseconds(1000));
        desktop.Tool({"xdotool", "key", "Escape"});
        for (int i = 0; i < 100 && !textShown; ++i) {
          textShown = Saturation(desktop, window) == 0;
          if (!textShown) Wait(milliseconds(50));
        }
        auto shown = std::chrono::steady_clock::now();
        Wait(milliseconds(4000));
        desktop.Tool({"xdotool", "key", "space"});
        while (textShown && !graphicsAgain &&
               std::chrono::steady_clock::now() - shown < std::chrono::seconds(20)) {
          graphicsAgain = Saturation(desktop, window) > 0.1;
        }
        again = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
        after = desktop.Tool({"xdotool", "search", "--name", "^Quimbarone$"});
        // Closing works while the Pause key holds the demo, too.
        desktop.Tool({"xdotool", "key", "Pause"});
        desktop.Tool({"xdotool", "key", "alt+F4"});
      },
      true);
  EXPECT_TRUE(textShown) << "the contact block";
  EXPECT_TRUE(graphicsAgain) << "a graphics frame after the contact block";
  // The fade's 2.56 s and the rest's 5 s, and the next run's start.
  EXPECT_GT(again, 7.3) << "the next run came early";
  EXPECT_LT(again, 12.0) << "the next run came late";
  EXPECT_EQ(after, before) << "the same window";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 5) << run.out;
  EXPECT_EQ(run.errors, "");
}

// The program's window, held or not, or the whole X screen: its inside as the screen shows it,
// RGB.
struct WindowPicture {
  int w = 0, h = 0;
  std::string rgb;
  std::uint32_t At(int x, int y) const {
    const char* p = &rgb[3 * (static_cast<std::size_t>(y) * w + x)];
    return std::uint32_t{static_cast<std::uint8_t>(p[0])} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(p[1])} << 8 | static_cast<std::uint8_t>(p[2]);
  }
};
WindowPicture PictureOf(const VirtualDesktop& desktop, const std::filesystem::path& scratch,
                        bool wholeScreen = false) {
  WindowPicture picture;
  std::string found = desktop.Tool({"xdotool", "search", "--name", "^Quimbarone"});
  std::string id = wholeScreen ? "root" : found.substr(0, found.find('\n'));
  if (id.empty()) return picture;
  std::string geometry =
      desktop.Tool(wholeScreen ? std::vector<std::string>{"xdotool", "getdisplaygeometry"}
                               : std::vector<std::string>{"xdotool", "getwindowgeometry", id});
  std::sscanf(geometry.c_str() + (wholeScreen ? 0 : geometry.find("Geometry: ") + 10), "%d%*c%d",
              &picture.w, &picture.h);
  std::filesystem::path file = scratch / "window.rgb";
  desktop.Tool({"import", "-window", id, "-depth", "8", "rgb:" + file.string()});
  picture.rgb = Slurp(file);
  if (picture.rgb.size() != static_cast<std::size_t>(picture.w) * picture.h * 3) picture = {};
  return picture;
}

// Whether the window shows these signs where the window draws them, pixel for pixel.
bool ShowsSigns(const WindowPicture& picture, const std::vector<Sign>& signs) {
  if (picture.rgb.empty()) return false;
  for (const SignImage& sign : DrawSigns(signs, Letterbox(picture.w, picture.h))) {
    for (int y = 0; y < sign.at.h; ++y) {
      for (int x = 0; x < sign.at.w; ++x) {
        std::uint32_t want = sign.pixels[static_cast<std::size_t>(y) * sign.at.w + x];
        if (picture.At(sign.at.x + x, sign.at.y + y) != want) return false;
      }
    }
  }
  return true;
}

// The grey-edged boxes in a picture, found by their edge alone, top to bottom: the demo's
// colours never make that grey (a 6-bit component gives 126 or 130, not 128).
std::vector<Box> FramedBoxes(const WindowPicture& picture) {
  constexpr std::uint32_t edge = 0x808080;
  std::vector<Box> boxes;
  auto isEdge = [&](int x, int y) { return picture.At(x, y) == edge; };
  for (int y = 1; y < picture.h; ++y) {
    for (int x = 1; x < picture.w; ++x) {
      if (!isEdge(x, y) || isEdge(x - 1, y) || isEdge(x, y - 1)) continue;
      int w = 0, h = 0;
      while (x + w < picture.w && isEdge(x + w, y)) ++w;
      while (y + h < picture.h && isEdge(x, y + h)) ++h;
      bool closed = w >= 16 && h >= 16;
      for (int i = 0; closed && i < w; ++i) closed = isEdge(x + i, y + h - 1);
      for (int i = 0; closed && i < h; ++i) closed = isEdge(x + w - 1, y + i);
      if (closed) boxes.push_back({x, y, w, h});
    }
  }
  return boxes;
}

// How the window shows the text screen's pixels from (x0, y0) up to (x1, y1), of its 720x400:
// whether any is lit, and whether all are grey.
struct TextArea {
  bool lit = false;
  bool grey = true;
};
TextArea LookAt(const WindowPicture& picture, int x0, int y0, int x1, int y1) {
  TextArea area;
  Box box = Letterbox(picture.w, picture.h);
  for (int y = box.y + y0 * box.h / 400; y < box.y + y1 * box.h / 400; ++y) {
    for (int x = box.x + x0 * box.w / 720; x < box.x + x1 * box.w / 720; ++x) {
      std::uint32_t rgb = picture.At(x, y);
      std::uint32_t r = rgb >> 16, g = rgb >> 8 & 0xff, b = rgb & 0xff;
      if (std::max({r, g, b}) > 96) area.lit = true;
      if (r != g || g != b) area.grey = false;
    }
  }
  return area;
}

// After the demo's end its contact block stays as the old PC's screen did: 10 s after the fade
// the window shows the five lines and nothing else but the cursor on row 15, column 1, blinking.
// The host's keys keep their use there (F12 saves the block, the capture's text frame of the
// cursor's phase), a modifier alone is no key, and a key then ends the program with status 0.
TEST(LiveWindow, TheContactBlockStaysWithItsBlinkingCursorUntilAKey) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  std::vector<WindowPicture> pictures;
  std::string afterHostKeys;
  auto pressed = std::chrono::steady_clock::now();
  DemoRun run = StartDemo(
      {"--seed", "3", "s"}, OnDesktop(desktop, home.path),
      [&] {
        AwaitWindow(desktop);
        Wait(milliseconds(1000));
        desktop.Tool({"xdotool", "key", "Escape"});
        AwaitTheContactBlock();
        Wait(milliseconds(10000));
        // Across several of the cursor's 228 ms phases.
        for (int i = 0; i < 10; ++i) {
          pictures.push_back(PictureOf(desktop, home.path));
          Wait(milliseconds(70));
        }
        desktop.Tool({"xdotool", "key", "F12"});
        desktop.Tool({"xdotool", "key", "shift"});
        Wait(milliseconds(500));
        afterHostKeys = desktop.Tool({"xdotool", "search", "--name", "^Quimbarone$"});
        pressed = std::chrono::steady_clock::now();
        desktop.Tool({"xdotool", "key", "space"});
      },
      true);
  double toEnd = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 5) << run.out;
  EXPECT_NE(afterHostKeys, "") << "F12 or Shift ended the rest";
  EXPECT_LT(toEnd, 3.0) << "the key ended it";
  int shown = 0, hidden = 0;
  for (const WindowPicture& picture : pictures) {
    ASSERT_EQ(picture.rgb.size(), static_cast<std::size_t>(picture.w) * picture.h * 3);
    EXPECT_TRUE(LookAt(picture, 0, 0, 720, 400).grey) << "the text screen";
    EXPECT_TRUE(LookAt(picture, 0, 0, 720, 80).lit) << "the five lines";
    EXPECT_FALSE(LookAt(picture, 0, 84, 720, 234).lit) << "rows 6 to 14 blank";
    EXPECT_FALSE(LookAt(picture, 12, 224, 720, 400).lit) << "nothing but the cursor below";
    EXPECT_FALSE(LookAt(picture, 0, 224, 12, 236).lit) << "the cursor is an underline";
    (LookAt(picture, 1, 238, 7, 240).lit ? shown : hidden) += 1;
  }
  EXPECT_GT(shown, 0) << "the cursor on row 15, column 1";
  EXPECT_GT(hidden, 0) << "and it blinks";
  std::vector<std::string> shots = Shots(home.path / "Quimbarone");
  ASSERT_EQ(shots.size(), 1u) << run.errors;
  std::int64_t tick = TickOf(shots[0]);
  // The capture's contact screen at a tick in the same phase of the blink, during its fade.
  std::int64_t same = 5 * 2 * CursorBlinkTicks + tick % (2 * CursorBlinkTicks);
  EXPECT_TRUE(Slurp(home.path / "Quimbarone" / shots[0]) ==
              CapturedFrame(same, {"--key", "27@100"}))
      << shots[0] << " is not the capture's text frame of tick " << same;
}

// A right-click holds the demo and goes on, as the title says, and a double-click switches to
// full screen and back; neither reaches the demo, which a signal still ends where it was.
TEST(LiveMouse, ARightClickHoldsAndGoesOnAndADoubleClickSwitchesFullScreen) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  std::string held, going;
  VirtualDesktop::Geometry full, back;
  std::vector<std::string> shots;
  DemoRun run = StartDemo({"--seed", "3", "s"}, OnDesktop(desktop, home.path), [&] {
    AwaitWindow(desktop);
    std::string found = desktop.Tool({"xdotool", "search", "--name", "^Quimbarone$"});
    std::string id = found.substr(0, found.find('\n'));
    desktop.Tool({"xdotool", "mousemove", "--window", id, "640", "480"});
    Wait(milliseconds(500));
    desktop.Tool({"xdotool", "click", "3"});
    Wait(milliseconds(300));
    held = desktop.Tool({"xdotool", "getwindowname", id});
    // Held: two shots a second apart name one tick.
    desktop.Tool({"xdotool", "key", "F12"});
    Wait(milliseconds(1000));
    desktop.Tool({"xdotool", "key", "F12"});
    Wait(milliseconds(300));
    shots = Shots(home.path / "Quimbarone");
    desktop.Tool({"xdotool", "click", "3"});
    Wait(milliseconds(300));
    going = desktop.Tool({"xdotool", "getwindowname", id});
    desktop.Tool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"});
    full = desktop.WindowWhen([](const auto& g) { return ShownAt(g, 1920, 1080); });
    Wait(milliseconds(400));
    desktop.Tool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"});
    back = desktop.WindowWhen([](const auto& g) { return ShownAt(g, 1280, 960); });
  });
  EXPECT_EQ(run.status, 128 + SIGTERM) << "the demo played on to the signal";
  EXPECT_EQ(held, "Quimbarone (paused)\n");
  EXPECT_EQ(going, "Quimbarone\n");
  ASSERT_EQ(shots.size(), 2u) << run.errors;
  EXPECT_EQ(TickOf(shots[0]), TickOf(shots[1])) << "held";
  EXPECT_TRUE(ShownAt(full, 1920, 1080)) << Describe(full);
  EXPECT_TRUE(ShownAt(back, 1280, 960)) << Describe(back);
}

// Held in full screen, the window shows "Paused" over the picture, and then over the contact
// screen; the shot taken there is still the capture's file of its tick, without the sign. (The
// contact screen is the same whenever Esc came, where a moving scene on a busy host may be drawn
// a tick late.)
TEST(LiveSigns, AHeldFullScreenWindowShowsPausedAndItsShotIsStillTheCaptures) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  // Not a first start, so that the keys' sign is not up.
  std::filesystem::create_directories(home.path / "state" / "quimbarone");
  std::ofstream(home.path / "state" / "quimbarone" / "keys-shown") << "";
  WindowPicture before, held, heldText, screen;
  DemoRun run = StartDemo({"--fullscreen", "--seed", "3", "s"}, OnDesktop(desktop, home.path), [&] {
    desktop.WindowWhen([](const auto& g) { return ShownAt(g, 1920, 1080); });
    Wait(milliseconds(1000));
    before = PictureOf(desktop, home.path);
    desktop.Tool({"xdotool", "click", "3"});
    Wait(milliseconds(500));
    held = PictureOf(desktop, home.path);
    screen = PictureOf(desktop, home.path, true);
    desktop.Tool({"xdotool", "click", "3"});
    desktop.Tool({"xdotool", "key", "Escape"});
    Wait(milliseconds(1000));
    desktop.Tool({"xdotool", "click", "3"});
    Wait(milliseconds(500));
    heldText = PictureOf(desktop, home.path);
    desktop.Tool({"xdotool", "key", "F12"});
    Wait(milliseconds(300));
  });
  EXPECT_EQ(run.status, 128 + SIGTERM) << "held on the contact screen";
  EXPECT_EQ(held.w, 1920);
  Sign paused{{"Paused"}, SignPlace::Middle};
  EXPECT_FALSE(ShowsSigns(before, {paused}));
  EXPECT_TRUE(ShowsSigns(held, {paused})) << "the sign over the held picture";
  EXPECT_TRUE(ShowsSigns(heldText, {paused})) << "the sign over the held contact screen";
  // As the screen shows it: one box, in the middle, that reads from across the room.
  ASSERT_EQ(screen.w, 1920);
  std::vector<Box> boxes = FramedBoxes(screen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0].x + boxes[0].w / 2.0, 960, 1);
  EXPECT_NEAR(boxes[0].y + boxes[0].h / 2.0, 540, 1);
  EXPECT_GE(boxes[0].h, 1080 / 20) << "a box " << boxes[0].w << "x" << boxes[0].h;
  EXPECT_LE(boxes[0].h, 1080 / 10) << "a box " << boxes[0].w << "x" << boxes[0].h;
  std::vector<std::string> shots = Shots(home.path / "Quimbarone");
  ASSERT_EQ(shots.size(), 1u) << run.errors;
  std::int64_t tick = TickOf(shots[0]);
  EXPECT_TRUE(Slurp(home.path / "Quimbarone" / shots[0]) ==
              CapturedFrame(tick, {"--key", "27@" + std::to_string(tick - 40)}))
      << shots[0] << " is not the capture's file";
}

// The X screen as the window should show a held frame full screen in a look: the frame that F12
// saved, scaled where the look puts it, black around, with the signs over it.
std::vector<std::uint32_t> ScreenInLook(const std::filesystem::path& shot, Look look,
                                        const std::vector<Sign>& signs) {
  constexpr int w = 1920, h = 1080, width = 320, height = 200;
  std::string rgb = DecodedRgb(shot);
  if (rgb.size() != std::size_t{width} * height * 3) return {};
  std::vector<std::uint32_t> frame(std::size_t{width} * height);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    frame[i] = std::uint32_t{static_cast<std::uint8_t>(rgb[3 * i])} << 16 |
               std::uint32_t{static_cast<std::uint8_t>(rgb[3 * i + 1])} << 8 |
               static_cast<std::uint8_t>(rgb[3 * i + 2]);
  }
  std::vector<std::uint32_t> screen(std::size_t{w} * h, 0);
  LookPlan plan = PlanLook(look, w, h, width, height);
  FrameScaler scaler;
  std::vector<RowSpan> drawn;
  scaler.Draw(frame.data(), width, height, screen.data(), w, plan.box, drawn, plan.scanline);
  for (const SignImage& sign : DrawSigns(signs, plan.box)) {
    for (int y = 0; y < sign.at.h; ++y) {
      std::copy_n(&sign.pixels[static_cast<std::size_t>(y) * sign.at.w], sign.at.w,
                  &screen[static_cast<std::size_t>(sign.at.y + y) * w + sign.at.x]);
    }
  }
  return screen;
}

// Each look puts the picture where it says on a 1920x1080 screen, full screen and centred:
// sharp 1440x1080, whole 1280x1000, scanlines 1333x1000 with the lower two of each row's five
// lines darker. Ctrl+F11 switches them over a held frame, pixel for pixel as the scaler draws
// it, and F12 under the last still saves the capture's file; the look is remembered, and the next
// start has it; F11 alone still switches full screen.
TEST(LiveLooks, EachLookPutsThePictureWhereItSaysAndF12IsStillTheCapturesFile) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  std::filesystem::path state = home.path / "state" / "quimbarone" / "window";
  std::filesystem::create_directories(state.parent_path());
  std::ofstream(state.parent_path() / "keys-shown") << "";
  std::ofstream(state) << FormatWindowState({100, 100, 1280, 960, true});
  const std::vector<Look> looks{Look::Sharp, Look::Whole, Look::Scanlines};
  const std::vector<Box> boxes{{240, 0, 1440, 1080}, {320, 40, 1280, 1000}, {293, 40, 1333, 1000}};
  std::vector<WindowPicture> screens;
  WindowPicture afterF11;
  DemoRun run = StartDemo({"--seed", "3", "s"}, OnDesktop(desktop, home.path), [&] {
    desktop.WindowWhen([](const auto& g) { return ShownAt(g, 1920, 1080); });
    Wait(milliseconds(1000));
    desktop.Tool({"xdotool", "click", "3"});
    for (std::size_t i = 0; i < looks.size(); ++i) {
      if (i > 0) desktop.Tool({"xdotool", "key", "ctrl+F11"});
      Wait(milliseconds(500));
      screens.push_back(PictureOf(desktop, home.path, true));
    }
    desktop.Tool({"xdotool", "key", "F12"});
    Wait(milliseconds(300));
    desktop.Tool({"xdotool", "key", "F11"});
    Wait(milliseconds(1000));
    afterF11 = PictureOf(desktop, home.path);
    desktop.Tool({"xdotool", "key", "F11"});
    Wait(milliseconds(1000));
  });
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.errors;
  EXPECT_LT(afterF11.w, 1920) << "F11 without Ctrl left full screen";
  // One held tick under every look.
  std::vector<std::string> shots = Shots(home.path / "Quimbarone");
  ASSERT_EQ(shots.size(), 1u) << run.errors;
  std::filesystem::path shot = home.path / "Quimbarone" / shots[0];
  EXPECT_TRUE(Slurp(shot) == CapturedFrame(TickOf(shots[0])))
      << shots[0] << " is not the capture's file";
  ASSERT_EQ(screens.size(), looks.size());
  for (std::size_t i = 0; i < looks.size(); ++i) {
    std::vector<Sign> signs{{{"Paused"}, SignPlace::Middle}};
    if (i > 0) signs.push_back({{std::string("Look: ") + LookName(looks[i])}});
    std::vector<std::uint32_t> want = ScreenInLook(shot, looks[i], signs);
    ASSERT_EQ(screens[i].w, 1920);
    ASSERT_EQ(want.size(), std::size_t{1920} * 1080);
    int wrong = 0;
    for (int y = 0; y < 1080; ++y) {
      for (int x = 0; x < 1920; ++x) wrong += screens[i].At(x, y) != want[y * 1920 + x];
    }
    EXPECT_EQ(wrong, 0) << LookName(looks[i]) << ": pixels not where the look puts them";
    // The held frame has no black: the picture ends where the black begins.
    const Box& b = boxes[i];
    auto lit = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < 1920 && y < 1080 && screens[i].At(x, y) != 0;
    };
    EXPECT_TRUE(lit(b.x, 300) && lit(b.x + b.w - 1, 300) && !lit(b.x - 1, 300) &&
                !lit(b.x + b.w, 300))
        << LookName(looks[i]) << ": not " << b.w << " wide at " << b.x;
    EXPECT_TRUE(lit(400, b.y) && lit(400, b.y + b.h - 1) && !lit(400, b.y - 1) &&
                !lit(400, b.y + b.h))
        << LookName(looks[i]) << ": not " << b.h << " tall at " << b.y;
  }
  std::optional<WindowState> left = LoadWindowState(state);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->look, Look::Scanlines);

  WindowPicture next;
  StartDemo({"--seed", "3", "s"}, OnDesktop(desktop, home.path), [&] {
    desktop.WindowWhen([](const auto& g) { return ShownAt(g, 1920, 1080); });
    Wait(milliseconds(1000));
    next = PictureOf(desktop, home.path, true);
  });
  ASSERT_EQ(next.w, 1920);
  // The scanlines' box, and a dark line below a bright one in it.
  EXPECT_EQ(next.At(292, 540), 0u);
  EXPECT_NE(next.At(293, 540), 0u);
  EXPECT_EQ(next.At(960, 39), 0u);
  EXPECT_EQ(next.At(960, 40 + 3), (next.At(960, 40) >> 1) & 0x7f7f7fu);
}

// The first start shows the host keys, in full screen as in a window; the next start, whatever
// its options, does not.
TEST(LiveSigns, AFirstStartShowsTheHostKeysAndTheNextDoesNot) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  auto startShows = [&](const std::vector<std::string>& args) {
    WindowPicture picture;
    DemoRun run = StartDemo(args, OnDesktop(desktop, home.path), [&] {
      AwaitWindow(desktop);
      Wait(milliseconds(500));
      picture = PictureOf(desktop, home.path);
    });
    EXPECT_EQ(run.errors, "");
    return ShowsSigns(picture, {{HostKeysHint()}});
  };
  EXPECT_TRUE(startShows({"--fullscreen", "s"}));
  EXPECT_TRUE(std::filesystem::exists(home.path / "state" / "quimbarone" / "keys-shown"));
  EXPECT_FALSE(startShows({"s"}));
}

// On a first start, "Paused", the keys and a saved shot's note come together as three boxes apart
// from one another; the note names the folder too, which user-dirs.dirs named and no one had
// made yet: the first F12 makes it.
TEST(LiveSigns, SignsThatComeTogetherAreBoxesApartAndTheFirstShotMakesTheNamedFolder) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  std::filesystem::create_directories(home.path / "config");
  std::ofstream(home.path / "config" / "user-dirs.dirs")
      << "XDG_PICTURES_DIR=\"$HOME/Missing/Pictures\"\n";
  std::filesystem::path folder = home.path / "Missing" / "Pictures" / "Quimbarone";
  std::vector<std::string> shots;
  WindowPicture picture;
  double taken = 0;  // seconds from the window's start to the picture's end
  DemoRun run = StartDemo({"--seed", "3", "s"}, OnDesktop(desktop, home.path), [&] {
    AwaitWindow(desktop);
    auto start = std::chrono::steady_clock::now();
    desktop.Tool({"xdotool", "key", "Pause"});
    desktop.Tool({"xdotool", "key", "F12"});
    // The note is up for 2 s from its save, the keys for 4 s from the window's start.
    while (shots.empty() && std::chrono::steady_clock::now() < start + milliseconds(1500)) {
      Wait(milliseconds(20));
      shots = Shots(folder);
    }
    Wait(milliseconds(100));
    picture = PictureOf(desktop, home.path);
    taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  ASSERT_EQ(shots.size(), 1u) << run.errors;
  std::vector<Sign> signs{{{"Paused"}, SignPlace::Middle},
                          {HostKeysHint()},
                          {{"Saved " + shots[0], "in ~/Missing/Pictures/Quimbarone"}}};
  EXPECT_TRUE(ShowsSigns(picture, signs)) << "a picture " << taken << " s after the start";
  std::vector<Box> boxes = FramedBoxes(picture);
  ASSERT_EQ(boxes.size(), 3u);
  // Top to bottom: the keys, the note below them, then "Paused" in the middle.
  EXPECT_GT(boxes[1].y, boxes[0].y + boxes[0].h) << "the note below the keys, apart";
  EXPECT_GT(boxes[2].y, boxes[1].y + boxes[1].h) << "the notes above Paused, apart";
}

// Not a first start, so that the keys' sign is not up.
void MarkKeysShown(const std::filesystem::path& home) {
  std::filesystem::create_directories(home / "state" / "quimbarone");
  std::ofstream(home / "state" / "quimbarone" / "keys-shown") << "";
}

const Sign EscAgainToQuit{{"Esc again to quit"}};

// In the fold wipes, which read no keys, one Esc asks "Esc again to quit" on the screen, a lone
// Esc after that sign has gone asks again, and two Escs then end the run as closing the window
// does: status 0, and no contact block.
TEST(LiveQuit, InTheWipesOneEscAsksAndTwoEndTheRun) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  MarkKeysShown(home.path);
  WindowPicture before, asked, goneAgain;
  std::int64_t tick = 0;
  std::optional<double> ended;
  DemoRun run = StartDemo(
      {"--seed", "3", "s"}, OnDesktop(desktop, home.path),
      [&] {
        AwaitWindow(desktop);
        // Early in the wipes (2286 to 2910), where a shot before them says the run is.
        Wait(milliseconds(31000));
        desktop.Tool({"xdotool", "key", "F12"});
        std::vector<std::string> shots;
        for (int i = 0; i < 250 && shots.empty(); ++i) {
          Wait(milliseconds(20));
          shots = Shots(home.path / "Quimbarone");
        }
        std::int64_t then = shots.empty() ? 0 : TickOf(shots[0]);
        // At least until the shot's note has gone by the next picture.
        Wait(std::max(milliseconds(1000), milliseconds((2330 - then) * 1000 / 70)));
        before = PictureOf(desktop, home.path);
        desktop.Tool({"xdotool", "key", "Escape"});
        auto first = std::chrono::steady_clock::now();
        Wait(milliseconds(1200));
        asked = PictureOf(desktop, home.path);
        desktop.Tool({"xdotool", "key", "F12"});
        std::this_thread::sleep_until(first + milliseconds(4000));
        // The sign has gone, and the shot's note too: this Esc is a first one again.
        desktop.Tool({"xdotool", "key", "Escape"});
        Wait(milliseconds(1200));
        goneAgain = PictureOf(desktop, home.path);
        desktop.Tool({"xdotool", "key", "Escape"});
        auto second = std::chrono::steady_clock::now();
        shots = Shots(home.path / "Quimbarone");
        if (shots.size() == 2) tick = TickOf(shots[1]);
        for (int i = 0; i < 250 && !ended; ++i) {
          if (desktop.Tool({"xdotool", "search", "--name", "^Quimbarone$"}).empty()) {
            ended =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - second).count();
          }
          Wait(milliseconds(20));
        }
      },
      true);
  EXPECT_GT(tick - 84, 2286) << "the first Esc came before the wipes";
  EXPECT_LT(tick + 6 * 70, 2910) << "the last Esc came after the wipes";
  EXPECT_FALSE(ShowsSigns(before, {EscAgainToQuit}));
  EXPECT_TRUE(ShowsSigns(asked, {EscAgainToQuit})) << "the sign a second after the first Esc";
  EXPECT_EQ(FramedBoxes(asked).size(), 1u);
  EXPECT_TRUE(ShowsSigns(goneAgain, {EscAgainToQuit})) << "a lone Esc later asks again";
  ASSERT_TRUE(ended.has_value()) << "the second Esc did not close the window";
  EXPECT_LT(*ended, 3.0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "") << "closed, not ended through the contact block";
}

// An Esc that the title takes shows no sign: the demo ends through its contact block as ever.
TEST(LiveQuit, AnEscTheTitleTakesShowsNoSign) {
  VirtualDesktop desktop(1920, 1080, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  MarkKeysShown(home.path);
  WindowPicture after;
  DemoRun run = StartDemo(
      {"--seed", "3", "s"}, OnDesktop(desktop, home.path),
      [&] {
        AwaitWindow(desktop);
        Wait(milliseconds(1000));
        desktop.Tool({"xdotool", "key", "Escape"});
        Wait(milliseconds(1200));
        after = PictureOf(desktop, home.path);
        PressOnTheContactScreen(desktop);
      },
      true);
  ASSERT_FALSE(after.rgb.empty());
  EXPECT_TRUE(FramedBoxes(after).empty()) << "a sign over the contact screen";
  EXPECT_TRUE(LookAt(after, 0, 0, 720, 80).lit) << "the contact block";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 5) << run.out;
}

// 16-bit samples: a WAV file's data chunk, or a raw file whole.
std::vector<std::int16_t> Samples(const std::filesystem::path& path, bool wav) {
  std::string bytes = Slurp(path);
  std::size_t from = 0;
  if (wav) {
    std::size_t data = bytes.find("data");
    if (data == std::string::npos) return {};
    from = data + 8;
  }
  std::vector<std::int16_t> samples((bytes.size() - from) / 2);
  std::memcpy(samples.data(), bytes.data() + from, samples.size() * 2);
  return samples;
}

// Five turns of the wheel down halve what the sound device plays, and the first start played it
// sample for sample as the capture mixes it; a middle-click then silences it. The mix is the
// capture's all along, and the volume is there at the next start.
TEST(LiveMouse, FiveTurnsOfTheWheelDownHalveTheMusicAndAMiddleClickMutesIt) {
  TempDirectory mixed;
  RunProcess({CAPTURE_TOOL, "--quiet", "--seed", "3", "--ticks", "1-1", mixed.path.string()},
             mixed.path);
  std::vector<std::int16_t> mix = Samples(mixed.path / "audio.wav", true);
  VirtualDesktop desktop(1280, 1024, true);
  ASSERT_NE(desktop.Display(), "");
  TempDirectory home;
  Environment environment = OnDesktop(desktop, home.path);
  environment["SDL_AUDIODRIVER"] = "disk";
  environment["SDL_DISKAUDIOFILE"] = (home.path / "played.raw").string();
  DemoRun run = StartDemo({"--seed", "3"}, environment, [&] {
    AwaitWindow(desktop);
    std::string found = desktop.Tool({"xdotool", "search", "--name", "^Quimbarone$"});
    std::string id = found.substr(0, found.find('\n'));
    desktop.Tool({"xdotool", "mousemove", "--window", id, "640", "480"});
    Wait(milliseconds(2500));
    desktop.Tool({"xdotool", "click", "--repeat", "5", "--delay", "30", "5"});
    Wait(milliseconds(2000));
    desktop.Tool({"xdotool", "click", "2"});
    Wait(milliseconds(1000));
  });
  EXPECT_EQ(run.status, 128 + SIGTERM) << run.errors;
  EXPECT_EQ(ReadText(home.path / "state" / "quimbarone" / "volume"),
            "quimbarone volume 1\npercent 50\n");
  std::vector<std::int16_t> played = Samples(home.path / "played.raw", false);
  // The held device plays silence before the music, which may begin with some of its own.
  auto nonzero = [](std::int16_t s) { return s != 0; };
  auto playedFrom = std::find_if(played.begin(), played.end(), nonzero) - played.begin();
  auto mixFrom = std::find_if(mix.begin(), mix.end(), nonzero) - mix.begin();
  ASSERT_LT(playedFrom, static_cast<std::ptrdiff_t>(played.size())) << "nothing was played";
  ASSERT_GE(playedFrom, mixFrom);
  std::span<const std::int16_t> heard(
      played.data() + (playedFrom - mixFrom),
      played.size() - static_cast<std::size_t>(playedFrom - mixFrom));
  ASSERT_LT(heard.size(), mix.size());
  // Full volume up to the first turn, a second at least, exactly; then the gain of each 50 ms
  // that has music.
  std::size_t turned = 0;
  while (turned < heard.size() && heard[turned] == mix[turned]) ++turned;
  EXPECT_GT(turned, std::size_t{14000}) << "full volume changed the music";
  constexpr std::size_t Block = 700;
  std::vector<double> gains;
  std::vector<std::size_t> starts;
  for (std::size_t at = turned; at + Block <= heard.size(); at += Block) {
    double both = 0, alone = 0;
    for (std::size_t k = at; k < at + Block; ++k) {
      both += static_cast<double>(heard[k]) * mix[k];
      alone += static_cast<double>(mix[k]) * mix[k];
    }
    if (alone < Block * 100.0 * 100.0) continue;
    gains.push_back(both / alone);
    starts.push_back(at);
  }
  // Half, held for a second and more, within 1 %.
  auto half = [](double g) { return std::abs(g - 0.5) < 0.005; };
  auto first = std::find_if(gains.begin(), gains.end(), half);
  auto last = std::find_if_not(first, gains.end(), half);
  ASSERT_GT(last - first, 20) << "not half the amplitude for a second";
  std::size_t halfFrom = starts[static_cast<std::size_t>(first - gains.begin())];
  std::size_t halfTo = starts[static_cast<std::size_t>(last - gains.begin()) - 1] + Block;
  EXPECT_NEAR(Rms(heard.subspan(halfFrom, halfTo - halfFrom)) /
                  Rms(std::span<const std::int16_t>(mix).subspan(halfFrom, halfTo - halfFrom)),
              0.5, 0.005);
  // Steps down only, and then nothing but silence for half a second before the end.
  EXPECT_EQ(std::adjacent_find(gains.begin(), gains.end(),
                               [](double a, double b) { return b > a + 0.01; }),
            gains.end())
      << "the volume went up";
  ASSERT_GT(heard.size(), halfTo + 14000);
  EXPECT_TRUE(std::all_of(heard.end() - 7000, heard.end(), [](std::int16_t s) { return s == 0; }))
      << "muted, yet something is heard";
}

}  // namespace
