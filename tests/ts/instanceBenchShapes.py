"""The shapes the shape-instance benchmarks animate, skin, draw and query, built from
descriptions made here in code:
  bench_skeleton.dts  192 nodes (a tree of depth 8) with sequences on every node, half of them
                      and a quarter of them (a blend), and a skinned mesh of 10,000 vertices of
                      four weights each over 64 of the nodes;
  bench_small.dts     30 nodes in a chain and one sequence on all of them;
  bench_mesh.dts      one object of 1,000 triangles (a grid of 26 x 21 vertices);
  bench_box.dts       a box with its collision box and a turn about z.
"""

import math

from shapeWriter import Shape, write_dts

KEYS = 8


def turning(names, axis, step):
    return {n: [{"axis": axis, "angle": step * k} for k in range(KEYS)] for n in names}


def skeleton_description():
    nodes = [{"name": "bone000"}]
    for i in range(1, 192):
        nodes.append({"name": "bone%03d" % i, "parent": "bone%03d" % ((i - 1) // 2), "trans": [0.0, 0.5, 0.1]})
    names = [n["name"] for n in nodes]
    # The skin: 10,000 vertices, each weighted over four of the first 64 bones.
    verts, weights, indices = [], [], []
    side = 100
    for r in range(side):
        for c in range(side):
            v = len(verts)
            verts.append([c * 0.05, r * 0.05, math.sin(c * 0.1) * 0.2])
            for k in range(4):
                weights.append((v, (v + k * 17) % 64, 0.25))
    for r in range(side - 1):
        for c in range(side - 1):
            a = r * side + c
            indices += [a, a + side, a + 1, a + 1, a + side, a + side + 1]
    skin = {"verts": verts, "normals": [[0.0, 0.0, 1.0]] * len(verts), "tverts": [[0.0, 0.0]] * len(verts),
            "indices": indices, "prims": [[0, len(indices), "list", 0]],
            "bones": names[:64], "weights": weights}
    return {
        "nodes": nodes,
        "objects": [{"name": "skin", "node": None, "meshes": [dict(skin, kind="skin")]}],
        "details": [{"name": "detail64", "size": 64.0}],
        "sequences": [
            {"name": "walk", "cyclic": True, "keys": KEYS, "duration": 1.0,
             "rotation": turning(names, [0, 0, 1], 0.1),
             "translation": {n: [[0.0, 0.5, 0.1 + 0.01 * k] for k in range(KEYS)] for n in names[1:]}},
            {"name": "wave", "cyclic": True, "keys": KEYS, "duration": 0.8, "priority": 1,
             "rotation": turning(names[::2], [1, 0, 0], 0.05)},
            {"name": "lean", "cyclic": True, "blend": True, "keys": KEYS, "duration": 1.2,
             "rotation": turning(names[::4], [0, 1, 0], 0.02)},
            {"name": "run", "cyclic": True, "keys": KEYS, "duration": 0.6,
             "rotation": turning(names, [0, 0, 1], 0.2)},
        ],
        "materials": [{"name": "skin.png", "flags": 3}],
    }


def small_description():
    nodes = [{"name": "n00"}] + [{"name": "n%02d" % i, "parent": "n%02d" % (i - 1), "trans": [0.0, 0.2, 0.0]}
                                 for i in range(1, 30)]
    names = [n["name"] for n in nodes]
    return {"nodes": nodes,
            "objects": [{"name": "tip", "node": "n29", "meshes": [{"box": [0.1, 0.1, 0.1], "material": 0}]}],
            "details": [{"name": "detail8", "size": 8.0}],
            "sequences": [{"name": "sway", "cyclic": True, "keys": KEYS, "duration": 1.0,
                           "rotation": turning(names, [0, 0, 1], 0.05)}],
            "materials": [{"name": "small.png", "flags": 3}]}


def mesh_description():
    cols, rows = 26, 21
    verts, tverts, indices = [], [], []
    for r in range(rows):
        for c in range(cols):
            verts.append([c * 0.1 - 1.25, 0.0, r * 0.1 - 1.0])
            tverts.append([c / (cols - 1), r / (rows - 1)])
    for r in range(rows - 1):
        for c in range(cols - 1):
            a = r * cols + c
            indices += [a, a + cols, a + 1, a + 1, a + cols, a + cols + 1]
    return {"nodes": [{"name": "root"}],
            "objects": [{"name": "grid", "node": "root", "meshes": [{
                "verts": verts, "tverts": tverts, "normals": [[0.0, -1.0, 0.0]] * len(verts),
                "indices": indices, "prims": [[0, len(indices), "list", 0]]}]}],
            "details": [{"name": "detail2", "size": 2.0}],
            "materials": [{"name": "grid.png", "flags": 3}]}


def box_description():
    return {"nodes": [{"name": "root"}],
            "objects": [{"name": "box", "node": "root", "meshes": [{"box": [1, 1, 1], "material": 0}]},
                        {"name": "Col-1", "node": "root",
                         "meshes": [{"null": True}, {"box": [1, 1, 1], "material": None}]}],
            "details": [{"name": "detail8", "objectDetail": 0, "size": 8.0},
                        {"name": "Collision-1", "objectDetail": 1, "size": -1.0}],
            "sequences": [{"name": "turn", "cyclic": True, "keys": 4, "duration": 1.0,
                           "rotation": {"root": [{"axis": [0, 0, 1], "angle": 1.5707963 * k} for k in range(4)]}}],
            "materials": [{"name": "box.png", "flags": 3}]}


def instance_bench_files():
    return [("bench_skeleton.dts", write_dts(Shape(skeleton_description()), 24, 116)),
            ("bench_small.dts", write_dts(Shape(small_description()), 24, 116)),
            ("bench_mesh.dts", write_dts(Shape(mesh_description()), 24, 116)),
            ("bench_box.dts", write_dts(Shape(box_description()), 24, 116))]
