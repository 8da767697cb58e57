"""Builds assets/walker.rle: the 36 frames of the walking figure, facing right.

A stick skeleton walks one full cycle (two steps) over the 36 frames: each foot is planted for 60%
of the cycle and swings forward for the rest, the knees follow from the feet by two-bone inverse
kinematics, the hips drop where the legs stretch, and the arms swing against the legs. Limbs are
drawn as thick capsules, oversampled, in four groups from back to front (far arm, far leg, body
with the near leg, near arm), each group with a black outline so the near limbs stand out.
"""

import sys

import numpy as np

import rle

W, H, FRAMES = rle.WALKER_W, rle.WALKER_H, rle.WALKER_FRAMES
OUTLINE, SHOE, CLEAR, TROUSERS, SHIRT, SKIN = 99, 100, 101, 102, 103, 104

OVERSAMPLE = 4
STANCE = 0.6              # share of the cycle a foot is on the ground
STRIDE = 12.0             # how far a planted foot travels under the body, pixels
LIFT = 2.2                # height of the swinging foot
THIGH, SHIN = 5.9, 5.6
UPPER_ARM, FOREARM = 4.2, 3.8
ARM_SWING = 0.55          # radians either way
HIP_X = 9.0
ANKLE_Y = 24.6            # ankle height of a planted foot; the sole lies on row 26
HIGHEST_HIP = 13.4
LEAN = 0.10               # forward lean of the torso, radians
TORSO = 6.6               # hip to shoulder


def planted_foot(phase):
    """Ankle position relative to the hip column and the foot's tilt for a leg at phase 0..1.

    Phase 0 is heel strike with the foot forward; the foot then slides back under the body until
    STANCE, and swings forward again on an eased curve.
    """
    if phase < STANCE:
        t = phase / STANCE
        return STRIDE * (0.5 - t), ANKLE_Y, 0.0
    t = (phase - STANCE) / (1 - STANCE)
    ease = 0.5 - 0.5 * np.cos(np.pi * t)
    x = STRIDE * (ease - 0.5)
    y = ANKLE_Y - LIFT * np.sin(np.pi * t) ** 0.8
    tilt = 0.45 * (1 - t) - 0.2 * t       # toe down after push-off, up before heel strike
    return x, y, tilt


def knee(hip, ankle):
    """Knee of a leg from hip to ankle, bending forward."""
    d = ankle - hip
    dist = min(np.hypot(*d), THIGH + SHIN - 1e-3)
    base = np.arctan2(d[1], d[0])
    cos_hip = (THIGH ** 2 + dist ** 2 - SHIN ** 2) / (2 * THIGH * dist)
    angle = base - np.arccos(np.clip(cos_hip, -1, 1))
    return hip + THIGH * np.array([np.cos(angle), np.sin(angle)])


def hip_height(feet):
    """The hip sits as high as the planted legs let it, never above HIGHEST_HIP."""
    y = HIGHEST_HIP
    reach = 0.97 * (THIGH + SHIN)
    for (fx, fy, _), planted in feet:
        if planted:
            y = max(y, fy - np.sqrt(max(reach ** 2 - fx ** 2, 0.0)))
    return y


def arm(shoulder, swing):
    """Elbow and wrist of an arm swung forward by swing radians (negative swings back)."""
    upper = np.pi / 2 - swing
    elbow = shoulder + UPPER_ARM * np.array([np.cos(upper), np.sin(upper)])
    bend = 0.15 + 0.35 * max(swing, 0.0) / ARM_SWING
    lower = upper - bend
    wrist = elbow + FOREARM * np.array([np.cos(lower), np.sin(lower)])
    return elbow, wrist


class Canvas:
    """Oversampled coverage of capsules and discs, sampled down to frame pixels."""

    def __init__(self):
        ys, xs = np.mgrid[0:H * OVERSAMPLE, 0:W * OVERSAMPLE]
        self.x = (xs + 0.5) / OVERSAMPLE
        self.y = (ys + 0.5) / OVERSAMPLE

    def capsule(self, a, b, r):
        a, b = np.asarray(a, float), np.asarray(b, float)
        d = b - a
        t = ((self.x - a[0]) * d[0] + (self.y - a[1]) * d[1]) / max(d @ d, 1e-9)
        t = np.clip(t, 0, 1)
        px, py = a[0] + t * d[0], a[1] + t * d[1]
        return self.down(np.hypot(self.x - px, self.y - py) <= r)

    def disc(self, c, r):
        return self.capsule(c, c, r)

    @staticmethod
    def down(fine):
        cover = fine.reshape(H, OVERSAMPLE, W, OVERSAMPLE).mean(axis=(1, 3))
        return cover >= 0.5


