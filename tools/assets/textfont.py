"""Builds assets/textfont.bin: the 8 x 16 font of the text-mode end screen.

The glyphs come from Terminus Font (Uni2-Terminus16 of Debian's console-setup-linux), rearranged
into code page 437 order by the font's unicode table: 256 glyphs of 16 rows, one byte a row, the
most significant bit leftmost. Codes the font has no glyph for stay blank.
"""

import gzip
import struct
import sys

FONT_FILE = "/usr/share/consolefonts/Uni2-Terminus16.psf.gz"
PSF1_MAGIC = b"\x36\x04"
PSF1_MODE512, PSF1_MODEHASTAB = 0x01, 0x02
SEPARATOR, SEQUENCE = 0xFFFF, 0xFFFE
HEIGHT = 16


def read_psf1(path):
    """The glyphs of a PSF1 font and a map from code point to glyph number."""
    data = gzip.open(path).read()
    magic, mode, height = struct.unpack_from("<2sBB", data)
    if magic != PSF1_MAGIC or height != HEIGHT or not mode & PSF1_MODEHASTAB:
        sys.exit(f"{path}: not an 8 x {HEIGHT} PSF1 font with a unicode table")
    count = 512 if mode & PSF1_MODE512 else 256
    glyphs = [data[4 + i * HEIGHT:4 + (i + 1) * HEIGHT] for i in range(count)]
    table_start = 4 + count * HEIGHT
    table = struct.unpack_from(f"<{(len(data) - table_start) // 2}H", data, table_start)
    lookup = {}
    glyph, in_sequence = 0, False
    for value in table:
        if value == SEPARATOR:
            glyph, in_sequence = glyph + 1, False
        elif value == SEQUENCE:
            in_sequence = True          # combining sequences: not needed for single codes
        elif not in_sequence:
            lookup.setdefault(value, glyph)
    return glyphs, lookup


def build():
    glyphs, lookup = read_psf1(FONT_FILE)
    missing = [chr(c) for c in range(32, 127) if c not in lookup]
    assert not missing, f"the font lacks {missing}"
    out = bytearray()
    for code in range(256):
        point = ord(bytes([code]).decode("cp437"))
        out += glyphs[lookup[point]] if point in lookup else bytes(HEIGHT)
    return bytes(out)


def main():
    with open(f"{sys.argv[1]}/textfont.bin", "wb") as f:
        f.write(build())


if __name__ == "__main__":
    main()
