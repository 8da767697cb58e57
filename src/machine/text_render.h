#pragma once
#include <cstdint>
#include <span>

#include "machine/display_memory.h"

// The text screen as VGA text mode shows it: 80x25 cells of 9x16 pixels.
constexpr int TextPixelWidth = TextColumns * 9;
constexpr int TextPixelHeight = TextRows * 16;

// The underline cursor blinks every 16 ticks: shown, then hidden.
constexpr std::int64_t CursorBlinkTicks = 16;
constexpr bool CursorShown(std::int64_t tick) { return tick / CursorBlinkTicks % 2 == 0; }

// Light grey on black, with the cursor as CursorShown has it at that tick.
void RenderTextScreen(const TextScreen& text, std::int64_t tick, std::span<std::uint8_t> rgb);

// The 8x16 console font: 256 glyphs of 16 rows, the leftmost pixel in the high bit.
extern const std::span<const std::uint8_t> TextFont;
