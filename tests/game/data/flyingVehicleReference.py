#!/usr/bin/env python3
"""Float32 reference of a flying vehicle falling with no ground below, for flyingVehicleTest.cpp.

Every operation is rounded to float32 in the order the engine computes it. The vehicle has mass
100, drag 0 and minDrag 0, the default hover height 2 and jet force 500, and starts at rest at
z 100. With no ground within reach of the hover probe its lift is 0.9 of its weight, so the
force is -20 m + 0.9 * 20 m each sub-step. With the vertical jets held (thrust direction none)
the jet force is added along the up axis. Prints the height and vertical velocity after ticks
1, 32 and 100 for integration 1, 2 and 4, and the jetting heights after ticks 10 and 32.

The chase camera's lag offset follows the falling vehicle's velocity once per 32 ms frame:
offset -= (offset * decay + velocity * lag) * frame, with lag 0.5 and decay 0.25; prints its
height after 32 frames, each seeing the velocity of the tick before it.
"""
import struct


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


TICK = f(f(32.0) / f(1000.0))
MASS = f(100.0)
INV_MASS = f(1.0 / MASS)


def fall(steps, ticks, jet=0.0):
    z, vz, momentum = f(100.0), 0.0, 0.0
    dt = f(TICK / f(steps))
    weight = f(f(20.0) * MASS)
    lift = f(weight - f(f(1.0 * weight) * f(0.1)))
    rows = {}
    for tick in range(1, ticks + 1):
        for _ in range(steps):
            force = f(f(0.0) + f(f(-20.0) * MASS))
            force = f(force + lift)
            force = f(force + f(jet))
            z = f(z + f(vz * dt))
            momentum = f(momentum + f(force * dt))
            vz = f(momentum * INV_MASS)
        rows[tick] = (z, vz)
    return rows


def camera_lag(ticks, lag, decay):
    rows = fall(1, ticks)
    offset = 0.0
    for tick in range(1, ticks + 1):
        vz = rows[tick][1]
        offset = f(offset - f(f(f(offset * f(decay)) + f(vz * f(lag))) * TICK))
    return offset


if __name__ == "__main__":
    for steps in (1, 2, 4):
        rows = fall(steps, 100)
        for tick in (1, 32, 100):
            print("integration %d tick %d: %r %r" % (steps, tick, rows[tick][0], rows[tick][1]))
    jets = fall(1, 32, 500.0)
    for tick in (10, 32):
        print("jets tick %d: %r" % (tick, jets[tick][0]))
    print("camera lag after 32 frames: %r" % camera_lag(32, 0.5, 0.25))
