"""The test-shape writer's model of a shape, independent of any file version: descriptions
(tests/ts/data/shapes/*.shape, one Python literal each) expanded into nodes, objects, decals,
details, sequences and meshes, and every sequence's keys laid out as a version stores them.
shapeWriter.py writes the files from it.
"""

import ast
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SHAPES = os.path.join(HERE, "data", "shapes")

NO_MATERIAL = 0x10000000
STRIP = 0x40000000


# ---------------------------------------------------------------------------------------------
# Small value helpers
# ---------------------------------------------------------------------------------------------

def f32(x):
    """x rounded to a float32."""
    return struct.unpack("<f", struct.pack("<f", float(x)))[0]


def pack_quat(q):
    """Four S16: each component times 32767, truncated."""
    return [int(f32(c) * 32767.0) for c in q]


def quat_axis(axis, angle):
    n = math.sqrt(sum(a * a for a in axis))
    s = math.sin(angle / 2.0)
    return [axis[0] / n * s, axis[1] / n * s, axis[2] / n * s, math.cos(angle / 2.0)]


def quat_value(q):
    if q is None:
        return [0.0, 0.0, 0.0, 1.0]
    if isinstance(q, dict):
        return quat_axis(q["axis"], q["angle"])
    return list(q)


# ---------------------------------------------------------------------------------------------
# The writer's model of a shape (version independent)
# ---------------------------------------------------------------------------------------------

class Mesh:
    def __init__(self, kind):
        self.kind = kind          # "std", "skin", "sorted", "decal" or "null"
        self.frames = 1
        self.mat_frames = 1
        self.parent = -1
        self.verts = []
        self.tverts = []
        self.normals = []
        self.prims = []           # (first index, index count, material word)
        self.indices = []
        self.merge = []
        self.vpf = 0
        self.flags = 0
        # skin
        self.iverts = []
        self.inormals = []
        self.transforms = []      # 16 floats each, row-major
        self.weights = []         # (vertex, bone, weight)
        self.bone_nodes = []
        # sorted
        self.clusters = []        # (start, end, nx, ny, nz, k, front, back)
        self.start_clusters = []
        self.first_verts = []
        self.vert_counts = []
        self.first_tverts = []
        self.always_depth = 0
        # decal
        self.start_prims = []
        self.splanes = []
        self.tplanes = []
        self.material = 0
        self.count_override = None   # broken files: a vertex count the data does not back

    def bounds(self):
        points = self.iverts if self.kind == "skin" and self.iverts else self.verts
        if not points:
            return [0.0] * 6, [0.0] * 3, 0
        lo = [min(p[i] for p in points) for i in range(3)]
        hi = [max(p[i] for p in points) for i in range(3)]
        centre = [(lo[i] + hi[i]) * 0.5 for i in range(3)]
        radius = max(math.sqrt(sum((p[i] - centre[i]) ** 2 for i in range(3))) for p in points)
        return lo + hi, centre, int(radius)

    def poly_count(self):
        total = 0
        for first, count, word in self.prims:
            total += count - 2 if word & STRIP else count // 3
        return total


def norm(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v] if n else [0.0, 0.0, 1.0]


def cuboid(half, centre=(0, 0, 0)):
    """The 8 corners (bit 0 x, bit 1 y, bit 2 z) and the 6 faces, each clockwise seen from
    outside (front faces are clockwise)."""
    corners = []
    for i in range(8):
        corners.append([centre[0] + (half[0] if i & 1 else -half[0]),
                        centre[1] + (half[1] if i & 2 else -half[1]),
                        centre[2] + (half[2] if i & 4 else -half[2])])
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    return corners, faces


