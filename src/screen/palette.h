#pragma once
#include <cstdint>

// Palette entries hold 6-bit components; the display applies them when it shows the Screen.
void SetPaletteEntry(std::uint8_t index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void GetPaletteEntry(std::uint8_t index, std::uint8_t& red, std::uint8_t& green,
                     std::uint8_t& blue);

// Returns at the start of the next vertical retrace.
void WaitRetrace();

// 255 when no key was waiting at the last poll, else the code read by it.
extern std::uint8_t LastKey;
void PollKey();
// Reads and drops waiting keys until a poll gives 255.
void FlushKeys();
