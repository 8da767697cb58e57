/*
 * Holds the state the scenes share and plays SceneTable in order, up to the end screen.
 */
#include "demo/driver.h"

#include <string>

#include "demo/scenes.h"
#include "demo/tables.h"
#include "machine/keyboard.h"
#include "machine/timeline.h"
#include "screen/retrace.h"
#include "setup/end_screen.h"

std::int16_t FrameCounter = 0;
std::int16_t WalkerX = 0;
std::int16_t WalkerY = 0;
int WalkerFrame = 0;

void FrameTick() {
  WaitRetrace();
  // The waiting key is used up even when it isn't Esc.
  if (KeyWaiting() && ReadKey() == 27) EndScreen();
}

void RunDemo() {
  InitTablesAndPalettes();
  for (const Scene& scene : SceneTable) {
    Announce(std::string("scene ") + scene.name);
    scene.play();
  }
  EndScreen();
}
