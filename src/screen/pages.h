#pragma once
#include <array>
#include <cstdint>

// A page: 320 x 200 colour indices, row-major without gaps. The Screen is laid out the same.
using Page = std::uint8_t*;
constexpr int PageBytes = 64000;

extern Page Screen;
extern Page WorkPage;
extern Page BackPage;
extern Page KeepPage;

// Every pixel address is RowOffsetTable[y] + x. An x outside 0..319 reaches into the
// neighbouring row; nothing is checked.
extern std::array<std::uint16_t, 200> RowOffsetTable;

void InitScreenLayer();
void SetGraphicsMode();
void SetTextMode();

void AllocateWorkPage();
void AllocateBackPage();
void AllocateKeepPage();

void ClearPage(std::uint8_t colour, Page page);
void CopyPage(Page source, Page destination);
// Moves count bytes between two page offsets as if through a copy aside: they may overlap.
void MoveBytes(Page source, int sourceOffset, Page destination, int destinationOffset, int count);

inline void PutPixel(int x, int y, std::uint8_t colour, Page page) {
  page[RowOffsetTable[y] + x] = colour;
}

inline std::uint8_t GetPixel(int x, int y, Page page) { return page[RowOffsetTable[y] + x]; }
