#!/usr/bin/env python3
"""Double-precision reference of a planar light map lit by one radius light, written from the
light-map rules (not from the engine's code): the lexel walk, the radius model's
(1 - d^2 / r^2) x N.L, the 3 x 3 smoothing with the border kept, and the saturating merge.

  planarReference.py floor   the 4 x 4 floor in z = 0 with an 8 x 8 map (lexel centres 0.5 apart
                             from (0.25, 0.25)), a white light of radius 20 at (2, 2, 10)
  planarReference.py room    the lit room's floor: a 10 x 10 grid (8 x 8 and a border of one)
                             with lexel (0, 0) at (-5, -5, 0), one unit apart, a white light of
                             radius 20 at (0, 0, 3)
Prints "lexel <column> <row> <value>" for the unsmoothed grid, then "byte <column> <row> <value>"
for the grid merged into a black bitmap.
"""
import math
import sys

CASES = {
    "floor": (8, (0.25, 0.25, 0.0), 0.5, (2.0, 2.0, 10.0)),
    "room": (10, (-5.0, -5.0, 0.0), 1.0, (0.0, 0.0, 3.0)),
}
WIDTH = HEIGHT = 8
ORIGIN = (0.25, 0.25, 0.0)
STEP = 0.5
LIGHT = (2.0, 2.0, 10.0)
RADIUS = 20.0


def lexel(column, row):
    x = ORIGIN[0] + column * STEP
    y = ORIGIN[1] + row * STEP
    to_light = (LIGHT[0] - x, LIGHT[1] - y, LIGHT[2] - ORIGIN[2])
    d2 = sum(v * v for v in to_light)
    if d2 >= RADIUS * RADIUS:
        return 0.0
    n_dot_l = to_light[2] / math.sqrt(d2)
    return max(0.0, min(1.0, (1.0 - d2 / (RADIUS * RADIUS)) * max(0.0, min(1.0, n_dot_l))))


def smooth(grid):
    out = [row[:] for row in grid]
    for r in range(1, HEIGHT - 1):
        for c in range(1, WIDTH - 1):
            corners = grid[r - 1][c - 1] + grid[r - 1][c + 1] + grid[r + 1][c - 1] + grid[r + 1][c + 1]
            edges = grid[r - 1][c] + grid[r + 1][c] + grid[r][c - 1] + grid[r][c + 1]
            out[r][c] = corners * 0.1 + edges * 0.125 + grid[r][c] * 0.1
    return out


def main():
    global WIDTH, HEIGHT, ORIGIN, STEP, LIGHT
    if len(sys.argv) != 2 or sys.argv[1] not in CASES:
        sys.exit(__doc__)
    WIDTH, ORIGIN, STEP, LIGHT = CASES[sys.argv[1]]
    HEIGHT = WIDTH
    grid = [[lexel(c, r) for c in range(WIDTH)] for r in range(HEIGHT)]
    for r in range(HEIGHT):
        for c in range(WIDTH):
            print("lexel %d %d %.9f" % (c, r, grid[r][c]))
    merged = smooth(grid)
    for r in range(HEIGHT):
        for c in range(WIDTH):
            print("byte %d %d %d" % (c, r, min(255, int(merged[r][c] * 255.0))))


if __name__ == "__main__":
    main()
