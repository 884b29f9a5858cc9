#!/usr/bin/env python3
"""seed_extras.py SEEDS [FONTS]: the seeds make_seeds cannot write directly.

- fuzz_scene and fuzz_rnd_scene: the written scene with its camera, light, texture material and
  plain body chunks turned into the earlier forms the reader still takes
  (RKA1, RKAM, LGH2, LGH1, TXMA, DRE1, DREI, SEQU), by cutting the fields
  those forms lack and adding the ones they had; and the whole scene as a
  file of version 1.2, whose lines, polygons, cameras and lights sit in the
  old container RGEO.
- fuzz_text3d: the vector fonts of FONTS cut down to a few glyphs.
- fuzz_expr: formulas using every function and operator of the parser.
"""
import os
import struct
import sys

LIGHT_BLOCK = 20      # words of the light effects' reserved blocks
CAMERA_TAIL = 4 + 10 * 4 + 10 * 4   # flags, reserved words, focus values
TEXTURE_SLOTS = 32    # material identifiers of a TXM1 chunk


def dre1(body):
    """A DRE2 body without groups and bindings in the DRE1 form: an unused
    attribute word per triangle after the flags, no binding count."""
    geometry = 8 + struct.unpack(">I", body[4:8])[0]
    t = struct.unpack(">I", body[geometry:geometry + 4])[0]
    plain = len(body) == geometry + 4 + 13 * t + 8 and body[-8:] == bytes(8)
    if not plain:
        return None
    return body[:geometry + 4 + 13 * t] + bytes(2 * t) + bytes(4)


def drei(body):
    """A DRE2 body in the DREI form: the old container RGEO, which holds one
    material identifier instead of a list, and the triangles with a byte
    each that is read and not used; no groups, no bindings."""
    container = rgeo(body)
    if container is None:
        return None
    geometry = 8 + struct.unpack(">I", body[4:8])[0]
    t = struct.unpack(">I", body[geometry:geometry + 4])[0]
    triangles = body[geometry:geometry + 4 + 12 * t]
    return container + triangles + bytes(t)


def rgeo(body):
    """The RGE1 container at the start of body in the RGEO form, or None
    when it carries more than one material."""
    if body[:4] != b"RGE1":
        return None
    end = 8 + struct.unpack(">I", body[4:8])[0]
    at = 8
    for _ in range(3):          # ROBJ, KSYS, PKTM
        at += 8 + struct.unpack(">I", body[at + 4:at + 8])[0]
    m = struct.unpack(">I", body[at:at + 4])[0]
    if m > 1:
        return None
    material = body[at + 4:at + 8] if m == 1 else b"\xff\xff\xff\xff"
    father = body[at + 4 + 4 * m:at + 8 + 4 * m]
    payload = body[8:at] + material + father
    if at + 8 + 4 * m != end:
        return None
    return b"RGEO" + struct.pack(">I", len(payload)) + payload


def sequ(body):
    """A SEQ1 sequence in the SEQU form: no binding value, no second object."""
    name_end = 2 + struct.unpack(">H", body[:2])[0]
    return body[:name_end + 4] + body[name_end + 12:]


def chunks(data, start, end):
    at = start
    while at + 8 <= end:
        cid = data[at:at + 4]
        length = struct.unpack(">I", data[at + 4:at + 8])[0]
        yield cid, data[at + 8:at + 8 + length]
        at += 8 + length


def scene(head, body_chunks):
    body = b"".join(cid + struct.pack(">I", len(b)) + b for cid, b in body_chunks)
    info_end = 12 + 8 + struct.unpack(">I", head[16:20])[0]
    rest = head[12:info_end] + body
    return b"FORM" + struct.pack(">I", 4 + len(rest)) + b"QRVL" + rest


