#!/usr/bin/env python3
"""Float32 reference of the game objects' ghost priority for gameBaseTest.cpp.

Every operation is rounded to float32 as the engine computes it (a double result rounded to
float32 is the correctly rounded float32 result of +, -, *, / and sqrt). Prints one line per
case of the test's table: name, then the priority as a C float literal.
"""
import math
import struct


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def dot(a, b):
    return f(f(f(a[0] * b[0]) + f(a[1] * b[1])) + f(a[2] * b[2]))


def cross(a, b):
    return (f(f(a[1] * b[2]) - f(a[2] * b[1])), f(f(a[2] * b[0]) - f(a[0] * b[2])), f(f(a[0] * b[1]) - f(a[1] * b[0])))


def length(v):
    return f(math.sqrt(dot(v, v)))


PLAYER, ITEM, PROJECTILE = 1 << 14, 1 << 15, 1 << 18


def priority(camera, direction, fov, cos_fov, visible, center, velocity, mask, skips):
    v = tuple(f(c - p) for c, p in zip(center, camera))
    d = length(v)
    if d == 0.0:
        d = f(0.001)
    v = tuple(f(c / d) for c in v)
    distance = f(1.0 - f(d / visible)) if visible > d else 0.0
    in_view = 1.0 if dot(direction, v) > cos_fov else 0.0
    speed = 0.0
    if in_view > 0.0:
        divisor = f(fov * visible)
        if divisor != 0.0:
            speed = min(f(f(length(cross(direction, velocity)) * fov) / divisor), 1.0)
    kind = 0.0
    if mask & PLAYER:
        kind = 0.75
    elif mask & PROJECTILE:
        s = -dot(velocity, v)
        kind = f(f(0.3) + f(f(0.2) * s)) if s > 0.0 else f(0.3)
    elif mask & ITEM:
        kind = 0.25
    total = f(1.0 * in_view)
    total = f(total + f(f(0.4) * distance))
    total = f(total + f(f(0.4) * speed))
    total = f(total + f(f(0.2) * f(f(skips) * 0.5)))
    total = f(total + f(f(0.2) * kind))
    return total


FOV = f(0.785375)
COS = f(0.7071)
CASES = [
    ("ahead, moving across", (0, 0, 0), (0, 1, 0), FOV, COS, 100.0, (0, 10, 0), (3, 0, 0), 0, 3),
    ("a player behind", (0, 0, 0), (0, 1, 0), FOV, COS, 100.0, (0, -10, 0), (0, 0, 0), PLAYER, 0),
    ("a projectile coming", (0, 0, 0), (0, 1, 0), FOV, COS, 100.0, (0, 20, 0), (0, -5, 0), PROJECTILE | ITEM, 1),
    ("a projectile leaving", (0, 0, 0), (0, 1, 0), FOV, COS, 100.0, (0, 20, 0), (0, 5, 0), PROJECTILE, 0),
    ("an item out of range", (1, 2, 3), (0, 1, 0), FOV, COS, 100.0, (1, 202, 3), (0, 0, 0), ITEM, 2),
    ("at the camera", (5, 5, 5), (0, 1, 0), FOV, COS, 100.0, (5, 5, 5), (0, 0, 0), 0, 0),
    ("a camera that sees nothing", (0, 0, 0), (0, 1, 0), 0.0, COS, 0.0, (0, 10, 0), (3, 0, 0), 0, 1),
]

for case in CASES:
    print('%s: %.9gf' % (case[0], priority(*case[1:])))
