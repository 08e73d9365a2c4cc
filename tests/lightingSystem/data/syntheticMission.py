#!/usr/bin/env python3
"""Writes the synthetic lighting mission: a mod folder in which the game program builds a
mission of a flat terrain, ten copies of a town interior of 1,944 surfaces and four static
lights, lights it over a local connection and quits.

    syntheticMission.py OUTDIR

writes OUTDIR/QMV/main.cs (syntheticMission.cs beside this file), OUTDIR/QMV/data/town.dif,
its texture building.png and OUTDIR/QMV/data/ground.ter. The town is 18 x 18 closed buildings
of 8 x 8 x (8 to 16) units on a 16-unit grid, 280 units across (the interior writer's `city`, its k-d tree of
planes and one solid leaf and hull per building); every surface has a rectangle of its own,
one lexel a unit with a border of one lexel, packed into black 256 x 256 light maps, so that
the scene lighting gives each lexel all its light.
"""
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(TESTS, "interior", "tools"))
sys.path.insert(0, os.path.join(TESTS, "terrain", "tools"))

import difWriter  # noqa: E402
import terGen  # noqa: E402

MAP_SIZE = 256
TOWN_SIDE = 18


def town():
    """The town's resource: the city of buildings, each face seen from outside (flag 0x10)."""
    black = (difWriter.rgb_png(MAP_SIZE, MAP_SIZE, (0, 0, 0)), 1)
    itr = difWriter.city(TOWN_SIDE, [black], scale=4, flags=0x10)
    place = difWriter.shelf_packer(MAP_SIZE, MAP_SIZE)
    difWriter.lay_out_light_map(itr, range(len(itr.surfaces)), 0, (MAP_SIZE, MAP_SIZE), place)
    itr.light_maps = [black] * place.maps()
    return difWriter.resource(itr)


def ground():
    """A flat terrain at height 0 under one material."""
    ter = terGen.with_names(terGen.TerFile(3), ("grass",))
    ter.heights = terGen.flat_heights()
    return ter.encode()


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: syntheticMission.py OUTDIR")
    data = os.path.join(argv[1], "QMV", "data")
    os.makedirs(data, exist_ok=True)
    shutil.copyfile(os.path.join(HERE, "syntheticMission.cs"), os.path.join(argv[1], "QMV", "main.cs"))
    files = {
        "town.dif": town().encode().data,
        "building.png": difWriter.rgb_png(16, 16, (200, 200, 200)),
        "ground.ter": ground(),
    }
    for name, content in files.items():
        with open(os.path.join(data, name), "wb") as out:
            out.write(content)


if __name__ == "__main__":
    main(sys.argv)
