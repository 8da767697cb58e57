#include "host/live/display_probe.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/live/x_screen.h"
#include "os/console.h"

namespace {

constexpr const char* ProbeVariable = "QUIMBARONE_RENDERER_PROBE";

bool ShowsNothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// Whether SDL_VIDEODRIVER's list of drivers, as SDL reads it, names this one.
bool Names(std::string_view drivers, std::string_view driver) {
  while (!drivers.empty()) {
    std::string_view name = drivers.substr(0, drivers.find(','));
    drivers.remove_prefix(std::min(drivers.size(), name.size() + 1));
    if (name.size() == driver.size() &&
        std::equal(name.begin(), name.end(), driver.begin(), [](unsigned char a, unsigned char b) {
          return std::tolower(a) == std::tolower(b);
        })) {
      return true;
    }
  }
  return false;
}

// Which display was tried, for the message when none opens: the ones the asked drivers use, or
// by default the X display, and the Wayland one where it is set.
std::string NoDisplay(std::string_view asked) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool waylandSet = wayland && *wayland;
  bool tryWayland = asked.empty() ? waylandSet : Names(asked, "wayland");
  bool tryX11 = asked.empty() || Names(asked, "x11") || !tryWayland;
  std::string why;
  if (tryX11) {
    why = x11 && *x11 ? std::string("display \"") + x11 + "\" does not open" : "DISPLAY is not set";
  }
  if (tryWayland) {
    if (!why.empty()) why += ", and ";
    why += waylandSet ? std::string("Wayland display \"") + wayland + "\" does not open"
                      : "WAYLAND_DISPLAY is not set";
  }
  return why;
}

// A renderer that draws with the CPU while pretending to be a card (Mesa's llvmpipe and kin).
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  std::string_view name = info.name ? info.name : "";
  if (name.rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned glRenderer = 0x1F01;
  const unsigned char* device = getString(glRenderer);
  if (!device) return false;
  std::string_view text(reinterpret_cast<const char*>(device));
  return text.find("llvmpipe") != text.npos || text.find("softpipe") != text.npos ||
         text.find("Software") != text.npos || text.find("GDI Generic") != text.npos;
}

}  // namespace

std::string ProbeDisplay() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  bool chosen = asked && *asked;
  // The program has its own handlers for the signals that end it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The demo reads keys, never composed text: an empty compose table spares parsing the
  // locale's, a quarter of the start-up.
  SDL_setenv("XCOMPOSEFILE", "/dev/null", 0);
  int failed = 0;
  {
    // The display libraries tell stderr about each display they could not reach.
    QuietStderr quiet;
    failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (failed != 0) return NoDisplay(chosen ? asked : "") + " (" + SDL_GetError() + ")";
  if (!chosen && ShowsNothing(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return NoDisplay("");
  }
  return {};
}

double DisplayScale(int display) {
  constexpr float unscaled = 96;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) == "wayland") return 1;
  float dpi = 0;
  // X servers whose monitors tell no size, as virtual ones, still have the screen's.
  if (SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) != 0) {
    dpi = std::string_view(driver) == "x11" ? XScreenDpi() : 0;
  }
  // In the quarter steps that desktops scale by: an X server's 100 DPI is no scale at all.
  double scale = std::round(dpi / unscaled * 4) / 4;
  return scale > 1 ? scale : 1;
}

void RendererProbe::Start() {
  known_ = true;
  onCard_ = false;
  if (ShowsNothing(SDL_GetCurrentVideoDriver())) return;
  // The user's own choice of renderer stands.
  if (const char* named = std::getenv("SDL_RENDER_DRIVER"); named && *named) {
    onCard_ = std::string_view(named) != "software";
    return;
  }
  switch (FindRenderDevice()) {
    case RenderDevice::None:  // no card, no question: the software GL driver is all there is
      return;
    case RenderDevice::Card: onCard_ = true; return;
    case RenderDevice::Unsure: break;
  }
  known_ = !check_.Start({std::string(ProbeVariable) + "=1",
                          std::string("SDL_VIDEODRIVER=") + SDL_GetCurrentVideoDriver()});
}

bool RendererProbe::AwaitOnCard() {
  if (!known_) {
    // A probe takes a fraction of a second; one that hangs counts as no card.
    onCard_ = check_.Answer(std::chrono::seconds(10)) == 0;
    known_ = true;
  }
  return onCard_;
}

void AnswerRendererProbeIfAsked() {
  if (!std::getenv(ProbeVariable)) return;
  int status = 1;
  if (SDL_Init(SDL_INIT_VIDEO) == 0) {
    // GL's renderer names what draws it, where the system's own may not: wine's Direct3D
    // calls itself a card on any GL, and Mesa's llvmpipe is one.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (renderer && !DrawsInSoftware(renderer)) status = 0;
  }
  // No tidying up: the process ends here, and the GL driver's teardown is slow.
  std::fflush(nullptr);
  std::_Exit(status);
}
