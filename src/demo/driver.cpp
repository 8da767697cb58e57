#include "demo/driver.h"

#include <array>
#include <string>

#include "demo/scenes.h"
#include "demo/tables.h"
#include "platform/events.h"
#include "platform/keyboard.h"
#include "screen/palette.h"
#include "setup/end_screen.h"

std::int16_t FrameCounter = 0;
std::int16_t WalkerX = 0;
std::int16_t WalkerY = 0;
int WalkerFrame = 0;

namespace {

struct Scene {
  const char* name;
  void (*play)();
};

// The demo, in order.
constexpr std::array SceneTable{
    Scene{"fire-title", PlayFireTitle}, Scene{"picture-slide", PlayPictureSlide},
    Scene{"settle", PlaySettle},        Scene{"ripple", PlayRipple},
    Scene{"sweep", PlaySweep},          Scene{"growth", PlayGrowth},
    Scene{"wipes", PlayWipes},          Scene{"finale", PlayFinale},
};

}  // namespace

void FrameTick() {
  WaitRetrace();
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
