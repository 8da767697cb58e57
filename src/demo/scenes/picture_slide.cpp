#include "demo/scenes/picture_slide.h"

#include "demo/drawing.h"
#include "demo/driver.h"
#include "demo/scenes.h"
#include "demo/scenes/fire_title.h"
#include "demo/tables.h"
#include "machine/clock.h"
#include "screen/pages.h"
#include "setup/assets.h"

namespace {

// The picture pixel shown at window position (x, y).
std::uint8_t PlacedPixel(int x, int y, Placing placing) {
  if (placing == Placing::UpsideDown) return PicturePixel(x - WindowLeft, WindowBottom - y);
  return PicturePixel(x - WindowLeft, y - WindowTop);
}

void FramePicture() {
  for (int px = 0; px < PictureWidth; ++px) {
    Picture[px] = PictureFrameColour;
    Picture[px + PictureWidth * (PictureHeight - 1)] = PictureFrameColour;
  }
  for (int py = 0; py < PictureHeight; ++py) {
    Picture[PictureWidth * py] = PictureFrameColour;
    Picture[PictureWidth - 1 + PictureWidth * py] = PictureFrameColour;
  }
}

// One slide frame over the frozen background, the figure walking and the pause growing with
// the frame number, so the picture slows down towards the bar.
void ShowSlideFrame(Placing placing, Orientation facing, int step) {
  int offset = SlideOffset(FrameCounter);
  CopyPage(BackPage, WorkPage);
  DrawRelief(FrameCounter < 18 ? 0 : offset, placing);
  DrawWalker(WorkPage, WalkerX, 120, facing, 42);
  StepWalkerFrame();
  WalkerX = static_cast<std::int16_t>(WalkerX + step);
  Pause(FrameCounter / 2);
  CopyPage(WorkPage, Screen);
  FrameTick();
}

}  // namespace

void DrawRelief(int offset, Placing placing) {
  for (int x = WindowLeft; x <= WindowRight; ++x) {
    if (x - offset <= 41) continue;
    for (int y = WindowTop; y <= WindowBottom; ++y) {
      PutPixel(x - offset, y,
               static_cast<std::uint8_t>(GetPixel(x - offset, y, BackPage) +
                                         ShadeTable[PlacedPixel(x, y, placing)]),
               WorkPage);
    }
  }
}

void PlayPictureSlide() {
  // The fire freezes in one frame that keeps only the bar, the banner window and one name.
  BuildShadeTable();
  CopyPage(WorkPage, BackPage);
  DrawSideBar(BackPage);
  DrawBannerOver(WorkPage, BackPage);
  ReleaseBanner();
  DrawText("Loppa Strindel", 110, 160, SubtractStyle, BackPage);
  FramePicture();
  CopyPage(BackPage, WorkPage);
  CopyPage(WorkPage, Screen);
  SetPicturePalette();

  // The relief rises out of the fire one step a frame: the darkest parts settle first.
  for (int frame = 0; frame <= 30; ++frame) {
    FrameCounter = static_cast<std::int16_t>(frame);
    for (int x = WindowLeft; x <= WindowRight; ++x) {
      for (int y = WindowTop; y <= WindowBottom; ++y) {
        if (ShadeTable[PlacedPixel(x, y, Placing::UpsideDown)] > FrameCounter) {
          PutPixel(x, y, static_cast<std::uint8_t>(GetPixel(x, y, Screen) + 1), WorkPage);
        }
      }
    }
    FrameTick();
    CopyPage(WorkPage, Screen);
  }

  WalkerX = 320;
  WalkerY = 120;
  WalkerFrame = 0;
  for (int frame = 0; frame <= 100; ++frame) {
    FrameCounter = static_cast<std::int16_t>(frame);
    ShowSlideFrame(Placing::UpsideDown, Orientation::Mirrored, -3);
  }

  // Back out of the bar, upright now, with the figure walking out of it too.
  WalkerX = -170;
  for (int frame = 100; frame >= 18; --frame) {
    FrameCounter = static_cast<std::int16_t>(frame);
    ShowSlideFrame(Placing::Upright, Orientation::AsStored, 3);
  }
}
