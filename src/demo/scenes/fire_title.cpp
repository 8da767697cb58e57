#include "demo/scenes/fire_title.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "demo/drawing.h"
#include "demo/driver.h"
#include "demo/scenes.h"
#include "machine/keyboard.h"
#include "machine/random.h"
#include "screen/draw.h"
#include "setup/assets.h"

namespace {

// The title lines fly up 4 rows a frame from below the page and stop at their rest rows, which
// the flying row meets exactly at restFrom; each keeps its column.
constexpr std::array TitleText{
    FlyingText{"Q u i m b a r o n e", 96, 600, -4, 8, 148, 80},
    FlyingText{"featuring", 116, 680, -4, 48, 158, 130},
    FlyingText{"Ansel Murrowk", 146, 800, -4, 96, 176, 110},
    FlyingText{"and", 206, 1040, -4, 128, 228, 160},
    FlyingText{"Loppa Strindel", 226, 1120, -4, 160, 240, 110},
};

}  // namespace

void DrawSideBar(Page page) {
  for (int i = 0; i <= 20; ++i) DrawLine(i, 0, i, 199, static_cast<std::uint8_t>(32 + i), page);
  for (int i = 0; i <= 20; ++i) {
    DrawLine(41 - i, 0, 41 - i, 199, static_cast<std::uint8_t>(32 + i), page);
  }
}

void DrawBannerOver(Page source, Page target) {
  for (int c = 0; c < 30; ++c) {
    for (int r = 0; r < 192; ++r) {
      std::uint8_t b = Banner[192 * c + r];
      if (b == 0) continue;
      PutPixel(6 + c, 195 - r, static_cast<std::uint8_t>(GetPixel(6 + c, 195 - r, source) - b),
               target);
    }
  }
}

void RaiseFireRows(Page page, int sway) {
  for (int y = 196; y <= 199; ++y) {
    for (int x = 0; x <= 319; ++x) {
      // Columns -1 and 320 read the neighbouring rows' end bytes, on purpose.
      int sum = GetPixel(x + sway, y - 1, page) + GetPixel(x + 1, y - 1, page) +
                GetPixel(x, y - 1, page) + GetPixel(x - 1, y - 1, page);
      // trunc(sum / 4 + u / 2) - 2 with u in [0, 1): only a remainder of 3 can round up.
      double u = RandomReal();
      int v = sum / 4 - 2;
      if (sum % 4 == 3 && u >= 0.5) v += 1;
      if (v < 10) v = 58;
      if (v > 58) v = 10;
      PutPixel(x, y, static_cast<std::uint8_t>(v + Random(6)), page);
    }
  }
}

void ComposeFireFrame() {
  ++FrameCounter;
  int sway = static_cast<int>(25 * std::sin(FrameCounter / 50.0));
  // Up three rows and sideways: the source always lies ahead of the destination.
  MoveBytes(WorkPage, 960 + sway, WorkPage, 0, 62720);
  RaiseFireRows(WorkPage, sway);
  CopyPage(WorkPage, BackPage);
  DrawSideBar(BackPage);
  DrawBannerOver(WorkPage, BackPage);
  if (FrameCounter >= 251) CopyPage(BackPage, KeepPage);
  for (const FlyingText& line : TitleText) {
    if (FrameCounter < line.from) continue;
    DrawText(line.text, line.stay, FlyingPosition(line, FrameCounter), SubtractStyle, BackPage);
  }
  if (FrameCounter >= 176) {
    DrawWalker(BackPage, WalkerX, 160, Orientation::Mirrored, 42);
    StepWalkerFrame();
    WalkerX -= 4;
    if (WalkerX <= 0) WalkerX = 320;
  }
}

void PlayFireTitle() {
  ClearPage(44, WorkPage);
  ClearPage(48, Screen);
  FrameCounter = static_cast<std::int16_t>(-250 - Random(25));
  WalkerX = 320;
  WalkerY = 160;
  WalkerFrame = 0;

  while (true) {
    ComposeFireFrame();
    FrameTick();
    // The opening shows only the banner window, with the fire building up behind it.
    if (FrameCounter <= -150) {
      DrawBannerOver(WorkPage, Screen);
    } else {
      CopyPage(BackPage, Screen);
    }
    // Only looks: the key stays for the next scene's frames to read.
    if ((KeyWaiting() && FrameCounter > 250) || (FrameCounter >= 300 && WalkerX < 10)) break;
  }
}
