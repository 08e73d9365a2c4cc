#!/usr/bin/env python3
"""Writes the test interiors (.dif files) of the interior tests.

    difWriter.py OUTDIR [PICTURES]

writes every fixture into OUTDIR as NAME.dif, with NAME.counts beside each valid one: the byte
offset of every U32 list count in the file, one a line, for the tests' mutation mode (each count
set to 0xFFFFFFFF and to count + 1, every prefix of the file). Fixtures named "bad_*" are the
corrupt variants, each breaking one rule of the format. PICTURES is the folder of the light-map
PNGs (tests/interior/data by default).

The geometry is built here from boxes and quads: points, planes, surfaces whose windings are
triangle strips, a BSP of the boxes' planes, convex hulls with their per-point emit strings and
poly-list strings, and the 16 x 16 hull grid.
"""

import math
import os
import sys

from difFormat import (FLIP, NULL_SURFACE, ForceField, Interior, Mirror, PathFollower, Resource,
                       StaticMesh, Trigger, VehicleCollision, empty, lmap_code, node, solid)

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES = os.path.join(HERE, "..", "data")


def picture(name):
    with open(os.path.join(PICTURES, name), "rb") as f:
        return f.read()


# ---- geometry helpers ---------------------------------------------------------------------------

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def box_faces(lo, hi):
    """The six faces of a box as (outward plane, outline): order +x, -x, +y, -y, -z, +z. Each
    outline runs clockwise seen from outside, so that the plane through its first three points
    (normal (p0 - p1) x (p2 - p1)) faces out."""
    faces = []
    for axis, sign in ((0, 1), (0, -1), (1, 1), (1, -1), (2, -1), (2, 1)):
        n = [0.0, 0.0, 0.0]
        n[axis] = float(sign)
        coord = hi[axis] if sign > 0 else lo[axis]
        u, v = [a for a in range(3) if a != axis]
        corners = []
        for cu, cv in ((0, 0), (0, 1), (1, 1), (1, 0)):
            p = [0.0, 0.0, 0.0]
            p[axis] = coord
            p[u] = hi[u] if cu else lo[u]
            p[v] = hi[v] if cv else lo[v]
            corners.append(tuple(p))
        if dot(cross(sub(corners[0], corners[1]), sub(corners[2], corners[1])), n) < 0:
            corners.reverse()
        faces.append(((n[0], n[1], n[2], -coord * sign), corners))
    return faces


def quad_outline(corners, normal):
    """The four corners in the order that runs clockwise seen from the normal's side."""
    corners = list(corners)
    if dot(cross(sub(corners[0], corners[1]), sub(corners[2], corners[1])), normal) < 0:
        corners.reverse()
    return corners


def lmap_encoding(plane):
    """The light-map axes of a plane: s and t along the two axes it does not face."""
    axis = max(range(3), key=lambda a: abs(plane[a]))
    return {0: 3, 1: 1, 2: 0}[axis]


class Builder:
    """Appends geometry to an Interior, keeping points and planes without repeats."""

    def __init__(self, itr):
        self.itr = itr
        self.point_index = {p: i for i, p in enumerate(itr.points)}
        self.plane_index = {p: i for i, p in enumerate(itr.planes)}

    def point(self, p):
        p = tuple(float(x) for x in p)
        if p not in self.point_index:
            self.point_index[p] = len(self.itr.points)
            self.itr.points.append(p)
        return self.point_index[p]

    def plane(self, plane):
        plane = tuple(float(x) for x in plane)
        if plane not in self.plane_index:
            self.plane_index[plane] = len(self.itr.planes)
            self.itr.planes.append(plane)
        return self.plane_index[plane]

    def surface(self, outline, plane_ref, flags=0, light_map=0, alarm_map=None, rect=(0, 0, 4, 4), texture=0,
                fan_mask=None):
        """A visible surface over the outline (point indices, clockwise from its front): its
        windings are the strip 0, 1, n-1, 2, n-2, ... of the outline, so the fan order gives
        the outline back."""
        itr = self.itr
        n = len(outline)
        strip = [None] * n
        order = fan_order(n)
        for position, k in zip(order, range(n)):
            strip[position] = outline[k]
        start = len(itr.windings)
        itr.windings += strip
        plane = itr.planes[plane_ref & 0x7FFF]
        itr.surfaces.append({
            "windingStart": start, "windingCount": n, "plane": plane_ref, "texture": texture,
            "texGen": 0, "flags": flags, "fanMask": fan_mask if fan_mask is not None else (1 << n) - 1,
            "lmapTexGen": (lmap_code(lmap_encoding(plane), 0, 0), 0.0, 0.0), "mapRect": rect,
        })
        itr.normal_lmap_indices.append(light_map)
        itr.alarm_lmap_indices.append(light_map if alarm_map is None else alarm_map)
        if itr.version >= 11:
            itr.tex_mat_indices += [0] * n
        return len(itr.surfaces) - 1

    def null_surface(self, outline, plane_ref, flags=0):
        itr = self.itr
        start = len(itr.windings)
        itr.windings += outline
        itr.null_surfaces.append((start, plane_ref, flags, len(outline)))
        if itr.version >= 11:
            itr.tex_mat_indices += [0] * len(outline)
        return len(itr.null_surfaces) - 1

    def hull(self, hull_points, faces, surface_refs, static_mesh=0):
        """A convex hull over point indices; faces are (plane reference, outline of point
        indices) in hull plane order; surface_refs its surface references."""
        itr = self.itr
        local = {p: i for i, p in enumerate(hull_points)}
        hull_start = len(itr.hull_indices)
        itr.hull_indices += hull_points
        for p in hull_points:
            itr.hull_emit_string_indices.append(len(itr.hull_emit_strings))
            itr.hull_emit_strings += emit_string(local[p], [[local[q] for q in outline] for _, outline in faces])
        plane_start = len(itr.hull_plane_indices)
        itr.hull_plane_indices += [ref for ref, _ in faces]
        surface_start = len(itr.hull_surface_indices)
        itr.hull_surface_indices += surface_refs
        pl_plane_start = len(itr.poly_list_planes)
        itr.poly_list_planes += [ref for ref, _ in faces]
        pl_point_start = len(itr.poly_list_points)
        itr.poly_list_points += hull_points
        pl_string_start = len(itr.poly_list_strings)
        itr.poly_list_strings += poly_list_string(len(hull_points),
                                                  [[local[q] for q in outline] for _, outline in faces])
        xs = [itr.points[p][0] for p in hull_points]
        ys = [itr.points[p][1] for p in hull_points]
        zs = [itr.points[p][2] for p in hull_points]
        itr.convex_hulls.append({
            "hullStart": hull_start, "hullCount": len(hull_points),
            "bounds": (min(xs), max(xs), min(ys), max(ys), min(zs), max(zs)),
            "surfaceStart": surface_start, "surfaceCount": len(surface_refs), "planeStart": plane_start,
            "polyListPlaneStart": pl_plane_start, "polyListPointStart": pl_point_start,
            "polyListStringStart": pl_string_start, "staticMesh": static_mesh,
        })
        return len(itr.convex_hulls) - 1

    def box(self, lo, hi, visible=True, **surface_args):
        """A solid box: its corners, planes and faces (visible surfaces, or null ones), and a
        hull over them. Returns (face plane references, surface references, hull index)."""
        faces = []
        refs = []
        for plane, corners in box_faces(lo, hi):
            ref = self.plane(plane)
            outline = [self.point(c) for c in corners]
            faces.append((ref, outline))
            if visible:
                refs.append(self.surface(outline, ref, **surface_args))
            else:
                refs.append(NULL_SURFACE | self.null_surface(outline, ref))
        corners = []
        for _, outline in faces:
            for p in outline:
                if p not in corners:
                    corners.append(p)
        hull = self.hull(sorted(corners), faces, refs)
        return [ref for ref, _ in faces], refs, hull


