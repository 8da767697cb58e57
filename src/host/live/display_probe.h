#pragma once
#include <string>

#include "os/self_check.h"

// Whether a real display can be had: empty when it can, else why not, naming the display. SDL
// falls back to a driver that shows nothing; that counts only when SDL_VIDEODRIVER asks for it.
// Leaves SDL's video started when it succeeds.
std::string ProbeDisplay();

// Whether the window's renderer would draw on a graphics card. Asking SDL for a renderer loads
// the software GL driver where there is no card, and that stays in the process for good, so
// where the system leaves doubt the question goes to a short-lived process of its own.
class RendererProbe {
 public:
  // Starts finding out, on the video driver ProbeDisplay started.
  void Start();
  // Waits for the answer.
  bool OnCard();

 private:
  SelfCheck check_;
  bool known_ = false;
  bool onCard_ = false;
};

// In the probe's own process (it runs this program again): answers with the exit status and
// ends the process. Elsewhere returns at once.
void AnswerRendererProbeIfAsked();
