#include "host/live/window_show.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

void ShowWithoutWaiting(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    ::Display* display = info.info.x11.display;
    ::Window id = info.info.x11.window;
    XMapRaised(display, id);
    XSync(display, False);
    // Mapped already where no window manager takes the request: SDL's show then waits for
    // nothing, and gives the window the keyboard as no window manager will.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, id, &attributes) != 0 && attributes.map_state != IsUnmapped) {
      SDL_ShowWindow(window);
    }
    return;
  }
#endif
  SDL_ShowWindow(window);
}
