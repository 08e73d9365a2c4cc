"""Broken files for the reader's checks: one per invariant, each a golden shape (or sequence
file) with exactly one thing wrong. shapeWriter.py --mutate NAME writes bad_NAME.dts or
bad_NAME.dsq; the reader's corruption test names the check each must fail.
"""

import struct

from shapeWriter import Shape, load_description, skin_for_version, write_dsq, write_dts, Keys


def patch_word(data, byte_offset, value, fmt="<i"):
    data = bytearray(data)
    data[byte_offset:byte_offset + 4] = struct.pack(fmt, value)
    return bytes(data)


# Word offsets inside a version 24 block: the counts (19 words), a guard, radius and bounds.
V24_COUNTS = 5 + 5 + 1 + 5 + 1 + 1 + 1
V24_NODES = 16 + 4 * (V24_COUNTS + 1 + 11 + 1)


def dts(desc, version=24, mut=None, exporter=116):
    return write_dts(Shape(desc), version, exporter, mut)


def box():
    return load_description("box")


def with_desc(change, base="box", version=24, mut=None):
    """A description-level change."""
    def make():
        desc = load_description(base)
        change(desc)
        return dts(desc, version, mut)
    return make


def with_shape(change, base="box", version=24, mut=None, desc_of=None):
    """A change to the expanded shape (its meshes are writer objects here)."""
    def make():
        desc = desc_of() if desc_of else load_description(base)
        shape = Shape(desc)
        change(shape)
        return write_dts(shape, version, 116, mut)
    return make


def mesh(shape, obj=0, index=0):
    return shape.objects[obj]["meshes"][index]


def set_attr(obj, **values):
    for key, value in values.items():
        setattr(obj, key, value)


def seq_raw(key, value, base="box", index=0):
    def change(desc):
        desc["sequences"][index].setdefault("raw", {})[key] = value
    return with_desc(change, base)


def header(field, value):
    def make():
        return patch_word(dts(box()), {"N": 4, "start16": 8, "start8": 12}[field], value)
    return make


def billboard(**settings):
    def change(desc):
        b = {"equator": 8, "rings": 0, "polar": 0, "detail": 0, "dimension": 16, "poles": False}
        b.update(settings)
        desc["details"].append({"name": "bb", "size": 1.0, "billboard": b})
    return with_desc(change)


def two_subshapes():
    """The box with its two "arm" nodes in a second sub-shape of their own."""
    desc = box()
    desc["nodes"][2].update(parent=None, subshape=1)
    desc["nodes"][3].update(parent=2, subshape=1)
    return desc


def crossed_subshapes():
    desc = two_subshapes()
    desc["nodes"][3]["parent"] = 1   # a parent in the other sub-shape
    return desc


def zero_keys(desc):
    spin = desc["sequences"][0]
    spin["keys"] = 0
    spin["triggers"] = []
    for table in ("rotation", "translation"):
        for node in spin.get(table, {}):
            spin[table][node] = []


def name_index():
    data = dts(box())
    names = struct.unpack_from("<i", data, 16 + 4 * 16)[0]
    return patch_word(data, V24_NODES, names)


def object_first_mesh():
    data = dts(box())
    nodes = struct.unpack_from("<i", data, 16)[0]
    return patch_word(data, V24_NODES + 4 * (5 * nodes + 1) + 8, 50)


def old_first_key():
    """Version 16: the first sequence's first and last key far outside the first-key table."""
    shape = Shape(box())
    data = dts(box(), 16)
    needle = struct.pack("<iii", shape.sequences[0]["name"], 0, shape.sequences[0]["keys"])
    at = data.find(needle)
    data = patch_word(data, at + 4, 500)
    return patch_word(data, at + 8, 500 + shape.sequences[0]["keys"])


def skin_bad_bone(desc):
    desc["objects"][-1]["meshes"][0]["weights"][0] = [0, 2, 1.0]


def extra_material(desc):
    desc["materials"].append({"name": "extra.png"})


