/*
 * Draws the text cells as 3-byte pixels over a cleared buffer, taking the glyph bits from
 * TextFont.
 */
#include "machine/text_render.h"

#include <algorithm>

void RenderTextScreen(const TextScreen& text, std::int64_t tick, std::span<std::uint8_t> rgb) {
  constexpr std::uint8_t ink = 170;
  std::fill(rgb.begin(), rgb.end(), 0);
  bool cursorShown = CursorShown(tick);
  for (int row = 0; row < TextRows; ++row) {
    for (int column = 0; column < TextColumns; ++column) {
      std::uint8_t code = text.cells[row * TextColumns + column];
      bool cursorHere = cursorShown && row == text.cursorRow && column == text.cursorColumn;
      for (int y = 0; y < 16; ++y) {
        std::uint8_t bits = TextFont[code * 16 + y];
        if (cursorHere && y >= 14) bits = 0xff;
        // Row 1, column 2, y 0 starts at pixel 16 * 720 + 18 = 11,538, which is byte 34,614.
        std::uint8_t* out = &rgb[3 * ((row * 16 + y) * TextPixelWidth + column * 9)];
        // The ninth pixel column of a cell stays black, under the cursor too.
        for (int x = 0; x < 8; ++x) {
          if (bits & (0x80 >> x)) out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = ink;
        }
      }
    }
  }
}
