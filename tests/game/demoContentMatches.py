#!/usr/bin/env python3
"""Checks that the committed demo content equals what tools/makeDemoContent.py made.

  demoContentMatches.py MADE COMMITTED

Both folders must hold the same files. Every file but a PNG (shapes, the terrain, the sky list,
the interiors, the brush file, the sounds, the videos, the README) must be byte for byte the same;
a PNG must have the same size and pixels (its bytes may differ with the compressor's version).
"""

import os
import struct
import sys
import zlib


def png_pixels(data):
    """(width, height, colour type, rows) of an 8-bit, non-interlaced PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or interlace != 0 or colour not in (0, 2, 4, 6):
        raise ValueError("an unexpected PNG layout (depth %d, colour %d, interlace %d)" % (depth, colour, interlace))
    bpp = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - bpp] if x >= bpp else 0
            up = previous[x]
            corner = previous[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[x] = (line[x] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, colour, rows


def same(name, made, committed):
    if made == committed:
        return True
    if name.endswith(".png"):
        try:
            return png_pixels(made) == png_pixels(committed)
        except (ValueError, zlib.error, struct.error, TypeError) as error:
            print("%s: %s" % (name, error))
    return False


def files_below(folder):
    """The paths of every file below the folder, relative to it."""
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, _, names in os.walk(folder) for name in names)


def main(argv):
    made_dir, committed_dir = argv[1], argv[2]
    made, committed = files_below(made_dir), files_below(committed_dir)
    failures = []
    for name in sorted(set(made) ^ set(committed)):
        failures.append("%s is only in %s" % (name, made_dir if name in made else committed_dir))
    for name in sorted(set(made) & set(committed)):
        with open(os.path.join(made_dir, name), "rb") as a, open(os.path.join(committed_dir, name), "rb") as b:
            if not same(name, a.read(), b.read()):
                failures.append("%s differs from what the generator makes" % name)
    for line in failures:
        print(line)
    if failures:
        print("Make the content again with: tools/makeDemoContent.py game/QMV/data")
        return 1
    print("%d files match" % len(made))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
