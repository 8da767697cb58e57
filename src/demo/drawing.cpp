/*
 * Draws text and the walking figure pixel by pixel onto a page, and moves the figure's frame on.
 * DrawText looks up each character through GlyphNumber and blends its glyph by style. DrawWalker
 * reads the shared WalkerFrame, which the two step functions keep within 0..35.
 */
#include "demo/drawing.h"

#include "demo/driver.h"
#include "machine/random.h"
#include "setup/assets.h"

int GlyphNumber(char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 1;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 27;
  if (c >= '0' && c <= '9') return c - '0' + 53;
  switch (c) {
    case '.': return 63;
    case ',': return 64;
    case ':': return 65;
    case ';': return 66;
    case '?': return 67;
    case '!': return 68;
    default: return 0;
  }
}

void DrawText(std::string_view text, int x, int y, TextStyle style, Page page) {
  int pen = x;
  for (char c : text) {
    // An i starts 2 pixels further right and then advances 6, so it takes 8 in all.
    if (c == 'i') pen += 2;
    int number = GlyphNumber(c);
    if (number != 0) {
      const std::uint8_t* glyph = Glyph(number);
      for (int j = 0; j < 16; ++j) {
        int px = pen + j;
        if (px < 0 || px > 319) continue;
        for (int k = 0; k < 27; ++k) {
          int py = y + k;
          if (py < 0 || py > 199) continue;
          // Glyphs are stored column by column, 27 bytes each; value 0 leaves the page as it is.
          std::uint8_t v = glyph[k + 27 * j];
          if (v == 0) continue;
          std::uint8_t colour;
          if (style[0] == 0) {
            colour = static_cast<std::uint8_t>(GetPixel(px, py, page) + 2 * v);
          } else if (style[0] == 1) {
            colour = static_cast<std::uint8_t>(GetPixel(px, py, page) - 4 * v);
          } else {
            colour = style[v - 1];
          }
          PutPixel(px, py, colour, page);
        }
      }
    }
    int advance = 10;
    if (c == 'i') advance -= 4;
    if (c >= 'A' && c <= 'Z') advance += 3;
    if (c == 'M' || c == 'W' || c == 'm' || c == 'w') advance += 5;
    pen += advance;
  }
}

void DrawWalker(Page page, int x0, int y0, Orientation orientation, int leftLimit) {
  const std::uint8_t* frame = WalkerFrames + WalkerFrame * WalkerFrameBytes;
  for (int r = 0; r < 28; ++r) {
    for (int c = 0; c < 20; ++c) {
      int x = x0 + c;
      // Only columns are clipped; the caller must keep y0 within 0..172 so that all 28 rows fit
      // the page.
      if (x < leftLimit || x > 319) continue;
      std::uint8_t p = 0;
      switch (orientation) {
        case Orientation::AsStored: p = frame[c + 20 * r]; break;
        case Orientation::Mirrored: p = frame[(19 - c) + 20 * r]; break;
        case Orientation::UpsideDown: p = frame[c + 20 * (27 - r)]; break;
      }
      if (p != 101) PutPixel(x, y0 + r, p, page);
    }
  }
}

void StepWalkerFrame() {
  WalkerFrame += 1 + Random(2);
  // A step of two from 35 gives 37, so the test cannot be for equality with 36.
  if (WalkerFrame >= 36) WalkerFrame = 0;
}

void NextWalkerFrame() {
  WalkerFrame += 1;
  if (WalkerFrame == 36) WalkerFrame = 0;
}
