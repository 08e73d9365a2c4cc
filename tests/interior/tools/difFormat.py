"""The byte layout of interior resource files (.dif): an interior record of versions 0 to 14, the
resource around it (version 44), force fields, static meshes, sub-objects and the records of
triggers, moving parts, special nodes and game entities.

Everything here is plain data: a fixture builds an Interior (a namespace of lists) and a
Resource, and `Resource.encode()` gives the file's bytes. The writer records the offset of
every U32 list count it writes, so that a test can mutate each count in turn.

Written from the record tables of the format: little-endian, lists as a U32 count and then the
elements, short strings as a U8 length and the characters.
"""

import struct

# BSP child references, kept abstract until a record version encodes them.
def node(i):
    return ("node", i)


def solid(i):
    return ("solid", i)


def empty(zone):
    return ("empty", zone)


NO_ZONE = 0x0FFF
FLIP = 0x8000  # bit 15 of a plane reference: the plane taken negated
NULL_SURFACE = 0x80000000  # bit 31 of a surface reference: an index into the null surfaces


def encode_child(ref, version):
    kind, index = ref
    if kind == "node":
        return index
    if version >= 14:
        leaf, solid_bit, mask = 0x80000, 0x40000, 0xFFFF
    else:
        leaf, solid_bit, mask = 0x8000, 0x4000, 0x3FFF
    return leaf | (solid_bit if kind == "solid" else 0) | (index & mask)


class Writer:
    """Little-endian bytes with the offsets of the list counts written into them."""

    def __init__(self):
        self.data = bytearray()
        self.counts = []

    def u8(self, v):
        self.data += struct.pack("<B", v & 0xFF)

    def u16(self, v):
        self.data += struct.pack("<H", v & 0xFFFF)

    def u16be(self, v):
        self.data += struct.pack(">H", v & 0xFFFF)

    def u32(self, v):
        self.data += struct.pack("<I", v & 0xFFFFFFFF)

    def s32(self, v):
        self.data += struct.pack("<i", v)

    def f32(self, *values):
        for v in values:
            self.data += struct.pack("<f", v)

    def raw(self, b):
        self.data += bytes(b)

    def count(self, n):
        self.counts.append(len(self.data))
        self.u32(n)

    def string(self, text):
        b = text.encode("latin-1")
        self.u8(len(b))
        self.data += b

    def color(self, rgba):
        """A colour as four bytes, channel x 255 + 0.5 truncated."""
        for c in rgba:
            self.u8(int(c * 255 + 0.5))

    def append(self, other):
        base = len(self.data)
        self.data += other.data
        self.counts += [base + c for c in other.counts]


