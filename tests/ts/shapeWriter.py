#!/usr/bin/env python3
"""The project's own writer of test shapes, sequence files and frame lists.

It turns declarative shape descriptions (tests/ts/data/shapes/*.shape: one Python literal each)
into .dts files of versions 13, 15-18 (the old plain stream) and 19-25 (the three-part block),
with exporter versions 115 and 116; .dsq sequence files of versions 8, 16, 17, 21, 22, 24 and
25; and .ifl frame lists with LF or CRLF line ends. It is written from the format's tables alone
and shares nothing with the engine's reader, so the two cannot share a misreading.

  shapeWriter.py OUTDIR                 every golden file
  shapeWriter.py OUTDIR --mutate NAME   one broken file per invariant (NAME or "all")
  shapeWriter.py OUTDIR --bench         the benchmarks' large shapes
  shapeWriter.py --list-mutations       the mutation names, one a line

Syntax choices where the format leaves one to the writer:
 1. Skinned meshes, both as mesh type 1 and in the skin lists of versions below 23, carry every
    standard mesh item (guards included) before the skin items; the standard vertices are the
    rest positions (the initial vertices), one frame of them.
 2. The old plain stream (versions below 19) holds no guard words anywhere: guards exist only
    inside the block. Decal and sorted meshes in the old stream hold the items of their block
    form for that version, without guards, their 16-bit items widened as in the old mesh form
    (U16 from version 18, S32 below).
 3. The short old records hold the leading words of the full records, in that order: a node
    (name, parent), an object (name, mesh count, first mesh, node), a decal (name, mesh count,
    first mesh, object), a frame-list material (name, material slot), a detail (name,
    sub-shape, object detail, size).
 4. Material lists are written only in the numbered form (version byte 1).
Encoded normal bytes are written as 0: readers pass over them.
"""

import math
import os
import struct
import sys

from shapeModel import Keys, Mesh, Shape, load_description, member_words, pack_quat, quat_value  # noqa: F401


# ---------------------------------------------------------------------------------------------
# Byte sinks
# ---------------------------------------------------------------------------------------------

class Plain:
    """An ordinary little-endian byte stream."""

    def __init__(self):
        self.out = bytearray()

    def s32(self, *values):
        for v in values:
            self.out += struct.pack("<i", int(v))

    def u32(self, *values):
        for v in values:
            self.out += struct.pack("<I", int(v) & 0xFFFFFFFF)

    def f32(self, *values):
        for v in values:
            self.out += struct.pack("<f", float(v))

    def s16(self, *values):
        for v in values:
            self.out += struct.pack("<h", int(v))

    def u16(self, *values):
        for v in values:
            self.out += struct.pack("<H", int(v))

    def u8(self, *values):
        for v in values:
            self.out += struct.pack("<B", int(v) & 0xFF)

    def raw(self, data):
        self.out += data

    def counted_name(self, text):
        """An S32 length, then the characters."""
        data = text.encode("latin-1")
        self.s32(len(data))
        self.out += data

    def short_string(self, text):
        data = text.encode("latin-1")
        self.u8(len(data))
        self.out += data


class Parts:
    """The block's three parts with their guard counters. Each part counts its own guards."""

    def __init__(self):
        self.p32 = []   # ("i", int) or ("f", float)
        self.p16 = []
        self.p8 = []
        self.guards = [0, 0, 0]
        self.bad_guard = None       # mutation: the guard number whose 32-bit value is wrong

    def i32(self, *values):
        self.p32 += [("i", int(v)) for v in values]

    def f32(self, *values):
        self.p32 += [("f", float(v)) for v in values]

    def i16(self, *values):
        self.p16 += [int(v) for v in values]

    def i8(self, *values):
        self.p8 += [int(v) & 0xFF for v in values]

    def quats(self, quats):
        for q in quats:
            self.i16(*pack_quat(q))

    def points(self, points):
        for p in points:
            self.f32(*p)

    def guard(self):
        value = self.guards[0]
        self.i32(value + 1000 if self.bad_guard == value else value)
        self.i16(self.guards[1])
        self.i8(self.guards[2])
        self.guards = [g + 1 for g in self.guards]

    def block(self, pad=0):
        """(N, start16, start8, block bytes); the two short parts padded with the pad byte."""
        w32 = bytearray()
        for kind, v in self.p32:
            w32 += struct.pack("<f", v) if kind == "f" else struct.pack("<I", v & 0xFFFFFFFF)
        w16 = bytearray()
        for v in self.p16:
            w16 += struct.pack("<H", v & 0xFFFF)
        if len(self.p16) % 2:
            w16 += b"\0\0"
        w8 = bytearray(self.p8)
        while len(w8) % 4:
            w8 += bytes([pad])
        start16 = len(w32) // 4
        start8 = start16 + len(w16) // 4
        return start8 + len(w8) // 4, start16, start8, bytes(w32 + w16 + w8)


