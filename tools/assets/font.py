"""Builds assets/font.rle: the shaded bitmap font of the demo's texts.

The letters come from DejaVu Sans Condensed Bold, drawn large, squeezed sideways to fit the
demo's narrow pen advances and sampled down to the 16 x 27 cell. The strokes are then shaded as a
bevel lit from the upper left: stroke value 1 on the lit edge, 4 on the shadowed edge, 2 and 3 on
the face. The demo adds one to every stroke value and draws an outline of value 1 around them.
"""

import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import rle

FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
CHARS = ("abcdefghijklmnopqrstuvwxyz" "ABCDEFGHIJKLMNOPQRSTUVWXYZ" "0123456789" ".,:;?!")

OVERSAMPLE = 8
EM = 24.6             # pixels per em: capitals 18 rows tall
BASELINE = 20         # first row below the capitals
SQUEEZE = 0.62        # sideways scale of every glyph
COVERAGE = 0.42       # share of a pixel the outline font must cover to ink it
FIRST_COL, LAST_COL = 1, 14   # ink stays clear of the cell edges so the outline fits
# Glyphs whose weight sits on one side, moved so the gaps to their neighbours look even.
NUDGE = {"r": 1}


def advance(ch):
    """Pen advance and the shift before drawing, as the demo's text routine moves the pen."""
    if ch == "i":
        return 8, 2
    if ch in "MW":
        return 18, 0
    if ch in "mw":
        return 15, 0
    if ch.isupper():
        return 13, 0
    return 10, 0


def widest_ink(ch):
    """Ink columns allowed for a glyph: with its outline it fills its pen advance."""
    width, _ = advance(ch)
    return min(width - 2, LAST_COL - FIRST_COL + 1)


def coverage(font, ch):
    """Ink coverage (0..1) of ch, one row per cell row, squeezed to fit its pen advance."""
    size = int(EM * OVERSAMPLE)
    ascent, _ = font.getmetrics()
    canvas = Image.new("L", (3 * size, rle.GLYPH_H * OVERSAMPLE), 0)
    top = BASELINE * OVERSAMPLE - ascent
    ImageDraw.Draw(canvas).text((size, top), ch, font=font, fill=255)
    ink = np.asarray(canvas, dtype=np.float64) / 255.0
    cols = np.nonzero(ink.max(axis=0) > 0)[0]
    left, right = cols[0], cols[-1] + 1
    natural = (right - left) / OVERSAMPLE
    scale = min(SQUEEZE, widest_ink(ch) / natural)
    width = max(1, int(np.ceil(natural * scale)))
    strip = Image.fromarray((ink[:, left:right] * 255).astype(np.uint8))
    small = strip.resize((width, rle.GLYPH_H), Image.BOX)
    return np.asarray(small, dtype=np.float64) / 255.0


def place(ch, cov):
    """Puts the squeezed glyph into its cell, centred on the space its pen advance gives it."""
    width, shift = advance(ch)
    mask = cov >= COVERAGE
    cols = np.nonzero(mask.any(axis=0))[0]
    mask = mask[:, cols[0]:cols[-1] + 1]
    ink_w = mask.shape[1]
    left = -shift + (width - ink_w) // 2 + NUDGE.get(ch, 0)
    left = max(FIRST_COL, min(left, LAST_COL + 1 - ink_w))
    cell = np.zeros((rle.GLYPH_H, rle.GLYPH_W), dtype=bool)
    cell[:, left:left + ink_w] = mask
    return cell


def bevel(mask):
    """Stroke values 1..4 of a bevel lit from the upper left.

    An edge pixel is lit when more of its open sides face up or left than down or right, and in
    shadow when more face down or right. The face inside is split the same way by looking one
    pixel further out, which gives wide strokes a softer second step.
    """
    empty = ~np.pad(mask, 2)

    def open_at(dy, dx):
        h, w = mask.shape
        return empty[2 + dy:2 + dy + h, 2 + dx:2 + dx + w].astype(np.int32)

    near = (2 * (open_at(-1, 0) + open_at(0, -1)) + open_at(-1, -1)
            - 2 * (open_at(1, 0) + open_at(0, 1)) - open_at(1, 1))
    edge = (open_at(-1, 0) | open_at(0, -1) | open_at(1, 0) | open_at(0, 1)) > 0
    far = (open_at(-2, 0) + open_at(0, -2) + open_at(-1, -1)
           - open_at(2, 0) - open_at(0, 2) - open_at(1, 1))
    values = np.where(edge, np.where(near > 0, 1, np.where(near < 0, 4, 2)),
                      np.where(far >= 0, 2, 3))
    return np.where(mask, values, 0).astype(np.uint8)


def glyphs():
    font = ImageFont.truetype(FONT_FILE, int(EM * OVERSAMPLE))
    out = []
    for ch in CHARS:
        out.append(bevel(place(ch, coverage(font, ch))))
    return out


def main(outdir):
    stream = rle.encode_font(glyphs())
    if rle.font_advance(stream) > rle.GLYPH_SLOTS * rle.GLYPH_SIZE:
        raise SystemExit("font stream runs past the glyph buffer")
    rle.write(f"{outdir}/font.rle", stream)


if __name__ == "__main__":
    main(sys.argv[1])