class Interior:
    """One interior record's lists, named as in the record table. Defaults make an empty,
    valid record."""

    def __init__(self, version=14):
        self.version = version
        self.detail_level = 0
        self.min_pixels = 250
        self.bbox = ((0, 0, 0), (0, 0, 0))
        self.sphere = ((0, 0, 0), 0.0)
        self.has_alarm_state = 0
        self.num_light_state_entries = 0
        self.planes = []            # (x, y, z, d); written normal-indexed
        self.points = []            # (x, y, z)
        self.point_visibility = None  # bytes; one 0xFF per point unless given
        self.tex_gens = []          # ((planeX), (planeY)), four floats each
        self.bsp_nodes = []         # (plane reference, front child, back child)
        self.bsp_solid_leaves = []  # (surface start, surface count)
        self.materials = []         # material names
        self.windings = []
        self.winding_runs = []      # (start, count)
        self.edges = []             # (vertex0, vertex1, face0, face1)
        self.zones = []             # dicts: portalStart portalCount surfaceStart surfaceCount
                                    # staticMeshStart staticMeshCount flags
        self.zone_surfaces = []
        self.zone_static_meshes = []
        self.zone_portal_list = []
        self.portals = []           # (plane reference, triFanCount, triFanStart, zoneFront, zoneBack)
        self.surfaces = []          # dicts, see surface()
        self.normal_lmap_indices = []
        self.alarm_lmap_indices = []
        self.null_surfaces = []     # (windingStart, plane reference, flags, windingCount)
        self.light_maps = []        # (png bytes, keep)
        self.solid_leaf_surfaces = []
        self.animated_lights = []   # (nameIndex, stateIndex, stateCount, flags, duration)
        self.light_states = []      # (r, g, b, activeTime, dataIndex, dataCount)
        self.state_data = []        # (surfaceIndex, mapIndex, lightStateIndex)
        self.state_bytes = b""
        self.light_names = b""
        self.sub_objects = []       # Mirror or raw bytes
        self.convex_hulls = []      # dicts, see hull()
        self.hull_emit_strings = bytearray()
        self.hull_indices = []
        self.hull_plane_indices = []
        self.hull_emit_string_indices = []
        self.hull_surface_indices = []
        self.poly_list_planes = []
        self.poly_list_points = []
        self.poly_list_strings = bytearray()
        self.hull_grid_cells = [(0, 0)] * 256
        self.hull_grid_entries = []
        self.hull_grid_mode = 0
        self.base_ambient = (0.0, 0.0, 0.0, 1.0)
        self.alarm_ambient = (1.0, 0.0, 0.0, 1.0)
        self.static_meshes = []     # StaticMesh
        self.normals = []           # vertex normals (version 11 on)
        self.tex_matrices = []      # three S32 each
        self.tex_mat_indices = []
        self.trailing = (0,)        # (marker,) or (1, value, must-be-zero)
        self.placeholders = (0, 0, 0)  # the zero words of versions below 10 and 11
        self.vehicle = None         # VehicleCollision for detail 0

    # ---- writing ------------------------------------------------------------------------------

    def encode(self):
        v = self.version
        w = Writer()
        w.u32(v)
        w.u32(self.detail_level)
        w.u32(self.min_pixels)
        w.f32(*self.bbox[0], *self.bbox[1])
        w.f32(*self.sphere[0], self.sphere[1])
        w.u8(self.has_alarm_state)
        w.u32(self.num_light_state_entries)
        write_planes(w, self.planes)
        w.count(len(self.points))
        for p in self.points:
            w.f32(*p)
        vis = self.point_visibility if self.point_visibility is not None else b"\xff" * len(self.points)
        w.count(len(vis))
        w.raw(vis)
        w.count(len(self.tex_gens))
        for x, y in self.tex_gens:
            w.f32(*x, *y)
        w.count(len(self.bsp_nodes))
        for plane, front, back in self.bsp_nodes:
            w.u16(plane)
            if v >= 14:
                w.u32(encode_child(front, v))
                w.u32(encode_child(back, v))
            else:
                w.u16(encode_child(front, v))
                w.u16(encode_child(back, v))
        w.count(len(self.bsp_solid_leaves))
        for start, n in self.bsp_solid_leaves:
            w.u32(start)
            w.u16(n)
        write_material_list(w, self.materials)
        write_u32_list(w, self.windings)
        w.count(len(self.winding_runs))
        for start, n in self.winding_runs:
            w.u32(start)
            w.u32(n)
        if v >= 12:
            w.count(len(self.edges))
            for e in self.edges:
                for x in e:
                    w.s32(x)
        w.count(len(self.zones))
        for z in self.zones:
            w.u16(z.get("portalStart", 0))
            w.u16(z.get("portalCount", 0))
            w.u32(z.get("surfaceStart", 0))
            w.u16(z.get("surfaceCount", 0))
            if v >= 12:
                w.u32(z.get("staticMeshStart", 0))
                w.u32(z.get("staticMeshCount", 0))
            w.u16(z.get("flags", 0))
        write_u16_list(w, self.zone_surfaces)
        if v >= 12:
            write_u32_list(w, self.zone_static_meshes)
        write_u16_list(w, self.zone_portal_list)
        w.count(len(self.portals))
        for plane, fan_count, fan_start, front, back in self.portals:
            w.u16(plane)
            w.u16(fan_count)
            w.u32(fan_start)
            w.u16(front)
            w.u16(back)
        w.count(len(self.surfaces))
        for s in self.surfaces:
            self.write_surface(w, s)
        for indices in (self.normal_lmap_indices, self.alarm_lmap_indices):
            w.count(len(indices))
            for i in indices:
                if v >= 13:
                    w.u32(i)
                else:
                    w.u8(i)
        w.count(len(self.null_surfaces))
        for start, plane, flags, n in self.null_surfaces:
            w.u32(start)
            w.u16(plane)
            w.u8(flags)
            if v >= 13:
                w.u32(n)
            else:
                w.u8(n)
        w.count(len(self.light_maps))
        for png, keep in self.light_maps:
            w.raw(png)
            if v == 1 or v >= 12:
                w.raw(png)  # the second picture, read and dropped
            w.u8(keep)
        write_u32_list(w, self.solid_leaf_surfaces)
        w.count(len(self.animated_lights))
        for name, state, n, flags, duration in self.animated_lights:
            w.u32(name)
            w.u32(state)
            w.u16(n)
            w.u16(flags)
            w.u32(duration)
        w.count(len(self.light_states))
        for r, g, b, active, data, n in self.light_states:
            w.u8(r)
            w.u8(g)
            w.u8(b)
            w.u32(active)
            w.u32(data)
            w.u16(n)
        w.count(len(self.state_data))
        for surface, map_index, slot in self.state_data:
            w.u32(surface)
            w.u32(map_index)
            w.u16(slot)
        w.count(len(self.state_bytes))
        w.u32(0)  # read and ignored
        w.raw(self.state_bytes)
        w.count(len(self.light_names))
        w.raw(self.light_names)
        w.count(len(self.sub_objects))
        for sub in self.sub_objects:
            w.raw(sub.encode() if hasattr(sub, "encode") else sub)
        w.count(len(self.convex_hulls))
        for h in self.convex_hulls:
            w.u32(h["hullStart"])
            w.u16(h["hullCount"])
            w.f32(*h["bounds"])  # minX, maxX, minY, maxY, minZ, maxZ
            w.u32(h["surfaceStart"])
            w.u16(h["surfaceCount"])
            w.u32(h["planeStart"])
            w.u32(h["polyListPlaneStart"])
            w.u32(h["polyListPointStart"])
            w.u32(h["polyListStringStart"])
            if v >= 12:
                w.u8(h.get("staticMesh", 0))
        w.count(len(self.hull_emit_strings))
        w.raw(self.hull_emit_strings)
        write_u32_list(w, self.hull_indices)
        write_u16_list(w, self.hull_plane_indices)
        write_u32_list(w, self.hull_emit_string_indices)
        write_u32_list(w, self.hull_surface_indices)
        write_u16_list(w, self.poly_list_planes)
        write_u32_list(w, self.poly_list_points)
        w.count(len(self.poly_list_strings))
        w.raw(self.poly_list_strings)
        assert len(self.hull_grid_cells) == 256
        for start, n in self.hull_grid_cells:
            w.u32(start)
            w.u32(n)
        write_u16_list(w, self.hull_grid_entries)
        w.u32(self.hull_grid_mode)
        w.color(self.base_ambient)
        w.color(self.alarm_ambient)
        if v >= 10:
            w.count(len(self.static_meshes))
            for mesh in self.static_meshes:
                w.append(mesh.encode())
        if v >= 11:
            w.count(len(self.normals))
            for n in self.normals:
                w.f32(*n)
            w.count(len(self.tex_matrices))
            for m in self.tex_matrices:
                for x in m:
                    w.s32(x)
            write_u32_list(w, self.tex_mat_indices)
        if v < 10:
            w.u32(self.placeholders[0])
        if v < 11:
            w.u32(self.placeholders[1])
            w.u32(self.placeholders[2])
        for x in self.trailing:
            w.u32(x)
        return w

    def write_surface(self, w, s):
        v = self.version
        w.u32(s["windingStart"])
        if v >= 13:
            w.u32(s["windingCount"])
        else:
            w.u8(s["windingCount"])
        w.u16(s["plane"])
        w.u16(s.get("texture", 0))
        w.u32(s.get("texGen", 0))
        w.u8(s.get("flags", 0))
        w.u32(s["fanMask"])
        code, ox, oy = s.get("lmapTexGen", (0, 0.0, 0.0))
        w.u16(code)
        w.f32(ox, oy)
        w.u16(s.get("lightCount", 0))
        w.u32(s.get("lightStateInfoStart", 0))
        rect = s.get("mapRect", (0, 0, 1, 1))
        for x in rect:
            if v >= 13:
                w.u32(x)
            else:
                w.u8(x)
        if v == 1 or v >= 12:
            w.u8(s.get("extraFlag", 0))