# ---------------------------------------------------------------------------------------------
# Meshes in the block
# ---------------------------------------------------------------------------------------------

def block_std_mesh(p, m, version, skin_items=False):
    p.guard()
    p.i32(m.frames, m.mat_frames, m.parent)
    box, centre, radius = m.bounds()
    p.f32(*box)
    p.f32(*centre)
    p.i32(radius)
    p.i32(len(m.verts) if m.count_override is None else m.count_override)
    if m.parent < 0:
        p.points(m.verts)
    p.i32(len(m.tverts))
    if m.parent < 0:
        p.points(m.tverts)
        p.points(m.normals)
        if version >= 22:
            p.i8(*([0] * len(m.verts)))
    p.i32(len(m.prims))
    for first, count, word in m.prims:
        p.i16(first, count)
    for first, count, word in m.prims:
        p.i32(word)
    p.i32(len(m.indices))
    p.i16(*m.indices)
    p.i32(len(m.merge))
    p.i16(*m.merge)
    p.i32(m.vpf)
    p.i32(m.flags)
    p.guard()


def block_skin_items(p, m, version):
    p.i32(len(m.iverts))
    if m.parent < 0:
        p.points(m.iverts)
        p.points(m.inormals)
        if version >= 22:
            p.i8(*([0] * len(m.iverts)))
    p.i32(len(m.transforms))
    if m.parent < 0:
        for t in m.transforms:
            p.f32(*t)
    p.i32(len(m.weights))
    if m.parent < 0:
        p.i32(*[w[0] for w in m.weights])
        p.i32(*[w[1] for w in m.weights])
        p.f32(*[w[2] for w in m.weights])
    p.i32(len(m.bone_nodes))
    if m.parent < 0:
        p.i32(*m.bone_nodes)
    p.guard()


def block_sorted_items(p, m):
    p.i32(len(m.clusters))
    for c in m.clusters:
        p.i32(c[0], c[1])
        p.f32(c[2], c[3], c[4], c[5])
        p.i32(c[6], c[7])
    for array in (m.start_clusters, m.first_verts, m.vert_counts, m.first_tverts):
        p.i32(len(array))
        p.i32(*array)
    p.i32(m.always_depth)
    p.guard()


def block_decal_mesh(p, m, version):
    if version < 20:
        p.guard()
        p.i32(*([0] * 15))
    p.i32(len(m.prims))
    for first, count, word in m.prims:
        p.i16(first, count)
        p.i32(word)
    p.i32(len(m.indices))
    p.i16(*m.indices)
    if version < 20:
        p.i32(0, 0, 0)
        p.guard()
    p.i32(len(m.start_prims))
    p.i32(*m.start_prims)
    if version >= 19:
        for plane in m.splanes:
            p.f32(*plane)
        for plane in m.tplanes:
            p.f32(*plane)
    p.i32(m.material)
    p.guard()


MESH_TYPES = {"std": 0, "skin": 1, "decal": 2, "sorted": 3, "null": 4}


