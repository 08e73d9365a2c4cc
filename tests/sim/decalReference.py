#!/usr/bin/env python3
"""Float32 reference of an oriented decal's corners for decalManagerTest.cpp.

Every operation is rounded to float32 in the order the engine computes it (a double result
rounded to float32 is the correctly rounded float32 result of +, -, *, / and sqrt). The decal:
side = up x normal, second = normal x side (both unnormalised), the normal normalised for the
lift, each axis normalised (times 1 / |v|), scaled component by component and by the half size.
Prints the four corners as C float literals.
"""
import math
import struct


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def cross(a, b):
    return [f(f(a[1] * b[2]) - f(a[2] * b[1])), f(f(a[2] * b[0]) - f(a[0] * b[2])),
            f(f(a[0] * b[1]) - f(a[1] * b[0]))]


def normalised(v):
    s = f(f(f(v[0] * v[0]) + f(v[1] * v[1])) + f(v[2] * v[2]))
    k = f(1.0 / f(math.sqrt(s)))
    return [f(c * k) for c in v]


def corners(p, up, n, scale, size_x, size_y, offset):
    side = cross(up, n)
    second = cross(n, side)
    lift = normalised(n)
    c = [f(p[i] + f(lift[i] * offset)) for i in range(3)]
    a = [f(f(x * scale[i]) * size_x) for i, x in enumerate(normalised(side))]
    b = [f(f(x * scale[i]) * size_y) for i, x in enumerate(normalised(second))]
    plus = lambda u, v: [f(u[i] + v[i]) for i in range(3)]
    minus = lambda u, v: [f(u[i] - v[i]) for i in range(3)]
    return [plus(plus(c, a), b), minus(plus(c, a), b), minus(minus(c, a), b), plus(minus(c, a), b)]


def literal(x):
    return repr(x) + 'f'


if __name__ == '__main__':
    # The case of FxDecalManagerTest.AFootprintIsTurnedByTheUpDirectionAndScaled.
    F = [f(x) for x in (1.5, -2.25, 3.0)]
    result = corners(F, [f(0.6), f(0.8), f(0.1)], [f(0.2), f(-0.1), f(0.9)], [2.0, 1.5, 1.0], 0.5, 0.75, f(0.008))
    for k, corner in enumerate(result):
        print('corner %d: {%s}' % (k, ', '.join(literal(x) for x in corner)))
