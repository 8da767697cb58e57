/*
 * Works out dots per inch from the default X screen's width in pixels and millimetres, or gives 0
 * without X, a display or a width.
 */
#include "host/live/x_screen.h"

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

float XScreenDpi() {
#if defined(SDL_VIDEO_DRIVER_X11)
  ::Display* x = XOpenDisplay(nullptr);
  // Without a display there is nothing to close, so this leaves before XCloseDisplay.
  if (!x) return 0;
  int screen = DefaultScreen(x);
  float width = static_cast<float>(DisplayWidth(x, screen));
  float millimetres = static_cast<float>(DisplayWidthMM(x, screen));
  XCloseDisplay(x);
  return millimetres > 0 ? width * 25.4f / millimetres : 0;
#else
  return 0;
#endif
}
