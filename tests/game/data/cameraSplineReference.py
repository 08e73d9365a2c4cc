#!/usr/bin/env python3
"""Float32 reference of the camera spline for cameraSplineTest.cpp.

Every operation is rounded to float32 in the order the engine computes it (a double result
rounded to float32 is the correctly rounded float32 result of +, -, *, / and sqrt). Prints the
figures of each fixture of the test as C float literals.
"""
import math
import struct


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def catmull(t, p0, p1, p2, p3):
    a = f(f(f(f(3.0 * p1) - f(3.0 * p2)) + p3) - p0)
    b = f(f(f(f(2.0 * p0) - f(5.0 * p1)) + f(4.0 * p2)) - p3)
    c = f(p2 - p0)
    s = f(f(f(f(f(a * t) * t) * t) + f(f(b * t) * t)) + f(c * t))
    return f(0.5 * f(s + f(2.0 * p1)))


def length(a, b):
    d = [f(x - y) for x, y in zip(a, b)]
    return f(math.sqrt(f(f(f(d[0] * d[0]) + f(d[1] * d[1])) + f(d[2] * d[2]))))


class Spline:
    """Knots are (position, speed, type, smoothing); type 1 is position only, 2 a kink."""

    def __init__(self, knots):
        self.k = knots
        self.n = len(knots)
        self.build()

    def position(self, t):
        n = self.n
        i = int(math.floor(t)) % n
        j = i if i == n - 1 else i + 1
        fr = f(t - math.floor(t))
        p1, p2 = self.k[i], self.k[j]
        if p1[3] == 1:
            i0 = i if (p1[2] == 2 or i == 0) else i - 1
            i3 = j if (p2[2] == 2 or j == n - 1) else j + 1
            p0, p3 = self.k[i0], self.k[i3]
            return tuple(catmull(fr, p0[0][c], p1[0][c], p2[0][c], p3[0][c]) for c in range(3))
        g = f(1.0 - fr)
        return tuple(f(f(g * p1[0][c]) + f(fr * p2[0][c])) for c in range(3))

    def build(self):
        self.table = [(0.0, 0.0)]
        kj = self.position(0.0)
        ka = kj
        total = 0.0
        lt = 0.0
        last = float(self.n - 1)
        while True:
            time = min(f(lt + f(0.05)), last)
            ki = self.position(time)
            total = f(total + length(ki, kj))
            segment = length(ki, ka)
            ratio = f(segment / total) if total != 0.0 else math.nan
            if ratio < f(0.9) or time == last or math.floor(lt) != math.floor(time):
                self.table.append((time, total))
                ka = ki
            kj = ki
            lt = time
            if not time < last:
                break

    def interpolate(self, key, src, dst):
        if self.n <= 1:
            return 0.0
        e = 1
        while self.table[e][src] < key and e + 1 < len(self.table):
            e += 1
        q, k = self.table[e - 1], self.table[e]
        if k[src] == q[src]:
            return k[dst]
        slope = f(f(k[dst] - q[dst]) / f(k[src] - q[src]))
        return f(q[dst] + f(f(key - q[src]) * slope))

    def distance_at(self, t):
        return self.interpolate(t, 0, 1)

    def param_at_distance(self, d):
        return self.interpolate(d, 1, 0)

    def speed(self, t):
        n = self.n
        i = int(math.floor(t)) % n
        j = i if i == n - 1 else i + 1
        start = float(math.floor(t))
        end = start if i == j else start + 1.0
        while self.k[i][2] == 1 and i != 0:
            i -= 1
            start -= 1.0
        while self.k[j][2] == 1 and j != n - 1:
            j += 1
            end += 1.0
        if start == end:
            return self.k[i][1]
        c, d1, d2 = self.distance_at(t), self.distance_at(start), self.distance_at(end)
        if d1 == d2:
            return self.k[j][1]
        w = f(f(c - d1) * f(1.0 / f(d2 - d1)))
        return f(f(f(1.0 - w) * self.k[i][1]) + f(w * self.k[j][1]))

    def advance_time(self, t, ms):
        return self.param_at_distance(f(self.distance_at(t) + f(f(f(ms) / 1000.0) * self.speed(t))))


def lit(x):
    return '%.9gf' % x


def main():
    two = Spline([((0.0, 0.0, 0.0), 10.0, 0, 1), ((10.0, 0.0, 0.0), 10.0, 0, 1)])
    print('two knots: table', [(lit(a), lit(b)) for a, b in two.table])
    print('two knots: value(0.5)', [lit(c) for c in two.position(0.5)])
    print('two knots: advanceTime(0, 1000, 2000)', lit(two.advance_time(0.0, 1000)),
          lit(two.advance_time(0.0, 2000)))
    slow = Spline([((0.0, 0.0, 0.0), 1.0, 0, 1), ((10.0, 0.0, 0.0), 1.0, 0, 1)])
    print('two knots speed 1: advanceTime(0, 1000)', lit(slow.advance_time(0.0, 1000)))

    three = Spline([((0.0, 0.0, 0.0), 10.0, 0, 1), ((10.0, 0.0, 0.0), 10.0, 0, 1),
                    ((10.0, 10.0, 0.0), 10.0, 0, 1)])
    t = three.table
    first_past = next(e for e in t if e[0] >= 1.0)
    print('three knots:', len(t), 'entries; first past knot 1', lit(first_past[0]), lit(first_past[1]))
    print('three knots: last two', [(lit(a), lit(b)) for a, b in t[-2:]])
    print('three knots: value(1.5)', [lit(c) for c in three.position(1.5)])
    print('three knots: distanceAt(1.5)', lit(three.distance_at(1.5)),
          'paramAtDistance(15)', lit(three.param_at_distance(15.0)))

    # A position-only middle knot: speed blended by arc length between knots 0 and 2.
    middle = Spline([((0.0, 0.0, 0.0), 2.0, 0, 1), ((1.0, 0.0, 0.0), 99.0, 1, 1),
                     ((10.0, 0.0, 0.0), 6.0, 0, 1)])
    print('position-only middle: speed(1)', lit(middle.speed(1.0)), 'speed(0.5)', lit(middle.speed(0.5)))

    # A "Linear" first knot: a straight segment whatever the second knot's smoothing.
    linear = Spline([((0.0, 0.0, 0.0), 1.0, 0, 0), ((10.0, 0.0, 0.0), 1.0, 0, 1),
                     ((10.0, 10.0, 0.0), 1.0, 0, 1)])
    print('linear first: value(0.5)', [lit(c) for c in linear.position(0.5)])
    print('linear first: value(0.3)', [lit(c) for c in linear.position(0.3)])


if __name__ == '__main__':
    main()