def block_mesh(p, m, version, typed=True, sidecar=None, tag=""):
    """One mesh with its type word; the sidecar keeps what its data put in each part."""
    kind = "null" if m is None else m.kind
    if typed:
        p.i32(MESH_TYPES[kind])
    if kind == "null":
        return
    start = (len(p.p32), len(p.p16), len(p.p8), tuple(p.guards))
    if kind == "decal":
        block_decal_mesh(p, m, version)
    else:
        block_std_mesh(p, m, version)
        if kind == "skin":
            block_skin_items(p, m, version)
        elif kind == "sorted":
            block_sorted_items(p, m)
    if sidecar is not None:
        sidecar.append((tag, MESH_TYPES[kind], start, (len(p.p32), len(p.p16), len(p.p8))))


def write_member_set(out, indices, raw=None):
    """The leading S32 (which readers ignore) holds the capacity, 192 members."""
    words = raw if raw is not None else member_words(indices)
    out.s32(192, len(words))
    out.u32(*words)


def write_sequence(out, shape, seq, b, version, with_name_index=True):
    """The sequence stream form of a version."""
    raw = seq["raw"]
    if with_name_index:
        out.s32(seq["name"])
    if version >= 22:
        out.u32(shape.flags_of(seq))
    if version >= 17:
        out.s32(seq["keys"])
    else:
        out.s32(b["firstKey"], b["firstKey"] + seq["keys"])
    out.f32(raw.get("duration", seq["duration"]))
    if version < 22:
        out.u8(1 if seq["blend"] else 0, 1 if seq["cyclic"] else 0, 1 if seq["makePath"] else 0)
    out.s32(seq["priority"])
    out.s32(raw.get("firstGround", b["ground"]), len(seq["ground"]))
    if version >= 22:
        out.s32(raw.get("baseRotation", b["rot"]), b["trans"], b["scale"], b["obj"], b["decal"])
    elif version >= 17:
        out.s32(raw.get("baseRotation", b["rot"]), b["obj"], b["decal"])
    if version >= 9:
        out.s32(raw.get("firstTrigger", b["trigger"]), len(seq["triggers"]))
    if version >= 8:
        out.f32(seq["toolBegin"])
    if version >= 22:
        rot_members = [n for n, _ in seq["rot"]]
        write_member_set(out, rot_members, raw.get("rotation"))
        write_member_set(out, [n for n, _ in seq["trans"]])
        write_member_set(out, [n for n, _ in seq["scale"]])
    else:
        write_member_set(out, b["nodes"], raw.get("rotation"))
    if version < 17:
        write_member_set(out, [])
    if version >= 11:
        write_member_set(out, [d for d, _ in seq["decal"]])
    if version >= 6:
        write_member_set(out, seq["ifl"])
    write_member_set(out, sorted(seq["vis"]))
    write_member_set(out, sorted(seq["frame"]))
    write_member_set(out, sorted(seq["matFrame"]))
    if version < 17:
        write_member_set(out, [])


def write_material_list(out, shape, version, arrays_for=None):
    """arrays_for (broken files): the arrays of only that many materials."""
    out.u8(1)
    out.u32(len(shape.materials))
    for m in shape.materials:
        out.short_string(m["name"])
    mats = shape.materials[:arrays_for]
    if version >= 2:
        out.u32(*[m.get("flags", 3) for m in mats])
    if version >= 5:
        out.s32(*[m.get("reflectance", i) for i, m in enumerate(mats)])
        out.s32(*[m.get("bump", -1) for m in mats])
        out.s32(*[m.get("detail", -1) for m in mats])
    if version >= 25:
        out.s32(*[m.get("light", -1) for m in mats])
    if version >= 12:
        out.f32(*[m.get("detailScale", 1.0) for m in mats])
    if version >= 21:
        out.f32(*[m.get("reflection", 1.0) for m in mats])


# ---------------------------------------------------------------------------------------------
# Shapes of versions 19-25: the block
# ---------------------------------------------------------------------------------------------

def mesh_list(shape):
    """Every mesh in file order: each object's meshes, then each decal's."""
    meshes = []
    first = {}
    for i, o in enumerate(shape.objects):
        first[("o", i)] = len(meshes)
        meshes += o["meshes"]
    for i, d in enumerate(shape.decals):
        first[("d", i)] = len(meshes)
        meshes += d["meshes"]
    return meshes, first