def mesh_from_spec(spec, shape):
    if spec is None:
        return None
    kind = spec.get("kind", "std")
    if spec.get("null"):
        return Mesh("null")
    m = Mesh(kind)
    material = spec.get("material", 0)
    word = NO_MATERIAL if material is None else material
    if "box" in spec:
        corners, faces = cuboid(spec["box"], spec.get("center", (0, 0, 0)))
        m.verts = corners
        m.normals = [norm([c[i] - spec.get("center", (0, 0, 0))[i] for i in range(3)]) for c in corners]
        m.tverts = [[float(i & 1), float((i >> 1) & 1)] for i in range(8)]
        if "faceMaterials" in spec:
            for (a, b, c, d), face_material in zip(faces, spec["faceMaterials"]):
                m.prims.append((len(m.indices), 6, face_material))
                m.indices += [a, b, c, a, c, d]
        elif spec.get("prims", "list") == "strip":
            strip = []
            for n, (a, b, c, d) in enumerate(faces):
                if n:
                    strip += [strip[-1], a]
                strip += [a, b, d, c]
            m.indices = strip
            m.prims = [(0, len(strip), word | STRIP)]
        else:
            for a, b, c, d in faces:
                m.indices += [a, b, c, a, c, d]
            m.prims = [(0, len(m.indices), word)]
    elif "quad" in spec:
        sx, sy = spec["quad"]
        z = spec.get("z", 0.0)
        cx, cy = spec.get("at", (0.0, 0.0))
        m.verts = [[cx - sx / 2, cy - sy / 2, z], [cx + sx / 2, cy - sy / 2, z],
                   [cx + sx / 2, cy + sy / 2, z], [cx - sx / 2, cy + sy / 2, z]]
        m.normals = [[0.0, 0.0, 1.0]] * 4
        m.tverts = [[0.0, 0.0], [1.0, 0.0], [1.0, 1.0], [0.0, 1.0]]
        m.indices = [0, 2, 1, 0, 3, 2]   # clockwise seen from +z
        m.prims = [(0, 6, word)]
    else:
        m.verts = [list(v) for v in spec.get("verts", [])]
        m.tverts = [list(t) for t in spec.get("tverts", [[0.0, 0.0]] * len(m.verts))]
        m.normals = [list(n) for n in spec.get("normals", [[0.0, 0.0, 1.0]] * len(m.verts))]
        m.indices = list(spec.get("indices", []))
        for p in spec.get("prims", []):
            first, count, pkind = p[0], p[1], p[2]
            pmat = p[3] if len(p) > 3 else material
            pword = NO_MATERIAL if pmat is None else pmat
            if pkind == "strip":
                pword |= STRIP
            elif isinstance(pkind, int):
                pword |= pkind
            m.prims.append((first, count, pword))
    m.frames = spec.get("frames", 1)
    m.mat_frames = spec.get("matFrames", 1)
    if "moreFrames" in spec:           # further frames: offsets of the first frame's vertices
        base = list(m.verts)
        for offset in spec["moreFrames"]:
            m.verts += [[v[i] + offset[i] for i in range(3)] for v in base]
            m.normals += m.normals[:len(base)]
        m.frames = 1 + len(spec["moreFrames"])
    if "moreMatFrames" in spec:        # further material frames: offsets of the first's coordinates
        base = list(m.tverts)
        for offset in spec["moreMatFrames"]:
            m.tverts += [[t[0] + offset[0], t[1] + offset[1]] for t in base]
        m.mat_frames = 1 + len(spec["moreMatFrames"])
    m.vpf = spec.get("vpf", len(m.verts) // max(m.frames, 1) if m.frames else len(m.verts))
    m.merge = list(spec.get("merge", []))
    m.flags = spec.get("flags", 0)
    m.parent = spec.get("parent", -1)
    if kind == "skin":
        m.iverts = [list(v) for v in m.verts]
        m.inormals = [list(n) for n in m.normals]
        bones = spec["bones"]
        m.bone_nodes = [shape.node_index(b) for b in bones]
        m.transforms = []
        for b in bones:
            t = shape.rest_translation(b)
            m.transforms.append([1, 0, 0, -t[0], 0, 1, 0, -t[1], 0, 0, 1, -t[2], 0, 0, 0, 1])
        m.weights = [tuple(w) for w in spec["weights"]]
    if kind == "sorted":
        m.clusters = [tuple(c) for c in spec["clusters"]]
        m.start_clusters = list(spec.get("startClusters", [0] * m.frames))
        m.first_verts = list(spec.get("firstVerts", [i * m.vpf for i in range(m.frames)]))
        m.vert_counts = list(spec.get("vertCounts", [m.vpf] * m.frames))
        m.first_tverts = list(spec.get("firstTVerts", [0] * max(m.frames, m.mat_frames)))
        m.always_depth = spec.get("alwaysWriteDepth", 0)
    if kind == "decal":
        m.start_prims = list(spec.get("startPrims", [0]))
        m.splanes = [list(p) for p in spec.get("sPlanes", [[1, 0, 0, 0]] * len(m.start_prims))]
        m.tplanes = [list(p) for p in spec.get("tPlanes", [[0, 1, 0, 0]] * len(m.start_prims))]
        m.material = spec.get("material", 0)
        m.verts, m.tverts, m.normals = [], [], []
    return m


class Shape:
    """A description expanded into the records every version writes."""

    def __init__(self, desc):
        self.desc = desc
        self.names = []
        for name in desc.get("names", []):
            self.name(name)
        self.nodes = []
        for n in desc["nodes"]:
            parent = n.get("parent")
            self.nodes.append({
                "name": self.name(n["name"]),
                "parent": -1 if parent is None else (parent if isinstance(parent, int) else self.node_index(parent)),
                "rot": quat_value(n.get("rot")),
                "trans": list(n.get("trans", [0.0, 0.0, 0.0])),
                "sub": n.get("subshape", 0),
            })
        self.objects = []
        for o in desc.get("objects", []):
            self.objects.append({"name": self.name(o["name"]),
                                 "node": -1 if o.get("node") is None else self.node_index(o["node"]),
                                 "meshes": o.get("meshes", []), "sub": o.get("subshape", 0),
                                 "state": o.get("state", [1.0, 0, 0])})
        self.decals = []
        for d in desc.get("decals", []):
            self.decals.append({"name": self.name(d["name"]), "object": self.object_index(d["object"]),
                                "meshes": d.get("meshes", []), "sub": d.get("subshape", 0),
                                "state": d.get("state", 0)})
        self.ifls = [{"name": self.name(i["name"]), "slot": i["slot"]} for i in desc.get("ifl", [])]
        self.details = []
        for d in desc.get("details", []):
            rec = {"name": self.name(d["name"]), "sub": d.get("subshape", 0),
                   "od": d.get("objectDetail", 0), "size": d.get("size", -1.0),
                   "avg": d.get("avgError", -1.0), "max": d.get("maxError", -1.0)}
            if "billboard" in d:
                b = d["billboard"]
                rec["sub"] = -1
                rec["od"] = ((b["equator"] & 0x7F) | ((b["rings"] & 0x3F) << 7) | ((b["polar"] & 0x3F) << 13)
                             | ((b["detail"] & 0xF) << 19) | ((b["dimension"] & 0xFF) << 23)
                             | ((1 if b.get("poles") else 0) << 31))
                if rec["od"] >= 1 << 31:
                    rec["od"] -= 1 << 32
            self.details.append(rec)
        self.sequences = [self.sequence(s) for s in desc.get("sequences", [])]
        self.materials = desc.get("materials", [])
        # Meshes are expanded last: skins look up nodes and their rest positions.
        for o in self.objects:
            o["meshes"] = [mesh_from_spec(s, self) for s in o["meshes"]]
        for d in self.decals:
            d["meshes"] = [mesh_from_spec(dict(s, kind="decal") if s else None, self) for s in d["meshes"]]
        self.skins = [mesh_from_spec(dict(s, kind="skin"), self) for s in desc.get("skins", [])]
        # Per detail: [first skin, skin count]; without skins every detail lists none.
        self.skin_details = desc.get("skinDetails", [[0, 0] for _ in self.details])
        self.subshapes = self.compute_subshapes()
        self.smallest = desc.get("smallest")
        if self.smallest is None:
            # The last detail drawn by size gives the smallest visible size (an integer) and detail.
            self.smallest = [0, -1]
            for i, d in enumerate(self.details):
                if d["size"] >= 0:
                    self.smallest = [int(d["size"]), i]
        self.extra = desc.get("extraNames", [])
        for n in self.extra:
            self.name(n)

    # ---- names and look-ups ----
    def name(self, text):
        if text not in self.names:
            self.names.append(text)
        return self.names.index(text)

    def node_index(self, name):
        if isinstance(name, int):
            return name
        for i, n in enumerate(self.desc["nodes"]):
            if n["name"] == name:
                return i
        raise KeyError(name)

    def object_index(self, name):
        for i, o in enumerate(self.desc["objects"]):
            if o["name"] == name:
                return i
        raise KeyError(name)

    def rest_translation(self, node):
        i = self.node_index(node)
        total = [0.0, 0.0, 0.0]
        while i >= 0:
            n = self.desc["nodes"][i]
            t = n.get("trans", [0, 0, 0])
            total = [total[k] + t[k] for k in range(3)]
            p = n.get("parent")
            i = -1 if p is None else self.node_index(p)
        return total

    def compute_subshapes(self):
        count = 1 + max([n["sub"] for n in self.nodes] + [o["sub"] for o in self.objects] +
                        [d["sub"] for d in self.decals] + [0])
        subs = []
        for s in range(count):
            def first_and_count(records):
                members = [i for i, r in enumerate(records) if r["sub"] == s]
                return (members[0] if members else len([r for r in records if r["sub"] < s])), len(members)
            subs.append((first_and_count(self.nodes), first_and_count(self.objects), first_and_count(self.decals)))
        return subs

    # ---- sequences ----
    def sequence(self, s):
        seq = {
            "name": self.name(s["name"]), "text": s["name"], "keys": s["keys"],
            "duration": s.get("duration", 1.0), "priority": s.get("priority", 0),
            "cyclic": s.get("cyclic", False), "blend": s.get("blend", False),
            "makePath": s.get("makePath", False), "toolBegin": s.get("toolBegin", 0.0),
            "scaleKind": s.get("scaleKind", 0), "triggers": [tuple(t) for t in s.get("triggers", [])],
            "ground": [(list(g[0]), quat_value(g[1])) for g in s.get("ground", [])],
        }
        def by_node(table):
            return sorted(((self.node_index(k), v) for k, v in table.items()), key=lambda kv: kv[0])
        seq["rot"] = [(n, [quat_value(q) for q in keys]) for n, keys in by_node(s.get("rotation", {}))]
        seq["trans"] = [(n, [list(t) for t in keys]) for n, keys in by_node(s.get("translation", {}))]
        seq["scale"] = [(n, keys) for n, keys in by_node(s.get("scale", {}))]
        def by_object(table):
            return sorted(((self.object_index(k), v) for k, v in table.items()), key=lambda kv: kv[0])
        seq["vis"] = dict(by_object(s.get("visibility", {})))
        seq["frame"] = dict(by_object(s.get("frame", {})))
        seq["matFrame"] = dict(by_object(s.get("matFrame", {})))
        seq["decal"] = sorted((self.decal_index(k), v) for k, v in s.get("decal", {}).items())
        seq["ifl"] = sorted(s.get("ifl", []))
        seq["raw"] = s.get("raw", {})      # member sets given as words, for broken files
        return seq

    def decal_index(self, name):
        for i, d in enumerate(self.desc["decals"]):
            if d["name"] == name:
                return i
        raise KeyError(name)

    def flags_of(self, seq):
        f = seq["scaleKind"]
        f |= 0x8 if seq["blend"] else 0
        f |= 0x10 if seq["cyclic"] else 0
        f |= 0x20 if seq["makePath"] else 0
        return f | seq.get("extraFlags", 0)

    def object_members(self, seq):
        return sorted(set(seq["vis"]) | set(seq["frame"]) | set(seq["matFrame"]))

    def object_state_keys(self, seq):
        """Member-major object states of the sequence's union of object members."""
        states = []
        for o in self.object_members(seq):
            default = self.objects[o]["state"]
            for k in range(seq["keys"]):
                vis = seq["vis"][o][k] if o in seq["vis"] else default[0]
                frame = seq["frame"][o][k] if o in seq["frame"] else default[1]
                mat = seq["matFrame"][o][k] if o in seq["matFrame"] else default[2]
                states.append((vis, frame, mat))
        return states


def member_words(indices):
    words = [0] * 6
    for i in indices:
        words[i // 32] |= 1 << (i % 32)
    while words and words[-1] == 0:
        words.pop()
    return words


def load_description(name):
    with open(os.path.join(SHAPES, name + ".shape")) as f:
        return ast.literal_eval(f.read())


# ---------------------------------------------------------------------------------------------
# Keys laid out for a version
# ---------------------------------------------------------------------------------------------

class Keys:
    """Every sequence's keys placed into the shape's key arrays."""

    def __init__(self, shape, version, key_major=False, node_state_defaults=0):
        self.rot, self.trans = [], []
        self.uniform, self.aligned, self.arb_rot, self.arb_scale = [], [], [], []
        self.ground_t, self.ground_r = [], []
        self.objstates = [tuple(o["state"]) for o in shape.objects]
        self.decalstates = [d["state"] for d in shape.decals]
        self.triggers = []
        self.bases = []
        self.first_key_table = []
        self.paired = version < 22     # rotation and translation keys share one node-state list
        for seq in shape.sequences:
            b = {}
            K = seq["keys"]
            if self.paired:
                nodes = sorted(set(n for n, _ in seq["rot"]) | set(n for n, _ in seq["trans"]))
                rot = dict(seq["rot"])
                trans = dict(seq["trans"])
                states = []
                for n in nodes:
                    for k in range(K):
                        q = rot[n][k] if n in rot else shape.nodes[n]["rot"]
                        t = trans[n][k] if n in trans else shape.nodes[n]["trans"]
                        states.append((q, t))
                if key_major:
                    states = [states[m * K + k] for k in range(K) for m in range(len(nodes))]
                b["rot"] = node_state_defaults + len(self.rot)
                b["trans"] = b["rot"]
                b["nodes"] = nodes
                self.rot += [s[0] for s in states]
                self.trans += [s[1] for s in states]
                # Ground frames live in the node states too, after the sequence's keys.
                b["ground"] = node_state_defaults + len(self.rot) if seq["ground"] else 0
                self.rot += [g[1] for g in seq["ground"]]
                self.trans += [g[0] for g in seq["ground"]]
            else:
                b["rot"] = len(self.rot)
                for n, keys in seq["rot"]:
                    self.rot += keys
                b["trans"] = len(self.trans)
                for n, keys in seq["trans"]:
                    self.trans += keys
                kind = seq["scaleKind"]
                if kind & 1:
                    b["scale"] = len(self.uniform)
                    for n, keys in seq["scale"]:
                        self.uniform += keys
                elif kind & 2:
                    b["scale"] = len(self.aligned)
                    for n, keys in seq["scale"]:
                        self.aligned += keys
                elif kind & 4:
                    b["scale"] = len(self.arb_rot)
                    for n, keys in seq["scale"]:
                        self.arb_rot += [quat_value(k[0]) for k in keys]
                        self.arb_scale += [k[1] for k in keys]
                else:
                    b["scale"] = 0
                b["ground"] = len(self.ground_t)
                self.ground_t += [g[0] for g in seq["ground"]]
                self.ground_r += [g[1] for g in seq["ground"]]
                b["nodes"] = None
            states = shape.object_state_keys(seq)
            M = len(shape.object_members(seq))
            if key_major:
                states = [states[m * K + k] for k in range(K) for m in range(M)]
            b["obj"] = len(self.objstates) if states else 0
            self.objstates += states
            dstates = []
            for d, keys in seq["decal"]:
                dstates += keys
            if key_major:
                D = len(seq["decal"])
                dstates = [dstates[m * K + k] for k in range(K) for m in range(D)]
            b["decal"] = len(self.decalstates) if dstates else 0
            self.decalstates += dstates
            b["trigger"] = len(self.triggers)
            self.triggers += seq["triggers"]
            if key_major:
                # One first-key entry per key frame: where that key's members start.
                b["firstKey"] = len(self.first_key_table)
                nrot = len(b["nodes"]) if b["nodes"] is not None else 0
                for k in range(K):
                    self.first_key_table.append((b["rot"] + k * nrot, b["obj"] + k * M,
                                                 b["decal"] + k * len(seq["decal"])))
            self.bases.append(b)
