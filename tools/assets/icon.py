"""Builds the program's icon from the walking figure: assets/icons/quimbarone-SIZE.png at 48, 64,
128 and 256 pixels for the desktop and 192 and 512 for the web page's manifest, and
assets/icon64.rgba, the 64-pixel one as raw bytes for the window icon, and
assets/icons/quimbarone.ico, the sizes Windows shows, for the Windows programs' resources.

The figure (one mid-stride frame of walker.rle, in the demo's own colours) stands on a rounded
tile lit like the title scene's fire: dark at the top, glowing towards the ground. Everything is
drawn eight times finer and averaged down, so the tile's corners are smooth while the figure's
pixels stay sharp blocks at 64 pixels and above.
"""

import io
import os
import struct
import sys

import numpy as np
from PIL import Image

import rle

SIZES = (48, 64, 128, 256, 192, 512)
ICO_SIZES = (16, 24, 32, 48, 64, 256)  # Explorer's, the title bar's and the taskbar's
WINDOW_ICON = 64
FRAME = 0                   # both feet on the ground, legs apart: reads as walking
FINE = 8                    # drawing grid per icon pixel
FIGURE_SHARE = 28 / 32      # figure height as a share of the icon
CORNER = 0.18               # tile corner radius as a share of the icon
MARGIN = 1 / 32             # free border around the tile
GROUND = 0.12               # height of the darker ground strip, as a share of the icon
# The figure's palette entries 99..104 as the demo sets them (6-bit); 101 is transparent.
FIGURE_COLOURS = {99: (0, 0, 0), 100: (32, 16, 0), 102: (8, 8, 48), 103: (54, 54, 48),
                  104: (63, 48, 40)}
TRANSPARENT = 101


def six_to_eight(v):
    return (np.asarray(v, dtype=np.int64) * 255 + 31) // 63


def fire_colour(i):
    """Entry i (1..31) of the title scene's warm fire ramp, with its start-up tint at 20, 6."""
    return six_to_eight((20 + i, 6 + i, i))


def tile(n):
    """The rounded tile, n fine pixels square, as RGBA floats."""
    y, x = np.mgrid[0:n, 0:n] + 0.5
    lo, hi = MARGIN * n, n - MARGIN * n
    r = CORNER * n
    cx = np.clip(x, lo + r, hi - r)
    cy = np.clip(y, lo + r, hi - r)
    inside = (np.hypot(x - cx, y - cy) <= r) & (x >= lo) & (x <= hi) & (y >= lo) & (y <= hi)
    # The glow: ramp entries 4 at the top to 31 just above the ground, the ground itself dark.
    ground = hi - GROUND * n
    t = np.clip((y - lo) / (ground - lo), 0, 1) ** 1.6
    ramp = np.stack([fire_colour(i) for i in range(1, 32)]).astype(np.float64)
    level = 3 + t * 27
    below, frac = np.floor(level).astype(int), (level - np.floor(level))[..., None]
    rgb = ramp[below] * (1 - frac) + ramp[np.minimum(below + 1, 30)] * frac
    rgb = np.where((y >= ground)[..., None], ramp[5] * 0.55, rgb)
    alpha = inside.astype(np.float64) * 255
    return np.dstack([rgb, alpha])


def draw_figure(canvas, frame, size):
    """The figure in blocks of a whole number of fine pixels, centred, feet above the ground."""
    n = canvas.shape[0]
    block = round(FIGURE_SHARE * size * FINE / rle.WALKER_H)
    shown = np.argwhere(frame != TRANSPARENT)
    top, left = shown.min(axis=0)
    bottom, right = shown.max(axis=0) + 1
    # Aligned to whole icon pixels where the block size allows it, so the edges stay crisp.
    x0 = (n - (right - left) * block) // 2 // FINE * FINE
    y0 = (n - round((MARGIN + GROUND * 0.45) * n) - (bottom - top) * block) // FINE * FINE
    for (r, c) in shown:
        rgb = six_to_eight(FIGURE_COLOURS[int(frame[r, c])])
        y = y0 + (r - top) * block
        x = x0 + (c - left) * block
        canvas[y:y + block, x:x + block] = (*rgb, 255)


def icon(frame, size):
    n = size * FINE
    canvas = tile(n)
    draw_figure(canvas, frame, size)
    # Average down with alpha weighting, so transparent corners do not darken the edge.
    fine = canvas.reshape(size, FINE, size, FINE, 4)
    alpha = fine[..., 3:].mean(axis=(1, 3))
    rgb = (fine[..., :3] * fine[..., 3:]).mean(axis=(1, 3)) / np.maximum(alpha, 1e-9)
    out = np.dstack([np.where(alpha > 0, rgb, 0), alpha])
    return np.rint(out).clip(0, 255).astype(np.uint8)


def write_ico(path, images):
    """An .ico of PNG-compressed entries, one per image, as Windows reads them since Vista."""
    pngs = []
    for pixels in images:
        out = io.BytesIO()
        Image.fromarray(pixels, "RGBA").save(out, "PNG")
        pngs.append(out.getvalue())
    offset = 6 + 16 * len(pngs)
    head = struct.pack("<HHH", 0, 1, len(pngs))
    for pixels, png in zip(images, pngs):
        side = pixels.shape[0] % 256  # 256 is written as 0
        head += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(path, "wb") as f:
        f.write(head + b"".join(pngs))


def main(outdir):
    with open(os.path.join(outdir, "walker.rle"), "rb") as f:
        frame = rle.decode_walker(f.read())[FRAME]
    os.makedirs(os.path.join(outdir, "icons"), exist_ok=True)
    for size in SIZES:
        pixels = icon(frame, size)
        Image.fromarray(pixels, "RGBA").save(os.path.join(outdir, "icons",
                                                          f"quimbarone-{size}.png"))
        if size == WINDOW_ICON:
            rle.write(os.path.join(outdir, "icon64.rgba"), pixels.tobytes())
    write_ico(os.path.join(outdir, "icons", "quimbarone.ico"),
              [icon(frame, size) for size in ICO_SIZES])


if __name__ == "__main__":
    main(sys.argv[1])
