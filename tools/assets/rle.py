"""Encoders and decoders for the demo's run-length streams.

Each encoder has a decoder beside it that follows the demo's own decoding step by step, so the
generators can check their output and the preview can show what the demo will show.
"""

import numpy as np

GLYPH_W, GLYPH_H = 16, 27
GLYPH_SIZE = GLYPH_W * GLYPH_H
GLYPH_SLOTS = 74
FONT_SKIP_MAX = 250
FONT_STROKE_BASE = 250

PICTURE_W, PICTURE_H = 168, 140
PICTURE_SKIP_MAX = 104

BANNER_SIZE = 30 * 192
WALKER_W, WALKER_H, WALKER_FRAMES = 20, 28, 36
WALKER_BASE = 99


def _skips(count, largest):
    """Skip codes that advance by count in all."""
    out = []
    while count > 0:
        step = min(count, largest)
        out.append(step)
        count -= step
    return out


def _encode_with_skips(flat, skip_max, code):
    """Runs of empty bytes become skips, every other byte its code; nothing after the last."""
    out = []
    gap = 0
    for v in flat:
        if v == 0:
            gap += 1
            continue
        out += _skips(gap, skip_max)
        gap = 0
        out.append(code(int(v)))
    return bytes(out)


def _decode_with_skips(stream, size, skip_max, value):
    """Codes up to skip_max skip that many bytes, which stay 0; any other stores value(code)."""
    flat = np.zeros(size, dtype=np.uint8)
    pos = 0
    for c in stream:
        if c <= skip_max:
            pos += c
        else:
            flat[pos] = value(c)
            pos += 1
    return flat


def encode_font(glyphs):
    """glyphs: arrays of GLYPH_H x GLYPH_W stroke values 0..4, glyph 1 first.

    The cell is stored column by column; runs of empty bytes become skips and the stream ends
    right after the last stroke pixel.
    """
    flat = np.concatenate([np.asarray(g, dtype=np.uint8).T.reshape(-1) for g in glyphs])
    if flat.max() > 4:
        raise ValueError("stroke values must be 0..4")
    return _encode_with_skips(flat, FONT_SKIP_MAX, lambda v: FONT_STROKE_BASE + v)


def font_advance(stream):
    """How many glyph positions the stream moves through."""
    return sum(c if c <= FONT_SKIP_MAX else 1 for c in stream)


def decode_font(stream):
    """Glyph values as the demo holds them: 0 empty, 1 outline, 2..6 stroke.

    Returns an array of GLYPH_SLOTS x GLYPH_H x GLYPH_W, index 0 being glyph 1.
    """
    flat = _decode_with_skips(stream, GLYPH_SLOTS * GLYPH_SIZE, FONT_SKIP_MAX,
                              lambda c: c - FONT_STROKE_BASE)
    cells = flat.reshape(GLYPH_SLOTS, GLYPH_W, GLYPH_H).transpose(0, 2, 1).copy()
    cells[cells > 0] += 1
    stroke = cells > 1
    touch = np.zeros_like(stroke)
    touch[:, :, 1:] |= stroke[:, :, :-1]
    touch[:, :, :-1] |= stroke[:, :, 1:]
    touch[:, 1:, :] |= stroke[:, :-1, :]
    touch[:, :-1, :] |= stroke[:, 1:, :]
    cells[(cells == 0) & touch] = 1
    return cells


def encode_picture(pixels):
    """pixels: PICTURE_H x PICTURE_W colours, 0 for empty or 105..255.

    Empty runs become skips; the stream stops after the last coloured pixel.
    """
    flat = np.asarray(pixels, dtype=np.uint8).reshape(-1)
    if np.any((flat > 0) & (flat <= PICTURE_SKIP_MAX)):
        raise ValueError("picture colours must be 0 or 105..255")
    return _encode_with_skips(flat, PICTURE_SKIP_MAX, lambda v: v)


def picture_advance(stream):
    return sum(c if c <= PICTURE_SKIP_MAX else 1 for c in stream)


def decode_picture(stream):
    flat = _decode_with_skips(stream, PICTURE_W * PICTURE_H, PICTURE_SKIP_MAX, lambda c: c)
    return flat.reshape(PICTURE_H, PICTURE_W)


def encode_pairs(data):
    """(value, count) byte pairs, counts 1..255, covering every byte of data."""
    flat = np.asarray(data, dtype=np.uint8).reshape(-1)
    out = bytearray()
    i = 0
    while i < len(flat):
        v = flat[i]
        j = i + 1
        while j < len(flat) and flat[j] == v and j - i < 255:
            j += 1
        out += bytes((int(v), j - i))
        i = j
    return bytes(out)


def decode_pairs(stream):
    out = bytearray()
    for k in range(0, len(stream) - 1, 2):
        out += bytes((stream[k],)) * stream[k + 1]
    return np.frombuffer(bytes(out), dtype=np.uint8)


def encode_walker(frames):
    """frames: WALKER_FRAMES x WALKER_H x WALKER_W colours 99..104, stored as colour - 99."""
    colours = np.asarray(frames, dtype=np.int16)
    return encode_pairs((colours - WALKER_BASE) % 256)


def decode_walker(stream):
    values = decode_pairs(stream).astype(np.int16)
    return ((values + WALKER_BASE) % 256).astype(np.uint8).reshape(-1, WALKER_H, WALKER_W)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)
