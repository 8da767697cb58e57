#include "demo/scenes/settle.h"

#include <array>
#include <cstdint>

#include "demo/drawing.h"
#include "demo/driver.h"
#include "demo/scenes.h"
#include "demo/tables.h"
#include "machine/clock.h"
#include "screen/palette.h"
#include "screen/retrace.h"

namespace {

// Per picture entry: its true component minus the one it shows after the hand-over.
std::array<std::int16_t, 256> PaletteDeltaRed{};
std::array<std::int16_t, 256> PaletteDeltaGreen{};
std::array<std::int16_t, 256> PaletteDeltaBlue{};

}  // namespace

void SettleWindow() {
  for (int x = WindowLeft; x <= WindowRight; ++x) {
    for (int y = WindowTop; y <= WindowBottom; ++y) {
      int v = GetPixel(x, y, BackPage);
      if (v < 40) v = v + 1;
      if (v > 40) v = v - 1;
      PutPixel(x, y, Byte(v), BackPage);
      PutPixel(x, y, Byte(ShadeTable[PicturePixel(x - WindowLeft, y - WindowTop)] + v), WorkPage);
    }
  }
}

void PlaySettle() {
  // The background behind the relief settles one step a frame towards 40; BackPage keeps the
  // step for the next frame. The figure turns about and walks into the bar.
  for (int frame = 0; frame <= 20; ++frame) {
    FrameCounter = static_cast<std::int16_t>(frame);
    CopyPage(BackPage, WorkPage);
    SettleWindow();
    FrameTick();
    DrawWalker(WorkPage, WalkerX, WalkerY, Orientation::Mirrored, 42);
    StepWalkerFrame();
    WalkerX = static_cast<std::int16_t>(WalkerX - 3);
    CopyPage(WorkPage, Screen);
  }

  // Each picture entry takes the colour its relief showed over a background of 40, so the
  // switch to the picture's own colours is not seen there.
  for (int i = 105; i <= 255; ++i) {
    std::uint8_t r, g, b;
    GetPaletteEntry(Byte(ShadeTable[i] + 40), r, g, b);
    SetPaletteEntry(Byte(i), r, g, b);
    PaletteDeltaRed[i] = static_cast<std::int16_t>(PictureRed(i) - r);
    PaletteDeltaGreen[i] = static_cast<std::int16_t>(PictureGreen(i) - g);
    PaletteDeltaBlue[i] = static_cast<std::int16_t>(PictureBlue(i) - b);
  }

  for (int x = WindowLeft; x <= WindowRight; ++x) {
    for (int y = WindowTop; y <= WindowBottom; ++y) {
      std::uint8_t p = PicturePixel(x - WindowLeft, y - WindowTop);
      PutPixel(x, y, p > 0 ? p : 105, WorkPage);
    }
  }
  CopyPage(WorkPage, Screen);

  for (int k = 63; k >= 0; --k) {
    for (int i = 105; i <= 255; ++i) {
      SetPaletteEntry(Byte(i), Byte(PictureRed(i) - PaletteDeltaRed[i] * k / 63),
                      Byte(PictureGreen(i) - PaletteDeltaGreen[i] * k / 63),
                      Byte(PictureBlue(i) - PaletteDeltaBlue[i] * k / 63));
    }
    Pause(5);
    FrameTick();
  }

  // On through grey to the negative, the background to black. Keys wait here unread.
  std::uint8_t r0, g0, b0;
  GetPaletteEntry(0, r0, g0, b0);
  for (int k = 0; k <= 63; ++k) {
    SetPaletteEntry(0, Byte((63 - k) * r0 / 63), Byte((63 - k) * g0 / 63),
                    Byte((63 - k) * b0 / 63));
    for (int i = 105; i <= 255; ++i) {
      SetPaletteEntry(Byte(i), Byte(NegativeComponent(PictureRed(i), k)),
                      Byte(NegativeComponent(PictureGreen(i), k)),
                      Byte(NegativeComponent(PictureBlue(i), k)));
    }
    WaitRetrace();
    Pause(75 - k);
  }
}