def write_block_dts(shape, version, exporter, mut=None, sidecar=None):
    mut = mut or {}
    p = Parts()
    p.bad_guard = mut.get("badGuard")
    keys = Keys(shape, version, node_state_defaults=len(shape.nodes) if version < 22 else 0)
    meshes, first = mesh_list(shape)
    skins = shape.skins if version < 23 else []

    p.i32(mut.get("nodeCount", len(shape.nodes)), len(shape.objects), len(shape.decals),
          len(shape.subshapes), len(shape.ifls))
    if version >= 22:
        p.i32(len(keys.rot), len(keys.trans), len(keys.uniform), len(keys.aligned), len(keys.arb_rot))
    else:
        p.i32(len(shape.nodes) + len(keys.rot))
    if version >= 24:
        p.i32(len(keys.ground_t))
    p.i32(min(len(keys.objstates), mut.get("objectStateLimit", len(keys.objstates))), len(keys.decalstates),
          len(keys.triggers),
          len(shape.details), len(meshes))
    if version < 23:
        p.i32(len(skins))
    p.i32(len(shape.names))
    p.i32(shape.smallest[0], shape.smallest[1])
    p.guard()
    radius, centre, box = shape_bounds(shape)
    p.f32(radius, radius, *centre)
    p.f32(*box)
    p.guard()
    for n in shape.nodes:
        p.i32(n["name"], n["parent"], -1, -1, -1)
    p.guard()
    for i, o in enumerate(shape.objects):
        p.i32(o["name"], len(o["meshes"]), first[("o", i)], o["node"], -1, -1)
    p.guard()
    for i, d in enumerate(shape.decals):
        p.i32(d["name"], len(d["meshes"]), first[("d", i)], d["object"], -1)
    p.guard()
    for f in shape.ifls:
        p.i32(f["name"], f["slot"], -1, -1, 0)
    p.guard()
    for which in range(3):
        p.i32(*[s[which][0] for s in shape.subshapes])
    p.guard()
    for which in range(3):
        p.i32(*[s[which][1] for s in shape.subshapes])
    p.guard()
    p.quats([n["rot"] for n in shape.nodes])
    p.points([n["trans"] for n in shape.nodes])
    p.points(keys.trans)
    p.quats(keys.rot)
    p.guard()
    if version >= 22:
        p.f32(*keys.uniform)
        p.points(keys.aligned)
        p.points(keys.arb_scale)
        p.quats(keys.arb_rot)
        p.guard()
    if version >= 24:
        p.points(keys.ground_t)
        p.quats(keys.ground_r)
        p.guard()
    objstates = keys.objstates[:mut.get("objectStateLimit", len(keys.objstates))]
    for s in objstates:
        p.f32(s[0])
        p.i32(s[1], s[2])
    p.guard()
    p.i32(*keys.decalstates)
    p.guard()
    for state, pos in keys.triggers:
        p.i32(state)
        p.f32(pos)
    p.guard()
    for i, d in enumerate(shape.details):
        p.i32(d["name"], d["sub"], d["od"])
        p.f32(d["size"], d["avg"], d["max"])
        p.i32(detail_polys(shape, d))
    p.guard()
    for i, m in enumerate(meshes):
        block_mesh(p, m, version, sidecar=sidecar, tag="mesh %d" % i)
    p.guard()
    for n, text in enumerate(shape.names):
        p.i8(*text.encode("latin-1"))
        if not (mut.get("dropLastNul") and n == len(shape.names) - 1):
            p.i8(0)
    p.guard()
    if version < 23:
        p.i32(*[sd[0] for sd in shape.skin_details])
        p.i32(*[sd[1] for sd in shape.skin_details])
        p.guard()
        for i, m in enumerate(skins):
            block_mesh(p, m, version, typed=False, sidecar=sidecar, tag="skin %d" % i)
        p.guard()

    N, start16, start8, block = p.block(mut.get("padByte", 0))
    out = Plain()
    out.s32((exporter << 16) | version)
    out.s32(mut.get("N", N), mut.get("start16", start16), mut.get("start8", start8))
    out.raw(block)
    out.s32(len(shape.sequences))
    for seq, b in zip(shape.sequences, keys.bases):
        write_sequence(out, shape, seq, b, version)
    write_material_list(out, shape, version, mut.get("materialArraysFor"))
    if sidecar is not None:
        sidecar_parts = (p, start16)
        return bytes(out.out), sidecar_parts
    return bytes(out.out)


