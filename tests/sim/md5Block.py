#!/usr/bin/env python3
"""One application of the MD5 compression function (RFC 1321, section 3.4) to a single 64-byte
block, from the standard initial state and without padding: the handshake's challenge digest.

    md5Block.py WORD0 ... WORD15

Each word is a decimal U32; the block is the sixteen words, little-endian. Prints the four
state words afterwards, in decimal, separated by spaces.
"""
import math
import struct
import sys

SHIFTS = [7, 12, 17, 22] * 4 + [5, 9, 14, 20] * 4 + [4, 11, 16, 23] * 4 + [6, 10, 15, 21] * 4
CONSTANTS = [int(abs(math.sin(i + 1)) * 2**32) & 0xFFFFFFFF for i in range(64)]


def rotate_left(x, n):
    return ((x << n) | (x >> (32 - n))) & 0xFFFFFFFF


def compress(block):
    words = struct.unpack("<16I", block)
    a0, b0, c0, d0 = 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476
    a, b, c, d = a0, b0, c0, d0
    for i in range(64):
        if i < 16:
            f, g = (b & c) | (~b & d), i
        elif i < 32:
            f, g = (d & b) | (~d & c), (5 * i + 1) % 16
        elif i < 48:
            f, g = b ^ c ^ d, (3 * i + 5) % 16
        else:
            f, g = c ^ (b | (~d & 0xFFFFFFFF)), (7 * i) % 16
        f = (f + a + CONSTANTS[i] + words[g]) & 0xFFFFFFFF
        a, d, c = d, c, b
        b = (b + rotate_left(f, SHIFTS[i])) & 0xFFFFFFFF
    return [(a0 + a) & 0xFFFFFFFF, (b0 + b) & 0xFFFFFFFF, (c0 + c) & 0xFFFFFFFF, (d0 + d) & 0xFFFFFFFF]


def main():
    words = [int(w) for w in sys.argv[1:17]]
    print(" ".join(str(w) for w in compress(struct.pack("<16I", *words))))


if __name__ == "__main__":
    main()
