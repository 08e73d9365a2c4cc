#!/usr/bin/env python3
"""Writes terrain (.ter) files for the tests, from the file layout alone:

    offset 0        U8 version (0-3)
    offset 1        65,536 U16 heights, square order (y * 256 + x), 1/32 world units
    offset 131,073  65,536 material bytes: bits 0-2 base slot, bit 7 modified flag
    offset 196,609  eight names: U8 length n, n bytes; n = 0 marks a free slot
    then            versions 0, 2, 3: one 65,536-byte alpha map per non-empty name, in order
    then            version 3 only: texture script (U32 length n, n bytes), then the
                    heightfield script the same way

All values little-endian, no padding.  Besides the files it writes, for every fixture, the
file a load followed by a save must give back ("<name>.saved.ter"): always version 3, the
material bytes without bits 3-6, the named slots packed to the front (a name whose map holds
only zeros written empty in its place), an alpha map for each such named slot (version 1 derives them: 255 at every square in its base slot's map), both scripts.

    terGen.py fixtures DIR              every fixture below, plus the corrupt files
    terGen.py maketest FILE [MATERIAL...]
                                        the file the engine's makeTestTerrain must write
"""

import math
import os
import struct
import subprocess
import sys

SIDE = 256
SQUARES = SIDE * SIDE
SLOTS = 8


class TerFile:
    """One terrain file's fields, before encoding."""

    def __init__(self, version=3):
        self.version = version
        self.heights = [0] * SQUARES
        self.materials = bytearray(SQUARES)  # whole bytes as written
        self.names = [b""] * SLOTS
        self.alphas = {}  # slot -> 65,536 bytes, for the slots with a non-empty name
        self.texture_script = b""
        self.heightfield_script = b""

    def encode(self):
        out = bytearray()
        out += struct.pack("<B", self.version)
        out += struct.pack("<%dH" % SQUARES, *self.heights)
        out += bytes(self.materials)
        for name in self.names:
            out += struct.pack("<B", len(name)) + name
        if self.version != 1:
            for slot, name in enumerate(self.names):
                if name:
                    out += bytes(self.alphas[slot])
        if self.version == 3:
            for script in (self.texture_script, self.heightfield_script):
                out += struct.pack("<I", len(script)) + script
        return bytes(out)

    def saved(self):
        """The version-3 file a load and save of this file gives."""
        result = TerFile(3)
        result.heights = list(self.heights)
        result.materials = bytearray(b & 0x87 for b in self.materials)
        named = [(slot, name) for slot, name in enumerate(self.names) if name]
        if self.version == 1:
            derived = {}
            for i, byte in enumerate(self.materials):
                derived.setdefault(byte & 7, bytearray(SQUARES))[i] = 255
            maps = [derived.get(slot, bytearray(SQUARES)) for slot, _ in named]
        else:
            maps = [self.alphas[slot] for slot, _ in named]
        # The names are packed to the front on loading; a slot whose map is all zero loses its
        # name on saving, in its place (the slots after it keep theirs).
        for slot, ((_, name), alpha) in enumerate(zip(named, maps)):
            if any(alpha):
                result.names[slot] = name
                result.alphas[slot] = bytes(alpha)
        if self.version == 3:
            result.texture_script = self.texture_script
            result.heightfield_script = self.heightfield_script
        return result


def raw(world_units):
    """A height in world units as stored (1/32 units, truncated)."""
    return int(world_units * 32)