def shape_bounds(shape):
    given = shape.desc.get("bounds")
    if given:
        lo, hi = given
        centre = [(lo[i] + hi[i]) / 2 for i in range(3)]
        return shape.desc.get("radius", max(hi[i] - centre[i] for i in range(3))), centre, list(lo) + list(hi)
    points = []
    for o in shape.objects:
        for m in o["meshes"]:
            if m is not None and m.kind != "null":
                t = shape.rest_translation(o["node"]) if o["node"] >= 0 else [0, 0, 0]
                points += [[v[i] + t[i] for i in range(3)] for v in (m.iverts or m.verts)]
    for m in shape.skins:
        points += m.iverts
    if not points:
        return 0.0, [0.0] * 3, [0.0] * 6
    lo = [min(p[i] for p in points) for i in range(3)]
    hi = [max(p[i] for p in points) for i in range(3)]
    centre = [(lo[i] + hi[i]) / 2 for i in range(3)]
    radius = max(math.sqrt(sum((p[i] - centre[i]) ** 2 for i in range(3))) for p in points)
    return shape.desc.get("radius", radius), centre, lo + hi


def detail_polys(shape, d):
    if d["sub"] < 0 or d["sub"] >= len(shape.subshapes):
        return 0
    (fn, nn), (fo, no), _ = shape.subshapes[d["sub"]]
    total = 0
    for o in shape.objects[fo:fo + no]:
        if d["od"] < len(o["meshes"]) and o["meshes"][d["od"]] is not None and o["meshes"][d["od"]].kind != "null":
            total += o["meshes"][d["od"]].poly_count()
    return total


# ---------------------------------------------------------------------------------------------
# Shapes of versions below 19: the old plain stream
# ---------------------------------------------------------------------------------------------

def old_index_pair(out, version, a, b):
    if version >= 18:
        out.u16(a, b)
    else:
        out.s32(a, b)


def old_indices(out, version, values):
    if version >= 18:
        out.u16(*values)
    else:
        out.s32(*values)


def old_std_mesh(out, m, version):
    out.s32(m.frames, m.mat_frames)
    out.s32(len(m.verts))
    for v in m.verts:
        out.f32(*v)
    out.s32(len(m.tverts))
    for t in m.tverts:
        out.f32(*t)
    out.s32(len(m.normals))
    for n in m.normals:
        out.f32(*n)
    out.s32(len(m.prims))
    for first, count, word in m.prims:
        old_index_pair(out, version, first, count)
        out.u32(word)
    out.s32(len(m.indices))
    old_indices(out, version, m.indices)
    out.s32(m.vpf)
    out.u32(m.flags)


def old_skin_items(out, m):
    out.s32(len(m.iverts))
    for v in m.iverts:
        out.f32(*v)
    out.s32(len(m.inormals))
    for n in m.inormals:
        out.f32(*n)
    out.s32(len(m.transforms))
    for t in m.transforms:
        out.f32(*t)
    out.s32(len(m.weights))
    out.s32(*[w[0] for w in m.weights])
    out.s32(len(m.weights))
    out.s32(*[w[1] for w in m.weights])
    out.s32(len(m.bone_nodes))
    out.s32(*m.bone_nodes)
    out.s32(len(m.weights))
    out.f32(*[w[2] for w in m.weights])


def old_sorted_items(out, m):
    out.s32(len(m.clusters))
    for c in m.clusters:
        out.s32(c[0], c[1])
        out.f32(c[2], c[3], c[4], c[5])
        out.s32(c[6], c[7])
    for array in (m.start_clusters, m.first_verts, m.vert_counts, m.first_tverts):
        out.s32(len(array))
        out.s32(*array)
    out.s32(m.always_depth)


