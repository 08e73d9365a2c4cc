#!/usr/bin/env python3
"""Float32 model of a path built by length, for zphPathTest.cpp: the time curve (time ->
parameter) and the 3D Hermite curve through the points, every product and sum rounded to single
precision in the engine's order. Prints the parameter and the point at the times the tests
check, for the points (0, 0, 0), (10, 0, 0), (10, 30, 0) over 0 .. 2 s."""
import math
import struct


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def add(a, b):
    return [f(x + y) for x, y in zip(a, b)]


def sub(a, b):
    return [f(x - y) for x, y in zip(a, b)]


def scale(a, s):
    return [f(x * s) for x in a]


def hermite(p0, p1, m0, m1, t):
    t2 = f(t * t)
    t3 = f(t2 * t)
    h00 = f(f(f(2 * t3) - f(3 * t2)) + 1)
    h01 = f(f(-2 * t3) + f(3 * t2))
    h10 = f(f(t3 - f(2 * t2)) + t)
    h11 = f(t3 - t2)
    return add(add(add(scale(p0, h00), scale(p1, h01)), scale(m0, h10)), scale(m1, h11))


def segment(positions, x):
    i = 0
    while i + 2 < len(positions) and positions[i + 1] <= x:
        i += 1
    return i


def anim(keys, x):
    if x <= keys[0][0]:
        return keys[0][1]
    if x >= keys[-1][0]:
        return keys[-1][1]
    i = segment([k[0] for k in keys], x)
    before = keys[i - 1] if i > 0 else keys[i]
    after = keys[i + 2] if i + 2 < len(keys) else keys[i + 1]
    m0 = scale(sub(keys[i + 1], before), 0.5)
    m1 = scale(sub(after, keys[i]), 0.5)
    t = f(f(x - keys[i][0]) / f(keys[i + 1][0] - keys[i][0]))
    return hermite(list(keys[i]), list(keys[i + 1]), m0, m1, t)[1]


def build(points, t0, t1):
    n = len(points)
    tangents = [scale(sub(points[min(i + 1, n - 1)], points[max(i - 1, 0)]), 0.5) for i in range(n)]
    step = f(1 / f(n - 1))
    params, c = [], 0.0
    for i in range(n):
        params.append(1.0 if i == n - 1 else c)
        c = f(c + step)
    lengths = []
    for j in range(n - 1):
        d = sub(points[j + 1], points[j])
        lengths.append(f(math.sqrt(f(f(f(d[0] * d[0]) + f(d[1] * d[1])) + f(d[2] * d[2])))))
    total = 0.0
    for length in lengths:
        total = f(total + length)
    keys, time = [(0.0, 0.0)], 0.0
    for j in range(n - 1):
        time = f(time + f(f(f(t1 - t0) * lengths[j]) / total))
        keys.append((time, params[j + 1]))
    return tangents, params, keys


def curve(points, tangents, params, p):
    if p <= 0:
        return points[0]
    if p >= 1:
        return points[-1]
    i = segment(params, p)
    t = f(f(p - params[i]) / f(params[i + 1] - params[i]))
    return hermite(points[i], points[i + 1], tangents[i], tangents[i + 1], t)


if __name__ == "__main__":
    points = [[0.0, 0.0, 0.0], [10.0, 0.0, 0.0], [10.0, 30.0, 0.0]]
    tangents, params, keys = build(points, 0, 2)
    for t in (0.25, 0.5, 1.0, 2.0, 0.128, 0.512):
        p = anim(keys, f(t))
        print(t, repr(p), [repr(v) for v in curve(points, tangents, params, p)])
