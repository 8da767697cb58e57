#pragma once
#include <SDL.h>

// Asks for the window to be shown. On X11 it returns at once: SDL's own show waits there until
// the window manager has mapped the window, for ever if it never does, where this leaves the
// window's thread taking events, and SDL_WINDOW_SHOWN comes with the map. Elsewhere it is
// SDL's own show.
void ShowWithoutWaiting(SDL_Window* window);
