#!/usr/bin/python3
"""Matches recorded live runs (bench/av/recorded-run) to the capture of the same seed.

Each picture the grabber saw is matched to a capture frame near the tick the clock expects, and
the music recorded from the sink's monitor to audio.wav in 50 ms blocks. A tick's offset is
when its first sample left the sink less when its picture first appeared, for each tick that
changed the picture; negative means the sound came first. Prints one row of the table for
the runs given, and whether it meets the target.
"""
import argparse
import glob
import os
import re
import sys
import wave

import numpy as np
from PIL import Image
from scipy.signal import fftconvolve, resample_poly

TICK_RATE = 70.086
BLOCK_SECONDS = 0.05
COLUMNS, ROWS = 80, 50
TICK_MS = 1000 / TICK_RATE
TARGET = {"mean": TICK_MS, "spread": 1.5 * TICK_MS, "drift": TICK_MS}


def grid_points(width, height):
    xs = ((8 * np.arange(COLUMNS) + 3) * width) // 640
    ys = ((8 * np.arange(ROWS) + 3) * height) // 400
    return xs, ys


def capture_grids(capture):
    """The capture's frames at the grabber's grid, cached beside them; frame i is tick i + 1."""
    cache = os.path.join(capture, "grids.npy")
    if os.path.exists(cache):
        return np.load(cache)
    files = sorted(glob.glob(os.path.join(capture, "frames", "*.png")))
    grids = np.empty((len(files), ROWS, COLUMNS, 3), np.uint8)
    for i, name in enumerate(files):
        picture = np.asarray(Image.open(name).convert("RGB"))
        xs, ys = grid_points(picture.shape[1], picture.shape[0])
        grids[i] = picture[ys][:, xs]
    np.save(cache, grids)
    return grids


def first_ticks(grids):
    """For each tick, the first tick of the run of identical frames it belongs to."""
    flat = grids.reshape(len(grids), -1)
    first = np.arange(len(grids))
    for i in range(1, len(grids)):
        if np.array_equal(flat[i], flat[i - 1]):
            first[i] = first[i - 1]
    return first


