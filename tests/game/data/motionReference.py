#!/usr/bin/env python3
"""Float32 reference of the item and projectile motion for itemTest.cpp and projectileTest.cpp.

Every operation is rounded to float32 as the engine computes it (a double result rounded to
float32 is the correctly rounded float32 result of +, -, * and /). Prints, per case, the tick
and the values the tests compare, as C float literals.
"""
import struct


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


DT = f(0.032)


def item_fall(ticks, drag=0.5, gravity_mod=1.0):
    """An item with useGravity from rest in open space: (z, vz) after each tick. Its drag is 0
    until the first container update at the end of the first tick."""
    z, vz, current_drag = 0.0, 0.0, 0.0
    out = []
    for _ in range(ticks):
        gravity = f(f(gravity_mod) * -20.0)
        vz = f(vz + f(gravity * DT))
        vz = f(vz - f(f(vz * f(current_drag)) * DT))
        z = f(z + f(vz * DT))
        current_drag = drag
        out.append((z, vz))
    return out


def ballistic(ticks, gravity_mod=1.0):
    """A ballistic projectile from rest at the origin: (z, vz) after each tick."""
    z, vz = 0.0, 0.0
    out = []
    for _ in range(ticks):
        vz = f(vz - f(f(DT * f(gravity_mod)) * f(9.81)))
        z = f(z + f(vz * DT))
        out.append((z, vz))
    return out


def main():
    fall = item_fall(32)
    for tick in (1, 10, 32):
        print('itemFall %d %.9gf %.9gf' % (tick, fall[tick - 1][0], fall[tick - 1][1]))
    shot = ballistic(10)
    for tick in (1, 10):
        print('ballistic %d %.9gf %.9gf' % (tick, shot[tick - 1][0], shot[tick - 1][1]))


if __name__ == '__main__':
    main()
