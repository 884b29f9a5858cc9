#!/usr/bin/env python3
"""Checks the bench's own reader of the scene files before it judges the
modeler's: a scene built here byte by byte reads back as built, damaged ones
are refused, and the sample scene of the build reads with its objects.

    test_qrvl.py [SAMPLE_SCENE]
"""

import os
import struct
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import qrvl  # noqa: E402

SAMPLE = None


def chunk(cid, body):
    return cid + struct.pack(">I", len(body)) + body


def robj(name):
    raw = name.encode()
    return chunk(b"ROBJ", struct.pack(">H", len(raw)) + raw)


def ksys(origin):
    axes = (1, 0, 0, 0, 1, 0, 0, 0, 1)
    return chunk(b"KSYS", struct.pack(">13f", *origin, *axes, 1.0))


def body_chunk(name, origin, cid=b"DRE2"):
    points = chunk(b"PKTM", struct.pack(">I", 1) + struct.pack(">3f", 0, 0, 0))
    # After the sub-chunks: the materials and the father (raw words).
    geo = chunk(b"RGE1", robj(name) + ksys(origin) + points + struct.pack(">II", 0, 0))
    return chunk(cid, geo + struct.pack(">I", 0))


def form(*chunks):
    body = b"QRVL" + b"".join(chunks)
    return b"FORM" + struct.pack(">I", len(body)) + body


INFO = chunk(b"INFO", b"\0" * 16)
GOOD = form(INFO, chunk(b"GMAT", robj("Ambientes Licht") + b"\0" * 12), body_chunk("Kugel", (1.0, 2.0, 3.0)),
            body_chunk("Kamera", (0.5, -8.0, 3.5), b"RKA2"))


class ReadsWhatWasBuilt(unittest.TestCase):
    def test_objects_names_and_origins(self):
        things = qrvl.objects(qrvl.parse(GOOD))
        self.assertEqual([(t.kind, t.name) for t in things],
                         [("GMAT", "Ambientes Licht"), ("DRE2", "Kugel"), ("RKA2", "Kamera")])
        self.assertIsNone(things[0].origin)
        self.assertEqual(things[1].origin, (1.0, 2.0, 3.0))
        self.assertEqual(things[2].origin, (0.5, -8.0, 3.5))

    def test_nested_chunks_stop_at_raw_words(self):
        top = qrvl.parse(GOOD)
        geo = top.children[2].child("RGE1")
        self.assertEqual([c.id for c in geo.children], ["ROBJ", "KSYS", "PKTM"])
        self.assertEqual(geo.end - geo.rest, 8)  # the two words after PKTM


class RefusesDamagedFiles(unittest.TestCase):
    def test_damaged(self):
        cases = {
            "cut short": GOOD[:-3],
            "FORM length one too many": GOOD[:4] + struct.pack(">I", len(GOOD) - 7) + GOOD[8:],
            "not QRVL": GOOD[:8] + b"QRVX" + GOOD[12:],
            "not a FORM": b"LIST" + GOOD[4:],
            "chunk past the end": form(INFO, b"DRE2" + struct.pack(">I", 1000) + b"\0" * 8),
            "no chunk header": form(INFO, b"dre2\0\0\0\0"),
            "KSYS of 48 bytes": form(INFO, chunk(b"DRE2", chunk(b"RGE1", robj("K") + chunk(b"KSYS", b"\0" * 48)))),
            "ROBJ length wrong": form(INFO, chunk(b"GMAT", chunk(b"ROBJ", struct.pack(">H", 9) + b"abc"))),
        }
        for what, data in cases.items():
            with self.subTest(what):
                with self.assertRaises(qrvl.SceneError):
                    qrvl.objects(qrvl.parse(data))


class ReadsTheSampleScene(unittest.TestCase):
    def test_sample(self):
        if not SAMPLE:
            self.skipTest("no sample scene named")
        _, things = qrvl.read(SAMPLE)
        names = {t.name: t for t in things}
        for name in ("Boden1", "Spiegelkugel", "Glaskugel", "Ring", "Block", "Sonne", "Fuelllicht", "Kamera"):
            self.assertIn(name, names)
            self.assertIsNotNone(names[name].origin, name)
        self.assertEqual(names["Kamera"].kind, "RKA2")


if __name__ == "__main__":
    if len(sys.argv) > 1:
        SAMPLE = sys.argv.pop(1)
    unittest.main(verbosity=1)