def old_decal_mesh(out, m, version):
    out.s32(*([0] * 15))
    out.s32(len(m.prims))
    for first, count, word in m.prims:
        old_index_pair(out, version, first, count)
        out.u32(word)
    out.s32(len(m.indices))
    old_indices(out, version, m.indices)
    out.s32(0, 0, 0)
    out.s32(len(m.start_prims))
    out.s32(*m.start_prims)
    out.s32(m.material)


def old_mesh(out, m, version):
    kind = "null" if m is None else m.kind
    out.s32(MESH_TYPES[kind])
    if kind == "null":
        return
    if kind == "decal":
        old_decal_mesh(out, m, version)
        return
    old_std_mesh(out, m, version)
    if kind == "sorted":
        old_sorted_items(out, m)
    elif kind == "skin":
        old_skin_items(out, m)


def write_old_dts(shape, version, exporter, mut=None):
    mut = mut or {}
    out = Plain()
    out.s32((exporter << 16) | version)
    radius, centre, box = shape_bounds(shape)
    out.f32(radius, radius, *centre)
    out.f32(*box)
    out.s32(len(shape.nodes))
    for n in shape.nodes:
        out.s32(n["name"], n["parent"])
        if version < 17:
            out.u8(0)
    meshes, first = mesh_list(shape)
    out.s32(len(shape.objects))
    for i, o in enumerate(shape.objects):
        out.s32(o["name"], len(o["meshes"]), first[("o", i)], o["node"])
    out.s32(len(shape.decals))
    for i, d in enumerate(shape.decals):
        out.s32(d["name"], len(d["meshes"]), first[("d", i)], d["object"])
    out.s32(len(shape.ifls))
    for f in shape.ifls:
        out.s32(f["name"], f["slot"])
    out.s32(len(shape.subshapes))
    out.s32(*mut.get("subshapeFirstNodes", [s[0][0] for s in shape.subshapes]))
    out.s32(len(shape.subshapes))
    out.s32(*[s[1][0] for s in shape.subshapes])
    out.s32(len(shape.subshapes))
    out.s32(*[s[2][0] for s in shape.subshapes])
    real = [m for m in meshes if m is not None and m.kind != "null"]
    if version < 16:
        # Null meshes are negative entries of the index list, with no data in the stream.
        out.s32(len(meshes))
        n = 0
        for m in meshes:
            if m is None or m.kind == "null":
                out.s32(-1)
            else:
                out.s32(n)
                n += 1
    keys = Keys(shape, version, key_major=version < 17, node_state_defaults=len(shape.nodes))
    if version < 17:
        table = keys.first_key_table
        out.s32(len(table))
        for entry in table:
            out.s32(*entry)
    out.s32(len(shape.nodes) + len(keys.rot))
    for q, t in zip([n["rot"] for n in shape.nodes] + keys.rot, [n["trans"] for n in shape.nodes] + keys.trans):
        out.s16(*pack_quat(q))
        out.f32(*t)
    out.s32(len(keys.objstates))
    for s in keys.objstates:
        out.f32(s[0])
        out.s32(s[1], s[2])
    decal_states = keys.decalstates if version >= 14 else keys.decalstates[len(shape.decals):]
    out.s32(len(decal_states))
    out.s32(*decal_states)
    out.s32(len(keys.triggers))
    for state, pos in keys.triggers:
        out.u32(state)
        out.f32(pos)
    out.s32(len(shape.details))
    for d in shape.details:
        out.s32(d["name"], d["sub"], d["od"])
        out.f32(d["size"])
    out.s32(len(shape.sequences))
    for seq, b in zip(shape.sequences, keys.bases):
        write_sequence(out, shape, seq, b, version)
    written = real if version < 16 else meshes
    out.s32(len(written))
    for m in written:
        old_mesh(out, m, version)
    out.s32(len(shape.names))
    for text in shape.names:
        out.counted_name(text)
    if shape.materials:
        out.s32(1)
        write_material_list(out, shape, version)
    else:
        out.s32(0)
    out.s32(len(shape.skins))
    for m in shape.skins:
        old_std_mesh(out, m, version)
        old_skin_items(out, m)
    if shape.skins:
        out.s32(len(shape.details))
        out.s32(*mut.get("skinFirsts", [sd[0] for sd in shape.skin_details]))
    return bytes(out.out)


