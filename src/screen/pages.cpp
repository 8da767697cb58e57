#include "screen/pages.h"

#include <cstring>

#include "machine/clock.h"
#include "machine/display.h"
#include "machine/heap.h"
#include "machine/random.h"
#include "machine/run_record.h"

Page Screen = nullptr;
Page WorkPage = nullptr;
Page BackPage = nullptr;
Page KeepPage = nullptr;
std::array<std::uint16_t, 200> RowOffsetTable{};

void InitScreenLayer() {
  for (int y = 0; y < 200; ++y) RowOffsetTable[y] = static_cast<std::uint16_t>(y * 320);
  // There is no break-key check to switch off: no key ends the demo by itself, and the host's
  // Ctrl+C is a signal, which ends the program through its exit path.
  SeedRandom(RunSeed());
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