def lmap_code(encoding, shift_x, shift_y):
    """A surface's light-map texture-generation code: axes encoding in bits 13-15, shiftX in
    bits 6-11, shiftY in bits 0-5."""
    return (encoding << 13) | (shift_x << 6) | shift_y


def write_planes(w, planes):
    normals = []
    index = {}
    refs = []
    for x, y, z, d in planes:
        n = (x, y, z)
        if n not in index:
            index[n] = len(normals)
            normals.append(n)
        refs.append((index[n], d))
    w.count(len(normals))
    for n in normals:
        w.f32(*n)
    w.count(len(refs))
    for i, d in refs:
        w.u16(i)
        w.f32(d)


def write_u32_list(w, values):
    w.count(len(values))
    for x in values:
        w.u32(x)


def write_u16_list(w, values):
    w.count(len(values))
    for x in values:
        w.u16(x)


def write_material_list(w, names):
    """The plain material list's numbered form: version byte 1, the count, the names."""
    w.u8(1)
    w.count(len(names))
    for name in names:
        w.string(name)


class Mirror:
    """A mirror sub-object: key 1 and its own fields."""

    def __init__(self, detail=0, zone=0, alpha=0.5, surface_count=1, surface_start=0,
                 centroid=(0, 0, 0), key=1):
        self.key = key
        self.detail = detail
        self.zone = zone
        self.alpha = alpha
        self.surface_count = surface_count
        self.surface_start = surface_start
        self.centroid = centroid

    def encode(self):
        w = Writer()
        w.u32(self.key)
        w.u32(self.detail)
        w.u32(self.zone)
        w.f32(self.alpha)
        w.u32(self.surface_count)
        w.u32(self.surface_start)
        w.f32(*self.centroid)
        return bytes(w.data)