def earlier_forms(seeds):
    path = os.path.join(seeds, "fuzz_scene", "alle.q3")
    data = open(path, "rb").read()
    info_end = 12 + 8 + struct.unpack(">I", data[16:20])[0]
    top = list(chunks(data, info_end, len(data)))
    light_tail = 4 + 2 * LIGHT_BLOCK * 4    # effects and the two blocks
    forms = {
        b"RKA1": lambda b: b[:-CAMERA_TAIL],
        b"RKAM": lambda b: b[:-CAMERA_TAIL - 4],
        b"LGH2": lambda b: b[:-light_tail - 4] + b[-light_tail:],
        b"LGH1": lambda b: b[:-light_tail - 4],
        b"TXMA": lambda b: b[:-TEXTURE_SLOTS * 4],
        b"DRE1": dre1,
        b"DREI": drei,
        b"SEQU": sequ,
    }
    sources = {b"RK": b"RKA2", b"LG": b"LGH3", b"TX": b"TXM1", b"DR": b"DRE2",
               b"SE": b"SEQ1"}
    for form, cut in forms.items():
        source = sources[form[:2]]
        out = []
        for cid, b in top:
            changed = cut(b) if cid == source else None
            out.append((form, changed) if changed is not None else (cid, b))
        write_scene(seeds, form.decode().lower() + ".q3", scene(data, out))
    version_1_2(seeds, data, top, forms)


def version_1_2(seeds, data, top, forms):
    """alle.q3 as a file of version 1.2: bodies as DREI, sequences as SEQU,
    the camera as RKAM and the light as LGH1, and the lines, polygons, camera
    and light in the container RGEO (with the RGE1 payload, as that version
    wrote them)."""
    old_container = lambda b: b"RGEO" + b[4:]
    out = []
    for cid, b in top:
        if cid == b"DRE2":
            cid, b = b"DREI", drei(b)
        elif cid == b"SEQ1":
            cid, b = b"SEQU", sequ(b)
        elif cid == b"RKA2":
            cid, b = b"RKAM", old_container(forms[b"RKAM"](b))
        elif cid == b"LGH3":
            cid, b = b"LGH1", old_container(forms[b"LGH1"](b))
        elif cid in (b"POLY", b"POL2"):
            b = old_container(b)
        if b is not None:
            out.append((cid, b))
    head = bytearray(data)
    head[22:24] = struct.pack(">H", 2)        # INFO minor version
    head[24:28] = struct.pack(">I", len(out))
    write_scene(seeds, "version12.q3", scene(bytes(head), out))


def write_scene(seeds, name, data):
    """Both scene readers, the modeler's and the renderer's, take the forms."""
    for target in ("fuzz_scene", "fuzz_rnd_scene"):
        open(os.path.join(seeds, target, name), "wb").write(data)


def font_subset(src, dst, text):
    data = open(src, "rb").read()
    header = bytearray(data[:3332])
    present = header[4:260]
    glyphs = b""
    for code in range(256):
        at = struct.unpack(">I", data[1284 + 4 * code:1288 + 4 * code])[0]
        keep = chr(code) in text and present[code]
        if keep:
            n, m = struct.unpack(">hh", data[at + 4:at + 8])
            size = 24 + 12 * (n + 1) + 8 * (m + 1)
            offset = 3332 + len(glyphs)
            glyphs += data[at:at + size]
        else:
            header[4 + code] = 0
            offset = 0
        header[1284 + 4 * code:1288 + 4 * code] = struct.pack(">I", offset)
    open(dst, "wb").write(bytes(header) + glyphs)


FORMULAS = [
    "sin(t*360)*2+x", "cos(a)-sqrt(abs(b))", "exp(1)/log(10)+log10(100)",
    "asin(0.5)+acos(0.5)+atan(1)+tan(45)", "10-2-3", "2^3*2", "-x*(+2.5e1/y)",
    "((1+2)*(3-4))/zz", "0.001*Hoehe+Breite", "2X",
]


def main():
    seeds = sys.argv[1]
    earlier_forms(seeds)
    if len(sys.argv) > 2:
        os.makedirs(os.path.join(seeds, "fuzz_text3d"), exist_ok=True)
        for font in ("sans", "serif"):
            font_subset(os.path.join(sys.argv[2], font + ".alp"),
                        os.path.join(seeds, "fuzz_text3d", font + ".alp"), "Hi A.")
    os.makedirs(os.path.join(seeds, "fuzz_expr"), exist_ok=True)
    for i, f in enumerate(FORMULAS):
        open(os.path.join(seeds, "fuzz_expr", "formel%02d.txt" % i), "w").write(f)


main()
