#!/usr/bin/env python3
"""The lighting cache file (".ml") written and read independently of the engine, from the file's
layout: U32 version 17, U32 chunk count, then chunks (U32 type, U32 CRC, body). Type 0 is the
mission chunk, 2 a terrain chunk (a 512 x 512 RGB PNG of 5-bit channels), 1 an interior chunk (a
light-map block of counts, indices and images, then a raw-deflated block of vertex colours).

  lightingCache.py fixtures DIR   writes the fixture files of the cache reader's tests
  lightingCache.py seeds DIR      writes the fuzz seeds (an options byte, then a file)
  lightingCache.py cachecrc N...  prints the CRC of a cache name (lower-case hexadecimal): the
                                  CRC-32 without its final inversion of the values sorted, as
                                  U32 little-endian
  lightingCache.py dump FILE      prints each chunk: type, CRC and, for a terrain, the CRC-32
                                  of its texels (U16 little-endian) and texels asked for with
                                  "texel=X,Y" arguments after FILE; for an interior, its
                                  light-map block's and inflated colours' sizes and, with its
                                  light maps as PNG, its stored maps' indices and sizes and the
                                  red byte of stored map K at (X, Y) asked for with
                                  "stored=K,X,Y" arguments, and with a "lit" argument the
                                  number of its stored lexels with any channel not 0
"""
import struct
import sys
import zlib

SIDE = 512


def u32(*values):
    return struct.pack("<%dI" % len(values), *values)


# ---- PNG --------------------------------------------------------------------------------------

