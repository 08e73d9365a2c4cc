#!/usr/bin/env python3
"""Makes the demo mod's mission content: its shapes (.dts), textures (.png), sounds (.wav, .ogg),
videos (.ogv) and the terrain mission's world (terrain .ter, sky material list .dml, room interior .dif, house
brush file .map).

  makeDemoContent.py OUTDIR     writes every file and the README into OUTDIR
  makeDemoContent.py --terrain-points FILE
                                writes named points of the terrain and their heights, one
                                "name x y height" a line, for the tests

The descriptions live in the mod, game/QMV/content/: one Python literal per shape (NAME.shape)
and the texture table (textures.list). A shape description is the project's shape writer's
description (tests/ts/shapeWriter.py) with a few additions this generator expands first:

  "world": True on an object        its meshes are given in world (rest) coordinates; they are
                                    moved into the space of the object's node
  {"blocks": [BLOCK, ...]}          a mesh of boxes, each BLOCK {"min": [x y z], "max": [x y z],
                                    "material": M}; every face flat, with its own vertices;
                                    "cells": C splits the top face into squares of about C units
  {"wedge": {"min":..., "max":...}} a ramp rising along +y from min.z to max.z
  {"prism": {"center": [x y z], "radius": R, "half": H, "sides": N}}
                                    an N-sided disc about the y axis, 2H thick
  {"ball": {"center": [x y z], "radius": R, "segments": N, "rings": M}}
  {"diamond": {"center": [x y z], "radius": R}}
                                    an octahedron
  "tile": T on a mesh               texture coordinates are the face's world coordinates / T
  a sequence's "swing": {NODE: [[ax ay az], amplitude, phase]}
                                    rotation keys amplitude * sin(2 pi (key / keys + phase))
  a sequence's "pose": {NODE: [[ax ay az], angle]}
                                    two or more keys from the rest pose to the angle
  a sequence's "range": {NODE: [[ax ay az], first, last]}
                                    three keys first, rest, last (a blend's look poses)
  a sequence's "groundSpeed": [x y z]
                                    one ground frame per key, moving that many units a second

The world's descriptions: world.terrain (heights and materials of the ground, written by the
project's terrain writer tests/terrain/tools/terGen.py), sky.materials (the sky's list),
room.interior (boxes, a door and a light, written by the interior writer
tests/interior/tools/difWriter.py) and house.brushes (boxes written as a brush file).

The textures are flat colours or checkers made with ImageMagick's convert, the sounds tones made
with sox (and oggenc for the music, sounds.list), the videos clips made with ffmpeg from its
synthesised sources (videos.list); the README written beside them lists each command. Every PNG is written as 24-bit colour without time stamps, so
the same command gives the same file.
"""

import ast
import math
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "game", "QMV", "content")
sys.path.insert(0, os.path.join(ROOT, "tests", "ts"))
sys.path.insert(0, os.path.join(ROOT, "tests", "terrain", "tools"))
sys.path.insert(0, os.path.join(ROOT, "tests", "interior", "tools"))
INTERIOR_PICTURES = os.path.join(ROOT, "tests", "interior", "data")

from shapeModel import Shape, cuboid, f32  # noqa: E402
from shapeWriter import write_dts  # noqa: E402
import terGen  # noqa: E402
import difWriter  # noqa: E402
from difFormat import Interior, Resource, empty, node, solid  # noqa: E402

SHAPE_VERSION = 24
# Without time stamps; colour even for greys (a grey PNG would load as an alpha map).
PNG_OPTIONS = ["-strip", "-define", "png:exclude-chunks=date,time"]
PNG_TYPES = {"PNG24": "TrueColor", "PNG32": "TrueColorAlpha"}


def load_literal(name):
    with open(os.path.join(CONTENT, name)) as f:
        return ast.literal_eval(f.read())


def shape_names():
    return sorted(n[:-len(".shape")] for n in os.listdir(CONTENT) if n.endswith(".shape"))


# ---------------------------------------------------------------------------------------------
# Geometry: convex faces, each with its own vertices and flat normal
# ---------------------------------------------------------------------------------------------

