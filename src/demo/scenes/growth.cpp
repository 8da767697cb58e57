#include "demo/scenes/growth.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "demo/drawing.h"
#include "demo/driver.h"
#include "demo/scenes.h"
#include "machine/keyboard.h"
#include "machine/random.h"

namespace {

constexpr int TriesPerFrame = 6000;

// The credit lines fly in sideways and rest at a column; each keeps its row.
constexpr std::array Credits{
    FlyingText{"Graphics by:", 151, 920, -4, 120, 200, 40},
    FlyingText{"Tamsin Orlbeck", 201, -1000, 4, 110, 277, 80},
    FlyingText{"to be continued...", 351, 1720, -4, 110, 403, 140},
};

// The figure crosses each line once, at walkBase + walkStep * FrameCounter.
struct Walk {
  int from;
  int to;
  int walkBase;
  int walkStep;
  int row;
  Orientation orientation;
};

constexpr std::array Walks{
    Walk{146, 239, 900, -4, 40, Orientation::Mirrored},
    Walk{246, 334, -1020, 4, 80, Orientation::UpsideDown},
    Walk{346, 439, 1700, -4, 140, Orientation::Mirrored},
};

// The ramp 64..98 and the border colour 147 spread to their neighbours.
bool Grown(std::uint8_t colour) { return (colour >= 64 && colour <= 98) || colour == 147; }

}  // namespace

void GrowPixel(int x, int y, Page page) {
  std::uint8_t c = GetPixel(x, y, page);
  if (c == 98) return;
  if (c >= 64 && c <= 97) {
    PutPixel(x, y, static_cast<std::uint8_t>(c + 1), page);
    return;
  }
  if (x == 0 || y == 0 || x == 319 || y == 199) {
    PutPixel(x, y, 64, page);
    return;
  }
  // In this order, and a real is drawn only for a grown neighbour.
  if (Grown(GetPixel(x, y - 1, page)) || (Grown(GetPixel(x, y + 1, page)) && RandomReal() > 0.75) ||
      (Grown(GetPixel(x - 1, y, page)) && RandomReal() > 0.5) ||
      (Grown(GetPixel(x + 1, y, page)) && RandomReal() > 0.5)) {
    PutPixel(x, y, 64, page);
  }
}

void ComposeGrowthFrame() {
  CopyPage(BackPage, WorkPage);
  ++FrameCounter;
  for (int t = 0; t < TriesPerFrame; ++t) {
    int x = Random(320);
    int y = Random(200);
    GrowPixel(x, y, WorkPage);
  }
  // Only the growth carries over; the texts and the figure are drawn afresh each frame.
  CopyPage(WorkPage, BackPage);
  for (const FlyingText& line : Credits) {
    if (FrameCounter < line.from) continue;
    DrawText(line.text, FlyingPosition(line, FrameCounter), line.stay, RampStyle, WorkPage);
  }
  for (const Walk& walk : Walks) {
    if (FrameCounter < walk.from || FrameCounter > walk.to) continue;
    DrawWalker(WorkPage, walk.walkBase + walk.walkStep * FrameCounter, walk.row, walk.orientation,
               0);
  }
  StepWalkerFrame();
}

void PlayGrowth() {
  FrameCounter = 0;
  while (true) {
    ComposeGrowthFrame();
    CopyPage(WorkPage, Screen);
    FrameTick();
    // Only looks; a key counts once the third line has begun to fly in.
    if ((KeyWaiting() && FrameCounter > 350) || FrameCounter > 440) break;
  }
  CopyPage(Screen, BackPage);
}
