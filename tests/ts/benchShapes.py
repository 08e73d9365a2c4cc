"""The shapes the benchmarks read: a shape of about 5 MB (192 nodes, the most a shape may have;
100 objects of 1000 vertices each; 100 sequences), a collision detail of 1000 faces, and a
sequence file of 100 sequences for the large shape. Built from descriptions made here in code;
the shape-instance benchmarks' shapes come from instanceBenchShapes.py.
"""

import math

from instanceBenchShapes import instance_bench_files
from shapeWriter import Shape, write_dsq, write_dts

NODES = 192
OBJECTS = 100
GRID = (25, 40)     # vertices across and along each object's grid: 1000
SEQUENCES = 100
ANIMATED = 20       # nodes each sequence animates
KEYS = 10


def grid_mesh(seed):
    cols, rows = GRID
    verts, tverts, normals, indices = [], [], [], []
    for r in range(rows):
        for c in range(cols):
            verts.append([c * 0.25, r * 0.25, math.sin(c * 0.3 + r * 0.2 + seed) * 0.5])
            tverts.append([c / (cols - 1), r / (rows - 1)])
            normals.append([0.0, 0.0, 1.0])
    for r in range(rows - 1):
        for c in range(cols - 1):
            a = r * cols + c
            indices += [a, a + cols, a + 1, a + 1, a + cols, a + cols + 1]
    return {"verts": verts, "tverts": tverts, "normals": normals, "indices": indices,
            "prims": [[0, len(indices), "list", 0]]}


def node_name(i):
    return "node%03d" % i


def big_description():
    nodes = [{"name": node_name(0)}]
    for i in range(1, NODES):
        nodes.append({"name": node_name(i), "parent": node_name((i - 1) // 2), "trans": [0.5, 0.0, 0.25]})
    objects = [{"name": "part%03d" % o, "node": node_name(o), "meshes": [grid_mesh(o)]} for o in range(OBJECTS)]
    sequences = []
    for s in range(SEQUENCES):
        animated = [node_name((s * 7 + k) % NODES) for k in range(ANIMATED)]
        sequences.append({
            "name": "seq%03d" % s, "cyclic": True, "keys": KEYS, "duration": 1.0,
            "rotation": {n: [{"axis": [0, 0, 1], "angle": 0.1 * k} for k in range(KEYS)] for n in animated},
            "translation": {n: [[0.5, 0.01 * k, 0.25] for k in range(KEYS)] for n in animated},
        })
    return {"nodes": nodes, "objects": objects, "details": [{"name": "detail64", "size": 64.0}],
            "sequences": sequences, "materials": [{"name": "grid.png", "flags": 3}]}


def sphere_mesh(lat=21, lon=25):
    """A UV sphere of 2 + (lat - 1) * lon vertices and 2 * lon * (lat - 1) triangles, clockwise
    seen from outside: 1000 faces at the default size."""
    verts = [[0.0, 0.0, 1.0]]
    for i in range(1, lat):
        theta = math.pi * i / lat
        for j in range(lon):
            phi = 2 * math.pi * j / lon
            verts.append([math.sin(theta) * math.cos(phi), math.sin(theta) * math.sin(phi), math.cos(theta)])
    verts.append([0.0, 0.0, -1.0])
    bottom = len(verts) - 1
    ring = lambda i, j: 1 + (i - 1) * lon + (j % lon)
    indices = []
    for j in range(lon):
        indices += [0, ring(1, j + 1), ring(1, j)]
    for i in range(1, lat - 1):
        for j in range(lon):
            a, b = ring(i, j), ring(i, j + 1)
            c, d = ring(i + 1, j), ring(i + 1, j + 1)
            indices += [a, b, c, b, d, c]
    for j in range(lon):
        indices += [bottom, ring(lat - 1, j), ring(lat - 1, j + 1)]
    return {"verts": verts, "normals": verts, "tverts": [[0.0, 0.0]] * len(verts), "indices": indices,
            "prims": [[0, len(indices), "list", None]]}


def hull_description():
    return {"nodes": [{"name": "root"}],
            "objects": [{"name": "Col-1", "node": "root", "meshes": [sphere_mesh()]}],
            "details": [{"name": "Collision-1", "size": -1.0}],
            "materials": [{"name": "none.png", "flags": 3}]}


def import_description():
    desc = big_description()
    return {"nodes": [{"name": n["name"]} for n in desc["nodes"]], "sequences": desc["sequences"]}


def bench_files():
    return [("bench_big.dts", write_dts(Shape(big_description()), 24, 116)),
            ("bench_hull.dts", write_dts(Shape(hull_description()), 24, 116)),
            ("bench_import.dsq", write_dsq(import_description(), 24))] + instance_bench_files()
