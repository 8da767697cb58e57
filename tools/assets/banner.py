"""Builds assets/banner.rle: the title that stands upright in the fire scene's side bar.

"QUIMBARONE" is set in DejaVu Sans Bold capitals across 192 x 30 pixels, as the stored rows hold
it; the demo turns it a quarter turn so that it reads from the bottom of the bar to the top. The
letters are shaded as a bevel lit from the upper left of the screen (3 lit, 6 face, 9 shadow):
the scene darkens the fire by that much where it shows through them.
"""

import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import rle

FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
TEXT = "QUIMBARONE"
LENGTH, DEPTH = 192, 30    # along the text, across it
CAP_HEIGHT = 24            # pixels across the bar
MARGIN_ALONG = 3           # free pixels before the first and after the last letter
OVERSAMPLE = 8
COVERAGE = 0.5
LIT, FACE, SHADOW = 3, 6, 9


def text_image():
    """The title as ink coverage, LENGTH wide and DEPTH tall, read left to right."""
    probe = ImageFont.truetype(FONT_FILE, 100)
    top, bottom = probe.getbbox("H")[1], probe.getbbox("H")[3]
    size = int(round(100 * CAP_HEIGHT / (bottom - top) * OVERSAMPLE))
    font = ImageFont.truetype(FONT_FILE, size)
    box = font.getbbox(TEXT)
    canvas = Image.new("L", (box[2] + 2 * size, DEPTH * OVERSAMPLE), 0)
    cap_top, cap_bottom = font.getbbox("H")[1], font.getbbox("H")[3]
    y = (DEPTH * OVERSAMPLE - (cap_bottom - cap_top)) // 2 - cap_top
    ImageDraw.Draw(canvas).text((size, y), TEXT, font=font, fill=255)
    ink = np.asarray(canvas)
    cols = np.nonzero(ink.max(axis=0))[0]
    strip = Image.fromarray(ink[:, cols[0]:cols[-1] + 1])
    strip = strip.resize((LENGTH - 2 * MARGIN_ALONG, DEPTH), Image.BOX)
    cov = np.zeros((DEPTH, LENGTH))
    cov[:, MARGIN_ALONG:LENGTH - MARGIN_ALONG] = np.asarray(strip, dtype=np.float64) / 255.0
    return cov >= COVERAGE


def bevel(mask):
    """Banner values of a bevel for an upright image lit from its upper left."""
    empty = ~np.pad(mask, 1)
    h, w = mask.shape

    def open_at(dy, dx):
        return empty[1 + dy:1 + dy + h, 1 + dx:1 + dx + w].astype(np.int32)

    score = (2 * (open_at(-1, 0) + open_at(0, -1)) + open_at(-1, -1)
             - 2 * (open_at(1, 0) + open_at(0, 1)) - open_at(1, 1))
    values = np.where(score > 0, LIT, np.where(score < 0, SHADOW, FACE))
    return np.where(mask, values, 0).astype(np.uint8)


def stored(mask):
    """Shades the title as the screen shows it and returns the stored rows.

    Stored row c, byte r is drawn at screen column 6 + c, row 195 - r, so on screen the text
    runs upward and the letters' tops face left.
    """
    upright = np.rot90(mask)           # reading direction now points up the screen
    shaded = bevel(upright)
    return np.rot90(shaded, -1)


def main(outdir):
    rows = stored(text_image())
    stream = rle.encode_pairs(rows)
    if len(rle.decode_pairs(stream)) != rle.BANNER_SIZE:
        raise SystemExit("banner stream must decode to exactly 5,760 bytes")
    rle.write(f"{outdir}/banner.rle", stream)


if __name__ == "__main__":
    main(sys.argv[1])
