#!/usr/bin/env python3
"""Float32 reference of a falling piece of debris for debrisTest.cpp.

A piece started at (0, 0, 1000) with no velocity, gravModifier 1 and no terminal velocity, in
client frames of 32 ms. Each frame's advance does, in float32 and in this order:
    v.z = v.z + (-9.81 * 1.0) * 0.032
    z = z + v.z * 0.032
(a double result rounded to float32 is the correctly rounded float32 result of + and *).
Its lifetime of 2 s counts down by 0.032 each frame; the frame that takes it to 0 or below
moves nothing. Prints the render heights after frames 1, 2, 10 and 50, and the frame whose
advance used the lifetime up.
"""
import struct


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def main():
    dt = f(32 / 1000.0)
    g = f(f(-9.81) * f(1.0))
    z = f(1000.0)
    v = f(0.0)
    life = f(2.0)
    heights = {}
    frame = 0
    while True:
        frame += 1
        life = f(life - dt)
        if life <= 0:
            break
        v = f(v + f(g * dt))
        z = f(z + f(v * dt))
        heights[frame] = z
    for k in (1, 2, 10, 50):
        print('frame %d: %sf' % (k, repr(heights[k])))
    print('lifetime used up in the advance of frame %d' % frame)


if __name__ == '__main__':
    main()