def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return sum(a[i] * b[i] for i in range(3))


def unit(v):
    n = math.sqrt(dot(v, v))
    return [c / n for c in v]


def rounded(v):
    """Coordinates kept to float32 with small noise removed, so files stay the same across runs."""
    return [f32(round(c, 6)) + 0.0 for c in v]


class FaceMesh:
    """Convex faces gathered into one mesh: fans of triangles, clockwise seen from outside (the
    shape file's front faces), grouped into one primitive per material."""

    def __init__(self, tile):
        self.tile = tile
        self.verts, self.normals, self.tverts = [], [], []
        self.tris = {}    # material -> indices

    def face(self, points, outward, material):
        normal = unit(outward)
        axis = max(range(3), key=lambda i: abs(normal[i]))
        u_axis, v_axis = [a for a in range(3) if a != axis]
        first = len(self.verts)
        for p in points:
            self.verts.append(rounded(p))
            self.normals.append(rounded(normal))
            self.tverts.append(rounded([p[u_axis] / self.tile, p[v_axis] / self.tile, 0])[:2])
        out = self.tris.setdefault(material, [])
        for k in range(1, len(points) - 1):
            a, b, c = first, first + k, first + k + 1
            if dot(cross(sub(points[k], points[0]), sub(points[k + 1], points[0])), normal) > 0:
                b, c = c, b
            out += [a, b, c]

    def spec(self):
        indices, prims = [], []
        for material in sorted(self.tris, key=lambda m: -1 if m is None else m):
            tris = self.tris[material]
            prims.append([len(indices), len(tris), "list", material])
            indices += tris
        return {"verts": self.verts, "normals": self.normals, "tverts": self.tverts,
                "indices": indices, "prims": prims}


def add_block(mesh, lo, hi, material, cells=None):
    half = [(hi[i] - lo[i]) / 2 for i in range(3)]
    centre = [(hi[i] + lo[i]) / 2 for i in range(3)]
    corners, faces = cuboid(half, centre)
    for face in faces:
        points = [corners[i] for i in face]
        middle = [sum(p[i] for p in points) / 4 for i in range(3)]
        if cells and middle[2] == hi[2]:
            add_grid(mesh, lo, hi, cells, material)
        else:
            mesh.face(points, sub(middle, centre), material)


def add_grid(mesh, lo, hi, cell, material):
    """The top face of a block as squares of about cell units a side: vertex lighting (a point
    light's pool on a floor) has vertices near every spot to shade."""
    nx = max(1, round((hi[0] - lo[0]) / cell))
    ny = max(1, round((hi[1] - lo[1]) / cell))
    xs = [lo[0] + (hi[0] - lo[0]) * k / nx for k in range(nx + 1)]
    ys = [lo[1] + (hi[1] - lo[1]) * k / ny for k in range(ny + 1)]
    z = hi[2]
    for i in range(nx):
        for j in range(ny):
            mesh.face([[xs[i], ys[j], z], [xs[i], ys[j + 1], z], [xs[i + 1], ys[j + 1], z], [xs[i + 1], ys[j], z]],
                      [0, 0, 1], material)


def add_wedge(mesh, lo, hi, material):
    x0, y0, z0 = lo
    x1, y1, z1 = hi
    a, b = [x0, y0, z0], [x1, y0, z0]
    c, d = [x1, y1, z0], [x0, y1, z0]
    e, f = [x1, y1, z1], [x0, y1, z1]
    mesh.face([a, b, c, d], [0, 0, -1], material)
    mesh.face([d, c, e, f], [0, 1, 0], material)
    mesh.face([a, f, e, b], [0, -(z1 - z0), y1 - y0], material)
    mesh.face([a, d, f], [-1, 0, 0], material)
    mesh.face([b, e, c], [1, 0, 0], material)


