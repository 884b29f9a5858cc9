#!/usr/bin/env python3
"""A reader of the scene files' chunk layout, written apart from the suite's
own reader so the bench can judge what the modeler wrote.

A scene file is an IFF-style FORM of type "QRVL": "FORM", a big-endian
32-bit length, "QRVL", then chunks of a four-letter id, a big-endian 32-bit
length and that many bytes (no padding).  An object's chunk (DRE2, POL2,
RKA2, LGH3, ...) begins with its geometry chunk RGE1 (RGEO in old files),
which begins with ROBJ (a 16-bit length and the name) and KSYS (13 floats:
the frame's origin, its three axes and its scale).  A material's GMAT begins
with ROBJ as well.

    qrvl.py FILE    prints the chunk tree and the objects found
"""

import struct
import sys


class SceneError(Exception):
    pass


def _is_id(b):
    return len(b) == 4 and all(48 <= c <= 57 or 65 <= c <= 90 for c in b)


class Chunk:
    def __init__(self, cid, data, start, end):
        self.id, self.data, self.start, self.end = cid, data, start, end
        self.children = []
        self.rest = start  # where the bytes after the sub-chunks begin

    def body(self):
        return self.data[self.start : self.end]

    def child(self, cid):
        return next((c for c in self.children if c.id == cid), None)

    def find(self, cid):
        """The first chunk of that id at any depth below this one."""
        for c in self.children:
            if c.id == cid:
                return c
            f = c.find(cid)
            if f:
                return f
        return None


def _nest(chunk):
    """Reads the sub-chunks a chunk's body begins with (as many as look like
    chunks and fit), recursively."""
    pos, end = chunk.start, chunk.end
    while pos + 8 <= end and _is_id(chunk.data[pos : pos + 4]):
        n = struct.unpack(">I", chunk.data[pos + 4 : pos + 8])[0]
        if pos + 8 + n > end:
            break
        sub = Chunk(chunk.data[pos : pos + 4].decode("ascii"), chunk.data, pos + 8, pos + 8 + n)
        _nest(sub)
        chunk.children.append(sub)
        pos += 8 + n
    chunk.rest = pos


def parse(data):
    """The FORM's top-level chunks; a SceneError for anything but a whole,
    well-formed FORM QRVL."""
    if len(data) < 12 or data[:4] != b"FORM" or data[8:12] != b"QRVL":
        raise SceneError("not a FORM QRVL file")
    n = struct.unpack(">I", data[4:8])[0]
    if n + 8 != len(data):
        raise SceneError("FORM length %d, but the file holds %d bytes after the header" % (n, len(data) - 8))
    top = Chunk("FORM", data, 12, len(data))
    pos = 12
    while pos < len(data):
        if pos + 8 > len(data) or not _is_id(data[pos : pos + 4]):
            raise SceneError("no chunk header at offset %d" % pos)
        length = struct.unpack(">I", data[pos + 4 : pos + 8])[0]
        if pos + 8 + length > len(data):
            raise SceneError("chunk %r at offset %d runs past the end" % (data[pos : pos + 4], pos))
        c = Chunk(data[pos : pos + 4].decode("ascii"), data, pos + 8, pos + 8 + length)
        _nest(c)
        top.children.append(c)
        pos += 8 + length
    return top


def _name(robj):
    b = robj.body()
    n = struct.unpack(">H", b[:2])[0]
    if n + 2 != len(b):
        raise SceneError("ROBJ of %d bytes names %d characters" % (len(b), n))
    return b[2 : 2 + n].decode("utf-8", errors="replace")


class Thing:
    """A named object of the file: its chunk id, name and (for geometric
    objects) its frame."""

    def __init__(self, kind, name, frame):
        self.kind, self.name, self.frame = kind, name, frame

    @property
    def origin(self):
        return tuple(self.frame[0:3]) if self.frame else None

    def __repr__(self):
        return "%s %r origin %s" % (self.kind, self.name, self.origin)


def objects(top):
    """The named objects, in file order."""
    out = []
    for c in top.children:
        geo = c.child("RGE1") or c.child("RGEO")
        holder = geo or c.child("GMAT") or c
        robj = holder.child("ROBJ")
        if not robj:
            continue
        frame = None
        ksys = holder.child("KSYS")
        if ksys:
            if len(ksys.body()) != 52:
                raise SceneError("KSYS of %d bytes, expected 52" % len(ksys.body()))
            frame = struct.unpack(">13f", ksys.body())
        out.append(Thing(c.id, _name(robj), frame))
    return out


def read(path):
    with open(path, "rb") as f:
        top = parse(f.read())
    return top, objects(top)


def _dump(chunk, depth=0):
    for c in chunk.children:
        print("%s%s %d" % ("  " * depth, c.id, c.end - c.start))
        _dump(c, depth + 1)


if __name__ == "__main__":
    top, things = read(sys.argv[1])
    _dump(top)
    for t in things:
        print(t)