class StaticMesh:
    """A constructor simple mesh: triangle-strip primitives over its own vertices, with an
    optional shape-form material list and embedded texture overrides."""

    def __init__(self):
        self.primitives = []  # dicts: alpha wrapS wrapT diffuse lightMap start count texGenS texGenT extra
        self.indices = []
        self.vertices = []
        self.normals = []
        self.diffuse_uvs = []
        self.lightmap_uvs = []
        self.materials = None  # names, or None for no material list
        self.textures = []     # per material: None or png bytes
        self.flags = (0, 0)
        self.bounds = ((-1, -1, -1), (1, 1, 1))
        self.transform = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)
        self.scale = (1, 1, 1)

    def encode(self):
        w = Writer()
        w.count(len(self.primitives))
        for p in self.primitives:
            w.u8(p.get("alpha", 0))
            w.u32(p.get("wrapS", 0x2901))
            w.u32(p.get("wrapT", 0x2901))
            w.u32(p.get("diffuse", 0))
            w.u32(p.get("lightMap", 0))
            w.u32(p["start"])
            w.u32(p["count"])
            w.f32(*p.get("texGenS", (1, 0, 0, 0)))
            w.f32(*p.get("texGenT", (0, 1, 0, 0)))
            for x in p.get("extra", (0, 0, 0, 0)):
                w.u32(x)
        write_u16_list(w, self.indices)
        for points in (self.vertices, self.normals):
            w.count(len(points))
            for p in points:
                w.f32(*p)
        for uvs in (self.diffuse_uvs, self.lightmap_uvs):
            w.count(len(uvs))
            for uv in uvs:
                w.f32(*uv)
        if self.materials is None:
            w.u8(0)
        else:
            w.u8(1)
            write_shape_material_list(w, self.materials)
        w.count(len(self.textures))
        for png in self.textures:
            if png is None:
                w.u8(0)
            else:
                w.u8(1)
                w.raw(png)
        w.u8(self.flags[0])
        w.u8(self.flags[1])
        w.f32(*self.bounds[0], *self.bounds[1])
        w.f32(*self.transform)
        w.f32(*self.scale)
        return w


