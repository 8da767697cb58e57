#include "demo/scenes/sweep.h"

#include <cmath>
#include <cstdint>

#include "demo/drawing.h"
#include "demo/driver.h"
#include "demo/scenes.h"
#include "machine/clock.h"
#include "machine/random.h"
#include "screen/keys.h"
#include "screen/palette.h"

namespace {

void DrawPictureColumn(int x, int atX, int dy) {
  for (int y = WindowTop; y <= WindowBottom; ++y) {
    PutPixel(atX, y + dy, PicturePixel(x - WindowLeft, y - WindowTop), WorkPage);
  }
}

}  // namespace

int WaveDy(int v) {
  if (v < 1) return 0;
  return static_cast<int>(v * std::sin(v / 5.0) / 20);
}

void DrawSweepColumns() {
  for (int x = WindowLeft; x <= WindowRight; ++x) {
    int v = x + 224 - 4 * FrameCounter;
    int dy = WaveDy(v);
    if (FrameCounter > 56) {
      DrawPictureColumn(x, x, dy);
    } else if (v < 320) {
      DrawPictureColumn(x, v, dy);
    }
  }
}

void PlaySweep() {
  WalkerX = 320;
  WalkerY = 40;
  FrameCounter = -5;

  // Each column rides in from the right on a wave that is higher the further right it is; from
  // frame 57 the columns stay home and the wave runs on through them and dies out.
  do {
    ++FrameCounter;
    CopyPage(KeepPage, WorkPage);
    DrawSweepColumns();
    DrawWalker(WorkPage, WalkerX, WalkerY, Orientation::AsStored, 42);
    StepWalkerFrame();
    WalkerX = static_cast<std::int16_t>(WalkerX - 4);
    CopyPage(WorkPage, Screen);
    FrameTick();
  } while (FrameCounter <= 125);

  for (int i = 0; i <= 34; ++i) {
    SetPaletteEntry(static_cast<std::uint8_t>(64 + i), static_cast<std::uint8_t>(23 + i),
                    static_cast<std::uint8_t>(i / 5), static_cast<std::uint8_t>(i / 5));
  }

  // Seeds for the red growth: single dots, only on the darker colours.
  int n = 10 + Random(10);
  for (int t = 0; t <= n; ++t) {
    int x = Random(320);
    int y = Random(200);
    if (GetPixel(x, y, Screen) < 64) PutPixel(x, y, PictureFrameColour, Screen);
  }
  CopyPage(Screen, BackPage);
  FlushKeys();
  Pause(1000);
}