def fan_order(n):
    """Winding positions in the order a surface's outline takes them: 0, the odd positions up,
    then the even positions down to 2."""
    order = [0] + list(range(1, n, 2))
    top = (n - 1) & ~1
    order += list(range(top, 1, -2))
    return order


def emit_string(point, faces):
    """The emit string of one hull point: the points of the faces around it, their edges and
    the faces as fans over those points (local plane numbers are the face indices)."""
    around = [k for k, outline in enumerate(faces) if point in outline]
    points = [point]
    for k in around:
        for p in faces[k]:
            if p not in points:
                points.append(p)
    position = {p: i for i, p in enumerate(points)}
    edges = []
    for k in around:
        outline = faces[k]
        for i in range(len(outline)):
            e = (position[outline[i]], position[outline[(i + 1) % len(outline)]])
            if e not in edges and (e[1], e[0]) not in edges:
                edges.append(e)
    out = bytearray([len(points)] + points)
    out.append(len(edges))
    for a, b in edges:
        out += bytes([a, b])
    out.append(len(around))
    for k in around:
        outline = faces[k]
        out += bytes([len(outline), k] + [position[p] for p in outline])
    return out


def poly_list_string(point_count, faces):
    """The poly-list string of a hull: a mask bit per plane, each point's mask the planes it
    lies on, each polygon masked by its plane; 16-bit fields high byte first."""
    out = bytearray([len(faces)] + [1 << (k % 8) for k in range(len(faces))])
    out += bytes([point_count >> 8, point_count & 0xFF])
    for p in range(point_count):
        mask = 0
        for k, outline in enumerate(faces):
            if p in outline:
                mask |= 1 << (k % 8)
        out.append(mask)
    out.append(len(faces))
    for k, outline in enumerate(faces):
        out += bytes([len(outline), 1 << (k % 8), k])
        for p in outline:
            out += bytes([p >> 8, p & 0xFF])
    return out


def fill_hull_grid(itr):
    """Each of the 16 x 16 cells over the bounding box in x and y lists the hulls whose bounds
    reach it."""
    (x0, y0, _), (x1, y1, _) = itr.bbox
    w = (x1 - x0) / 16.0
    h = (y1 - y0) / 16.0
    itr.hull_grid_cells = []
    itr.hull_grid_entries = []
    for i in range(16):
        for j in range(16):
            cx0, cx1 = x0 + i * w, x0 + (i + 1) * w
            cy0, cy1 = y0 + j * h, y0 + (j + 1) * h
            start = len(itr.hull_grid_entries)
            for k, hull in enumerate(itr.convex_hulls):
                b = hull["bounds"]
                if b[0] <= cx1 and cx0 <= b[1] and b[2] <= cy1 and cy0 <= b[3]:
                    itr.hull_grid_entries.append(k)
            itr.hull_grid_cells.append((start, len(itr.hull_grid_entries) - start))


def finish(itr, lo, hi):
    """Bounds, sphere, one texture generator and the zone plane data a record needs."""
    itr.bbox = (tuple(lo), tuple(hi))
    centre = tuple((a + b) / 2 for a, b in zip(lo, hi))
    itr.sphere = (centre, math.sqrt(sum(((b - a) / 2) ** 2 for a, b in zip(lo, hi))))
    itr.tex_gens = [((0.125, 0, 0, 0), (0, 0.125, 0, 0))]
    if itr.version >= 11:
        itr.normals = [(0.0, 0.0, 1.0)]
        itr.tex_matrices = [(-1, 0, -1)]
    fill_hull_grid(itr)


def chain(planes, last, outside=empty(0)):
    """BSP nodes that test the planes in order: each node's front is the outside, its back the
    next node, the last back the given child."""
    nodes = []
    for k, ref in enumerate(planes):
        back = node(k + 1) if k + 1 < len(planes) else last
        nodes.append((ref, outside, back))
    return nodes


def zone(surface_start=0, surface_count=0, portal_start=0, portal_count=0, mesh_start=0, mesh_count=0):
    return {"portalStart": portal_start, "portalCount": portal_count, "surfaceStart": surface_start,
            "surfaceCount": surface_count, "staticMeshStart": mesh_start, "staticMeshCount": mesh_count, "flags": 0}


# ---- fixtures -----------------------------------------------------------------------------------

def quad(version):
    """The minimal renderable interior: one 64 x 64 quad in the plane y = 0 facing -y, one
    material, one light map, one BSP node with the outside on both sides, the outside zone."""
    itr = Interior(version)
    b = Builder(itr)
    ref = b.plane((0, -1, 0, 0))
    outline = [b.point(p) for p in quad_outline([(-32, 0, -32), (32, 0, -32), (32, 0, 32), (-32, 0, 32)],
                                                (0, -1, 0))]
    b.surface(outline, ref)
    itr.bsp_nodes = [(ref, empty(0), empty(0))]
    itr.zones = [zone(0, 1)]
    itr.zone_surfaces = [0]
    itr.materials = ["quad"]
    itr.light_maps = [(picture("lmRed.png"), 1)]
    finish(itr, (-32, -1, -32), (32, 1, 32))
    return itr


def resource(*details):
    res = Resource()
    res.details = list(details)
    return res


def slab(version=14):
    """The solid box [-4, 4] x [-2, 2] x [-1, 0]: its BSP tests +x, -x, +y, -y, -z and last +z
    (the top), one solid leaf holds the six faces, one hull over the eight corners reaches every
    grid cell, and a vehicle hull half a unit taller comes with it."""
    itr = Interior(version)
    b = Builder(itr)
    lo, hi = (-4, -2, -1), (4, 2, 0)
    planes, refs, _ = b.box(lo, hi, visible=True)
    itr.bsp_nodes = chain(planes, solid(0))
    itr.bsp_solid_leaves = [(0, 6)]
    itr.solid_leaf_surfaces = list(refs)
    itr.zones = [zone(0, 6)]
    itr.zone_surfaces = list(refs)
    itr.materials = ["slab"]
    itr.light_maps = [(picture("lmSlab.png"), 1)]
    finish(itr, lo, hi)
    itr.vehicle = vehicle_box(b, (-4, -2, -1), (4, 2, 0.5))
    return itr


def vehicle_box(b, lo, hi):
    """A vehicle-collision block of one box hull, its planes added to the interior's planes."""
    vc = VehicleCollision()
    faces = []
    for plane, corners in box_faces(lo, hi):
        ref = b.plane(plane)
        outline = []
        for c in corners:
            c = tuple(float(x) for x in c)
            if c not in vc.points:
                vc.points.append(c)
            outline.append(vc.points.index(c))
        faces.append((ref, outline))
    for ref, outline in faces:
        vc.null_surfaces.append((len(vc.windings), len(vc.planes), 0, len(outline)))
        vc.planes.append(b.itr.planes[ref])
        vc.windings += outline
    vc.winding_runs = [(0, len(vc.windings))]
    points = list(range(len(vc.points)))
    vc.hull_indices = points
    for p in points:
        vc.emit_string_indices.append(len(vc.emit_strings))
        vc.emit_strings += emit_string(p, [outline for _, outline in faces])
    vc.hull_plane_indices = [k for k in range(len(faces))]
    vc.hull_surface_indices = list(range(len(faces)))
    vc.poly_list_planes = [ref for ref, _ in faces]
    vc.poly_list_points = points
    vc.poly_list_strings = poly_list_string(len(points), [outline for _, outline in faces])
    vc.hulls = [{
        "hullStart": 0, "hullCount": len(points), "bounds": (lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]),
        "surfaceStart": 0, "surfaceCount": len(faces), "planeStart": 0, "polyListPlaneStart": 0,
        "polyListPointStart": 0, "polyListStringStart": 0,
    }]
    return vc