def write_shape_material_list(w, names):
    """The shape material list of the current shape version (25): the plain list, then flags,
    reflectance, bump, detail and light-map indices, detail scales and reflection amounts."""
    write_material_list(w, names)
    n = len(names)
    for _ in range(n):
        w.u32(3)  # S_Wrap | T_Wrap
    for i in range(n):
        w.s32(i)  # the reflectance map is the material itself
    for _ in range(3 * n):
        w.s32(-1)  # no bump, detail or light map
    for _ in range(2 * n):
        w.f32(1.0)


class VehicleCollision:
    """The vehicle-collision block of detail level 0."""

    def __init__(self, version=14):
        self.version = version
        self.hulls = []  # dicts as the interior's hulls, without the static-mesh flag
        self.emit_strings = bytearray()
        self.hull_indices = []
        self.hull_plane_indices = []
        self.emit_string_indices = []
        self.hull_surface_indices = []
        self.poly_list_planes = []
        self.poly_list_points = []
        self.poly_list_strings = bytearray()
        self.null_surfaces = []
        self.points = []
        self.planes = []
        self.windings = []
        self.winding_runs = []

    def encode(self):
        w = Writer()
        w.u32(self.version)
        w.count(len(self.hulls))
        for h in self.hulls:
            w.u32(h["hullStart"])
            w.u16(h["hullCount"])
            w.f32(*h["bounds"])
            w.u32(h["surfaceStart"])
            w.u16(h["surfaceCount"])
            w.u32(h["planeStart"])
            w.u32(h["polyListPlaneStart"])
            w.u32(h["polyListPointStart"])
            w.u32(h["polyListStringStart"])
        w.count(len(self.emit_strings))
        w.raw(self.emit_strings)
        write_u32_list(w, self.hull_indices)
        write_u16_list(w, self.hull_plane_indices)
        write_u32_list(w, self.emit_string_indices)
        write_u32_list(w, self.hull_surface_indices)
        write_u16_list(w, self.poly_list_planes)
        write_u32_list(w, self.poly_list_points)
        w.count(len(self.poly_list_strings))
        w.raw(self.poly_list_strings)
        w.count(len(self.null_surfaces))
        for start, plane, flags, n in self.null_surfaces:
            w.u32(start)
            w.u16(plane)
            w.u8(flags)
            w.u32(n)
        w.count(len(self.points))
        for p in self.points:
            w.f32(*p)
        w.count(len(self.planes))
        for p in self.planes:
            w.f32(*p)
        write_u32_list(w, self.windings)
        w.count(len(self.winding_runs))
        for start, n in self.winding_runs:
            w.u32(start)
            w.u32(n)
        return w


class ForceField:
    def __init__(self, version=0):
        self.version = version
        self.name = "field"
        self.triggers = []
        self.bbox = ((0, 0, 0), (1, 1, 1))
        self.sphere = ((0.5, 0.5, 0.5), 1.0)
        self.planes = []
        self.points = []
        self.bsp_nodes = []         # (plane, front, back) as U16 each
        self.bsp_solid_leaves = []  # (start, count)
        self.windings = []
        self.surfaces = []          # (windingStart, windingCount, plane, flags, fanMask)
        self.solid_leaf_surfaces = []
        self.color = (1.0, 0.0, 0.0, 0.5)

    def encode(self):
        w = Writer()
        w.u32(self.version)
        w.string(self.name)
        w.count(len(self.triggers))
        for t in self.triggers:
            w.string(t)
        w.f32(*self.bbox[0], *self.bbox[1])
        w.f32(*self.sphere[0], self.sphere[1])
        write_planes(w, self.planes)
        w.count(len(self.points))
        for p in self.points:
            w.f32(*p)
        w.count(len(self.bsp_nodes))
        for n in self.bsp_nodes:
            for x in n:
                w.u16(x)
        w.count(len(self.bsp_solid_leaves))
        for start, n in self.bsp_solid_leaves:
            w.u32(start)
            w.u16(n)
        write_u32_list(w, self.windings)
        w.count(len(self.surfaces))
        for start, n, plane, flags, fan in self.surfaces:
            w.u32(start)
            w.u8(n)
            w.u16(plane)
            w.u8(flags)
            w.u32(fan)
        write_u32_list(w, self.solid_leaf_surfaces)
        w.color(self.color)
        return w


