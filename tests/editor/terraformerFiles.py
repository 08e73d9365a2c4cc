#!/usr/bin/env python3
"""Checks the files the terraformer writes: 256 x 256 height files (U16 little-endian, row after
row) and its coloured PNG previews. Each command prints what is wrong and exits with 1.

    terraformerFiles.py canyon FILE REFERENCE   canyon(0, 1, 0, 1)
    terraformerFiles.py fbm FILE REFERENCE      fBm(0, 4, 0, "Normal", 1)
    terraformerFiles.py near FILE REFERENCE     every cell within 1 of the reference
    terraformerFiles.py same A B                byte-identical files
    terraformerFiles.py shift BASE SHIFTED N    SHIFTED is BASE with its columns moved by N
    terraformerFiles.py hills FILE              the four hills of makeTestTerrain
    terraformerFiles.py half FILE               a picture white above, black below
    terraformerFiles.py gradient FILE           a picture black at the top to white below
    terraformerFiles.py pixels PNG X Y R G B ...  the preview's pixels
"""
import struct
import sys
import zlib

SIDE = 256
problems = []


def check(condition, message):
    if not condition:
        problems.append(message)


def heights(name):
    data = open(name, "rb").read()
    if len(data) != SIDE * SIDE * 2:
        print(f"{name}: {len(data)} bytes, not {SIDE * SIDE * 2}")
        sys.exit(1)
    values = struct.unpack(f"<{SIDE * SIDE}H", data)
    return [values[row * SIDE:(row + 1) * SIDE] for row in range(SIDE)]


def near(a, b, tolerance=1):
    return abs(a - b) <= tolerance


def against_reference(rows, reference, exact):
    """Every cell within 1 of the float32 reference; the cells exact says exactly."""
    for y in range(SIDE):
        for x in range(SIDE):
            got, want = rows[y][x], reference[y][x]
            if exact(x, y):
                check(got == want, f"({x}, {y}) is {got}, the reference {want} exactly")
            else:
                check(near(got, want), f"({x}, {y}) is {got}, the reference {want} within 1")


def canyon(name, reference_name):
    rows = heights(name)
    for y in range(1, SIDE):
        check(rows[y] == rows[0], f"row {y} differs from row 0")
    for column, value in ((0, 8192), (1, 8190), (17, 7840), (100, 929), (128, 0), (255, 8190)):
        check(rows[0][column] == value, f"column {column} is {rows[0][column]}, not {value}")
    for j in range(1, SIDE):
        check(near(rows[0][j], rows[0][SIDE - j]), f"column {j} {rows[0][j]} and {SIDE - j} {rows[0][SIDE - j]}")
    against_reference(rows, heights(reference_name), lambda x, y: True)


def fbm(name, reference_name):
    rows = heights(name)
    for y in range(0, SIDE, 64):
        for x in range(0, SIDE, 64):
            check(rows[y][x] == 4007, f"lattice cell ({x}, {y}) is {rows[y][x]}, not 4007")
    for (x, y), value in (((1, 0), 3800), ((0, 1), 3867), ((17, 33), 4035), ((255, 255), 4399)):
        check(near(rows[y][x], value), f"({x}, {y}) is {rows[y][x]}, not {value} within 1")
    against_reference(rows, heights(reference_name), lambda x, y: x % 64 == 0 and y % 64 == 0)


def near_reference(name, reference_name):
    against_reference(heights(name), heights(reference_name), lambda x, y: False)


def same(a, b):
    check(open(a, "rb").read() == open(b, "rb").read(), f"{a} and {b} differ")


def shift(base_name, shifted_name, columns):
    base, shifted = heights(base_name), heights(shifted_name)
    for y in range(SIDE):
        for x in range(SIDE):
            want = base[y][(x + columns) % SIDE]
            check(shifted[y][x] == want, f"shifted ({x}, {y}) is {shifted[y][x]}, base column {x + columns} {want}")


def hills(name):
    rows = heights(name)
    for x, y in ((64, 64), (192, 64), (64, 192), (192, 192)):
        check(near(rows[y][x], 8192), f"hill centre ({x}, {y}) is {rows[y][x]}, not 8192 within 1")
    check(rows[0][0] == 0, f"(0, 0) is {rows[0][0]}, not 0")


def half(name):
    rows = heights(name)
    # The picture's bottom half is black and its rows come last: the register's first rows.
    check(all(v == 0 for row in rows[:128] for v in row), "the first 65,536 bytes are not all 0")
    check(all(v == 8192 for row in rows[128:] for v in row), "the last 65,536 bytes are not all 8192")


def gradient(name):
    rows = heights(name)
    for y in range(SIDE):
        check(len(set(rows[y])) == 1, f"row {y} is not one value")
    for y in range(1, SIDE):
        check(rows[y][0] <= rows[y - 1][0], f"row {y} ({rows[y][0]}) is above row {y - 1} ({rows[y - 1][0]})")
    check(rows[0][0] == 8192 and rows[SIDE - 1][0] == 0, f"rows run from {rows[0][0]} to {rows[SIDE - 1][0]}")


def decode_png(name):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG."""
    data = open(name, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{name} is no PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, f"{name}: depth {depth} colour {colour}"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def pixels(name, values):
    width, height, rows = decode_png(name)
    check((width, height) == (SIDE, SIDE), f"{name} is {width} x {height}")
    for i in range(0, len(values), 5):
        x, y, r, g, b = values[i:i + 5]
        check(rows[y][x] == (r, g, b), f"{name} ({x}, {y}) is {rows[y][x]}, not {(r, g, b)}")


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "canyon":
        canyon(*args)
    elif command == "fbm":
        fbm(*args)
    elif command == "near":
        near_reference(*args)
    elif command == "same":
        same(*args)
    elif command == "shift":
        shift(args[0], args[1], int(args[2]))
    elif command == "hills":
        hills(*args)
    elif command == "half":
        half(*args)
    elif command == "gradient":
        gradient(*args)
    elif command == "pixels":
        pixels(args[0], [int(v) for v in args[1:]])
    else:
        print(f"unknown command {command}")
        return 2
    for line in problems[:20]:
        print(line)
    if len(problems) > 20:
        print(f"... and {len(problems) - 20} more")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