def floor():
    """A solid floor [0, 10] x [0, 10] x [-1, 0] whose top (surface 5) has the strip
    (0, 0), (0, 10), (10, 0), (10, 10)."""
    itr = Interior(14)
    b = Builder(itr)
    lo, hi = (0, 0, -1), (10, 10, 0)
    planes, refs, _ = b.box(lo, hi, visible=True)
    itr.bsp_nodes = chain(planes, solid(0))
    itr.bsp_solid_leaves = [(0, 6)]
    itr.solid_leaf_surfaces = list(refs)
    itr.zones = [zone(0, 6)]
    itr.zone_surfaces = list(refs)
    itr.materials = ["floor"]
    itr.light_maps = [(picture("lmSlab.png"), 1)]
    finish(itr, lo, hi)
    return resource(itr)


def slab_resource(version=14):
    res = resource(slab(version))
    res.vehicle_marker = 1
    return res


def door(version):
    """The moving part of the room: a box [-1, 1] x [4, 5] x [0, 3]."""
    itr = Interior(version)
    b = Builder(itr)
    lo, hi = (-1, 4, 0), (1, 5, 3)
    planes, refs, _ = b.box(lo, hi, visible=True)
    itr.bsp_nodes = chain(planes, solid(0))
    itr.bsp_solid_leaves = [(0, 6)]
    itr.solid_leaf_surfaces = list(refs)
    itr.zones = [zone(0, 6)]
    itr.zone_surfaces = list(refs)
    itr.materials = ["door"]
    itr.light_maps = [(picture("lmGreen.png"), 1)]
    finish(itr, lo, hi)
    return itr


def room(version=14, inner_map="lmRgba.png"):
    """A closed room: inside [-4, 4] x [-4, 4] x [0, 4] (zone 1) within walls to [-5, 5] x
    [-5, 5] x [-1, 5]. Surfaces 0-5 face out (flag 0x10), 6-11 face in; each wall, the floor and
    the roof are a hull of null surfaces. Lights: triggerable "door" (ramp) and "flick"
    (flicker), ambient "amb" (loop) and the alarm light "siren"; alarm light maps; a mirror on
    the inner +x wall; a static mesh in zone 1."""
    itr = Interior(version)
    b = Builder(itr)
    outer_lo, outer_hi = (-5, -5, -1), (5, 5, 5)
    inner_lo, inner_hi = (-4, -4, 0), (4, 4, 4)
    light_maps = [(picture(inner_map), 1), (picture("lmGrey.png"), 1), (picture("lmPalette.png"), 0)]
    itr.light_maps = light_maps

    outer = []
    for plane, corners in box_faces(outer_lo, outer_hi):
        ref = b.plane(plane)
        outline = [b.point(c) for c in corners]
        outer.append(ref)
        b.surface(outline, ref, flags=0x10, light_map=2, alarm_map=2)
    inner = []
    for plane, corners in box_faces(inner_lo, inner_hi):
        ref = b.plane(plane)  # faces away from the room, into the walls
        outline = [b.point(c) for c in reversed(corners)]
        inner.append(ref)
        b.surface(outline, ref | FLIP, light_map=0, alarm_map=1, rect=(0, 0, 4, 4))
    floor, roof = 10, 11
    itr.surfaces[roof]["mapRect"] = (4, 0, 4, 4)
    itr.surfaces[floor].update(lightCount=2, lightStateInfoStart=0)
    itr.surfaces[roof].update(lightCount=1, lightStateInfoStart=2)
    itr.num_light_state_entries = 3

    itr.bsp_nodes = chain(outer, node(6))
    for k, ref in enumerate(inner):
        back = node(7 + k) if k < 5 else empty(1)
        itr.bsp_nodes.append((ref, solid(0), back))
    itr.bsp_solid_leaves = [(0, 12)]
    itr.solid_leaf_surfaces = list(range(12))

    for lo, hi in (((-5, -5, -1), (5, 5, 0)), ((-5, -5, 4), (5, 5, 5)), ((4, -5, 0), (5, 5, 4)),
                   ((-5, -5, 0), (-4, 5, 4)), ((-4, 4, 0), (4, 5, 4)), ((-4, -5, 0), (4, -4, 4))):
        b.box(lo, hi, visible=False)

    itr.zones = [zone(0, 6), zone(6, 6, mesh_start=0, mesh_count=1)]
    itr.zone_surfaces = list(range(12))
    if version >= 12:
        itr.zone_static_meshes = [0]
    itr.materials = ["wall", "floor.blnd"]

    itr.has_alarm_state = 1
    itr.light_names = b"door\0flick\0amb\0siren\0"
    itr.animated_lights = [
        (0, 0, 2, 0, 1000),   # door: TriggerableRamp
        (5, 2, 2, 4, 300),    # flick: TriggerableFlicker
        (11, 4, 3, 3, 1000),  # amb: AmbientLooping
        (15, 7, 2, 3 | 8, 400),  # siren: an alarm light, AmbientLooping
    ]
    itr.light_states = [
        (0, 0, 0, 0, 0, 1), (255, 200, 100, 500, 1, 1),
        (255, 0, 0, 0, 2, 1), (0, 0, 255, 100, 3, 1),
        (10, 10, 10, 0, 4, 1), (100, 100, 100, 500, 5, 1), (50, 50, 50, 800, 6, 1),
        (255, 0, 0, 0, 7, 1), (0, 0, 0, 200, 8, 1),
    ]
    itr.state_data = [
        (floor, 0, 0), (floor, 0, 0),
        (floor, 16, 1), (floor, 16, 1),
        (roof, 32, 2), (roof, 32, 2), (roof, 32, 2),
        (roof, 0xFFFFFFFF, 2), (roof, 0xFFFFFFFF, 2),
    ]
    itr.state_bytes = bytes((i * 5) & 0xFF for i in range(48))
    itr.sub_objects = [Mirror(detail=0, zone=1, alpha=0.5, surface_count=1, surface_start=6, centroid=(4, 0, 2))]
    if version >= 10:
        itr.static_meshes = [crate_mesh()]
    finish(itr, outer_lo, outer_hi)
    return itr


