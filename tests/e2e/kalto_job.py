"""Renders a picture with kalto3 through its command files, as the modeler
drives it: kalto3 started with a temporary folder as its one argument,
a script written to bscript.txt and announced by bscript.sem, the answer
awaited in bergeb.sem/bergeb.txt.  The bench uses it as the reference the
modeler's renders are compared with; it runs kalto3 without a display."""

import os
import subprocess
import time

from bench import Failure


def _send(tmp, text):
    with open(os.path.join(tmp, "bscript.txt"), "w") as f:
        f.write(text + "\n")
    with open(os.path.join(tmp, "bscript.sem"), "w") as f:
        f.write("xxxx")


def _answer(tmp, proc, what, timeout):
    sem = os.path.join(tmp, "bergeb.sem")
    end = time.monotonic() + timeout
    while not os.path.exists(sem):
        if proc.poll() is not None and not os.path.exists(sem):
            raise Failure("kalto3 ended (status %s) without answering %s" % (proc.returncode, what))
        if time.monotonic() > end:
            raise Failure("kalto3 gave no answer to %s within %d s" % (what, timeout))
        time.sleep(0.1)
    word = message = ""
    txt = os.path.join(tmp, "bergeb.txt")
    if os.path.exists(txt):
        with open(txt, errors="replace") as f:
            lines = f.read().splitlines() + ["", ""]
        word, message = lines[0], lines[1]
    os.remove(sem)
    if os.path.exists(txt):
        os.remove(txt)
    if word.startswith("ERROR") or word.startswith("ABBRUCH"):
        raise Failure("kalto3 answered %s to %s: %s" % (word, what, message))
    return word


def render(bench, kalto3, home, scene, picture, width, height, shadows, depth, antialias, kind, timeout=120,
           ratio=None):
    """Renders `scene` into `picture` with the given settings; the display
    ratio is the picture's aspect unless `ratio` (a text) is given."""
    tmp = bench.tempdir("kalto") + "/"
    env = {k: v for k, v in bench.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["QVL3"] = home
    log = os.path.join(tmp, "kalto3.err")
    with open(log, "wb") as err:
        proc = subprocess.Popen([kalto3, tmp], env=env, stdout=subprocess.DEVNULL, stderr=err,
                                stdin=subprocess.DEVNULL, start_new_session=True)
    proc.label, proc.log = "kalto3-reference", os.path.join(tmp, "kalto3")
    bench.procs.append(proc)
    _send(tmp, "KALTO_HUHU")
    _answer(tmp, proc, "KALTO_HUHU", 20)
    _send(tmp, "\n".join([
        "KALTO_DISPLAY_RATIO %s" % (ratio or "%f" % (width / height)),
        "KALTO_LESE_SZENE %s" % scene,
        "KALTO_BILD_NAME %s" % picture,
        "KALTO_AUFLOESUNG %d %d" % (width, height),
        "KALTO_SCHATTEN %d" % shadows,
        "KALTO_RAYTRACE_TIEFE %d" % depth,
        "KALTO_ANTIALIAS %d" % antialias,
        "KALTO_BILD_TYP %s" % kind,
        "KALTO_BERECHNE_BILD",
    ]))
    _answer(tmp, proc, "the render script", timeout)
    _send(tmp, "KALTO_FERTIG")
    _answer(tmp, proc, "KALTO_FERTIG", 10)
    bench.stop(proc)
    if not os.path.exists(picture) or os.path.getsize(picture) == 0:
        raise Failure("kalto3 answered OK but wrote no picture %s" % picture)
    return picture
