#!/usr/bin/env python3
"""Checks of the test-shape writer: its min24.dts equals the value-by-value listing made by hand
from the format's tables, the committed fuzz seeds equal what it writes now, and every broken
file it makes differs from its base.

  shapeWriterTest.py GOLDEN_DIR SEEDS_DIR
"""

import os
import struct
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import shapeMutations  # noqa: E402
import shapeWriter  # noqa: E402

GOLDEN = None
SEEDS = None


def listing_bytes(path):
    """The bytes a listing describes (see the head of tests/ts/data/min24.listing)."""
    out = bytearray()
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            kind, _, rest = line.partition(" ")
            if kind == "t":
                out += rest.strip().encode("latin-1")
                continue
            for token in rest.split():
                if kind == "w":
                    value = int(token, 0)
                    out += struct.pack("<I", value & 0xFFFFFFFF)
                elif kind == "f":
                    out += struct.pack("<f", float(token))
                elif kind == "h":
                    out += struct.pack("<H", int(token, 0) & 0xFFFF)
                elif kind == "b":
                    out += struct.pack("<B", int(token, 0) & 0xFF)
                else:
                    raise ValueError("unknown kind " + kind)
    return bytes(out)


class WriterTest(unittest.TestCase):
    def test_min24_equals_the_hand_listing_word_for_word(self):
        listed = listing_bytes(os.path.join(HERE, "data", "min24.listing"))
        written = dict(shapeWriter.golden_files())["min24.dts"]
        self.assertEqual(len(listed), 649)
        self.assertEqual(len(written), len(listed))
        for at in range(0, len(listed), 4):
            self.assertEqual(written[at:at + 4], listed[at:at + 4], "word at byte %d" % at)

    def test_the_golden_files_in_the_build_tree_are_the_writers(self):
        for name, data in shapeWriter.golden_files():
            with open(os.path.join(GOLDEN, name), "rb") as f:
                self.assertEqual(f.read(), data, name)

    def test_committed_seeds_equal_the_writers_output(self):
        golden = dict(shapeWriter.golden_files())
        for name, data in shapeMutations.mutations().items():
            golden["bad_%s.%s" % (name, data[0])] = data[1]()
        checked = 0
        for target in sorted(os.listdir(SEEDS)):
            directory = os.path.join(SEEDS, target)
            for seed in sorted(os.listdir(directory)):
                if seed not in golden:
                    continue
                with open(os.path.join(directory, seed), "rb") as f:
                    self.assertEqual(f.read(), golden[seed], "%s/%s" % (target, seed))
                checked += 1
        self.assertGreater(checked, 0)

    def test_every_mutation_changes_its_file(self):
        box24 = dict(shapeWriter.golden_files())["box_v24.dts"]
        for name, (kind, make) in shapeMutations.mutations().items():
            data = make()
            self.assertTrue(data, name)
            if kind == "dts":
                self.assertNotEqual(data, box24, name)


if __name__ == "__main__":
    GOLDEN, SEEDS = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
