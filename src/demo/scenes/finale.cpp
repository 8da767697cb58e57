#include "demo/scenes/finale.h"

#include <cstdint>

#include "demo/drawing.h"
#include "demo/driver.h"
#include "demo/scenes.h"
#include "machine/clock.h"
#include "screen/draw.h"
#include "screen/pages.h"
#include "setup/assets.h"
#include "setup/end_screen.h"

namespace {

// Rows 0..174; rows 175..199 are never pushed.
constexpr int PushBytes = 56000;

}  // namespace

void ComposeWalkFrame() {
  CopyPage(BackPage, WorkPage);
  // Each row's last pixel lands at the start of the next row; the black strip clears it.
  if (WalkerX > 80) MoveBytes(BackPage, 0, WorkPage, 1, PushBytes);
  FillBlock(0, 0, 4, 199, 0, WorkPage);
  CopyPage(WorkPage, BackPage);
  DrawWalker(WorkPage, WalkerX, 100, Orientation::AsStored, 0);
}

void ComposeZoomFrame() {
  ClearPage(0, WorkPage);
  const std::uint8_t* frame = WalkerFrames + WalkerFrame * WalkerFrameBytes;
  for (int i = 0; i <= 19; ++i) {
    // Only whole block columns: a left edge inside the page ends at 319 at most.
    int bx = 8 * (i + WalkerX);
    if (bx < 0 || bx >= 320) continue;
    for (int j = 0; j <= 27; ++j) {
      std::uint8_t p = frame[(19 - i) + 20 * j];
      if (p != 101) FillBlock(bx, 7 * j, bx + 7, 7 * j + 6, p, WorkPage);
    }
  }
}

void PlayFinale() {
  // No retrace wait and no key test: each copy to the Screen is shown at its own tick.
  for (WalkerX = -20;; ++WalkerX) {
    ComposeWalkFrame();
    CopyPage(WorkPage, Screen);
    NextWalkerFrame();
    if (WalkerX == 320) break;
  }
  Pause(1000);
  for (WalkerX = 40;; --WalkerX) {
    ComposeZoomFrame();
    CopyPage(WorkPage, Screen);
    NextWalkerFrame();
    if (WalkerX == -25) EndScreen();
  }
}