def read_pictures(path):
    size = 8 + ROWS * COLUMNS * 3
    data = np.fromfile(path, np.uint8)
    data = data[: len(data) // size * size].reshape(-1, size)
    stamps = data[:, :8].copy().view(np.int64).ravel()
    return stamps, data[:, 8:].reshape(-1, ROWS * COLUMNS * 3)


def picture_changes(run, grids, first):
    """(stamp in ns, tick) for each picture the window showed that began a new frame."""
    stamps, pictures = read_pictures(os.path.join(run, "pictures"))
    flat = grids.reshape(len(grids), -1).astype(np.int16)
    changes = []
    last = None  # the tick last matched, and when
    for stamp, picture in zip(stamps, pictures):
        picture = picture.astype(np.int16)
        # Two seconds either side of the tick the clock expects, else everywhere: a new run
        # of a loop, or a picture no frame has.
        expected = 0 if last is None else last[0] + (stamp - last[1]) * 1e-9 * TICK_RATE
        candidates = np.arange(max(0, int(expected) - 140), min(len(flat), int(expected) + 140))
        if last is None or len(candidates) == 0:
            candidates = np.arange(len(flat))
        distance = np.abs(flat[candidates] - picture).mean(axis=1)
        if distance.min() > 1.5 and len(candidates) < len(flat):
            candidates = np.arange(len(flat))
            distance = np.abs(flat - picture).mean(axis=1)
        best = distance.min()
        if best > 1.5:
            continue
        ties = candidates[distance <= best + 1e-9]
        tick = ties[np.argmin(np.abs(ties - expected))]
        start = first[tick]
        if last is None or start != first[last[0]]:
            changes.append((stamp, start + 1))
        last = (tick, stamp)
    return changes[1:]  # the first picture was there before the grabber


class SinkClock:
    """When each recorded sample left the sink, from the recorder's stamps: the stamps less
    their jitter (a running median of their offset from the nominal rate)."""

    def __init__(self, path, rate):
        stamps = np.loadtxt(path, dtype=np.int64, ndmin=2)
        self.samples = stamps[:, 0].astype(np.float64)
        offsets = stamps[:, 1] * 1e-9 - self.samples / rate
        window = 25
        padded = np.pad(offsets, window, mode="edge")
        low = np.array([np.median(padded[i : i + 2 * window + 1])
                        for i in range(len(offsets))])
        self.offsets = low
        self.rate = rate
        self.raw_offsets = offsets

    def losses(self, first, last):
        """The recorder's own losses between two samples: its stamps jump ahead of the samples
        it counted by more than 5 ms."""
        inside = (self.samples >= first) & (self.samples <= last)
        return int(np.sum(np.diff(self.raw_offsets[inside]) > 0.005))

    def seconds(self, sample):
        return sample / self.rate + np.interp(sample, self.samples, self.offsets)


def read_wav(path):
    with wave.open(path) as w:
        return w.getframerate(), np.frombuffer(w.readframes(w.getnframes()), np.int16)


def normalised_correlation(segment, block):
    block = block - block.mean()
    ones = np.ones(len(block))
    c = fftconvolve(segment, block[::-1], mode="valid")
    sums = fftconvolve(segment, ones, mode="valid")
    energy = fftconvolve(segment * segment, ones, mode="valid") - sums * sums / len(block)
    norm = np.sqrt(np.sum(block * block))
    # Where the recording is near silence, nothing matches.
    quiet = energy < 1e-3 * norm * norm
    return np.where(quiet, 0.0, c / (np.sqrt(np.maximum(energy, 1e-9)) * norm))


def track(recorded, music, blocks, block, lag, rate):
    """(wav sample, recorded sample) for each of blocks found within 250 ms of where the one
    found before says. A silence longer than that loses the music: its run shows few blocks."""
    found = []
    for b in blocks:
        expected = b * block + lag
        low = max(0, expected - rate // 4)
        segment = recorded[low : expected + block + rate // 4]
        if len(segment) < block:
            break
        c = normalised_correlation(segment, music[b * block : (b + 1) * block])
        at = int(np.argmax(c))
        if c[at] < 0.95:
            continue
        lag = low + at - b * block
        found.append((b * block, low + at))
    return found


def sound_blocks(run, rate, music, mixer_rate):
    """(wav sample, recorded sample at the mixer's rate) for each 50 ms block found, in time
    order, and the recording at the mixer's rate."""
    recorded = np.fromfile(os.path.join(run, "sound.raw"), np.int16).astype(np.float64)
    if rate != mixer_rate:
        g = np.gcd(rate, mixer_rate)
        recorded = resample_poly(recorded, mixer_rate // g, rate // g)
    music = music.astype(np.float64)
    block = int(mixer_rate * BLOCK_SECONDS)
    count = len(music) // block
    loud = [b for b in range(count) if np.std(music[b * block : (b + 1) * block]) > 200]
    # Each run of a loop is found by the half seconds of its first ten, each where it matches
    # best in the 40 s after the run before: most of them agree on where the run is, silences
    # in the music moving them apart by a little, while a piece that the tune repeats may
    # match elsewhere. The first piece of those that agree is the anchor.
    pieces = [start for start in range(mixer_rate // 2, 10 * mixer_rate, mixer_rate // 2)
              if np.std(music[start : start + mixer_rate // 2]) > 200]
    found = []
    position = 0
    while True:
        segment = recorded[position : position + 40 * mixer_rate]
        lags = []
        for start in pieces:
            if len(segment) < mixer_rate // 2:
                break
            c = normalised_correlation(segment, music[start : start + mixer_rate // 2])
            at = int(np.argmax(c))
            if c[at] > 0.8:
                lags.append((start, position + at - start))
        if not lags:
            break
        near = [sum(abs(l - other) < mixer_rate // 10 for _, other in lags) for _, l in lags]
        start, lag = next(p for p, n in zip(lags, near) if n == max(near))
        anchor = start // block
        before = track(recorded, music, [b for b in reversed(loud) if b < anchor], block, lag,
                       mixer_rate)
        after = track(recorded, music, [b for b in loud if b >= anchor], block, lag, mixer_rate)
        found += list(reversed(before)) + after
        if not after:
            break
        position = after[-1][1] + block
    return found, recorded


def silences(recorded, found, music, block):
    """Runs of zeros of at least 2 ms in the recorded music where audio.wav has none."""
    if not found:
        return 0, 0.0
    first, last = found[0][1], found[-1][1] + block
    zero = np.concatenate(([False], recorded[first:last] == 0, [False]))
    edges = np.flatnonzero(np.diff(zero.astype(np.int8)))
    starts, ends = edges[::2], edges[1::2]
    rate = block / BLOCK_SECONDS
    wav_at = np.array([w for w, _ in found])
    rec_at = np.array([r for _, r in found])
    count, longest = 0, 0.0
    for s, e in zip(starts, ends):
        if e - s < rate * 0.002:
            continue
        w = int(np.interp(first + s, rec_at, wav_at) )
        if np.all(music[w : w + (e - s)] == 0):
            continue
        count += 1
        longest = max(longest, (e - s) / rate * 1000)
    return count, longest


def own_underruns(run, server):
    """The server's own record of the program's stream underruns. PulseAudio logs each start
    ("... underrun of 'NAME'"); the one just before the stream's "Freeing input", other streams'
    lines aside, is its end, once for each stream (each run of a loop opens one). PipeWire's profiler keeps each
    node's count of the cycles it did not finish in time, the last of its eight columns, the
    fourth of which is its end in the cycle (Timing3.plot names each node's)."""
    if server == "pulseaudio":
        with open(os.path.join(run, "server.log"), errors="replace") as f:
            lines = [line for line in f if "Requesting rewind" not in line
                     and ("underrun of '" not in line or "underrun of 'Audio Stream'" in line)]
        return sum(1 for line, after in zip(lines, lines[1:] + [""])
                   if "underrun of 'Audio Stream'" in line
                   and not re.search(r'Freeing input \d+ "Audio Stream"', after))
    try:
        with open(os.path.join(run, "Timing3.plot")) as f:
            ends = [int(c) for c in re.findall(r'using (\d+) title "Audio Stream/', f.read())]
        log = np.genfromtxt(os.path.join(run, "profiler.log"), delimiter="\t",
                            usecols=[e + 3 for e in ends], filling_values=0, ndmin=2)
    except (OSError, ValueError):
        return None
    if not ends:
        return None
    return int(sum(np.nanmax(log[:, i]) for i in range(len(ends))))


def analyse_run(run, server, grids, first, mixer_rate, music):
    with open(os.path.join(run, "rate")) as f:
        rate = int(f.read())
    clock = SinkClock(os.path.join(run, "sound.stamps"), rate)
    changes = picture_changes(run, grids, first)
    found, recorded = sound_blocks(run, rate, music, mixer_rate)
    block = int(mixer_rate * BLOCK_SECONDS)
    # Runs of a loop: the music's blocks start again, and so do the ticks.
    sound_runs, picture_runs = [[]], [[]]
    for w, r in found:
        if sound_runs[-1] and w < sound_runs[-1][-1][0]:
            sound_runs.append([])
        sound_runs[-1].append((w, r))
    for stamp, tick in changes:
        if picture_runs[-1] and tick < picture_runs[-1][-1][1] - 500:
            picture_runs.append([])
        picture_runs[-1].append((stamp, tick))
    # Each run of a loop on its own: the rest between two runs is no gap, and each run's clock
    # starts anew with its device.
    runs = []
    gaps, longest = 0, 0.0
    for sound, pictures in zip(sound_runs, picture_runs):
        count, most = silences(recorded, sound, music, block)
        gaps += count
        longest = max(longest, most)
        if len(sound) < 2 or not pictures:
            continue
        wav_at = np.array([w for w, _ in sound], np.float64)
        left = np.array([clock.seconds(r * rate / mixer_rate) for _, r in sound])
        offsets = []
        for stamp, tick in pictures:
            sample = tick * mixer_rate / TICK_RATE
            if sample < wav_at[0] or sample > wav_at[-1] + block:
                continue
            offsets.append((stamp * 1e-9, (np.interp(sample, wav_at, left) - stamp * 1e-9) * 1000))
        if offsets:
            runs.append(offsets)
    return {
        "runs": runs,
        "offsets": [o for offsets in runs for o in offsets],
        "blocks": len(found),
        "ticks": len(changes),
        "gaps": gaps,
        "longest": longest,
        "losses": clock.losses(found[0][1] * rate / mixer_rate,
                               found[-1][1] * rate / mixer_rate) if found else 0,
        "underruns": own_underruns(run, server),
        "status": open(os.path.join(run, "status")).read().strip(),
        "ended": os.path.exists(os.path.join(run, "ended")),
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--header", action="store_true")
    parser.add_argument("--row")
    parser.add_argument("--server")
    parser.add_argument("--capture")
    parser.add_argument("runs", nargs="*")
    args = parser.parse_args()
    if args.header:
        print(f"{'row':38} {'runs':>4} {'mean':>7} {'p5':>7} {'p95':>7} {'drift':>6} {'own ur':>6} "
              f"{'gaps':>9} {'lost':>4}  runs' means (ms)")
        return 0
    grids = capture_grids(args.capture)
    first = first_ticks(grids)
    mixer_rate, music = read_wav(os.path.join(args.capture, "audio.wav"))
    finished = [r for r in args.runs if os.path.exists(os.path.join(r, "status"))]
    for run in set(args.runs) - set(finished):
        print(f"  {os.path.basename(run)}: did not finish", file=sys.stderr)
    results = [analyse_run(r, args.server, grids, first, mixer_rate, music) for r in finished]
    all_offsets = np.array([o for r in results for _, o in r["offsets"]])
    if len(all_offsets) == 0:
        print(f"{args.row:38} no run could be matched  OUT OF BOUNDS")
        return 0
    runs = [offsets for r in results for offsets in r["runs"]]
    means = [np.mean([o for _, o in offsets]) for offsets in runs]
    drifts = []
    for offsets in runs:
        if len(offsets) < 20:
            continue
        tenth = max(1, len(offsets) // 10)
        o = np.array([v for _, v in offsets])
        drifts.append(np.median(o[-tenth:]) - np.median(o[:tenth]))
    drift = max(drifts, key=abs) if drifts else float("nan")
    mean = all_offsets.mean()
    p5, p95 = np.percentile(all_offsets, [5, 95])
    underruns = [r["underruns"] for r in results]
    own = sum(u for u in underruns if u is not None)
    gaps = sum(r["gaps"] for r in results)
    longest = max(r["longest"] for r in results)
    lost = sum(r["losses"] for r in results)
    ok = (len(finished) == len(args.runs) and abs(mean) <= TARGET["mean"] and -TARGET["spread"] <= p5 and p95 <= TARGET["spread"]
          and abs(drift) <= TARGET["drift"] and own == 0 and None not in underruns
          and all(r["status"] == ("143" if r["ended"] else "0") for r in results))
    gap_text = f"{gaps}, {longest:.0f} ms" if gaps else "0"
    print(f"{args.row:38} {len(runs):4} {mean:7.1f} {p5:7.1f} {p95:7.1f} {drift:6.1f} "
          f"{own if None not in underruns else '?':>6} {gap_text:>9} {lost:>4}  "
          + ", ".join(f"{m:.1f}" for m in means)
          + ("" if ok else "  OUT OF BOUNDS"))
    for run, r in zip(finished, results):
        print(f"  {os.path.basename(run)}: {r['ticks']} pictures, {len(r['offsets'])} ticks timed "
              f"in {len(r['runs'])} run(s), {r['gaps']} gaps, "
              f"{r['blocks']} blocks found, status {r['status']}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