def rgb_png(width, height, rgb):
    """A PNG of one RGB colour, written here (no picture file needed)."""
    import struct
    import zlib
    raw = b"".join(b"\0" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def lay_out_light_map(itr, surfaces, light_map, size, place, border=1):
    """Gives each of the surfaces (indices) a rectangle of its own in light map `light_map` of
    size (width, height), both powers of two: one lexel a unit along the two axes the surface
    does not face, lexel (0, 0) of its grid `border` lexels before its corner. place(k, w, h)
    answers the top-left corner of surface k's grid of w x h lexels (its rectangle with the
    border round it), or (x, y, map) to put it in light map `map` (of the same size) instead.
    Sets the rectangles, light-map planes and indices and the detail's border."""
    width, height = size
    itr.trailing = (1, border, 0)
    for k in surfaces:
        record = itr.surfaces[k]
        plane = itr.planes[record["plane"] & 0x7FFF]
        axis = max(range(3), key=lambda a: abs(plane[a]))
        s_axis, t_axis = {0: (1, 2), 1: (0, 2), 2: (0, 1)}[axis]
        start = record["windingStart"]
        points = [itr.points[p] for p in itr.windings[start:start + record["windingCount"]]]
        s_min = min(p[s_axis] for p in points)
        t_min = min(p[t_axis] for p in points)
        extent = (int(round(max(p[s_axis] for p in points) - s_min)), int(round(max(p[t_axis] for p in points) - t_min)))
        at = place(k, extent[0] + 2 * border, extent[1] + 2 * border)
        x, y = at[:2]
        record["mapRect"] = (x + border, y + border) + extent
        record["lmapTexGen"] = (lmap_code(lmap_encoding(plane), width.bit_length() - 1, height.bit_length() - 1),
                                (x + border - s_min) / width, (y + border - t_min) / height)
        itr.normal_lmap_indices[k] = itr.alarm_lmap_indices[k] = at[2] if len(at) > 2 else light_map


def shelf_packer(width, height=None):
    """A place function for lay_out_light_map: grids side by side in rows of the given width;
    with a height, a grid that would pass the map's bottom starts the next map, and each place
    names its map."""
    state = {"x": 0, "y": 0, "row": 0, "map": 0}

    def place(_, w, h):
        if state["x"] + w > width:
            state["x"], state["y"], state["row"] = 0, state["y"] + state["row"], 0
        if height is not None and state["y"] + h > height:
            state["x"], state["y"], state["row"], state["map"] = 0, 0, 0, state["map"] + 1
        at = (state["x"], state["y"])
        state["x"] += w
        state["row"] = max(state["row"], h)
        return at if height is None else at + (state["map"],)
    place.maps = lambda: state["map"] + 1
    return place


LIT_ROOM_MAP = 64


def lamp_room(map_colour=(0, 0, 0)):
    """The scene lighting pass's closed room: inside [-4, 4] x [-4, 4] x [0, 4] (zone 1) within
    walls to [-5, 5] x [-5, 5] x [-1, 5]. Surfaces 0-5 face out (flag 0x10), 6-11 face in (10 is
    the floor, 11 the roof), each with its own vertex normal. One 64 x 64 light map of one colour
    in which surface k has the 16 x 16 cell at (16 (k % 4), 16 (k // 4)); a light-map border of
    one lexel, one lexel per unit."""
    itr = Interior(14)
    b = Builder(itr)
    outer_lo, outer_hi = (-5, -5, -1), (5, 5, 5)
    inner_lo, inner_hi = (-4, -4, 0), (4, 4, 4)
    itr.light_maps = [(rgb_png(LIT_ROOM_MAP, LIT_ROOM_MAP, map_colour), 1)]
    normals = []
    outer = []
    for plane, corners in box_faces(outer_lo, outer_hi):
        ref = b.plane(plane)
        outer.append(ref)
        b.surface([b.point(c) for c in corners], ref, flags=0x10)
        normals.append(plane[:3])
    inner = []
    for plane, corners in box_faces(inner_lo, inner_hi):
        ref = b.plane(plane)  # faces away from the room, into the walls
        inner.append(ref)
        b.surface([b.point(c) for c in reversed(corners)], ref | FLIP)
        normals.append(tuple(-x for x in plane[:3]))
    lay_out_light_map(itr, range(len(itr.surfaces)), 0, (LIT_ROOM_MAP, LIT_ROOM_MAP),
                      lambda k, w, h: (16 * (k % 4), 16 * (k // 4)))
    itr.normals = [tuple(float(x) for x in n) for n in normals]
    itr.tex_matrices = [(-1, k, -1) for k in range(len(normals))]
    itr.tex_mat_indices = []
    for k, record in enumerate(itr.surfaces):
        itr.tex_mat_indices += [k] * record["windingCount"]

    itr.bsp_nodes = chain(outer, node(6))
    for k, ref in enumerate(inner):
        back = node(7 + k) if k < 5 else empty(1)
        itr.bsp_nodes.append((ref, solid(0), back))
    itr.bsp_solid_leaves = [(0, 12)]
    itr.solid_leaf_surfaces = list(range(12))
    for lo, hi in (((-5, -5, -1), (5, 5, 0)), ((-5, -5, 4), (5, 5, 5)), ((4, -5, 0), (5, 5, 4)),
                   ((-5, -5, 0), (-4, 5, 4)), ((-4, 4, 0), (4, 5, 4)), ((-4, -5, 0), (4, -4, 4))):
        b.box(lo, hi, visible=False)
    itr.zones = [zone(0, 6), zone(6, 6)]
    itr.zone_surfaces = list(range(12))
    itr.materials = ["wall"]
    normals, matrices, indices = itr.normals, itr.tex_matrices, itr.tex_mat_indices
    finish(itr, outer_lo, outer_hi)
    itr.normals, itr.tex_matrices, itr.tex_mat_indices = normals, matrices, indices
    return itr


def lamp_room_crate(**primitive):
    """The lamp room with a 2 x 2 static mesh quad facing up at height 1 over the floor's centre
    (zone 1), lit into the light map's cell at (48, 48): 4 x 4 lexels of half a unit; the
    primitive's fields may be replaced (its light-map words, its planes), and vertices=... sets
    all four vertices."""
    itr = lamp_room()
    mesh = StaticMesh()
    vertices = primitive.pop("vertices", None)
    mesh.vertices = vertices or [(-1, -1, 1), (-1, 1, 1), (1, -1, 1), (1, 1, 1)]
    mesh.normals = [(0, 0, 1)] * 4
    mesh.diffuse_uvs = [(0, 0), (0, 1), (1, 0), (1, 1)]
    mesh.lightmap_uvs = [(0, 0), (0, 0.5), (0.5, 0), (0.5, 0.5)]
    mesh.indices = [0, 1, 2, 3]
    fields = {"start": 0, "count": 4, "diffuse": 0, "lightMap": 0, "texGenS": (1 / 32, 0, 0, 25 / 32),
              "texGenT": (0, 1 / 32, 0, 25 / 32), "extra": (48, 48, 4, 4)}
    fields.update(primitive)
    mesh.primitives = [fields]
    mesh.materials = ["crate"]
    mesh.textures = [picture("lmBlue.png")]
    mesh.flags = (1, 0)
    itr.static_meshes = [mesh]
    itr.zones[1] = zone(6, 6, mesh_start=0, mesh_count=1)
    itr.zone_static_meshes = [0]
    return itr


def lamp_room_variants():
    """The lamp room and its crafted variants: the floor's rectangle at the light map's corner
    (its border lexels off the map), the crate's light-map words far past the map, the crate's
    four vertices in one point, and the crate's planes using all three axes."""
    below = lamp_room()
    below.surfaces[10]["mapRect"] = (0, 0) + tuple(below.surfaces[10]["mapRect"][2:])
    return {
        "lampRoom": resource(lamp_room()),
        "lampRoomGrey": resource(lamp_room((40, 40, 40))),
        "lampRoomCrate": resource(lamp_room_crate()),
        "lampRoomBelowBorder": resource(below),
        "lampRoomCrateHuge": resource(lamp_room_crate(extra=(0xFFFFFFF0, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF))),
        "lampRoomCrateFlat": resource(lamp_room_crate(vertices=[(0.5, 0.5, 1)] * 4)),
        "lampRoomCrateSlanted": resource(lamp_room_crate(texGenS=(0.01, 0.02, 0.03, 0), texGenT=(0.03, 0.01, 0.02, 0))),
    }


def red_door_room():
    """The room whose door light turns the floor red within one light update period (the walls
    inside share the floor's light-map rectangle): a ramp from black to red in 50 ms (of 60)
    over intensities of 255; the flicker is black in its first state (lights that are off still
    light their first state); the grey light map inside."""
    res = room_resource(inner_map="lmGrey.png")
    itr = res.details[0]
    name, state, n, flags, _ = itr.animated_lights[0]
    itr.animated_lights[0] = (name, state, n, flags, 60)
    itr.light_states[1] = (255, 0, 0, 50) + tuple(itr.light_states[1][4:])
    itr.light_states[2] = (0, 0, 0) + tuple(itr.light_states[2][3:])
    itr.state_bytes = b"\xff" * 16 + itr.state_bytes[16:]
    return res


def crate_mesh():
    mesh = StaticMesh()
    mesh.vertices = [(-1, -1, 0), (-1, 1, 0), (1, -1, 0), (1, 1, 0)]
    mesh.normals = [(0, 0, 1)] * 4
    mesh.diffuse_uvs = [(0, 0), (0, 1), (1, 0), (1, 1)]
    mesh.lightmap_uvs = [(0, 0), (0, 0.5), (0.5, 0), (0.5, 0.5)]
    mesh.indices = [0, 1, 2, 3]
    mesh.primitives = [{"start": 0, "count": 4, "diffuse": 0, "lightMap": 0}]
    mesh.materials = ["crate"]
    mesh.textures = [picture("lmBlue.png")]
    mesh.flags = (1, 0)
    return mesh


def cube_polyhedron(lo, hi):
    """A trigger volume as a box polyhedron: corners 0 = lo, 1 = lo + y, 2 = lo + x + y,
    3 = lo + x and 4-7 the same raised to hi.z; outward planes -x, +y, +x, -y, -z, +z; edges as
    (face, face, vertex, vertex)."""
    base = [(lo[0], lo[1]), (lo[0], hi[1]), (hi[0], hi[1]), (hi[0], lo[1])]
    points = [(x, y, lo[2]) for x, y in base] + [(x, y, hi[2]) for x, y in base]
    planes = [(-1, 0, 0, lo[0]), (0, 1, 0, -hi[1]), (1, 0, 0, -hi[0]), (0, -1, 0, lo[1]),
              (0, 0, -1, lo[2]), (0, 0, 1, -hi[2])]
    on = lambda p, plane: abs(dot(p, plane[:3]) + plane[3]) < 1e-6
    edges = []
    for a in range(8):
        for b in range(a + 1, 8):
            if sum(1 for i in range(3) if points[a][i] != points[b][i]) != 1:
                continue
            faces = [k for k, plane in enumerate(planes) if on(points[a], plane) and on(points[b], plane)]
            edges.append((faces[0], faces[1], a, b))
    return points, planes, edges


def room_resource(version=14, inner_map="lmRgba.png"):
    res = resource(room(version, inner_map))
    res.sub_interiors = [door(version)]
    points, planes, edges = cube_polyhedron((-1, 3, 0), (1, 6, 3))
    res.triggers = [Trigger("trig1", "DoorTrigger", [("sound", "creak")], points, planes, edges, (0, 0, 0))]
    res.path_followers = [PathFollower("door1", "DoorData", 0, (0, 0, 0), [("speed", "2")], [0],
                                       [((0, 0, 0), (0, 0, 0, 1), 1000, 0), ((0, 0, 3), (0, 0, 0, 1), 1000, 0),
                                        ((0, 0, 4), (0, 0, 0, 1), 0, 0)],
                                       2000)]
    field = ForceField()
    field.name = "barrier"
    field.triggers = ["trig1"]
    res.force_fields = [field]
    res.special_nodes = [("spawn", (0, 0, 1))]
    res.entity_marker = 2
    res.entities = [("", "ScriptObject", (1, 1, 1), [("note", "hello")]),
                    ("", "NoSuchClass", (0, 0, 0), []),
                    ("", "SceneObject", (1, 0, 0), [("myField", "42")])]
    return res


def lod():
    """Three detail levels, red, green and blue, each a quad with its own light map."""
    details = []
    for level, name in enumerate(("lmRed.png", "lmGreen.png", "lmBlue.png")):
        itr = quad(14)
        itr.detail_level = level
        itr.min_pixels = [250, 100, 0][level]
        itr.light_maps = [(picture(name), 1)]
        details.append(itr)
    return resource(*details)


def zones():
    """Two hundred zones in a row along x: zone 0 below x = 0, zone k in [k - 1, k), zone 199
    from x = 198; no surfaces, no hulls."""
    itr = Interior(14)
    b = Builder(itr)
    refs = [b.plane((1, 0, 0, -k)) for k in range(199)]
    for k, ref in enumerate(refs):
        front = node(k + 1) if k + 1 < len(refs) else empty(199)
        itr.bsp_nodes.append((ref, front, empty(k)))
    itr.zones = [zone() for _ in range(200)]
    finish(itr, (-1, -1, -1), (200, 1, 1))
    return resource(itr)


def portal():
    """Two zones that meet at x = 4 through a portal: zone 1 in [0, 4), zone 2 in [4, 8), the
    outside beyond."""
    itr = Interior(14)
    b = Builder(itr)
    mid = b.plane((1, 0, 0, -4))
    left = b.plane((-1, 0, 0, 0))
    right = b.plane((1, 0, 0, -8))
    itr.bsp_nodes = [(mid, node(2), node(1)), (left, empty(0), empty(1)), (right, empty(0), empty(2))]
    corners = [b.point(p) for p in ((4, -2, 0), (4, 2, 0), (4, 2, 4), (4, -2, 4))]
    itr.windings = corners
    itr.winding_runs = [(0, 4)]
    itr.portals = [(mid, 1, 0, 2, 1)]
    itr.zones = [zone(), zone(portal_start=0, portal_count=1), zone(portal_start=1, portal_count=1)]
    itr.zone_portal_list = [0, 0]
    finish(itr, (0, -2, 0), (8, 2, 4))
    return resource(itr)


def sign():
    """A flat sign: a two-sided 2 x 2 quad in the plane x = 0, zero wide in x, with one hull."""
    itr = Interior(14)
    b = Builder(itr)
    front = b.plane((1, 0, 0, 0))
    back = b.plane((-1, 0, 0, 0))
    corners = [(0, -1, 0), (0, 1, 0), (0, 1, 2), (0, -1, 2)]
    front_outline = [b.point(p) for p in quad_outline(corners, (1, 0, 0))]
    back_outline = list(reversed(front_outline))
    s0 = b.surface(front_outline, front)
    s1 = b.surface(back_outline, back)
    b.hull(sorted(front_outline), [(front, front_outline), (back, back_outline)], [s0, s1])
    itr.bsp_nodes = [(front, empty(0), node(1)), (back, empty(0), solid(0))]
    itr.bsp_solid_leaves = [(0, 2)]
    itr.solid_leaf_surfaces = [s0, s1]
    itr.zones = [zone(0, 2)]
    itr.zone_surfaces = [s0, s1]
    itr.materials = ["sign"]
    itr.light_maps = [(picture("lmRed.png"), 1)]
    finish(itr, (0, -1, 0), (0, 1, 2))
    return resource(itr)


def light_pass():
    """A box [-1, 1]^3 whose solid leaf holds only null surfaces that light-map rays pass."""
    itr = Interior(14)
    b = Builder(itr)
    lo, hi = (-1, -1, -1), (1, 1, 1)
    planes = []
    refs = []
    for plane, corners in box_faces(lo, hi):
        ref = b.plane(plane)
        planes.append(ref)
        refs.append(NULL_SURFACE | b.null_surface([b.point(c) for c in corners], ref, flags=0x20))
    itr.bsp_nodes = chain(planes, solid(0))
    itr.bsp_solid_leaves = [(0, 6)]
    itr.solid_leaf_surfaces = refs
    itr.zones = [zone()]
    finish(itr, lo, hi)
    return resource(itr)


def valid_fixtures():
    fixtures = {"minimal": Resource()}
    with_preview = Resource()
    with_preview.preview = picture("lmRgba.png")
    fixtures["minimalPreview"] = with_preview
    marker = Resource()
    marker.entity_marker = 2
    fixtures["minimalEntityMarker"] = marker
    for version in (9, 12, 13, 14):
        fixtures["quad%d" % version] = resource(quad(version))
    fixtures["slab"] = slab_resource()
    for version in (9, 12, 13):
        fixtures["slab%d" % version] = slab_resource(version)
    fixtures["room"] = room_resource()
    fixtures["room11"] = room_resource(11)
    # The inner walls' light map (where the animated lights merge) as a grey and a palette picture.
    fixtures["roomGrey"] = room_resource(inner_map="lmGrey.png")
    fixtures["roomPalette"] = room_resource(inner_map="lmPalette.png")
    fixtures["roomRedDoor"] = red_door_room()
    fixtures["lod"] = lod()
    fixtures["zones"] = zones()
    fixtures["portal"] = portal()
    fixtures["sign"] = sign()
    fixtures["lightPass"] = light_pass()
    fixtures["floor"] = floor()
    fixtures.update(lamp_room_variants())
    coded = quad(14)
    coded.surfaces[0]["lmapTexGen"] = (lmap_code(1, 1, 2), 0.5, 0.25)  # code 0x2042
    fixtures["quadLightMapCode"] = resource(coded)
    long_text = room_resource()
    long_text.triggers[0].dictionary = [("a" * 31, "b" * 31), ("c" * 40, "value")]
    fixtures["longDictionary"] = long_text
    no_details = Resource()
    no_details.vehicle_marker = 1
    no_details.entity_marker = 2
    no_details.entities = [("", "ScriptObject", (0, 0, 0), [])]
    fixtures["vehicleMarkerNoDetails"] = no_details
    return fixtures


# ---- corrupt variants ---------------------------------------------------------------------------

def variant(make, change):
    res = make()
    change(res)
    return res


def bad_fixtures():
    """Each breaks one rule; the name says which."""
    d0 = lambda res: res.details[0]

    def set_version(v):
        def change(res):
            res.version = v
        return change

    def third_detail_v15(res):
        res.details += [quad(14), quad(15)]

    def field_v1(res):
        res.force_fields[0].version = 1

    def child_to_root(res):
        nodes = d0(res).bsp_nodes
        ref, front, _ = nodes[-1]
        nodes[-1] = (ref, front, node(0))

    def grid_entry(res):
        d0(res).hull_grid_entries[0] = 1

    def winding_count_40(res):
        itr = d0(res)
        itr.windings += [0] * 40
        itr.tex_mat_indices += [0] * 40
        itr.surfaces[0]["windingCount"] = 40

    def emit_point(res):
        itr = d0(res)
        at = itr.hull_emit_string_indices[0]
        itr.hull_emit_strings[at + 1] = itr.convex_hulls[0]["hullCount"]

    def loop_duration_0(res):
        lights = d0(res).animated_lights
        name, state, n, flags, _ = lights[2]
        lights[2] = (name, state, n, flags, 0)

    def light_map_rect(res):
        d0(res).surfaces[10]["mapRect"] = (6, 6, 4, 4)

    def mirror_start(res):
        d0(res).sub_objects[0].surface_start = 12

    def light_slots(res):
        d0(res).num_light_state_entries = 2

    def sub_object_key(res):
        d0(res).sub_objects[0].key = 2

    def mirror_detail(res):
        d0(res).sub_objects[0].detail = 1

    def mirror_small_detail(res):
        # Detail 1 is valid but has one surface; the room's mirror starts at surface 6.
        res.details.append(quad(14))
        d0(res).sub_objects[0].detail = 1

    def many_triggerable_lights(res):
        # Light keys hold a light's index in 16 bits: 65,536 triggerable lights are one too many.
        lights = d0(res).animated_lights
        lights[0:0] = [lights[0]] * (65536 - 2)

    def foreign_light_slot(res):
        # The floor's state data feeds slot 2, which is the roof's.
        d0(res).state_data[0] = (10, 0, 2)

    bad = {
        "bad_version43": variant(Resource, set_version(43)),
        "bad_version45": variant(Resource, set_version(45)),
        "bad_detail2Version15": variant(lambda: resource(quad(14)), third_detail_v15),
        "bad_forceFieldVersion1": variant(room_resource, field_v1),
        "bad_bspChildToRoot": variant(slab_resource, child_to_root),
        "bad_hullGridEntry": variant(slab_resource, grid_entry),
        "bad_windingCount40": variant(slab_resource, winding_count_40),
        "bad_emitStringPoint": variant(slab_resource, emit_point),
        "bad_loopDuration0": variant(room_resource, loop_duration_0),
        "bad_lightMapRect": variant(room_resource, light_map_rect),
        "bad_mirrorSurfaceStart": variant(room_resource, mirror_start),
        "bad_lightStateSlots": variant(room_resource, light_slots),
        "bad_subObjectKey2": variant(room_resource, sub_object_key),
        "bad_mirrorDetail": variant(room_resource, mirror_detail),
        "bad_mirrorSmallDetail": variant(room_resource, mirror_small_detail),
        "bad_triggerableLights65536": variant(room_resource, many_triggerable_lights),
        "bad_foreignLightSlot": variant(room_resource, foreign_light_slot),
    }
    bad.update(rule_variants())
    return bad


def rule_variants():
    """One variant per rule of the load-time checks that the named variants above leave out."""
    def on_slab(change):
        return variant(slab_resource, lambda res: change(res.details[0]))

    def on_room(change):
        return variant(room_resource, lambda res: change(res.details[0]))

    def set_item(lst, i, value):
        lst[i] = value

    def surface_field(k, value):
        return lambda itr: itr.surfaces[0].update({k: value})

    def hull_field(k, value):
        return lambda itr: itr.convex_hulls[0].update({k: value})

    def zone_field(z, k, value):
        return lambda itr: itr.zones[z].update({k: value})

    def vehicle(change):
        return variant(slab_resource, lambda res: change(res.details[0].vehicle))

    def swap_solid(itr):
        ref, front, back = itr.bsp_nodes[-1]
        itr.bsp_nodes[-1] = (ref, front, solid(5))

    def bad_zone_leaf(itr):
        ref, _, back = itr.bsp_nodes[0]
        itr.bsp_nodes[0] = (ref, empty(7), back)

    def bad_child(itr):
        ref, front, _ = itr.bsp_nodes[0]
        itr.bsp_nodes[0] = (ref, front, node(99))

    def shared_node(itr):
        ref, _, back = itr.bsp_nodes[0]
        itr.bsp_nodes[0] = (ref, node(2), back)

    def deep_chain(itr):
        ref = itr.bsp_nodes[0][0]
        itr.bsp_nodes = [(ref, empty(0), node(k + 1)) for k in range(1100)] + [(ref, empty(0), solid(0))]

    def bad_light_name(itr):
        itr.light_names = b"door\0flick\0amb\0siren"

    def bad_state_times(itr):
        r, g, b_, _, data, n = itr.light_states[5]
        itr.light_states[5] = (r, g, b_, 900, data, n)

    def late_state(itr):
        r, g, b_, _, data, n = itr.light_states[1]
        itr.light_states[1] = (r, g, b_, 1000, data, n)

    def long_duration(itr):
        name, state, n, flags, _ = itr.animated_lights[0]
        itr.animated_lights[0] = (name, state, n, flags, 0xFFFFFFFF)

    def no_states(itr):
        name, state, _, flags, duration = itr.animated_lights[1]
        itr.animated_lights[1] = (name, state, 0, flags, duration)

    def state_map(itr):
        surface, _, slot = itr.state_data[4]
        itr.state_data[4] = (surface, 40, slot)

    def short_lmap_list(itr):
        itr.normal_lmap_indices.pop()

    def mesh_index(itr):
        itr.static_meshes[0].indices[2] = 9

    def mesh_counts(itr):
        itr.static_meshes[0].normals.pop()

    def mesh_strip(itr):
        itr.static_meshes[0].primitives[0]["count"] = 5

    def mesh_wrap(itr):
        itr.static_meshes[0].primitives[0]["wrapS"] = 0x1234

    def mesh_png_no_list(itr):
        itr.static_meshes[0].materials = None

    def mesh_texture_index(itr):
        itr.static_meshes[0].textures.append(picture("lmBlue.png"))

    def mesh_light_map(itr):
        itr.static_meshes[0].primitives[0]["lightMap"] = 3

    def mesh_diffuse(itr):
        itr.static_meshes[0].primitives[0]["diffuse"] = 1

    def poly_point(itr):
        at = itr.convex_hulls[0]["polyListStringStart"]
        planes = itr.poly_list_strings[at]
        points = (itr.poly_list_strings[at + 1 + planes] << 8) | itr.poly_list_strings[at + 2 + planes]
        first_polygon = at + 1 + planes + 2 + points + 1
        itr.poly_list_strings[first_polygon + 3] = 0
        itr.poly_list_strings[first_polygon + 4] = 8

    def poly_plane(itr):
        at = itr.convex_hulls[0]["polyListStringStart"]
        planes = itr.poly_list_strings[at]
        points = (itr.poly_list_strings[at + 1 + planes] << 8) | itr.poly_list_strings[at + 2 + planes]
        itr.poly_list_strings[at + 1 + planes + 2 + points + 1 + 2] = 6

    def trigger_id(res):
        res.path_followers[0].trigger_ids = [1]

    def interior_index(res):
        res.path_followers[0].interior_index = 1

    def trigger_edge(res):
        res.triggers[0].edges[3] = (4, 2, 6, 8)

    def trigger_face(res):
        res.triggers[0].edges[3] = (6, 2, 6, 7)

    def vehicle_point(vc):
        vc.hull_indices[0] = len(vc.points)

    def vehicle_plane(vc):
        vc.poly_list_planes[0] = 200

    def vehicle_version(vc):
        vc.version = 15

    def vehicle_null(vc):
        vc.hull_surface_indices[0] = len(vc.null_surfaces)

    def vehicle_winding(vc):
        vc.windings[0] = len(vc.points)

    def trailing(itr):
        itr.trailing = (1, 5, 7)

    def placeholder(itr):
        itr.placeholders = (3, 0, 0)

    def lmap_axes(itr):
        itr.surfaces[0]["lmapTexGen"] = (lmap_code(6, 0, 0), 0.0, 0.0)

    def normal_index(itr):
        itr.tex_matrices = [(-1, 5, -1)]

    def tex_mat_index(itr):
        itr.tex_mat_indices[0] = 3

    def mirror_zone(itr):
        itr.sub_objects[0].zone = 2

    def mirror_empty(itr):
        itr.sub_objects[0].surface_count = 0

    room_res = lambda change: variant(room_resource, change)
    return {
        "bad_planeIndex": on_slab(surface_field("plane", 40)),
        "bad_textureIndex": on_slab(surface_field("texture", 1)),
        "bad_texGenIndex": on_slab(surface_field("texGen", 1)),
        "bad_surfaceWindings": on_slab(surface_field("windingStart", 100)),
        "bad_windingPoint": on_slab(lambda itr: set_item(itr.windings, 0, 8)),
        "bad_lmapAxes": on_slab(lmap_axes),
        "bad_solidLeafIndex": on_slab(swap_solid),
        "bad_leafZone": on_slab(bad_zone_leaf),
        "bad_nodeIndex": on_slab(bad_child),
        "bad_sharedNode": on_slab(shared_node),
        "bad_deepTree": on_slab(deep_chain),
        "bad_solidLeafRun": on_slab(lambda itr: set_item(itr.bsp_solid_leaves, 0, (1, 6))),
        "bad_solidLeafSurface": on_slab(lambda itr: set_item(itr.solid_leaf_surfaces, 0, 6)),
        "bad_solidLeafNull": on_slab(lambda itr: set_item(itr.solid_leaf_surfaces, 0, NULL_SURFACE | 0)),
        "bad_zoneSurfaceRun": on_slab(zone_field(0, "surfaceCount", 7)),
        "bad_zoneSurface": on_slab(lambda itr: set_item(itr.zone_surfaces, 0, 6)),
        "bad_hullRun": on_slab(hull_field("hullCount", 9)),
        "bad_hullSurfaceRun": on_slab(hull_field("surfaceCount", 7)),
        "bad_hullPoint": on_slab(lambda itr: set_item(itr.hull_indices, 0, 8)),
        "bad_hullSurface": on_slab(lambda itr: set_item(itr.hull_surface_indices, 0, 6)),
        "bad_hullPlane": on_slab(lambda itr: set_item(itr.hull_plane_indices, 0, 40)),
        "bad_emitStringIndex": on_slab(lambda itr: set_item(itr.hull_emit_string_indices, 0, 100000)),
        "bad_polyListPoint": on_slab(poly_point),
        "bad_polyListPlane": on_slab(poly_plane),
        "bad_polyListString": on_slab(hull_field("polyListStringStart", 100000)),
        "bad_gridRun": on_slab(lambda itr: set_item(itr.hull_grid_cells, 0, (0, 300))),
        "bad_lightMapIndex": on_slab(lambda itr: set_item(itr.normal_lmap_indices, 0, 1)),
        "bad_alarmMapIndex": on_slab(lambda itr: set_item(itr.alarm_lmap_indices, 0, 1)),
        "bad_lightMapCount": on_slab(short_lmap_list),
        "bad_trailing": on_slab(trailing),
        "bad_normalIndex": on_slab(normal_index),
        "bad_texMatIndex": on_slab(tex_mat_index),
        "bad_placeholder": variant(lambda: slab_resource(9), lambda res: placeholder(res.details[0])),
        "bad_lightName": on_room(bad_light_name),
        "bad_stateTimes": on_room(bad_state_times),
        "bad_stateAtDuration": on_room(late_state),
        "bad_lightDuration": on_room(long_duration),
        "bad_lightStates": on_room(no_states),
        "bad_stateDataMap": on_room(state_map),
        "bad_stateDataSurface": on_room(lambda itr: set_item(itr.state_data, 0, (12, 0, 0))),
        "bad_lightStateRun": on_room(lambda itr: set_item(itr.light_states, 8, (0, 0, 0, 200, 9, 1))),
        "bad_lightRun": on_room(lambda itr: set_item(itr.animated_lights, 3, (15, 8, 2, 11, 400))),
        "bad_mirrorZone": on_room(mirror_zone),
        "bad_mirrorNoSurfaces": on_room(mirror_empty),
        "bad_zoneMesh": on_room(lambda itr: set_item(itr.zone_static_meshes, 0, 1)),
        "bad_zoneMeshRun": on_room(zone_field(1, "staticMeshCount", 2)),
        "bad_zonePortalRun": on_room(zone_field(1, "portalCount", 1)),
        "bad_meshIndex": on_room(mesh_index),
        "bad_meshCounts": on_room(mesh_counts),
        "bad_meshStrip": on_room(mesh_strip),
        "bad_meshWrap": on_room(mesh_wrap),
        "bad_meshPngWithoutList": on_room(mesh_png_no_list),
        "bad_meshTextureIndex": on_room(mesh_texture_index),
        "bad_meshLightMap": on_room(mesh_light_map),
        "bad_meshDiffuse": on_room(mesh_diffuse),
        "bad_portalZone": variant(portal, lambda res: set_item(res.details[0].portals, 0, (0, 1, 0, 3, 1))),
        "bad_portalFans": variant(portal, lambda res: set_item(res.details[0].portals, 0, (0, 2, 0, 2, 1))),
        "bad_portalIndex": variant(portal, lambda res: set_item(res.details[0].zone_portal_list, 0, 1)),
        "bad_windingRun": variant(portal, lambda res: set_item(res.details[0].winding_runs, 0, (1, 4))),
        "bad_triggerId": room_res(trigger_id),
        "bad_interiorIndex": room_res(interior_index),
        "bad_triggerEdgePoint": room_res(trigger_edge),
        "bad_triggerEdgeFace": room_res(trigger_face),
        "bad_vehicleHullPoint": vehicle(vehicle_point),
        "bad_vehiclePolyListPlane": vehicle(vehicle_plane),
        "bad_vehicleVersion": vehicle(vehicle_version),
        "bad_vehicleNullSurface": vehicle(vehicle_null),
        "bad_vehicleWinding": vehicle(vehicle_winding),
    }


def cut_fixtures():
    """The room cut inside detail level 0 (before a whole record could follow, and half-way
    through it) and inside its moving part's interior."""
    res = room_resource()
    data = res.encode().data
    detail0 = len(res.details[0].encode().data)
    start = 4 + 1 + 4  # version, preview flag, detail count
    return {
        "cut_detail0Start": data[:start + 100],
        "cut_detail0Inside": data[:start + detail0 // 2],
        "cut_subObject": data[:start + detail0 + 4 + 100],
    }


# ---- benchmark interiors ----------------------------------------------------------------------

def city(n, light_maps, scale=1, flags=0):
    """n x n solid buildings of 2 x 2 x (2 to 4) units on a 4-unit grid, every length times the
    scale: a k-d tree of planes in the gaps between them, each building's six faces (with the
    surface flags) tested last and its own solid leaf and hull; light_maps are (png, keep) pairs
    that the surfaces take in turn."""
    itr = Interior(14)
    b = Builder(itr)
    boxes = []
    s = scale
    for i in range(n):
        for j in range(n):
            height = 2 + (i * 7 + j * 3) % 3
            boxes.append(((4 * i * s, 4 * j * s, 0), ((4 * i + 2) * s, (4 * j + 2) * s, height * s)))
    itr.light_maps = light_maps
    leaves = []
    for k, (lo, hi) in enumerate(boxes):
        planes, refs, _ = b.box(lo, hi, visible=True, flags=flags, light_map=k % len(light_maps),
                                alarm_map=k % len(light_maps))
        itr.bsp_solid_leaves.append((len(itr.solid_leaf_surfaces), 6))
        itr.solid_leaf_surfaces += refs
        leaves.append(planes)

    def build(members):
        if len(members) == 1:
            k = members[0]
            first = len(itr.bsp_nodes)
            for m, ref in enumerate(leaves[k]):
                back = node(first + m + 1) if m < 5 else solid(k)
                itr.bsp_nodes.append((ref, empty(0), back))
            return node(first)
        xs = [boxes[k][0][0] for k in members]
        ys = [boxes[k][0][1] for k in members]
        axis = 0 if max(xs) - min(xs) >= max(ys) - min(ys) else 1
        members = sorted(members, key=lambda k: boxes[k][0][axis])
        half = len(members) // 2
        cut = (boxes[members[half - 1]][1][axis] + boxes[members[half]][0][axis]) / 2.0
        normal = [0.0, 0.0, 0.0]
        normal[axis] = 1.0
        at = len(itr.bsp_nodes)
        itr.bsp_nodes.append(None)
        front = build(members[half:])
        back = build(members[:half])
        itr.bsp_nodes[at] = (b.plane((normal[0], normal[1], normal[2], -cut)), front, back)
        return node(at)

    build(list(range(len(boxes))))
    itr.zones = [zone(0, len(itr.surfaces))]
    itr.zone_surfaces = list(range(len(itr.surfaces)))
    itr.materials = ["building"]
    finish(itr, (0, 0, 0), ((4 * n - 2) * s, (4 * n - 2) * s, 4 * s))
    return itr


def bench_fixtures(noise_png):
    small = [(picture("lmSlab.png"), 1)]
    with open(noise_png, "rb") as f:
        noise = f.read()
    big = city(48, [(noise, 1)] * 120)
    return {"benchCity": resource(city(29, small)), "benchBig": resource(big)}


def main():
    global PICTURES
    if sys.argv[1] == "--bench":
        out = sys.argv[2]
        os.makedirs(out, exist_ok=True)
        from difRenderFixtures import render_bench_fixtures
        fixtures = bench_fixtures(sys.argv[3])
        with open(sys.argv[3], "rb") as f:
            fixtures.update(render_bench_fixtures(f.read()))
        for name, res in fixtures.items():
            with open(os.path.join(out, name + ".dif"), "wb") as f:
                f.write(res.encode().data)
        return
    out = sys.argv[1]
    if len(sys.argv) > 2:
        PICTURES = sys.argv[2]
    # The rendering fixtures build on this file's helpers, imported as a module of their own.
    import difWriter as helpers
    from difRenderFixtures import render_fixtures
    helpers.PICTURES = PICTURES
    os.makedirs(out, exist_ok=True)
    fixtures = valid_fixtures()
    fixtures.update(render_fixtures())
    for name, res in fixtures.items():
        w = res.encode()
        with open(os.path.join(out, name + ".dif"), "wb") as f:
            f.write(w.data)
        with open(os.path.join(out, name + ".counts"), "w") as f:
            f.write("".join("%d\n" % c for c in w.counts))
    for name, res in bad_fixtures().items():
        with open(os.path.join(out, name + ".dif"), "wb") as f:
            f.write(res.encode().data)
    for name, data in cut_fixtures().items():
        with open(os.path.join(out, name + ".dif"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
