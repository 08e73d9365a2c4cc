#!/usr/bin/env python3
"""The float32 reference of the skinned column (data/shapes/skin.shape) in one pose: the root
at rest and "bone1" turned 0.5 radians about x at its rest place (0, 0, 4). Every operation is
rounded to float32 as the engine computes it; the cosine and sine come from the C library in
double and are rounded once, so the engine's values may differ from these in the last bits.

  skinReference.py > data/skin_pose.reference
"""

import math
import struct


def f(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def mat_mul(a, b):
    out = []
    for r in range(4):
        for c in range(4):
            s = f(a[r * 4] * b[c])
            for k in range(1, 4):
                s = f(s + f(a[r * 4 + k] * b[k * 4 + c]))
            out.append(s)
    return out


def mul_point(m, p):
    return [f(f(f(f(m[r * 4] * p[0]) + f(m[r * 4 + 1] * p[1])) + f(m[r * 4 + 2] * p[2])) + m[r * 4 + 3])
            for r in range(3)]


c, s = f(math.cos(0.5)), f(math.sin(0.5))
pose = [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],
        [1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 4, 0, 0, 0, 1]]
bind = [[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1],
        [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -4, 0, 0, 0, 1]]
bones = [mat_mul(pose[b], bind[b]) for b in range(2)]
verts = [[-1, -1, 0], [1, -1, 0], [1, 1, 0], [-1, 1, 0], [-1, -1, 2], [1, -1, 2], [1, 1, 2], [-1, 1, 2]]
weights = {0: [(0, 1.0)], 1: [(0, 1.0)], 2: [(0, 1.0)], 3: [(0, 1.0)],
           4: [(0, 0.5), (1, 0.5)], 5: [(0, 0.5), (1, 0.5)], 6: [(0, 0.5), (1, 0.5)], 7: [(0, 0.5), (1, 0.5)]}
print("# the skinned vertices of the column, x y z a line, vertex 0 first")
for v, p in enumerate(verts):
    total = [0.0, 0.0, 0.0]
    for bone, w in weights[v]:
        q = mul_point(bones[bone], p)
        total = [f(total[i] + f(q[i] * w)) for i in range(3)]
    print("%.9g %.9g %.9g" % tuple(total))