def write_dts(shape, version, exporter=116, mut=None):
    if version >= 19:
        return write_block_dts(shape, version, exporter, mut)
    return write_old_dts(shape, version, exporter, mut)


# ---------------------------------------------------------------------------------------------
# Sequence files
# ---------------------------------------------------------------------------------------------

def write_dsq(desc, version, mut=None):
    """A sequence file: its own node list (names may repeat and differ in case from the shape's)
    and sequences over those nodes."""
    mut = mut or {}
    shape = Shape(desc)
    out = Plain()
    out.s32(mut.get("version", version))
    names = [n["name"] for n in desc["nodes"]]
    out.s32(len(names))
    for text in names:
        out.counted_name(text)
    out.s32(0, desc.get("objectStates", 0))
    n = len(names)
    keys = Keys(shape, version, key_major=version < 17, node_state_defaults=n)
    if version < 17:
        out.s32(len(keys.first_key_table))
        for entry in keys.first_key_table:
            out.s32(*entry)
    if version < 22:
        out.s32(len(keys.rot))
        for q, t in zip(keys.rot, keys.trans):
            out.s16(*pack_quat(q))
            out.f32(*t)
    else:
        out.s32(len(keys.rot))
        for q in keys.rot:
            out.s16(*pack_quat(q))
        out.s32(len(keys.trans))
        for t in keys.trans:
            out.f32(*t)
        out.s32(len(keys.uniform))
        out.f32(*keys.uniform)
        out.s32(len(keys.aligned))
        for s in keys.aligned:
            out.f32(*s)
        out.s32(len(keys.arb_rot))
        for q in keys.arb_rot:
            out.s16(*pack_quat(q))
        for s in keys.arb_scale:
            out.f32(*s)
        out.s32(len(keys.ground_t))
        for t in keys.ground_t:
            out.f32(*t)
        for q in keys.ground_r:
            out.s16(*pack_quat(q))
    out.s32(0, len(shape.sequences))
    for seq, b in zip(shape.sequences, keys.bases):
        out.counted_name(seq["text"])
        write_sequence(out, shape, seq, b, version, with_name_index=False)
    if version > 8:
        out.s32(len(keys.triggers))
        for state, pos in keys.triggers:
            out.u32(state)
            out.f32(pos)
    return bytes(out.out)


def write_ifl(lines, crlf):
    end = "\r\n" if crlf else "\n"
    return "".join(line + end for line in lines).encode("latin-1")


# ---------------------------------------------------------------------------------------------
# The golden set
# ---------------------------------------------------------------------------------------------

BOX_VERSIONS = [13, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25]
DSQ_VERSIONS = [8, 16, 17, 21, 22, 24, 25]
SINGLE = ["anim", "quad", "sorted25", "decal20", "decal18", "bb", "gun", "mounts", "player", "floor", "crate", "cube",
          "boxbig", "parts", "shared", "animate", "skins", "viewquad", "viewifl", "viewsorted", "viewdecal",
          "viewbox", "node", "los", "losplain", "los5", "ground", "jet", "block", "preview", "mortar", "disc",
          "longskin", "viewplayer", "car", "car3", "car8", "hull", "tire", "scenery", "blast", "rune"]


def version_of(desc, default=24):
    return desc.get("version", default)


