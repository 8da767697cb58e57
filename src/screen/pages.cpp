#include "screen/pages.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/heap.h"
#include "platform/random.h"

Page Screen = nullptr;
Page WorkPage = nullptr;
Page BackPage = nullptr;
Page KeepPage = nullptr;
std::array<std::uint16_t, 200> RowOffsetTable{};

void InitScreenLayer() {
  for (int y = 0; y < 200; ++y) RowOffsetTable[y] = static_cast<std::uint16_t>(y * 320);
  // The break key is the platform's: Ctrl+C ends the program through its exit path.
  SeedRandom(CurrentBackend().Seed());
  Screen = DisplayScreen();
  WorkPage = BackPage = KeepPage = nullptr;
}

void SetGraphicsMode() { DisplayGraphicsMode(); }
void SetTextMode() { DisplayTextMode(); }

void AllocateWorkPage() { WorkPage = HeapAllocate(PageBytes, "WorkPage"); }
void AllocateBackPage() { BackPage = HeapAllocate(PageBytes, "BackPage"); }
void AllocateKeepPage() { KeepPage = HeapAllocate(PageBytes, "KeepPage"); }

void ClearPage(std::uint8_t colour, Page page) { std::memset(page, colour, PageBytes); }

void CopyPage(Page source, Page destination) {
  if (destination == Screen) AwaitScreenCopy();
  std::memcpy(destination, source, PageBytes);
}

void MoveBytes(Page source, int sourceOffset, Page destination, int destinationOffset, int count) {
  std::memmove(destination + destinationOffset, source + sourceOffset, count);
}