def write_dictionary(w, entries):
    w.count(len(entries))
    for name, value in entries:
        w.string(name)
        w.string(value)


class Trigger:
    def __init__(self, name, datablock, dictionary=(), points=(), planes=(), edges=(), offset=(0, 0, 0)):
        self.name = name
        self.datablock = datablock
        self.dictionary = list(dictionary)
        self.points = list(points)
        self.planes = list(planes)
        self.edges = list(edges)  # (face, face, vertex, vertex)
        self.offset = offset

    def encode(self):
        w = Writer()
        w.string(self.name)
        w.string(self.datablock)
        write_dictionary(w, self.dictionary)
        w.count(len(self.points))
        for p in self.points:
            w.f32(*p)
        w.count(len(self.planes))
        for p in self.planes:
            w.f32(*p)
        w.count(len(self.edges))
        for e in self.edges:
            for x in e:
                w.u32(x)
        w.f32(*self.offset)
        return w


class PathFollower:
    def __init__(self, name, datablock, interior_index, offset=(0, 0, 0), dictionary=(), trigger_ids=(),
                 way_points=(), total_ms=0):
        self.name = name
        self.datablock = datablock
        self.interior_index = interior_index
        self.offset = offset
        self.dictionary = list(dictionary)
        self.trigger_ids = list(trigger_ids)
        self.way_points = list(way_points)  # (position, rotation quaternion, msToNext, smoothing)
        self.total_ms = total_ms

    def encode(self):
        w = Writer()
        w.string(self.name)
        w.string(self.datablock)
        w.u32(self.interior_index)
        w.f32(*self.offset)
        write_dictionary(w, self.dictionary)
        write_u32_list(w, self.trigger_ids)
        w.count(len(self.way_points))
        for position, rotation, ms, smoothing in self.way_points:
            w.f32(*position)
            w.f32(*rotation)
            w.u32(ms)
            w.u32(smoothing)
        w.u32(self.total_ms)
        return w


class Resource:
    """A whole .dif file."""

    def __init__(self):
        self.version = 44
        self.preview = None  # png bytes
        self.details = []
        self.sub_interiors = []
        self.triggers = []
        self.path_followers = []
        self.force_fields = []
        self.special_nodes = []  # (name, position)
        self.vehicle_marker = 0  # 1 writes detail 0's vehicle block
        self.entity_marker = 0   # 2 writes the entity list
        self.entities = []       # (datablock, gameClass, position, dictionary)

    def encode(self):
        w = Writer()
        w.u32(self.version)
        if self.preview is None:
            w.u8(0)
        else:
            w.u8(1)
            w.raw(self.preview)
        for records in (self.details, self.sub_interiors, self.triggers, self.path_followers,
                        self.force_fields):
            w.count(len(records))
            for r in records:
                w.append(r.encode())
        w.count(len(self.special_nodes))
        for name, position in self.special_nodes:
            w.string(name)
            w.f32(*position)
        w.u32(self.vehicle_marker)
        if self.vehicle_marker == 1 and self.details:
            w.append(self.details[0].vehicle.encode())
        w.u32(self.entity_marker)
        if self.entity_marker == 2:
            w.count(len(self.entities))
            for datablock, game_class, position, dictionary in self.entities:
                w.string(datablock)
                w.string(game_class)
                w.f32(*position)
                write_dictionary(w, dictionary)
            w.u32(0)  # read and ignored
        return w
