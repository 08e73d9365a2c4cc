#!/usr/bin/env python3
"""Float32 reference of the player's movement for playerMoveTest.cpp.

Every operation is rounded to float32 in the order the engine computes it (a double result
rounded to float32 is the correctly rounded float32 result of +, -, *, / and sqrt). The player
is the default PlayerData (mass 9, runForce 360, speeds 10, no drag) on flat ground whose top
is z = 0, or in open space. Prints the values the tests compare as C float literals.
"""
import math
import struct


def f(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


DT = f(0.032)
GRAVITY = f(-20.0)
PUSH = f(0.002)


def add(a, b):
    return [f(a[i] + b[i]) for i in range(3)]


def sub(a, b):
    return [f(a[i] - b[i]) for i in range(3)]


def mul(a, s):
    return [f(a[i] * s) for i in range(3)]


def dot(a, b):
    return f(f(f(a[0] * b[0]) + f(a[1] * b[1])) + f(a[2] * b[2]))


def length(a):
    return f(math.sqrt(dot(a, a)))


def cross(a, b):
    return [f(f(a[1] * b[2]) - f(a[2] * b[1])), f(f(a[2] * b[0]) - f(a[0] * b[2])),
            f(f(a[0] * b[1]) - f(a[1] * b[0]))]


def tick(pos, vel, move_vec, max_speed, ground):
    """One tick of updateMove and the open-ground position update; the new (pos, vel)."""
    acc = [0.0, 0.0, f(f(GRAVITY * 1.0) * DT)]
    # On the ground while the feet are within the contact slab (+-0.03) of the top.
    run_surface = ground and pos[2] <= f(0.03)
    if run_surface:
        n = [0.0, 0.0, 1.0]
        pv = -dot(n, acc)
        if pv > 0:
            acc = add(acc, mul(n, f(pv + PUSH)))
            if length(acc) < f(0.0001):
                acc = [0.0, 0.0, 0.0]
        run_acc = list(move_vec)
        run_len = length(run_acc)
        if run_len != 0:
            nn = cross(run_acc, [0.0, 0.0, 1.0])
            nn = mul(nn, f(1.0 / run_len))
            cv = sub(n, mul(nn, dot(nn, n)))
            run_acc = sub(run_acc, mul(cv, dot(run_acc, cv)))
            l2 = length(run_acc)
            if l2 != 0:
                run_acc = mul(run_acc, f(max_speed / l2))
        run_acc = sub(run_acc, add(vel, acc))
        max_acc = f(f(f(360.0) * f(1.0 / 9.0)) * DT)
        change = length(run_acc)
        if change > max_acc:
            run_acc = mul(run_acc, f(max_acc / change))
        acc = add(acc, run_acc)
    vel = add(vel, acc)
    pos = add(pos, mul(vel, DT))
    return pos, vel


def main():
    pos, vel = [0.0, 0.0, 100.0], [0.0, 0.0, 0.0]
    for n in range(1, 33):
        pos, vel = tick(pos, vel, [0.0, 0.0, 0.0], 0.0, False)
        if n in (10, 32):
            print('fall %d %.9gf %.9gf' % (n, pos[2], vel[2]))
    pos, vel = [0.0, 0.0, 0.0], [0.0, 0.0, 0.0]
    for n in range(1, 101):
        pos, vel = tick(pos, vel, [0.0, 1.0, 0.0], f(10.0), True)
        if n in (1, 7, 8, 32, 100):
            print('run %d y %.9gf z %.9gf vy %.9gf' % (n, pos[1], pos[2], vel[1]))
    # Released after 20 ticks: from rest to rest each forward move carried it 0.32.
    pos, vel = [0.0, 0.0, 0.0], [0.0, 0.0, 0.0]
    for n in range(1, 21):
        pos, vel = tick(pos, vel, [0.0, 1.0, 0.0], f(10.0), True)
    for n in range(1, 9):
        pos, vel = tick(pos, vel, [0.0, 0.0, 0.0], f(0.0), True)
    print('stop after 20 + 8 y %.9gf vy %.9gf' % (pos[1], vel[1]))


if __name__ == '__main__':
    main()