def grid(function):
    return [function(i % SIDE, i // SIDE) for i in range(SQUARES)]


def pattern_map(seed):
    """An alpha map with no zero weight, different for every seed."""
    return bytes(1 + (x * 7 + y * 13 + seed * 29) % 255 for y in range(SIDE) for x in range(SIDE))


# ---- Heightfields ---------------------------------------------------------------------------

def flat_heights(height=0):
    return [raw(height)] * SQUARES


def ramp_heights():
    """Rising one world unit per square along x (and falling back at the wrap)."""
    return grid(lambda x, y: raw(x))


def slope30_heights():
    """Rising at 30 degrees along x on blocks of the default square size (8 units)."""
    return grid(lambda x, y: raw(x * 8 * math.tan(math.radians(30))))


def split_heights():
    """The split-rule pair: corners 0, 1, 1, 0 at squares (10, 10) and (21, 10)."""
    heights = [0] * SQUARES
    for x0 in (10, 21):
        for dx, dy, h in ((0, 0, 0), (1, 0, 32), (0, 1, 32), (1, 1, 0)):
            heights[(10 + dy) * SIDE + x0 + dx] = h
    return heights


def ridge_heights():
    """A ridge 50 units high along grid column 128, flat ground at 0 elsewhere."""
    return grid(lambda x, y: raw(50) if x == 128 else 0)


def basin_heights():
    """Ground at 100 with a round basin 80 deep in the middle and a separate channel 60 deep
    that runs from x = 0 (the block's border) to x = 60 along y = 40..44."""
    def height(x, y):
        d = math.hypot(x - 128, y - 128)
        if d < 30:
            return raw(20 + 80 * (d / 30) ** 2)
        if 40 <= y <= 44 and x <= 60:
            return raw(40)
        return raw(100)
    return grid(height)


def plasma_heights(seed=7):
    """ImageMagick's plasma fractal with a fixed seed, as 16-bit little-endian grey, scaled
    down to 0..512 world units."""
    pixels = subprocess.run(
        ["convert", "-seed", str(seed), "-size", "%dx%d" % (SIDE, SIDE), "plasma:",
         "-colorspace", "gray", "-depth", "16", "-endian", "LSB", "gray:-"],
        check=True, capture_output=True).stdout
    if len(pixels) != SQUARES * 2:
        raise RuntimeError("plasma: expected %d bytes, got %d" % (SQUARES * 2, len(pixels)))
    return [h >> 2 for h in struct.unpack("<%dH" % SQUARES, pixels)]


# ---- makeTestTerrain ------------------------------------------------------------------------

def f32(value):
    """Rounds to the nearest single-precision float, as each F32 operation does."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def test_terrain_heights():
    """Four round hills, radius 64 squares, 625 units high, centred on grid points 64 and 192
    of both axes; each step rounded as single precision."""
    def height(x, y):
        dx, dy = 64 - (x & 127), 64 - (y & 127)
        d = f32(f32(math.sqrt(dx * dx + dy * dy)) / 64)
        d = min(d, 1.0)
        one_minus = f32(1 - d)
        return int(f32(f32(one_minus * one_minus) * 20000))
    return grid(height)


def test_terrain(materials):
    """What makeTestTerrain writes for these material arguments: fewer than two name slot 0
    "Default"; otherwise each, cut at its last '.', in turn (at most eight). Each named slot
    gets a map of zeros."""
    ter = TerFile(3)
    ter.heights = test_terrain_heights()
    names = [b"Default"] if len(materials) < 2 else [m.rsplit(".", 1)[0].encode() for m in materials[:SLOTS]]
    for slot, name in enumerate(names):
        ter.names[slot] = name
        ter.alphas[slot] = bytes(SQUARES)
    return ter


# ---- Fixtures -------------------------------------------------------------------------------

def with_names(ter, names):
    names = tuple(names)
    ter.names = [n.encode() for n in names] + [b""] * (SLOTS - len(names))
    ter.alphas = {slot: pattern_map(slot) for slot, n in enumerate(ter.names) if n}
    return ter


def fixtures():
    """name -> TerFile of every well-formed fixture."""
    out = {}

    def add(name, heights, version=3, names=("grass",)):
        ter = with_names(TerFile(version), names)
        ter.heights = heights
        out[name] = ter
        return ter

    add("flat", flat_heights())
    add("flat100", flat_heights(100))
    add("ramp", ramp_heights())
    add("slope30", slope30_heights())
    add("split", split_heights())
    add("ridge", ridge_heights())
    add("basin", basin_heights(), names=("sand", "rock"))
    plasma = plasma_heights()
    add("plasma", plasma, names=("grass", "rock", "sand"))
    # The same ground under one material, which shows its texture unblended.
    add("plasma_solid", plasma)

    # The same ground in every version, with two named slots.
    for version in range(4):
        ter = add("plasma_v%d" % version, plasma, version, ("grass", "rock"))
        # Base slots 0 and 1 by halves of x; a few squares flagged modified.
        for i in range(SQUARES):
            ter.materials[i] = (1 if i % SIDE >= 128 else 0) | (0x80 if i % 97 == 0 else 0)

    # Material bytes with bits 3-6 set, which are ignored on reading and written as 0.
    ter = add("material_bits", flat_heights(10), names=("grass", "rock", "dirt"))
    for i in range(SQUARES):
        ter.materials[i] = (i * 37 + (i >> 8)) & 0xFF

    # Names with gaps: "a", "", "b" and five empty.
    add("names_gap", ramp_heights(), names=("a", "", "b"))
    # All eight slots named, and none.
    add("names_full", flat_heights(5), names=("m%d" % i for i in range(SLOTS)))
    add("names_none", flat_heights(5), names=())
    # A named slot whose map is all zero: the name is dropped on saving.
    ter = add("zero_alpha", flat_heights(5), names=("keep", "drop", "also"))
    ter.alphas[1] = bytes(SQUARES)

    ter = add("scripts", ramp_heights())
    ter.texture_script = b"generate(terrain) { layer 1; }"
    ter.heightfield_script = b"fBm(seed 42)\n"
    return out


def corrupt_files(good):
    """name -> bytes of files every reader must refuse whole."""
    whole = good["flat"].encode()
    names_at = 1 + SQUARES * 2 + SQUARES
    cut_name = bytearray(whole[:names_at]) + struct.pack("<B", 10) + b"abcde"
    scripts = good["scripts"]
    script_at = len(scripts.encode()) - (8 + len(scripts.texture_script) + len(scripts.heightfield_script))
    encoded = scripts.encode()
    rest = len(encoded) - script_at - 4
    return {
        "version4": bytes([4]) + whole[1:],
        "empty": b"",
        "one_byte": bytes([3]),
        "heights_cut": whole[:100000],
        "name_cut": bytes(cut_name),
        "script_huge": encoded[:script_at] + struct.pack("<I", 0xFFFFFFFF) + encoded[script_at + 4:],
        "script_rest_plus_one": encoded[:script_at] + struct.pack("<I", rest + 1) + encoded[script_at + 4:],
        "no_script_lengths": whole[:-8],
    }


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def main(argv):
    if len(argv) >= 3 and argv[1] == "fixtures":
        directory = argv[2]
        os.makedirs(directory, exist_ok=True)
        good = fixtures()
        for name, ter in good.items():
            write(os.path.join(directory, name + ".ter"), ter.encode())
            write(os.path.join(directory, name + ".saved.ter"), ter.saved().encode())
        for name, data in corrupt_files(good).items():
            write(os.path.join(directory, "corrupt_" + name + ".ter"), data)
        return 0
    if len(argv) >= 3 and argv[1] == "maketest":
        write(argv[2], test_terrain(argv[3:]).encode())
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