def golden_files():
    """(file name, bytes) of every golden file."""
    files = []
    minimal = Shape(load_description("min24"))
    files.append(("min24.dts", write_dts(minimal, 24, 116)))
    box = Shape(load_description("box"))
    for v in BOX_VERSIONS:
        files.append(("box_v%d.dts" % v, write_dts(box, v, 116)))
    for v in (18, 24):
        files.append(("box_v%d_e115.dts" % v, write_dts(box, v, 115)))
    skin_desc = load_description("skin")
    for v in (21, 22, 23, 24):
        files.append(("skin_v%d.dts" % v, write_dts(Shape(skin_for_version(skin_desc, v)), v, 116)))
    for name in SINGLE:
        desc = load_description(name)
        files.append((name + ".dts", write_dts(Shape(desc), version_of(desc), desc.get("exporter", 116))))
    glass = Shape(load_description("glass"))
    for exporter in (115, 116):
        files.append(("glass_e%d.dts" % exporter, write_dts(glass, 18, exporter)))
    files.append(("v26.dts", write_dts(minimal, 26, 116)))
    run = load_description("run")
    for v in DSQ_VERSIONS:
        files.append(("run_v%d.dsq" % v, write_dsq(run, v)))
    for name in ("run_arm3", "nonode"):
        files.append((name + ".dsq", write_dsq(load_description(name), 24)))
    files.append(("newer.dsq", write_dsq(run, 24, {"version": 0x00730018})))
    files.append(("anim.ifl", write_ifl(["frame0.png", "frame1.png 2"], False)))
    files.append(("quad.ifl", write_ifl(["red.png 3", "\tgreen.png   3", "", "blue.png\t3"], True)))
    files.append(("view.ifl", write_ifl(["red.png 3", "green.png 3", "blue.png 3"], False)))
    return files


def skin_for_version(desc, version):
    """The skinned column as a type-1 mesh on its own object (23 and later) or in the skin list
    of the details (below 23); the converted form of the second is the first."""
    desc = dict(desc)
    skin = dict(desc.pop("skin"))
    if version >= 23:
        desc["objects"] = list(desc.get("objects", [])) + [
            {"name": desc["nodes"][0]["name"], "node": None, "meshes": [dict(skin, kind="skin")]}]
    else:
        desc["skins"] = [skin]
        desc["skinDetails"] = [[0, 1] for _ in desc["details"]]
    return desc


# ---------------------------------------------------------------------------------------------
# Side data for the engine's tests
# ---------------------------------------------------------------------------------------------

def mesh_sidecar(shape, version):
    """Per mesh of a block file: its tag, type, the guard counters at its start and the values it
    put into each part, one line each."""
    sidecar = []
    data, (p, start16) = write_block_dts(shape, version, 116, sidecar=sidecar)
    lines = []
    for tag, kind, start, end in sidecar:
        words = []
        for k, v in p.p32[start[0]:end[0]]:
            words.append(struct.unpack("<I", struct.pack("<f", v))[0] if k == "f" else v & 0xFFFFFFFF)
        lines.append("%s type %d guards %d %d %d" % ((tag, kind) + start[3]))
        lines.append("32: " + " ".join("%08x" % w for w in words))
        lines.append("16: " + " ".join("%04x" % (v & 0xFFFF) for v in p.p16[start[1]:end[1]]))
        lines.append("8: " + " ".join("%02x" % v for v in p.p8[start[2]:end[2]]))
    return "\n".join(lines) + "\n"


SIDECAR_FILES = [("box", 24), ("box", 25), ("skin", 23), ("skin", 21), ("sorted25", 25), ("decal20", 20),
                 ("anim", 24), ("quad", 24)]


def sidecars():
    files = []
    for name, version in SIDECAR_FILES:
        desc = load_description(name)
        if name == "skin":
            desc = skin_for_version(desc, version)
        files.append(("%s_v%d.meshes" % (name, version), mesh_sidecar(Shape(desc), version).encode()))
    return files


def write_all(outdir, files):
    os.makedirs(outdir, exist_ok=True)
    for name, data in files:
        path = os.path.join(outdir, name)
        with open(path, "wb") as f:
            f.write(data)


def main(argv):
    from shapeMutations import mutations
    if argv[1:2] == ["--list-mutations"]:
        print("\n".join(sorted(mutations())))
        return 0
    if len(argv) < 2:
        print(__doc__)
        return 2
    outdir = argv[1]
    if argv[2:3] == ["--bench"]:
        from benchShapes import bench_files
        write_all(outdir, bench_files())
        return 0
    if len(argv) >= 4 and argv[2] == "--mutate":
        table = mutations()
        names = sorted(table) if argv[3] == "all" else [argv[3]]
        files = []
        for name in names:
            kind, make = table[name]
            files.append(("bad_%s.%s" % (name, kind), make()))
        write_all(outdir, files)
        return 0
    write_all(outdir, golden_files() + sidecars())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
