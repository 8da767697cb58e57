#include "demo/scenes/ripple.h"

#include <array>
#include <cstdint>

#include "demo/driver.h"
#include "demo/scenes.h"
#include "demo/tables.h"
#include "machine/heap.h"
#include "machine/keyboard.h"
#include "machine/random.h"
#include "screen/draw.h"
#include "screen/keys.h"

namespace {

constexpr int FirstColumn = WindowLeft + 1;
constexpr int LastColumn = WindowRight - 1;

std::uint8_t RipplePhase = 0;
std::int16_t RowPhaseOffset = 0;
std::int16_t ColumnPhaseOffset = 0;
// For each inner window column, its vertical offset at each phase: no sine per pixel.
std::array<std::int16_t*, LastColumn - FirstColumn + 1> RippleColumns{};

std::int16_t*& ColumnTable(int c) { return RippleColumns[c - FirstColumn]; }

}  // namespace

std::uint8_t RippledPixel(int x, int y) {
  int a = GetPixel(x, y + 1, Screen);
  int b = GetPixel(x - 1, y, Screen);
  return static_cast<std::uint8_t>((a + b) / 2);
}

void BuildRippleColumns() {
  for (int c = FirstColumn; c <= LastColumn; ++c) {
    ColumnTable(c) = reinterpret_cast<std::int16_t*>(HeapAllocate(512, "RippleColumns"));
    for (int j = 0; j <= 255; ++j) {
      int sum = SineTable[(j + ColumnPhaseOffset) % 256] + CosineTable[j];
      ColumnTable(c)[j] = static_cast<std::int16_t>(RippleColumnOffset(sum, c));
    }
  }
}

void RippleWindow() {
  for (int y = WindowTop + 1; y <= WindowBottom; ++y) {
    int shift =
        RippleRowShift(SineTable[(RipplePhase + RowPhaseOffset) % 256] + SineTable[RipplePhase], y);
    for (int c = FirstColumn; c <= LastColumn; ++c) {
      int d = ColumnTable(c)[RipplePhase];
      PutPixel(c, y, RippledPixel(c + shift, y + d), WorkPage);
    }
  }
}

void PlayRipple() {
  FlushKeys();
  RipplePhase = static_cast<std::uint8_t>(Random(100));
  RowPhaseOffset = static_cast<std::int16_t>(1 + Random(180));
  ColumnPhaseOffset = static_cast<std::int16_t>(1 + Random(180));
  BuildRippleColumns();
  FrameCounter = 0;
  BrightenRamp();

  // Every frame is rebuilt from the one on display, so the wobble and the blur pile up.
  while (true) {
    ++FrameCounter;
    RipplePhase = static_cast<std::uint8_t>(RipplePhase + 2);
    CopyPage(KeepPage, WorkPage);
    RippleWindow();
    DrawFrame(WindowLeft, WindowTop, WindowRight, WindowBottom, 40, WorkPage);
    FrameTick();
    // A key still waiting after FrameTick has read one ends the scene; that frame is not shown.
    if (!KeyWaiting() && FrameCounter <= 250) CopyPage(WorkPage, Screen);
    if (KeyWaiting() || FrameCounter > 250) break;
  }

  FlushKeys();
  CopyPage(Screen, KeepPage);
  SetPicturePalette();
  SetFigureColours();
}