def add_prism(mesh, centre, radius, half, sides, material):
    ring = []
    for k in range(sides):
        angle = 2 * math.pi * (k + 0.5) / sides
        ring.append([centre[0] + radius * math.cos(angle), centre[2] + radius * math.sin(angle)])
    front = [[x, centre[1] + half, z] for x, z in ring]
    back = [[x, centre[1] - half, z] for x, z in ring]
    mesh.face(front, [0, 1, 0], material)
    mesh.face(back, [0, -1, 0], material)
    for k in range(sides):
        n = (k + 1) % sides
        middle = [(ring[k][0] + ring[n][0]) / 2 - centre[0], 0, (ring[k][1] + ring[n][1]) / 2 - centre[2]]
        mesh.face([front[k], front[n], back[n], back[k]], middle, material)


def add_ball(mesh, centre, radius, segments, rings, material):
    def point(ring, seg):
        theta = math.pi * ring / rings
        phi = 2 * math.pi * seg / segments
        return [centre[0] + radius * math.sin(theta) * math.cos(phi),
                centre[1] + radius * math.sin(theta) * math.sin(phi),
                centre[2] + radius * math.cos(theta)]
    for r in range(rings):
        for s in range(segments):
            quad = [point(r, s), point(r, s + 1), point(r + 1, s + 1), point(r + 1, s)]
            # The first and last rings meet at a pole: triangles there.
            if r == 0:
                points = [quad[0], quad[2], quad[3]]
            elif r == rings - 1:
                points = [quad[0], quad[1], quad[2]]
            else:
                points = quad
            middle = [sum(p[i] for p in points) / len(points) for i in range(3)]
            mesh.face(points, sub(middle, centre), material)


def add_diamond(mesh, centre, radius, material):
    tips = [[centre[0] + radius * d[0], centre[1] + radius * d[1], centre[2] + radius * d[2]]
            for d in ([1, 0, 0], [0, 1, 0], [-1, 0, 0], [0, -1, 0], [0, 0, 1], [0, 0, -1])]
    for k in range(4):
        for pole in (4, 5):
            points = [tips[k], tips[(k + 1) % 4], tips[pole]]
            middle = [sum(p[i] for p in points) / 3 for i in range(3)]
            mesh.face(points, sub(middle, centre), material)


def offset(point, by):
    return [point[i] - by[i] for i in range(3)]


def expand_mesh(spec, origin):
    """A generator mesh spec as the writer's own; origin is subtracted from every point."""
    if spec is None or "null" in spec or not any(k in spec for k in ("blocks", "wedge", "prism", "ball", "diamond")):
        return spec
    mesh = FaceMesh(spec.get("tile", 1.0))
    material = spec.get("material", 0)
    for block in spec.get("blocks", []):
        add_block(mesh, offset(block["min"], origin), offset(block["max"], origin), block.get("material", material),
                  block.get("cells"))
    if "wedge" in spec:
        w = spec["wedge"]
        add_wedge(mesh, offset(w["min"], origin), offset(w["max"], origin), material)
    if "prism" in spec:
        p = spec["prism"]
        add_prism(mesh, offset(p["center"], origin), p["radius"], p["half"], p["sides"], material)
    if "ball" in spec:
        b = spec["ball"]
        add_ball(mesh, offset(b["center"], origin), b["radius"], b["segments"], b["rings"], material)
    if "diamond" in spec:
        d = spec["diamond"]
        add_diamond(mesh, offset(d["center"], origin), d["radius"], material)
    return mesh.spec()


# ---------------------------------------------------------------------------------------------
# Sequences
# ---------------------------------------------------------------------------------------------

def axis_angle(axis, angle):
    return {"axis": axis, "angle": round(angle, 6)}


def expand_sequence(seq):
    seq = dict(seq)
    keys = seq["keys"]
    rotation = dict(seq.get("rotation", {}))
    cyclic = seq.get("cyclic", False)
    for node, (axis, amplitude, phase) in seq.pop("swing", {}).items():
        span = keys if cyclic else keys - 1
        rotation[node] = [axis_angle(axis, amplitude * math.sin(2 * math.pi * (k / span + phase)))
                          for k in range(keys)]
    for node, (axis, angle) in seq.pop("pose", {}).items():
        rotation[node] = [axis_angle(axis, angle * k / (keys - 1)) if k else None for k in range(keys)]
    for node, (axis, first, last) in seq.pop("range", {}).items():
        rotation[node] = [axis_angle(axis, first), None, axis_angle(axis, last)]
    if rotation:
        seq["rotation"] = rotation
    speed = seq.pop("groundSpeed", None)
    if speed:
        step = seq.get("duration", 1.0) / keys
        seq["ground"] = [[rounded([c * step * (k + 1) for c in speed]), None] for k in range(keys)]
    return seq