def rename_node(index, name):
    """A sequence file node renamed (its keys follow it)."""
    def change(desc):
        old = desc["nodes"][index]["name"]
        desc["nodes"][index]["name"] = name
        for seq in desc["sequences"]:
            for table in ("rotation", "translation", "scale"):
                if old in seq.get(table, {}):
                    seq[table][name] = seq[table].pop(old)
    return change


def dsq(change=None, version=24):
    def make():
        desc = load_description("run")
        if change:
            change(desc)
        return write_dsq(desc, version)
    return make


def dsq_raw(key, value):
    return dsq(lambda d: d["sequences"][0].setdefault("raw", {}).update({key: value}))


def dsq_object_members(desc):
    desc["objects"] = [{"name": "a"}, {"name": "b"}, {"name": "c"}]
    desc["sequences"][0]["visibility"] = {"c": [1.0, 0.0, 1.0]}


def mutations():
    """name -> (extension, function making the bytes)."""
    skin24 = lambda: skin_for_version(load_description("skin"), 24)
    return {
        "header_start16_after_start8": ("dts", header("start16", 10000)),
        "header_buffer_past_end": ("dts", header("N", 100000)),
        "header_negative_start8": ("dts", header("start8", -1)),
        "take_past_part": ("dts", with_shape(lambda s: set_attr(mesh(s), count_override=100000))),
        "guard": ("dts", with_desc(lambda d: None, mut={"badGuard": 3})),
        "name_without_nul": ("dts", with_desc(lambda d: None, mut={"dropLastNul": True, "padByte": 0xFF})),
        "name_index": ("dts", name_index),
        "node_parent_forward": ("dts", with_desc(lambda d: d["nodes"][1].update(parent=3))),
        "node_parent_self": ("dts", with_desc(lambda d: d["nodes"][2].update(parent=2))),
        "node_parent_other_subshape": ("dts", lambda: dts(crossed_subshapes())),
        "too_many_nodes": ("dts", with_desc(lambda d: d.update(
            nodes=[{"name": "n%d" % i} for i in range(193)], objects=[], sequences=[], ifl=[],
            details=[{"name": "d", "size": 1.0}]))),
        "member_set_words": ("dts", seq_raw("rotation", [1, 0, 0, 0, 0, 0, 0])),
        "member_beyond_nodes": ("dts", seq_raw("rotation", [1 << 9])),
        "object_mesh_range": ("dts", object_first_mesh),
        "subshape_range": ("dts", with_shape(lambda s: s.subshapes.__setitem__(0, ((0, 9),) + s.subshapes[0][1:]))),
        "detail_subshape": ("dts", with_desc(lambda d: d["details"][0].update(subshape=3))),
        "smallest_visible_detail": ("dts", with_desc(lambda d: d.update(smallest=[0, 7]))),
        "few_object_states": ("dts", with_desc(lambda d: None, mut={"objectStateLimit": 1})),
        "sequence_members_without_keys": ("dts", with_desc(zero_keys)),
        "sequence_duration": ("dts", seq_raw("duration", 0.0)),
        "sequence_duration_nan": ("dts", seq_raw("duration", float("nan"))),
        "sequence_flags": ("dts", with_desc(lambda d: d["sequences"][0].update(scaleKind=0x40))),
        "sequence_keys_past_array": ("dts", seq_raw("baseRotation", 3)),
        "sequence_trigger_range": ("dts", seq_raw("firstTrigger", 1)),
        "sequence_ground_range": ("dts", seq_raw("firstGround", 3, base="anim", index=8)),
        "ground_in_v22": ("dts", with_desc(lambda d: d["sequences"][0].update(ground=[[[0, 0, 0], None]]),
                                           version=22)),
        "mesh_short_vertices": ("dts", with_shape(lambda s: set_attr(mesh(s), vpf=9))),
        "mesh_vertices_per_frame": ("dts", with_shape(lambda s: set_attr(mesh(s), vpf=65537, frames=0))),
        "mesh_index": ("dts", with_shape(lambda s: mesh(s).indices.__setitem__(0, 8))),
        "mesh_primitive_past_indices": ("dts", with_shape(lambda s: set_attr(mesh(s), prims=[(0, 40, 0)]))),
        "mesh_primitive_kind": ("dts", with_shape(lambda s: set_attr(mesh(s), prims=[(0, 36, 0x80000000)]))),
        "mesh_material": ("dts", with_shape(lambda s: set_attr(mesh(s), prims=[(0, 36, 9)]))),
        "mesh_merge_index": ("dts", with_shape(lambda s: set_attr(mesh(s), merge=[8]))),
        "mesh_parent_later": ("dts", with_shape(lambda s: set_attr(mesh(s), parent=1))),
        "mesh_parent_small": ("dts", with_shape(lambda s: set_attr(mesh(s, 0, 1), parent=0, count_override=9))),
        "skin_bone_index": ("dts", lambda: dts((lambda d: (skin_bad_bone(d), d)[1])(skin24()))),
        "sorted_cluster_range": ("dts", with_shape(lambda s: mesh(s).clusters.__setitem__(
            0, mesh(s).clusters[0][:1] + (9,) + mesh(s).clusters[0][2:]), base="sorted25", version=25)),
        "sorted_cluster_cycle": ("dts", with_shape(lambda s: mesh(s).clusters.__setitem__(
            1, mesh(s).clusters[1][:7] + (0,)), base="sorted25", version=25)),
        "decal_starts_decreasing": ("dts", with_shape(lambda s: set_attr(s.decals[0]["meshes"][0], start_prims=[1, 0]),
                                                      base="decal20", version=20)),
        "decal_state_range": ("dts", with_desc(lambda d: d["decals"][0].update(state=5), base="decal20", version=20)),
        "decal_object_range": ("dts", with_shape(lambda s: s.decals[0].update(object=5), base="decal20", version=20)),
        "ifl_slot": ("dts", with_desc(lambda d: d["ifl"][0].update(slot=7))),
        "billboard_no_views": ("dts", billboard(equator=0)),
        "billboard_no_dimension": ("dts", billboard(dimension=0)),
        "billboard_missing_detail": ("dts", billboard(detail=9)),
        "billboard_of_billboard": ("dts", billboard(detail=4)),
        "billboard_too_many_pictures": ("dts", billboard(equator=127, rings=63)),
        "material_count": ("dts", with_desc(extra_material, mut={"materialArraysFor": 3})),
        "material_map_index": ("dts", with_desc(lambda d: d["materials"][0].update(detail=7))),
        "bytes_missing": ("dts", lambda: dts(box())[:-3]),
        "bytes_left_over": ("dts", lambda: dts(box()) + b"\0\0\0\0"),
        "old_subshape_counts": ("dts", with_desc(lambda d: None, version=18, mut={"subshapeFirstNodes": [9]})),
        "old_first_key": ("dts", old_first_key),
        "old_first_skin": ("dts", lambda: dts(skin_for_version(load_description("skin"), 18), 18,
                                              {"skinFirsts": [5]})),
        "old_count_beyond_bytes": ("dts", lambda: patch_word(dts(box(), 18), 48, 40000000)),
        "dsq_member_beyond_nodes": ("dsq", dsq_raw("rotation", [1 << 7])),
        "dsq_member_set_words": ("dsq", dsq_raw("rotation", [1, 0, 0, 0, 0, 0, 0, 0])),
        "dsq_long_node_name": ("dsq", dsq(rename_node(3, "Root" + "x" * 300))),
        "dsq_object_members": ("dsq", dsq(dsq_object_members)),
        "dsq_keys_past_array": ("dsq", dsq_raw("baseRotation", 40)),
        "dsq_truncated": ("dsq", lambda: write_dsq(load_description("run"), 24)[:-2]),
        "dsq_first_trigger_overflow": ("dsq", dsq_raw("firstTrigger", 0x7FFFFFFF)),
        "old_base_rotation_overflow": ("dts", with_desc(
            lambda d: d["sequences"][0].setdefault("raw", {}).update(baseRotation=-0x80000000), version=21)),
    }
