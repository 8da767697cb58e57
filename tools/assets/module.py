"""Builds assets/module.mod: the demo's tune, a four-channel ProTracker module.

Everything in it is made here: three synthesised 8-bit samples (a bright pulse-saw cycle for
lead, bass and chords, a noise hit for snare and hats, a falling sine kick that doubles as a tom)
and five patterns of an original tune in A minor at the format's default speed 6, tempo 125
(one row a sixteenth note, four bars a pattern). Channel 1 plays the lead, 2 the bass, 3 the
drums, 4 a broken chord. The only commands are C (set volume) and A (volume slide), which give
the notes their envelopes.
"""

import struct
import sys

import numpy as np

ORDER = [0, 1, 2, 2, 3, 3, 4, 4, 3, 3, 1, 2, 4, 3, 2]
ROWS, CHANNELS = 64, 4
LEAD, BASS, DRUMS, CHORD = range(CHANNELS)

# ProTracker's periods for finetune 0, C-1 to B-3.
PERIODS = [
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
]
NAMES = ["C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"]

PULSE, NOISE, KICK = 1, 2, 3
CYCLE = 64                # samples per cycle of the pulse-saw: C-2 sounds C3
PULSE_PRE, PULSE_LOOP = 48, 7 * CYCLE
NOISE_LEN, KICK_LEN = 1040, 1678
KICK_RATE = 8287          # the rate C-2 plays at, for which the kick is tuned
SET_VOLUME, SLIDE = 0xC, 0xA


def note(name):
    """Index into PERIODS of a ProTracker note name such as "G#2"."""
    return (int(name[2]) - 1) * 12 + NAMES.index(name[:2])


def to_int8(wave):
    data = np.clip(np.round(wave * 127), -128, 127).astype(np.int8)
    data[:2] = 0          # the first word stays silent: a one-shot sample ends by looping it
    return data


def pulse_sample():
    """A band-limited mix of saw and 25 % pulse, one cycle repeated over the loop."""
    t = np.arange(CYCLE) / CYCLE
    cycle = np.zeros(CYCLE)
    for n in range(1, 21):
        taper = np.sinc(n / 21)           # softens the ringing of the cut-off harmonics
        saw = np.sin(2 * np.pi * n * t) / n
        pulse = np.sin(np.pi * n * 0.25) * np.cos(2 * np.pi * n * t) / n
        cycle += taper * (0.65 * saw + 0.35 * pulse)
    cycle /= np.abs(cycle).max()
    # The part before the loop is the last 48 samples of a cycle, so the loop joins seamlessly.
    idx = (np.arange(PULSE_PRE + PULSE_LOOP) - PULSE_PRE) % CYCLE
    return to_int8(0.94 * cycle[idx])


def noise_sample():
    """White noise, tilted towards the treble, over a short low thump: a snare played low, a
    hat played high."""
    t = np.arange(NOISE_LEN)
    noise = np.random.RandomState(1987).uniform(-1, 1, NOISE_LEN)
    noise = noise - 0.5 * np.roll(noise, 1)
    fade = 1 - t / NOISE_LEN
    hit = 0.8 * noise * np.exp(-t / 380) + 0.45 * np.sin(2 * np.pi * t / 48) * np.exp(-t / 110)
    hit *= fade
    return to_int8(hit / np.abs(hit).max())


def kick_sample():
    """A sine falling from about 180 Hz to 48 Hz, driven into a soft clip for punch."""
    t = np.arange(KICK_LEN) / KICK_RATE
    freq = 48 + 130 * np.exp(-t / 0.025)
    phase = 2 * np.pi * np.cumsum(freq) / KICK_RATE
    body = np.sin(phase) * np.exp(-t / 0.1) * (1 - t / t[-1])
    return to_int8(np.tanh(2.2 * body) / np.tanh(2.2))


# Bass root in octave 1 and the chord tones in octave 2 of every chord of the tune.
CHORDS = {
    "Am": ("A-1", ["E-2", "A-2", "C-3"]),
    "F": ("F-1", ["F-2", "A-2", "C-3"]),
    "C": ("C-1", ["E-2", "G-2", "C-3"]),
    "G": ("G-1", ["D-2", "G-2", "B-2"]),
    "E": ("E-1", ["E-2", "G#2", "B-2"]),
    "Dm": ("D-1", ["D-2", "F-2", "A-2"]),
    "Em": ("E-1", ["E-2", "G-2", "B-2"]),
}

