"""Builds assets/picture.rle and assets/picture_palette.bin: the portrait of the picture scenes.

The source is scikit-image's photograph of Chelsea the cat (CC0). It is cropped to the cat's
head, toned warm, set in a rounded frame, quantised to the 151 picture colours (a handful of them
fixed, the rest found by k-means) and dithered with a gentle Floyd-Steinberg pass.
"""

import sys

import numpy as np
from PIL import Image
from skimage import color

import rle

SOURCE = "/usr/lib/python3/dist-packages/skimage/data/chelsea.png"
CROP = (40, 0, 400, 300)          # left, top, right, bottom: 360 x 300, the cat's head
W, H = rle.PICTURE_W, rle.PICTURE_H

FIRST, LAST = 105, 255
# Entries the demo's scenes rely on; the picture may use those from 110 on.
FIXED = {
    105: (0, 0, 0), 106: (0, 0, 0), 107: (0, 0, 0), 108: (0, 0, 0), 109: (0, 0, 0),
    110: (11, 6, 2), 111: (0, 0, 0), 112: (13, 4, 2),
    147: (36, 18, 9), 148: (6, 4, 2), 173: (1, 1, 2), 200: (44, 32, 26),
    253: (63, 46, 39), 254: (63, 48, 42), 255: (63, 50, 42),
}
USABLE_FROM = 110
# Brightness (r + g + b) div 5 of an entry must stay within 0..31.
BRIGHTEST_SUM = 159

FRAME_MARGIN = 2.0       # pixels between the rounded frame and the picture's edge
CORNER = 18.0            # corner radius of the frame
RIM_FADE = 7.0           # width of the darkening rim inside the frame
CHROMA_KEPT = 0.45       # share of the photograph's own colour kept over the warm toning
DITHER = 0.75            # share of the quantisation error passed on
KMEANS_ROUNDS = 24
SEED = 1957


def load():
    img = Image.open(SOURCE).convert("RGB").crop(CROP)
    img = img.resize((W, H), Image.LANCZOS)
    return np.asarray(img, dtype=np.float64) / 255.0


def warm(rgb):
    """Sepia-like toning: dark browns, peach highlights, some of the original colour on top."""
    lum = rgb @ np.array([0.299, 0.587, 0.114])
    lo, hi = np.percentile(lum, [0.5, 99.7])
    t = np.clip((lum - lo) / (hi - lo), 0, 1)
    toned = np.stack([t ** 0.9, 0.79 * t ** 1.45, 0.67 * t ** 2.0], axis=-1)
    out = toned + CHROMA_KEPT * (rgb - lum[..., None])
    out = np.clip(out, 0, 1)
    return limit_brightness(out)


def limit_brightness(rgb):
    """Scales colours down where their 6-bit components would sum above BRIGHTEST_SUM."""
    total = rgb.sum(axis=-1, keepdims=True) * 63
    return rgb * np.minimum(1.0, BRIGHTEST_SUM / np.maximum(total, 1e-9))


def frame_mask():
    """Coverage of the rounded frame (True inside) and the darkening towards its rim."""
    y, x = np.mgrid[0:H, 0:W]
    # Distance inside a rounded rectangle, in pixels.
    half_w, half_h = W / 2 - FRAME_MARGIN, H / 2 - FRAME_MARGIN
    qx = np.abs(x + 0.5 - W / 2) - (half_w - CORNER)
    qy = np.abs(y + 0.5 - H / 2) - (half_h - CORNER)
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0)
    to_rim = CORNER - outside
    inside = to_rim >= 0
    shade = np.clip(to_rim / RIM_FADE, 0, 1) ** 0.6
    return inside, shade


def to_6bit(rgb):
    return np.clip(np.round(rgb * 63), 0, 63).astype(np.int64)


def kmeans(samples, fixed_lab, count):
    """k-means in Lab with some centres held fixed; deterministic."""
    rng = np.random.default_rng(SEED)
    order = np.argsort(samples[:, 0], kind="stable")
    picks = order[np.linspace(0, len(order) - 1, count).astype(int)]
    free = samples[picks] + rng.normal(0, 0.01, (count, 3))
    for _ in range(KMEANS_ROUNDS):
        centres = np.vstack([fixed_lab, free])
        d = ((samples[:, None, :] - centres[None, :, :]) ** 2).sum(axis=-1)
        nearest = d.argmin(axis=1)
        for k in range(count):
            members = samples[nearest == len(fixed_lab) + k]
            if len(members):
                free[k] = members.mean(axis=0)
    return free


def lab(rgb6):
    return color.rgb2lab((np.asarray(rgb6, dtype=np.float64) / 63.0)[None, :, :])[0]


def build_palette(rgb, inside):
    usable = {i: c for i, c in FIXED.items() if i >= USABLE_FROM}
    free_slots = [i for i in range(FIRST, LAST + 1) if i not in FIXED]
    samples = color.rgb2lab(rgb[inside][None, :, :])[0]
    fixed_lab = lab(list(usable.values()))
    free_lab = kmeans(samples, fixed_lab, len(free_slots))
    free_rgb = to_6bit(limit_brightness(np.clip(color.lab2rgb(free_lab[None])[0], 0, 1)))
    # Dark to light through the free entries.
    free_rgb = free_rgb[np.argsort(free_rgb.sum(axis=1) * 1000 + free_rgb[:, 0], kind="stable")]
    palette = np.zeros((LAST + 1, 3), dtype=np.int64)
    for i, c in FIXED.items():
        palette[i] = c
    for i, c in zip(free_slots, free_rgb):
        palette[i] = c
    return palette, sorted(usable) + free_slots


def dither(rgb, inside, palette, entries):
    """Serpentine Floyd-Steinberg in Lab towards the usable entries."""
    entries = np.array(entries)
    pal_lab = lab(palette[entries])
    work = color.rgb2lab(rgb)
    out = np.zeros((H, W), dtype=np.uint8)
    for y in range(H):
        xs = range(W) if y % 2 == 0 else range(W - 1, -1, -1)
        step = 1 if y % 2 == 0 else -1
        for x in xs:
            if not inside[y, x]:
                continue
            want = work[y, x]
            k = int(((pal_lab - want) ** 2).sum(axis=1).argmin())
            out[y, x] = entries[k]
            err = (want - pal_lab[k]) * DITHER
            for dy, dx, share in ((0, step, 7), (1, -step, 3), (1, 0, 5), (1, step, 1)):
                yy, xx = y + dy, x + dx
                if 0 <= xx < W and yy < H and inside[yy, xx]:
                    work[yy, xx] += err * share / 16
    return out


def main(outdir):
    inside, shade = frame_mask()
    rgb = warm(load()) * shade[..., None]
    palette, entries = build_palette(rgb, inside)
    pixels = dither(rgb, inside, palette, entries)
    stream = rle.encode_picture(pixels)
    if rle.picture_advance(stream) > W * H:
        raise SystemExit("picture stream runs past the picture buffer")
    rle.write(f"{outdir}/picture.rle", stream)
    table = palette[FIRST:LAST + 1]
    rle.write(f"{outdir}/picture_palette.bin", bytes(table.T.reshape(-1).astype(np.uint8)))


if __name__ == "__main__":
    main(sys.argv[1])
