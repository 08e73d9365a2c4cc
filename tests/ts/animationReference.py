#!/usr/bin/env python3
"""The float32 reference of the animation tests: every value the shape-instance tests compare
exactly, computed here one float32 operation at a time in the order the animation's formulas
give them (quaternion keys packed into 16 bits and read back as the shape stores them).
Angles come from the C library in double and are rounded once; the tests compare those with
a tolerance of 1e-5.

  animationReference.py > data/animation.reference

Each line is a key, a colon and its values.
"""

import math
import struct


def f(x):
    return struct.unpack("<f", struct.pack("<f", float(x)))[0]


def add(a, b):
    return f(a + b)


def sub(a, b):
    return f(a - b)


def mul(a, b):
    return f(a * b)


def packed(q):
    """A quaternion as the file keeps it: each component times 32767 truncated, read back / 32767."""
    return [f(int(f(c) * 32767.0) / 32767.0) for c in q]


def axis_angle(axis, angle):
    n = math.sqrt(sum(a * a for a in axis))
    s = math.sin(angle / 2.0)
    return packed([axis[0] / n * s, axis[1] / n * s, axis[2] / n * s, math.cos(angle / 2.0)])


IDENTITY = packed([0.0, 0.0, 0.0, 1.0])


def dot4(a, b):
    return add(add(add(mul(a[0], b[0]), mul(a[1], b[1])), mul(a[2], b[2])), mul(a[3], b[3]))


def interpolate(q1, q2, t):
    """The animation's rotation blend: component-wise, then the two-branch length correction."""
    if dot4(q1, q2) < 0.0:
        q1 = [f(-c) for c in q1]
    q = [add(q1[i], mul(t, sub(q2[i], q1[i]))) for i in range(4)]
    l = dot4(q, q)
    if l < 0.857:
        k = add(mul(l, sub(mul(l, f(0.699368)), f(1.819985))), f(2.126369))
    else:
        k = add(mul(l, sub(mul(l, f(0.454012)), f(1.403517))), f(1.949542))
    return [mul(c, k) for c in q]


def lerp(a, b, t):
    return add(a, mul(t, sub(b, a)))


def ground(frames, x):
    """A sequence's ground translation at position x (rotations are identities here)."""
    n = len(frames)
    a = mul(f(n), mul(f(x), f(0.999999)))
    i = int(a)
    r = sub(a, f(i))
    start = frames[i - 1] if i > 0 else [0.0, 0.0, 0.0]
    end = frames[i]
    return [lerp(start[k], end[k], r) for k in range(3)]


def main():
    out = []

    def put(key, *values):
        out.append(key + ": " + " ".join("%.9g" % v for v in values))

    quarter = axis_angle([0, 0, 1], 1.5707963)
    for t in (0.25, 0.5, 0.75):
        q = interpolate(IDENTITY, quarter, f(t))
        put("interpolate %g" % t, *q)
        put("angle %g" % t, 2.0 * math.asin(q[2]))
    put("interpolate identity", *interpolate(IDENTITY, IDENTITY, f(0.5)))

    # "point" holds the arm at its one key; "turn" gives the hand its second member's keys.
    point = axis_angle([1, 0, 0], 0.52359878)
    put("arm point", *interpolate(point, point, 0.0))
    put("hand turn 0.25", *interpolate(IDENTITY, axis_angle([1, 0, 0], 0.78539816), f(0.25)))
    put("hand nod 0.5", *interpolate(IDENTITY, axis_angle([0, 1, 0], 0.5), f(0.5)))
    put("lamp blink 0.25", add(mul(f(0.2), sub(f(1.0), f(0.25))), mul(f(0.8), f(0.25))))
    put("twist 0.5", *interpolate(IDENTITY, axis_angle([0, 0, 1], 0.5), f(0.5)))

    # "walk" from 0.9 over two wraps to 0.15: (0.9 -> 1) + (0 -> 1) + (0 -> 0.15) along y.
    frames = [[0.0, 1.0, 0.0], [0.0, 2.0, 0.0], [0.0, 3.0, 0.0], [0.0, 4.0, 0.0]]
    g = lambda x: ground(frames, x)[1]
    step = sub(g(1.0), g(f(0.9)))
    cycle = sub(g(1.0), g(0.0))
    # The new position is the sum less its two whole cycles, as the thread takes it.
    total = add(add(step, cycle), sub(g(sub(add(f(0.9), f(1.25)), 2.0)), g(0.0)))
    put("walk two wraps", total)
    put("walk one cycle", cycle)

    # The transition from "left" (-4) to "right" (+4): the mover's x at 0.064, 0.128 and 0.256 s.
    for seconds in (0.064, 0.128):
        p = f(0.0)
        for _ in range(int(round(seconds / 0.032))):
            p = add(p, f(f(0.032) / f(0.256)))
        put("transition x %g" % seconds, lerp(f(-4.0), f(4.0), p))

    # The cross-fade into a billboard detail (alpha in 0.15, out 0.1) at alphas 1 and 0.5: the
    # billboard's alpha inside the band, and the detail's below it.
    band_in, band_out = f(0.15), f(0.1)
    for a in (1.0, 0.5):
        put("crossfade 0.2 %g" % a, f(mul(sub(add(band_out, band_in), f(0.2)), f(a)) / band_in))
        put("crossfade 0.05 %g" % a, f(mul(f(0.05), f(a)) / band_out))

    print(__doc__.strip().splitlines()[0].join(["# ", ""]))
    print("\n".join(out))


if __name__ == "__main__":
    main()