# Per pattern: the chord of each bar, the bass and chord rhythms, the drum bars and the melody.
# Melody notes are "name:sixteenths", "---" a rest; bars are separated by "|".
SECTIONS = [
    {   # intro: the groove builds up, the lead only leads in
        "chords": ["Am", "Am", "F", "G"],
        "bass": ["long", "long", "verse", "verse"],
        "chord": "eighths",
        "drums": ["K.h...h...h...h.", "K.h...h.K.h...h.", "K.h.S.h.K.h.S.h.", "K.h.S.h.K.TTttSS"],
        "melody": "---:16 | ---:16 | ---:16 | ---:8 B-2:2 C-3:2 D-3:2 E-3:2",
    },
    {   # verse, first half: a question
        "chords": ["Am", "F", "C", "G"],
        "bass": ["verse"] * 4,
        "chord": "eighths",
        "drums": ["K.h.S.h.K.KhS.h."] * 4,
        "melody": "A-3:4 E-3:2 A-3:2 B-3:4 A-3:2 G-3:2 | A-3:6 F-3:2 E-3:4 C-3:4"
                  " | E-3:4 G-3:4 E-3:2 D-3:2 C-3:2 E-3:2 | D-3:6 B-2:2 G-3:8",
    },
    {   # verse, second half: the answer, ending on the dominant
        "chords": ["Am", "F", "G", "E"],
        "bass": ["verse"] * 4,
        "chord": "eighths",
        "drums": ["K.h.S.h.K.KhS.h."] * 3 + ["K.h.S.h.K.h.SSSS"],
        "melody": "C-3:2 E-3:2 A-3:4 G-3:2 A-3:2 B-3:4 | A-3:6 G-3:2 F-3:4 A-3:4"
                  " | G-3:4 F-3:2 G-3:2 D-3:4 B-2:4 | E-3:6 G#3:2 B-3:4 G#3:4",
    },
    {   # chorus: octave bass, sixteenth chords, busier drums
        "chords": ["F", "G", "Em", "Am"],
        "bass": ["octaves"] * 4,
        "chord": "sixteenths",
        "drums": ["K.hhS.hKK.hhS.hh"] * 3 + ["K.hhS.hKK.TtTtSS"],
        "melody": "C-3:2 F-3:2 A-3:8 G-3:2 F-3:2 | D-3:2 G-3:2 B-3:8 A-3:2 G-3:2"
                  " | G-3:6 E-3:2 B-3:4 G-3:4 | A-3:10 ---:2 E-3:2 G-3:2",
    },
    {   # bridge: half-time drums, a wider melody
        "chords": ["Dm", "Am", "Dm", "E"],
        "bass": ["half"] * 4,
        "chord": "eighths",
        "drums": ["K.h.h.h.S.hKh.h."] * 3 + ["K.h.h.h.S.h.SSTt"],
        "melody": "D-3:2 F-3:2 A-3:6 G-3:2 F-3:2 E-3:2 | E-3:8 C-3:4 A-2:4"
                  " | D-3:2 F-3:2 A-3:6 B-3:2 A-3:2 F-3:2 | E-3:4 G#3:4 B-3:8",
    },
]