# ---------------------------------------------------------------------------------------------
# Shapes and textures
# ---------------------------------------------------------------------------------------------

def rest_translation(nodes, name):
    by_name = {n["name"]: n for n in nodes}
    total = [0.0, 0.0, 0.0]
    while name is not None:
        node = by_name[name]
        t = node.get("trans", [0, 0, 0])
        total = [total[i] + t[i] for i in range(3)]
        name = node.get("parent")
    return total


def expand_description(desc):
    """The writer's description of a content description."""
    desc = dict(desc)
    objects = []
    for o in desc.get("objects", []):
        o = dict(o)
        origin = rest_translation(desc["nodes"], o["node"]) if o.pop("world", False) else [0, 0, 0]
        o["meshes"] = [expand_mesh(m, origin) for m in o["meshes"]]
        objects.append(o)
    desc["objects"] = objects
    desc["sequences"] = [expand_sequence(s) for s in desc.get("sequences", [])]
    return desc


def make_shape(name):
    desc = expand_description(load_literal(name + ".shape"))
    return write_dts(Shape(desc), SHAPE_VERSION, 116)


def make_texture(entry, out):
    """Runs the entry's convert command in out; an error message, or "" once it is made."""
    folder = os.path.dirname(entry["file"])
    if folder:
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    try:
        result = subprocess.run(texture_command(entry), cwd=out, capture_output=True, text=True)
    except OSError as error:
        return "cannot run convert (ImageMagick, in tools/packages.sh): %s" % error
    return "" if result.returncode == 0 else "convert failed: " + result.stderr.strip()


def texture_command(entry):
    """The convert command of a texture table entry: a flat 8 x 8 colour ("rgb") or the entry's
    own arguments, then the options that keep the file reproducible, written as 24-bit colour
    or (format PNG32) with alpha."""
    args = entry.get("args") or ["-size", "8x8", "xc:rgb(%d,%d,%d)" % tuple(entry["rgb"])]
    kind = entry.get("format", "PNG24")
    return ["convert"] + args + PNG_OPTIONS + ["-type", PNG_TYPES[kind], kind + ":" + entry["file"]]


# ---------------------------------------------------------------------------------------------
# The sounds
# ---------------------------------------------------------------------------------------------

# sox with its default random seed and no dither, so the same command gives the same file.
SOX = ["sox", "-R", "-D", "-n", "-r", "22050", "-b", "16"]


def sound_commands(entry):
    """The commands that make a sound table entry: sox writes the WAV; an ".ogg" entry's WAV is
    encoded by oggenc (with a fixed stream serial, for the same file each time) and removed."""
    name = entry["file"]
    channels = ["-c", str(entry["channels"])]
    if not name.endswith(".ogg"):
        return [SOX + channels + [name] + entry["sox"]]
    wav = name[:-4] + ".wav"
    return [SOX + channels + [wav] + entry["sox"],
            ["oggenc", "-Q", "--serial", "1", "-o", name, wav],
            ["rm", wav]]


def run_commands(commands, out):
    """Runs the commands in out, one after another; an error message, or "" once all ran."""
    for command in commands:
        try:
            result = subprocess.run(command, cwd=out, capture_output=True, text=True)
        except OSError as error:
            return "cannot run %s (in tools/packages.sh): %s" % (command[0], error)
        if result.returncode != 0:
            return "%s failed: %s" % (command[0], result.stderr.strip())
    return ""


# ---------------------------------------------------------------------------------------------
# The videos
# ---------------------------------------------------------------------------------------------

# Ogg Theora without the encoder's version in the file and with stream serials from 1, so the
# same command gives the same file.
FFMPEG = ["ffmpeg", "-loglevel", "error", "-y"]
FFMPEG_OUTPUT = ["-fflags", "+bitexact", "-flags:v", "+bitexact", "-serial_offset", "1", "-f", "ogg"]