def png(width, height, rows, colour_type=2, bit_depth=8):
    """A PNG of unfiltered rows (bytes each, filter byte added here)."""
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def read_png(data, at):
    """Decodes an 8-bit RGB PNG starting at `at`: (width, height, rows, end offset)."""
    assert data[at:at + 8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at += 8
    idat = b""
    width = height = None
    while True:
        length, = struct.unpack(">I", data[at:at + 4])
        tag = data[at + 4:at + 8]
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if tag == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 2 and interlace == 0, "not 8-bit RGB"
        elif tag == b"IDAT":
            idat += body
        elif tag == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, prior = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prior[i]
            c = prior[i - 3] if i >= 3 else 0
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
        rows.append(bytes(line))
        prior = line
    return width, height, rows, at


# ---- Writing ----------------------------------------------------------------------------------

def texels_to_png(texels):
    rows = []
    for y in range(SIDE):
        row = bytearray()
        for t in texels[y * SIDE:(y + 1) * SIDE]:
            row += bytes((t >> 11, (t >> 6) & 31, (t >> 1) & 31))
        rows.append(bytes(row))
    return png(SIDE, SIDE, rows)


def mission_chunk(crc):
    return u32(0, crc)


def terrain_chunk(crc, texels=None, picture=None):
    return u32(2, crc) + (picture if picture is not None else texels_to_png(texels))


def raw_bitmap(width, height, pixels):
    """The bitmap's raw form: version 3, format RGB (2), byte size, bytes, sizes, one level."""
    return u32(3, 2, len(pixels)) + pixels + u32(width, height, 1) + u32(*([0] + [0xFFFFFFFF] * 11))


def deflate(data):
    packer = zlib.compressobj(-1, zlib.DEFLATED, -15, 9)
    return packer.compress(data) + packer.flush()


def vertex_block(counts, normal, alarm=None, details=None):
    """The deflated content: has-alarm, V, counts, then per detail its colours and alarm flag."""
    out = u32(1 if alarm is not None else 0, len(counts) if details is None else details) + u32(*counts)
    first = 0
    for count in counts:
        out += normal[first * 4:(first + count) * 4]
        if alarm is not None:
            mine = alarm[first * 4:(first + count) * 4]
            same = mine == normal[first * 4:(first + count) * 4]
            out += u32(1 if same else 0) + (b"" if same else mine)
        first += count
    return out


def interior_chunk(crc, lightmap_counts, indices, images, colours, lightmap_block=None, compressed=None):
    block = lightmap_block
    if block is None:
        block = u32(len(lightmap_counts), *lightmap_counts) + u32(len(indices), *indices) + u32(len(images))
        block += b"".join(images)
    packed = deflate(colours) if compressed is None else compressed
    return u32(1, crc) + u32(len(block)) + block + u32(len(packed)) + packed


def cache_file(chunks, version=17, count=None):
    return u32(version, len(chunks) if count is None else count) + b"".join(chunks)


# ---- The fixtures -----------------------------------------------------------------------------

def gradient_texels():
    """Every texel distinct in its channels, bit 0 clear on odd columns (read back set)."""
    return [((x & 31) << 11 | (y & 31) << 6 | ((x + y) & 31) << 1 | (x & 1 ^ 1)) for y in range(SIDE) for x in range(SIDE)]


def colours(n, seed):
    return bytes((i * 7 + seed + c * 31) & 255 for i in range(n) for c in range(4))


def lightmap_rgb(width, height, seed):
    return [bytes((x * 5 + y * 3 + seed + c) & 255 for x in range(width) for c in range(3)) for y in range(height)]


def good_interior(crc, raw=False, alarm="different"):
    maps = [lightmap_rgb(4, 2, 1), lightmap_rgb(8, 4, 2), lightmap_rgb(2, 2, 3)]
    images = [raw_bitmap(len(m[0]) // 3, len(m), b"".join(m)) if raw else png(len(m[0]) // 3, len(m), m) for m in maps]
    normal = colours(5, 10)
    alarm_colours = {"none": None, "same": normal, "different": normal[:8] + colours(3, 99)}[alarm]
    return interior_chunk(crc, [2, 1], [0, 3, 1], images, vertex_block([2, 3], normal, alarm_colours))


def interior_with(crc, **parts):
    """An interior chunk with a hand-made light-map block or deflated content."""
    return interior_chunk(crc, [], [], [], b"", **parts)


def fixtures():
    texels = gradient_texels()
    mission = mission_chunk(1017)
    terrain = terrain_chunk(0x2222, texels)
    interior = good_interior(0x1111)
    good = cache_file([mission, interior, terrain])
    empty_colours = vertex_block([], b"")
    files = {
        "good": good,
        "goodRaw": cache_file([mission, good_interior(0x1111, raw=True), terrain]),
        "alarmSame": cache_file([mission, good_interior(0x1111, alarm="same")]),
        "alarmNone": cache_file([mission, good_interior(0x1111, alarm="none")]),
        # The corruption table: each refused whole.
        "version16": cache_file([mission, interior], version=16),
        "countZero": cache_file([mission], count=0),
        "countAll": cache_file([mission], count=0xFFFFFFFF),
        "firstInterior": cache_file([interior, mission]),
        "secondMission": cache_file([mission, mission_chunk(5)]),
        "typeThree": cache_file([mission, u32(3, 7) + bytes(64)]),
        "blockPastEnd": cache_file([mission, u32(1, 0x1111, 0x7FFFFFF0) + bytes(32)]),
        "detailsHuge": cache_file([mission, interior_with(0x1111, lightmap_block=u32(0x40000000) + bytes(12), compressed=deflate(empty_colours))]),
        "countsNotK": cache_file([mission, interior_with(0x1111, lightmap_block=u32(1, 2, 1, 0, 2), compressed=deflate(empty_colours))]),
        "countsWrap": cache_file([mission, interior_with(0x1111, lightmap_block=u32(2, 0x80000000, 0x80000000, 0, 0), compressed=deflate(empty_colours))]),
        "detailsVAll": cache_file([mission, interior_with(0x1111, compressed=deflate(u32(0, 0xFFFFFFFF) + bytes(64)))]),
        "deflateCut": cache_file([mission, interior_with(0x1111, compressed=deflate(vertex_block([2, 3], colours(5, 1)))[:-6])]),
        "deflateBomb": cache_file([mission, interior_with(0x1111, compressed=deflate(u32(0, 1, 0x7FFFFFFF) + bytes(64 << 20)))]),
        "terrainGrey": cache_file([mission, terrain_chunk(0x2222, picture=png(SIDE, SIDE, [bytes(SIDE)] * SIDE, colour_type=0))]),
        "terrainSmall": cache_file([mission, terrain_chunk(0x2222, picture=png(256, 256, [bytes(768)] * 256))]),
    }
    return files


# The fuzz target's fixture scene: a mission chunk of CRC 17 and one or two terrain blocks whose
# file, made in memory, has the resource manager's CRC for "none".
FUZZ_MISSION_CRC = 17
FUZZ_TERRAIN_CRC = 0xFFFFFFFF


def seeds():
    """The fuzz target's inputs: a byte of reading options (bit 0 the raw form, bit 1 vertex
    lighting), then a file."""
    small = cache_file([mission_chunk(17), good_interior(0x1111), good_interior(0x3333, alarm="same")])
    made = fixtures()
    mission = mission_chunk(FUZZ_MISSION_CRC)
    terrain = terrain_chunk(FUZZ_TERRAIN_CRC, gradient_texels())
    return {"mission": b"\0" + cache_file([mission_chunk(17)]), "interiors": b"\0" + small,
            "interiorsVertexLit": b"\2" + small, "good": b"\0" + made["good"], "raw": b"\1" + made["goodRaw"],
            "fixtureTerrain": b"\0" + cache_file([mission, terrain]),
            "fixtureTerrains": b"\0" + cache_file([mission, terrain, terrain_chunk(FUZZ_TERRAIN_CRC, [0xB5AD] * SIDE * SIDE)])}


# ---- Reading ----------------------------------------------------------------------------------

def dump(path, texel_args):
    data = open(path, "rb").read()
    version, count = struct.unpack("<II", data[:8])
    print("version %d chunks %d" % (version, count))
    at = 8
    for _ in range(count):
        kind, crc = struct.unpack("<II", data[at:at + 8])
        at += 8
        line = "chunk %d crc %d" % (kind, crc)
        if kind == 2:
            width, height, rows, at = read_png(data, at)
            texels = []
            for row in rows:
                for x in range(width):
                    r, g, b = row[x * 3:x * 3 + 3]
                    texels.append(((((r & 31) << 5 | (g & 31)) << 5 | (b & 31)) << 1) | 1)
            line += " size %dx%d texels %08x" % (width, height, zlib.crc32(struct.pack("<%dH" % len(texels), *texels)) & 0xFFFFFFFF)
            for arg in (a for a in texel_args if a.startswith("texel=")):
                x, y = (int(v) for v in arg.split("=")[1].split(","))
                t = texels[y * width + x]
                line += " (%d,%d)=%d,%d,%d" % (x, y, t >> 11, (t >> 6) & 31, (t >> 1) & 31)
        elif kind == 1:
            size, = struct.unpack("<I", data[at:at + 4])
            stored = stored_maps(data[at + 4:at + 4 + size], texel_args)
            at += 4 + size
            packed_size, = struct.unpack("<I", data[at:at + 4])
            content = zlib.decompress(data[at + 4:at + 4 + packed_size], -15)
            at += 4 + packed_size
            line += " lightmaps %d colours %d" % (size, len(content)) + stored
        print(line)


def stored_maps(block, args):
    """The dump's words for an interior chunk's light-map block in the PNG form (the counts per
    detail, the indices, the images); nothing for the raw form."""
    at = 0

    def words():
        nonlocal at
        count, = struct.unpack("<I", block[at:at + 4])
        values = struct.unpack("<%dI" % count, block[at + 4:at + 4 + 4 * count])
        at += 4 + 4 * count
        return values
    words()
    indices = words()
    images, = struct.unpack("<I", block[at:at + 4])
    at += 4
    if images == 0 or block[at:at + 8] != b"\x89PNG\r\n\x1a\n":
        return ""
    maps = []
    for _ in range(images):
        width, height, rows, at = read_png(block, at)
        maps.append(rows)
        del width, height
    out = " stored %s" % ",".join("%d:%dx%d" % (i, len(m[0]) // 3, len(m)) for i, m in zip(indices, maps))
    for arg in args:
        if arg.startswith("stored="):
            k, x, y = (int(v) for v in arg.split("=")[1].split(","))
            out += " (%d:%d,%d)=%d" % (k, x, y, maps[k][y][x * 3])
        elif arg == "lit":
            lit = sum(1 for rows in maps for row in rows for x in range(0, len(row), 3) if row[x:x + 3] != b"\0\0\0")
            out += " lit %d" % lit
    return out


def write_all(directory, files):
    import os
    os.makedirs(directory, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(directory, name + ".ml"), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    if sys.argv[1] == "fixtures":
        write_all(sys.argv[2], fixtures())
    elif sys.argv[1] == "seeds":
        write_all(sys.argv[2], seeds())
    elif sys.argv[1] == "cachecrc":
        values = sorted(int(v) for v in sys.argv[2:])
        print("%x" % (zlib.crc32(u32(*values)) ^ 0xFFFFFFFF))
    elif sys.argv[1] == "dump":
        dump(sys.argv[2], sys.argv[3:])