# Bass rhythms over one bar: (row, semitones above the root, rows).
BASS_RHYTHMS = {
    "long": [(0, 0, 12), (12, 7, 4)],
    "verse": [(0, 0, 3), (3, 0, 3), (6, 12, 2), (8, 0, 2), (10, 0, 2), (12, 7, 2), (14, 12, 2)],
    "octaves": [(row, 12 * (row % 4 // 2), 2) for row in range(0, 16, 2)],
    "half": [(0, 0, 6), (6, 0, 2), (8, 0, 4), (12, 7, 2), (14, 12, 2)],
}

# Broken chords over one bar: (row, chord tone, rows).
CHORD_RHYTHMS = {
    "eighths": [(row, [0, 1, 2, 1][row // 2 % 4], 2) for row in range(0, 16, 2)],
    "sixteenths": [(row, [0, 1, 2, 1][row % 4], 1) for row in range(16)],
}

# Drum letters: sample, note, volume. Hats are the noise hit played high, toms the kick.
DRUM_HITS = {
    "K": (KICK, "C-2", 64),
    "S": (NOISE, "F-2", 48),
    "h": (NOISE, "B-3", 16),
    "T": (KICK, "G-2", 40),
    "t": (KICK, "D-2", 40),
}


class Envelope:
    """Start volume, then a slide down of `step` a tick on every `every`-th row from `start`."""

    def __init__(self, volume, step=0, start=1, every=1):
        self.volume, self.step, self.start, self.every = volume, step, start, every

    def effect(self, offset):
        if offset == 0:
            return SET_VOLUME, self.volume
        if self.step and offset >= self.start and (offset - self.start) % self.every == 0:
            return SLIDE, self.step
        return None


LEAD_ENV = Envelope(44, 1, 2, 2)
BASS_ENV = Envelope(48, 1, 2, 2)


class Pattern:
    def __init__(self):
        self.cells = [[(None, 0, 0, 0)] * CHANNELS for _ in range(ROWS)]

    def put(self, row, channel, note_index=None, sample=0, effect=None):
        command, param = effect or (0, 0)
        self.cells[row][channel] = (note_index, sample, command, param)

    def play(self, row, channel, note_index, sample, rows, envelope):
        """A note held for `rows` rows, shaped by the envelope."""
        self.put(row, channel, note_index, sample, envelope.effect(0))
        for offset in range(1, rows):
            effect = envelope.effect(offset)
            if effect:
                self.put(row + offset, channel, effect=effect)

    def encode(self):
        out = bytearray()
        for row in self.cells:
            for note_index, sample, command, param in row:
                period = PERIODS[note_index] if note_index is not None else 0
                out += bytes([(sample & 0xF0) | period >> 8, period & 0xFF,
                              (sample & 0x0F) << 4 | command, param])
        return bytes(out)


def melody(pattern, text):
    row = 0
    for bar in text.split("|"):
        bar_start = row
        for token in bar.split():
            name, length = token.split(":")
            if name == "---":
                pattern.put(row, LEAD, effect=(SET_VOLUME, 0))
            else:
                pattern.play(row, LEAD, note(name), PULSE, int(length), LEAD_ENV)
            row += int(length)
        assert row - bar_start == 16, f"bar of {row - bar_start} sixteenths: {bar}"


def section(spec):
    pattern = Pattern()
    melody(pattern, spec["melody"])
    for bar, chord in enumerate(spec["chords"]):
        base = bar * 16
        root, tones = CHORDS[chord]
        for row, interval, rows in BASS_RHYTHMS[spec["bass"][bar]]:
            pattern.play(base + row, BASS, note(root) + interval, PULSE, rows, BASS_ENV)
        for row, tone, rows in CHORD_RHYTHMS[spec["chord"]]:
            # Accented on the beat, softer between; eighths pluck and die away.
            volume = 22 if row % 4 == 0 else 14
            envelope = Envelope(volume, 2) if rows > 1 else Envelope(volume)
            pattern.play(base + row, CHORD, note(tones[tone]), PULSE, rows, envelope)
        for row, letter in enumerate(spec["drums"][bar]):
            if letter != ".":
                sample, name, volume = DRUM_HITS[letter]
                pattern.put(base + row, DRUMS, note(name), sample, (SET_VOLUME, volume))
    return pattern


def sample_header(name, data, volume, loop=None):
    loop_start, loop_len = loop or (0, 2)
    return struct.pack(">22sHBBHH", name.encode(), len(data) // 2, 0, volume,
                       loop_start // 2, loop_len // 2)


def build():
    patterns = [section(spec) for spec in SECTIONS]
    # Every channel's volume is set on the first row, the lead's to silence until it comes in.
    assert all(patterns[0].cells[0][ch][2] == SET_VOLUME for ch in range(CHANNELS))

    samples = [pulse_sample(), noise_sample(), kick_sample()]
    out = bytearray(20)
    out += sample_header("pulse saw", samples[0], 48, (PULSE_PRE, PULSE_LOOP))
    out += sample_header("noise hit", samples[1], 48)
    out += sample_header("kick", samples[2], 64)
    out += struct.pack(">22sHBBHH", b"", 0, 0, 0, 0, 1) * 28
    out += bytes([len(ORDER), 127]) + bytes(ORDER).ljust(128, b"\0") + b"M.K."
    for pattern in patterns:
        out += pattern.encode()
    for data in samples:
        out += data.tobytes()
    return bytes(out)


def main():
    data = build()
    assert len(data) == 9418, len(data)
    with open(f"{sys.argv[1]}/module.mod", "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