def video_command(entry):
    """The ffmpeg command of a video table entry: its sources and encoder, then the options that
    keep the file reproducible."""
    return FFMPEG + entry["ffmpeg"] + FFMPEG_OUTPUT + [entry["file"]]


# ---------------------------------------------------------------------------------------------
# The terrain mission's world: its terrain, sky material list, room interior and house
# ---------------------------------------------------------------------------------------------

def smoothstep(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


def ground_height(desc, x, y):
    """The terrain description's height at world point (x, y), in world units."""
    base = desc["base"]
    hills = sum(a * 0.5 * (1 + math.sin(2 * math.pi * x / wx) * math.cos(2 * math.pi * y / wy))
                for a, wx, wy in desc["hills"])
    # The hills fade out toward every flat disc: 0 inside, whole beyond the blend ring.
    weight = 1.0
    for flat in desc["flats"].values():
        d = math.hypot(x - flat["center"][0], y - flat["center"][1])
        weight = min(weight, smoothstep((d - flat["radius"]) / desc["blend"]))
    height = base + weight * hills
    basin = desc["basin"]
    d = math.hypot(x - basin["center"][0], y - basin["center"][1])
    if d < basin["radius"]:
        height -= basin["depth"] * (1 - (d / basin["radius"]) ** 2)
    return height


def grid_point(desc, gx, gy):
    """The world x, y of a grid point: the block's origin is 128 squares below the world's."""
    s = desc["squareSize"]
    return (gx - terGen.SIDE // 2) * s, (gy - terGen.SIDE // 2) * s


def is_rock(desc, x, y, height):
    basin = desc["basin"]
    d = math.hypot(x - basin["center"][0], y - basin["center"][1])
    return d < basin["radius"] + desc["rockRim"] or height > desc["rockAbove"]


def make_terrain(desc):
    """The .ter file (version 3, through the project's terrain writer): heights in 1/32 units,
    each square's base material and an alpha map per material (every square wholly one)."""
    ter = terGen.TerFile(3)
    names = desc["materials"]
    if len(names) != 2:
        raise ValueError("the terrain takes two materials, not %d" % len(names))
    alphas = [bytearray(terGen.SQUARES), bytearray(terGen.SQUARES)]
    for i in range(terGen.SQUARES):
        x, y = grid_point(desc, i % terGen.SIDE, i // terGen.SIDE)
        height = ground_height(desc, x, y)
        ter.heights[i] = terGen.raw(height)
        slot = 1 if is_rock(desc, x, y, height) else 0
        ter.materials[i] = slot
        alphas[slot][i] = 255
    for slot, name in enumerate(names):
        ter.names[slot] = name.encode()
        ter.alphas[slot] = bytes(alphas[slot])
    return ter.encode()


def terrain_points(desc):
    """Named grid points as "name x y height" lines: each flat disc's centre, the basin's
    lowest point and a few hillside points; the height as stored (1/32 units), in world units."""
    lines = []
    points = [(name, flat["center"]) for name, flat in sorted(desc["flats"].items())]
    points.append(("basinBottom", desc["basin"]["center"]))
    points += [("hill%d" % k, p) for k, p in enumerate(([-150, 120], [160, 150], [-200, -190], [101, 33]))]
    s = desc["squareSize"]
    for name, (x, y) in points:
        gx, gy = int(x // s) + terGen.SIDE // 2, int(y // s) + terGen.SIDE // 2
        wx, wy = grid_point(desc, gx, gy)
        lines.append("%s %g %g %.6f" % (name, wx, wy, terGen.raw(ground_height(desc, wx, wy)) / 32.0))
    return ("\n".join(lines) + "\n").encode()


def make_sky_list(names):
    if len(names) < 6:
        raise ValueError("the sky's list needs its six faces first, not %d names" % len(names))
    return ("\n".join(names) + "\n").encode()


def split_box(box, axis, coord):
    """The parts of a box below and above coord along the axis (None where it has none)."""
    lo, hi = box["min"], box["max"]
    below = above = None
    if lo[axis] < coord:
        below = dict(box, max=[min(hi[a], coord) if a == axis else hi[a] for a in range(3)])
    if hi[axis] > coord:
        above = dict(box, min=[max(lo[a], coord) if a == axis else lo[a] for a in range(3)])
    return below, above


# A box's face planes in the order box_faces gives them: (axis, sign).
BOX_FACES = ((0, 1), (0, -1), (1, 1), (1, -1), (2, -1), (2, 1))


def box_bsp(itr, builder, boxes, surfaces):
    """A BSP over disjoint solid boxes: the first box's face planes one after another, each
    front (outside the box) a tree over the other boxes' parts on that side, the last back a
    solid leaf of the box's surfaces; with no box left the outside (zone 0)."""
    def tree(parts):
        if not parts:
            return empty(0)
        return faces(parts[0], 0, parts[1:])

    def faces(box, k, rest):
        if k == len(BOX_FACES):
            itr.bsp_solid_leaves.append((len(itr.solid_leaf_surfaces), 6))
            itr.solid_leaf_surfaces += surfaces[box["index"]]
            return solid(len(itr.bsp_solid_leaves) - 1)
        axis, sign = BOX_FACES[k]
        coord = box["max"][axis] if sign > 0 else box["min"][axis]
        normal = [0.0, 0.0, 0.0]
        normal[axis] = float(sign)
        ref = builder.plane((normal[0], normal[1], normal[2], -coord * sign))
        front, back = [], []
        for other in rest:
            below, above = split_box(other, axis, coord)
            outside, inside = (above, below) if sign > 0 else (below, above)
            if outside:
                front.append(outside)
            if inside:
                back.append(inside)
        at = len(itr.bsp_nodes)
        itr.bsp_nodes.append(None)
        front_child = tree(front)
        back_child = faces(box, k + 1, back)
        itr.bsp_nodes[at] = (ref, front_child, back_child)
        return node(at)

    root = tree(boxes)
    if not itr.bsp_nodes:
        itr.bsp_nodes = [(builder.plane((0.0, 0.0, 1.0, 0.0)), root, root)]


def faces_into(lo, hi, cavity):
    """Whether each face of the box (lo, hi), in BOX_FACES order, faces into the cavity: a
    point a little in front of the face's middle lies inside the cavity's box."""
    result = []
    for axis, sign in BOX_FACES:
        point = [(lo[a] + hi[a]) * 0.5 for a in range(3)]
        point[axis] = (hi[axis] if sign > 0 else lo[axis]) + sign * 0.01
        result.append(all(cavity["min"][a] < point[a] < cavity["max"][a] for a in range(3)))
    return result


def box_interior(boxes, light_map, cavity=None):
    """An interior of solid boxes in one zone, the outside: each box its six surfaces (textured
    by the box's material) and a hull, one BSP over them all. Faces seen from outside carry the
    outside-visible flag, which lets the sun light them; those facing into the cavity (a room's
    space under its roof) do not."""
    itr = Interior(14)
    builder = difWriter.Builder(itr)
    materials = sorted({box["material"] for box in boxes})
    itr.materials = materials
    itr.light_maps = [(light_map, 1)]
    surfaces = []
    for k, box in enumerate(boxes):
        _, refs, _ = builder.box(box["min"], box["max"], visible=True, flags=0x10,
                                 texture=materials.index(box["material"]))
        if cavity:
            for ref, inward in zip(refs, faces_into(box["min"], box["max"], cavity)):
                if inward:
                    itr.surfaces[ref]["flags"] &= ~0x10
        surfaces.append(refs)
    box_bsp(itr, builder, [dict(box, index=k) for k, box in enumerate(boxes)], surfaces)
    everything = [ref for refs in surfaces for ref in refs]
    itr.zones = [difWriter.zone(0, len(everything))]
    itr.zone_surfaces = everything
    lo = [min(box["min"][a] for box in boxes) for a in range(3)]
    hi = [max(box["max"][a] for box in boxes) for a in range(3)]
    difWriter.finish(itr, lo, hi)
    return itr, surfaces


def make_room(desc):
    """The room's .dif: its boxes as detail 0, the door as its one sub-interior, and the
    triggerable light ramping the top of its box from the "off" colour to the "on" one."""
    with open(os.path.join(INTERIOR_PICTURES, desc["lightMap"]), "rb") as f:
        light_map = f.read()
    names = [box["name"] for box in desc["boxes"]]
    itr, surfaces = box_interior(desc["boxes"], light_map, desc["cavity"])
    light = desc["light"]
    top = surfaces[names.index(light["box"])][5]   # the box's +z face
    # Every surface has a rectangle of its own, one lexel a unit, in black maps: the scene
    # lighting gives each all its light where it lies (the sun outside, the ceiling lamp
    # within), and a base of its own would add to that. The lit face has a light map of its
    # own: the light changes that face alone.
    itr.light_maps = [(difWriter.rgb_png(128, 128, (0, 0, 0)), 1), (difWriter.rgb_png(32, 16, (0, 0, 0)), 1)]
    difWriter.lay_out_light_map(itr, [k for k in range(len(itr.surfaces)) if k != top], 0, (128, 128),
                                difWriter.shelf_packer(128))
    difWriter.lay_out_light_map(itr, [top], 1, (32, 16), lambda k, w, h: (0, 0))
    itr.surfaces[top].update(lightCount=1, lightStateInfoStart=0)
    itr.num_light_state_entries = 1
    itr.light_names = light["name"].encode() + b"\0"
    # Name 0, states 0 and 1, a triggerable ramp; a state's time lies below the duration.
    itr.animated_lights = [(0, 0, 2, 0, light["rampMS"] + 50)]
    itr.light_states = [tuple(light["off"]) + (0, 0, 1), tuple(light["on"]) + (light["rampMS"], 1, 1)]
    itr.state_data = [(top, 0, 0), (top, 0, 0)]
    rect = itr.surfaces[top]["mapRect"]
    itr.state_bytes = b"\xff" * (rect[2] * rect[3])
    door, _ = box_interior([desc["door"]], light_map)
    res = Resource()
    res.details = [itr]
    res.sub_interiors = [door]
    return res.encode().data


def map_face(axis, sign, lo, hi, texture):
    """One face of a box as a brush file line: three points whose plane faces out, and the
    texture's axes (the two the face does not face), one texel a unit."""
    coord = hi[axis] if sign > 0 else lo[axis]
    u, v = [a for a in range(3) if a != axis]
    corners = []
    for cu, cv in ((0, 0), (1, 0), (1, 1)):
        p = [0.0, 0.0, 0.0]
        p[axis] = coord
        p[u] = hi[u] if cu else lo[u]
        p[v] = hi[v] if cv else lo[v]
        corners.append(p)
    p0, p1, p2 = corners
    normal = cross(sub(p0, p1), sub(p2, p1))
    if normal[axis] * sign < 0:
        p0, p2 = p2, p0
    axes = [[0, 0, 0, 0], [0, 0, 0, 0]]
    axes[0][u] = 1
    axes[1][v] = -1
    text = " ".join("( %s )" % " ".join("%g" % c for c in p) for p in (p0, p1, p2))
    return "%s %s [ %s ] [ %s ] 0 1 1" % (text, texture, " ".join("%g" % c for c in axes[0]),
                                           " ".join("%g" % c for c in axes[1]))


def make_house(desc):
    lines = ["// " + desc["file"] + ", written by tools/makeDemoContent.py from game/QMV/content/house.brushes.",
             "{", '"classname" "worldspawn"', '"mapversion" "220"']
    for box in desc["boxes"]:
        lines.append("{")
        for axis, sign in BOX_FACES:
            lines.append(map_face(axis, sign, box["min"], box["max"], box["texture"]))
        lines.append("}")
    lines.append("}")
    return ("\n".join(lines) + "\n").encode()


def world_file(source):
    """(file name, bytes) of one of the terrain mission's world descriptions."""
    desc = load_literal(source)
    if source == "sky.materials":
        return "sky.dml", make_sky_list(desc)
    make = {"world.terrain": make_terrain, "room.interior": make_room, "house.brushes": make_house}[source]
    return desc["file"], make(desc)


WORLD_SOURCES = ("world.terrain", "sky.materials", "room.interior", "house.brushes")


def readme(textures, sounds, videos):
    lines = ["# The demo mission's content", "",
             "Made by `tools/makeDemoContent.py` from the descriptions in `game/QMV/content/` (one",
             "per shape, and `textures.list`); the build runs it into `build/demoContent`, and the test",
             "`demoContentMatches` checks that these files equal what it makes. To make them again:", "",
             "```sh", "tools/makeDemoContent.py game/QMV/data", "```", "",
             "The shapes are written by the project's own shape writer (`tests/ts/shapeWriter.py`).",
             "The terrain mission's world comes from `world.terrain` (`world.ter`, through the terrain",
             "writer `tests/terrain/tools/terGen.py`), `sky.materials` (`sky.dml`), `room.interior`",
             "(`room.dif`, through the interior writer `tests/interior/tools/difWriter.py`; its light",
             "maps are black for the scene lighting to light, its door's is `tests/interior/data/lmSlab.png`)",
             "and `house.brushes` (`house.map`, a brush file).",
             "The textures are made with ImageMagick, each by the command below (run in this folder):", "",
             "```sh"]
    folders = sorted({os.path.dirname(e["file"]) for e in textures} - {""})
    if folders:
        lines.append("mkdir -p " + " ".join(folders))
    for entry in textures:
        lines.append(" ".join(quote(a) for a in texture_command(entry)))
    lines += ["```", ""]
    for entry in textures:
        colour = ", rgb(%d,%d,%d)" % tuple(entry["rgb"]) if "rgb" in entry else ""
        lines.append("- `%s`: %s%s" % (entry["file"], entry["about"], colour))
    lines += ["", "The sounds (`sounds.list`) are made with sox and oggenc (vorbis-tools), each by the",
              "commands below (run in this folder):", "", "```sh"]
    for entry in sounds:
        for command in sound_commands(entry):
            lines.append(" ".join(quote(a) for a in command))
    lines += ["```", ""]
    for entry in sounds:
        lines.append("- `%s`: %s" % (entry["file"], entry["about"]))
    lines += ["", "The videos (`videos.list`) are made with ffmpeg (its Theora encoder, libtheora), each by",
              "the command below (run in this folder):", "", "```sh"]
    for entry in videos:
        lines.append(" ".join(quote(a) for a in video_command(entry)))
    lines += ["```", ""]
    for entry in videos:
        lines.append("- `%s`: %s" % (entry["file"], entry["about"]))
    return ("\n".join(lines) + "\n").encode()


def quote(arg):
    return "'%s'" % arg if any(c in arg for c in "()# ;,") else arg


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    if argv[1] == "--terrain-points" and len(argv) == 3:
        with open(argv[2], "wb") as f:
            f.write(terrain_points(load_literal("world.terrain")))
        return 0
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    # A broken description stops the run with a line naming it; nothing half made is written
    # for that file.
    source = "textures.list"
    try:
        textures = load_literal(source)
        source = "sounds.list"
        sounds = load_literal(source)
        source = "videos.list"
        videos = load_literal(source)
        files = []
        for name in shape_names():
            source = name + ".shape"
            files.append((name + ".dts", make_shape(name)))
        for source in WORLD_SOURCES:
            files.append(world_file(source))
        source = "textures.list"
        files.append(("README.md", readme(textures, sounds, videos)))
    except (OSError, SyntaxError, ValueError, KeyError, TypeError, IndexError, ZeroDivisionError) as error:
        print("makeDemoContent: game/QMV/content/%s: %s: %s" % (source, type(error).__name__, error), file=sys.stderr)
        return 1
    for name, data in files:
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    for entry in textures:
        error = make_texture(entry, out)
        if error:
            print("makeDemoContent: %s: %s" % (entry["file"], error), file=sys.stderr)
            return 1
    made = [(entry, sound_commands(entry)) for entry in sounds] + [(entry, [video_command(entry)]) for entry in videos]
    for entry, commands in made:
        error = run_commands(commands, out)
        if error:
            print("makeDemoContent: %s: %s" % (entry["file"], error), file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