def grow(mask):
    """The mask and its eight neighbours."""
    p = np.pad(mask, 1)
    out = np.zeros_like(mask)
    for dy in (0, 1, 2):
        for dx in (0, 1, 2):
            out |= p[dy:dy + H, dx:dx + W]
    return out


def paint(frame, parts):
    """Paints one group: a black outline around all its parts, then the parts in order."""
    union = np.zeros((H, W), dtype=bool)
    for mask, _ in parts:
        union |= mask
    frame[grow(union) & ~union] = OUTLINE
    for mask, colour in parts:
        frame[mask] = colour


def shoe(canvas, ankle, tilt):
    toe_dir = np.array([np.cos(tilt), np.sin(tilt)])
    heel = ankle + np.array([0.0, 1.0]) - 0.6 * toe_dir
    toe = heel + 3.4 * toe_dir
    return canvas.capsule(heel, toe, 1.0)


def leg_parts(canvas, hip, foot):
    fx, fy, tilt = foot
    ankle = np.array([HIP_X + fx, fy])
    k = knee(hip, ankle)
    return [(canvas.capsule(hip, k, 1.7), TROUSERS),
            (canvas.capsule(k, ankle, 1.45), TROUSERS),
            (shoe(canvas, ankle, tilt), SHOE)]


def arm_parts(canvas, shoulder, swing):
    elbow, wrist = arm(shoulder, swing)
    return [(canvas.capsule(shoulder, elbow, 1.1), SHIRT),
            (canvas.capsule(elbow, wrist, 0.9), SKIN),
            (canvas.disc(wrist, 1.05), SKIN)]


def frame(index):
    """Frame index of the cycle as colours, 101 where it is clear."""
    canvas = Canvas()
    phase = index / FRAMES
    near_phase, far_phase = phase, (phase + 0.5) % 1.0
    near_foot, far_foot = planted_foot(near_phase), planted_foot(far_phase)
    hip_y = hip_height([(near_foot, near_phase < STANCE), (far_foot, far_phase < STANCE)])
    hip = np.array([HIP_X, hip_y])
    shoulder = hip + TORSO * np.array([np.sin(LEAN), -np.cos(LEAN)])
    neck = shoulder + np.array([0.5, -1.2])
    head = shoulder + np.array([1.1, -4.4])
    # Each arm swings with the opposite leg: forward while that leg is forward.
    near_swing = ARM_SWING * np.cos(2 * np.pi * far_phase + 0.35)
    far_swing = ARM_SWING * np.cos(2 * np.pi * near_phase + 0.35)

    out = np.full((H, W), CLEAR, dtype=np.uint8)
    paint(out, arm_parts(canvas, shoulder + np.array([-0.3, 0.6]), far_swing))
    paint(out, leg_parts(canvas, hip, far_foot))
    skull = canvas.disc(head, 3.1)
    ys, xs = np.mgrid[0:H, 0:W] + 0.5
    hair = skull & ((ys < head[1] - 1.0) | ((xs < head[0] - 1.2) & (ys < head[1] + 0.9)))
    body = [(canvas.capsule(hip + np.array([0.2, -0.5]), shoulder + np.array([0, 0.6]), 2.6),
             SHIRT),
            (canvas.disc(hip + np.array([0.1, 0.2]), 1.9), TROUSERS)]
    body += leg_parts(canvas, hip, near_foot)
    body += [(canvas.capsule(shoulder, neck, 1.0), SKIN), (skull, SKIN), (hair, OUTLINE)]
    paint(out, body)
    eye = np.floor(head + np.array([1.5, 0.0])).astype(int)
    out[eye[1], eye[0]] = OUTLINE
    paint(out, arm_parts(canvas, shoulder + np.array([0.2, 0.6]), near_swing))
    return out


def main(outdir):
    frames = np.stack([frame(i) for i in range(FRAMES)])
    stream = rle.encode_walker(frames)
    if rle.decode_walker(stream).size != W * H * FRAMES:
        raise SystemExit("walker stream must decode to exactly 20,160 bytes")
    rle.write(f"{outdir}/walker.rle", stream)


if __name__ == "__main__":
    main(sys.argv[1])
