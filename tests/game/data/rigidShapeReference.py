#!/usr/bin/env python3
"""Float32 reference of a rigid shape falling freely, for rigidShapeTest.cpp.

Every operation is rounded to float32 in the order the engine computes it. The shape has mass 1,
the datablock's defaults (drag 0.7, dragForce raised to 0.01, vertFactor 0.25) and starts at
rest; its drag is the datablock's from the start (the new datablock sets it). Prints, for integration 1 and 4,
the height and vertical velocity after each of the first 32 ticks as C float literals.
"""
import struct


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


TICK = f(f(32.0) / f(1000.0))
GRAVITY = -20.0
DRAG_FORCE = f(0.01)
VERT_FACTOR = f(0.25)
DRAG = f(0.7)


def fall(start, steps, ticks):
    z, vz, momentum, drag = f(start), 0.0, 0.0, DRAG
    dt = f(TICK / f(steps))
    rows = []
    for _ in range(ticks):
        for _ in range(steps):
            force = f(1.0 * GRAVITY * 1.0)
            force = f(force - f(f(VERT_FACTOR * vz) * DRAG_FORCE))
            force = f(force + 0.0)
            force = f(force + f(f(f(-GRAVITY * 1.0) * 0.0) * 1.0))
            force = f(force - f(vz * drag))
            z = f(z + f(vz * dt))
            momentum = f(momentum + f(force * dt))
            vz = f(momentum * 1.0)
        rows.append((z, vz))
    return rows


def literal(x):
    return repr(x) + "f"


if __name__ == "__main__":
    for steps in (1, 4):
        print("// integration %d, from z 100" % steps)
        for z, vz in fall(100.0, steps, 32):
            print("{%s, %s}," % (literal(z), literal(vz)))
