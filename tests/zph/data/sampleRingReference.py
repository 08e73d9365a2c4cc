#!/usr/bin/env python3
"""Float32 reference of the history ring's read between two slots, for zphConstraintTest.cpp.

A ring of span 0.5 s at 30 samples a second (16 slots of 34 ms) holds, in slot k, a transform
at (k, 2k, 0), recorded at elapsed 34k ms for k = 0..10. Read at elapsed 340 ms: the lag in ms
and the slot position x are worked in double (times are whole milliseconds), the blend factor
is rounded to float32, and the position is the float32 lerp a * (1 - t) + b * t. Prints one line
per lag: the lag, the first slot, the blend and the x and y of the position as C float literals.
"""
import struct


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


MS_PER_SAMPLE = 34
ELAPSED = 340

for lag in (0.0935, 0.0765, 0.02):
    lag_ms = f(lag) * 1000.0
    x = (ELAPSED - lag_ms) / MS_PER_SAMPLE
    low = int(x)
    t = f(x - low)
    s = f(1.0 - t)
    px = f(f(low * s) + f((low + 1) * t))
    py = f(f(2 * low * s) + f(2 * (low + 1) * t))
    print(f"{lag} slot {low} blend {t!r}f x {px!r}f y {py!r}f")
