#pragma once
#include <string>

#include "os/self_check.h"

// Whether a real display can be had: empty when it can, else why not, naming the display. SDL
// falls back to a driver that shows nothing; that counts only when SDL_VIDEODRIVER asks for it.
// Leaves SDL's video started when it succeeds.
std::string ProbeDisplay();

// The desktop's scale factor on that display, for the window's first size: its DPI over 96
// (Windows' 100 %; on X the monitor's, else the X screen's) to the nearest quarter, at least 1;
// 1 where it cannot be told or where the window's sizes are the desktop's points rather than
// pixels (Wayland's compositor scales the window itself).
double DisplayScale(int display);

// Whether the window's renderer would draw on a graphics card. Asking SDL for a renderer loads
// the software GL driver where there is no card, and that stays in the process for good, so
// where the system leaves doubt the question goes to a short-lived process of its own.
class RendererProbe {
 public:
  // Starts finding out, on the video driver ProbeDisplay started.
  void Start();
  // Waits for the answer, if it is not known yet, and gives it.
  bool AwaitOnCard();

 private:
  SelfCheck check_;
  bool known_ = false;
  bool onCard_ = false;
};

// In the probe's own process (it runs this program again): answers with the exit status and
// ends the process. Elsewhere returns at once.
void AnswerRendererProbeIfAsked();
