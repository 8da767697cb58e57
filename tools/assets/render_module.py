"""Renders a module to a mono 16-bit WAV with Debian's libxmp, so the tune can be heard and
measured without running the demo.

usage: render_module.py MODFILE WAVFILE [SECONDS]   (default: one pass of the song, 115.2 s)
"""

import ctypes
import sys
import wave

RATE = 44100
XMP_FORMAT_MONO = 1 << 2
ONE_PASS = 15 * 64 * 6 / 50    # positions x rows x ticks a row / ticks a second
CHUNK = 4096                   # frames mixed per call


def render(mod_path, seconds):
    xmp = ctypes.CDLL("libxmp.so.4")
    xmp.xmp_create_context.restype = ctypes.c_void_p
    for name in ("xmp_load_module", "xmp_start_player", "xmp_play_buffer", "xmp_end_player",
                 "xmp_release_module", "xmp_free_context"):
        getattr(xmp, name).argtypes = [ctypes.c_void_p]
    xmp.xmp_load_module.argtypes += [ctypes.c_char_p]
    xmp.xmp_start_player.argtypes += [ctypes.c_int, ctypes.c_int]
    xmp.xmp_play_buffer.argtypes += [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]

    ctx = xmp.xmp_create_context()
    try:
        if xmp.xmp_load_module(ctx, mod_path.encode()) != 0:
            sys.exit(f"libxmp cannot load {mod_path}")
        if xmp.xmp_start_player(ctx, RATE, XMP_FORMAT_MONO) != 0:
            sys.exit("libxmp cannot start the player")
        frames = round(seconds * RATE)
        pcm = bytearray()
        buf = ctypes.create_string_buffer(CHUNK * 2)
        while len(pcm) < frames * 2:
            # Loop count 0: the song repeats, as in the demo, when asked for more than one pass.
            xmp.xmp_play_buffer(ctx, buf, len(buf), 0)
            pcm += buf.raw
        xmp.xmp_end_player(ctx)
        xmp.xmp_release_module(ctx)
    finally:
        xmp.xmp_free_context(ctx)
    return bytes(pcm[:frames * 2])


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__.strip().splitlines()[-1])
    seconds = float(sys.argv[3]) if len(sys.argv) == 4 else ONE_PASS
    pcm = render(sys.argv[1], seconds)
    with wave.open(sys.argv[2], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(pcm)


if __name__ == "__main__":
    main()
