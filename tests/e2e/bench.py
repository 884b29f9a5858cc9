"""The end-to-end bench: an X server, the suite's programs on it, X input
events and what the screen and the files show.

Everything here goes through the X server as a user would: xdotool moves the
pointer, clicks and types (XTest), ImageMagick's `import` photographs the
screen.  Nothing talks to the programs in another way.

The programs draw their whole virtual desktop into one host window (the SDL2
presenter); the bench finds that window and works in desktop coordinates,
which are the host window's pixel coordinates (the X screen is made larger
than the desktop, so the presenter's scale is 1).
"""

import ctypes
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

# ctest's SKIP_RETURN_CODE for the e2e tests.
SKIP = 77

# The virtual desktop and the X screen around it.
DESKTOP_W, DESKTOP_H = 1024, 768
SCREEN = "1280x1024x24"

_libc = None


def _die_with_parent():
    """Runs in a child before exec: the child gets SIGTERM when the bench
    ends, even when the bench is killed outright (ctest's time-out)."""
    global _libc
    try:
        if _libc is None:
            _libc = ctypes.CDLL(None, use_errno=True)
        _libc.prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    except Exception:
        pass


class Failure(Exception):
    """A workflow found the programs doing something else than expected."""


class Skip(Exception):
    """The bench cannot run here (no X server)."""


# ---- pictures ---------------------------------------------------------------


class Shot:
    """An RGB picture, rows top to bottom, 3 bytes a pixel."""

    def __init__(self, width, height, data):
        self.w, self.h, self.data = width, height, data

    def px(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.data[i : i + 3])

    def shrink(self, k):
        """Every k-th pixel of every k-th row (undoes a whole-factor scale)."""
        rows = []
        for y in range(0, self.h - k + 1, k):
            row = self.data[y * self.w * 3 : (y + 1) * self.w * 3]
            px = bytearray(len(row) // k)
            for c in range(3):
                px[c::3] = row[c :: 3 * k][: self.w // k]
            rows.append(bytes(px))
        return Shot(self.w // k, self.h // k, b"".join(rows))

    def crop(self, x, y, w, h):
        rows = []
        for yy in range(y, y + h):
            i = (yy * self.w + x) * 3
            rows.append(self.data[i : i + w * 3])
        return Shot(w, h, b"".join(rows))

    def diff_box(self, other, x0=0, y0=0, x1=None, y1=None):
        """The bounding box (x0, y0, x1, y1), inclusive, of the pixels that
        differ from `other` inside the given area; None when none does."""
        x1 = self.w - 1 if x1 is None else x1
        y1 = self.h - 1 if y1 is None else y1
        box = None
        for y in range(y0, y1 + 1):
            i = (y * self.w + x0) * 3
            j = (y * self.w + x1 + 1) * 3
            a, b = self.data[i:j], other.data[i:j]
            if a == b:
                continue
            first = next(k for k in range(len(a)) if a[k] != b[k]) // 3
            last = next(k for k in range(len(a) - 1, -1, -1) if a[k] != b[k]) // 3
            if box is None:
                box = [x0 + first, y, x0 + last, y]
            else:
                box[0] = min(box[0], x0 + first)
                box[1] = min(box[1], y)
                box[2] = max(box[2], x0 + last)
                box[3] = y
        return tuple(box) if box else None

    def count(self, colour, x0, y0, x1, y1):
        """How many pixels of one colour lie in the area (inclusive)."""
        n = 0
        c = bytes(colour)
        for y in range(y0, y1 + 1):
            row = self.data[(y * self.w + x0) * 3 : (y * self.w + x1 + 1) * 3]
            n += sum(1 for k in range(0, len(row), 3) if row[k : k + 3] == c)
        return n

    def save_png(self, path):
        raw = b"".join(b"\0" + self.data[y * self.w * 3 : (y + 1) * self.w * 3] for y in range(self.h))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            f.write(chunk(b"IEND", b""))


def read_pnm(data):
    """A binary P6 (or P5) picture as a Shot."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos : pos + 1].isspace():
            pos += 1
        if data[pos : pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    kind, w, h, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if maxval != 255:
        raise Failure("picture with %d levels a sample, expected 255" % maxval)
    body = data[pos:]
    if kind == b"P5":
        body = bytes(b for v in body[: w * h] for b in (v, v, v))
    elif kind != b"P6":
        raise Failure("not a binary PNM picture: %r" % kind)
    return Shot(w, h, bytes(body[: w * h * 3]))


def read_picture(path):
    """Any picture ImageMagick reads (TIFF, BMP, ...), as RGB."""
    out = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True)
    if out.returncode != 0:
        raise Failure("ImageMagick cannot read %s: %s" % (path, out.stderr.decode(errors="replace").strip()))
    return read_pnm(out.stdout)


# ---- photographing the screen -----------------------------------------------


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class XGrab:
    """Photographs part of the X screen through libX11's XGetImage (a few
    milliseconds, where a program such as `import` takes half a second);
    None when libX11 cannot be loaded or the screen is not 32 bits a
    pixel, and the bench then falls back to ImageMagick's `import`."""

    @staticmethod
    def open(display):
        try:
            import ctypes.util

            lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        except OSError:
            return None
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XGetImage.restype = ctypes.POINTER(_XImage)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        d = lib.XOpenDisplay(display.encode())
        if not d:
            return None
        g = XGrab()
        g.lib, g.d, g.root = lib, d, lib.XDefaultRootWindow(d)
        return g

    def grab(self, x, y, w, h):
        im = self.lib.XGetImage(self.d, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not im:
            raise Failure("XGetImage failed")
        try:
            img = im.contents
            if img.bits_per_pixel != 32 or img.byte_order != 0 or img.bytes_per_line != w * 4:
                raise Failure("screen of %d bits a pixel: not read directly" % img.bits_per_pixel)
            raw = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        finally:
            self.lib.XFree(ctypes.c_void_p(im.contents.data))
            self.lib.XFree(im)
        out = bytearray(w * h * 3)
        out[0::3] = raw[2::4]
        out[1::3] = raw[1::4]
        out[2::3] = raw[0::4]
        return Shot(w, h, bytes(out))

    def close(self):
        self.lib.XCloseDisplay(self.d)


# ---- the X server -----------------------------------------------------------


def _display_free(n):
    return not os.path.exists("/tmp/.X%d-lock" % n) and not os.path.exists("/tmp/.X11-unix/X%d" % n)


class Display:
    """An X server for one workflow: Xvfb on a free display number from
    :100 up, or the display named by QVL3_E2E_DISPLAY (to watch a run)."""

    def __init__(self):
        self.proc = None
        for tool in ("xdotool", "import"):
            if not shutil.which(tool):
                raise Skip("%s is not installed (scripts/install-deps.sh installs it)" % tool)
        watch = os.environ.get("QVL3_E2E_DISPLAY")
        if watch:
            self.name = watch
            return
        if not shutil.which("Xvfb"):
            raise Skip("Xvfb is not installed (scripts/install-deps.sh installs it)")
        failures = 0
        for n in range(100, 400):
            if not _display_free(n):
                continue
            if failures >= 20:
                break
            r, w = os.pipe()
            proc = subprocess.Popen(
                ["Xvfb", ":%d" % n, "-screen", "0", SCREEN, "-nolisten", "tcp", "-displayfd", str(w)],
                pass_fds=(w,),
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
                preexec_fn=_die_with_parent,
            )
            os.close(w)
            ready = b""
            # Xvfb writes the display number when it takes connections; an
            # empty read means it ended (the number was taken meanwhile).
            end = time.monotonic() + 30
            while True:
                if not select.select([r], [], [], max(0.0, end - time.monotonic()))[0]:
                    proc.kill()  # neither up nor ended: give up on this one
                    break
                part = os.read(r, 16)
                ready += part
                if not part or part.endswith(b"\n"):
                    break
            os.close(r)
            if ready.endswith(b"\n") and ready.strip():
                self.proc = proc
                self.name = ":%d" % n
                return
            proc.wait()
            failures += 1
        raise Skip("no X server could be started (Xvfb on displays from :100 did not come up)")

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None


# ---- a workflow -------------------------------------------------------------


def _tempdir(prefix):
    # Folders without blanks or commas: the programs split command lines there.
    return tempfile.mkdtemp(prefix=prefix, dir="/tmp")


class Bench:
    """One workflow: its display, its fresh homes, the programs it started,
    its artefacts.  Use as a context manager; everything it started ends
    with it."""

    def __init__(self, name, args):
        self.name = name
        self.args = args
        self.artefacts = os.path.abspath(args.artefacts)
        self.display = None
        self.procs = []
        self.temps = []
        self.window = None  # (x, y) of the host window on the X screen
        self.last = None  # the last screenshot taken
        self.grabber = None
        self.scale = 1  # host pixels per desktop pixel
        self.pace = float(os.environ.get("QVL3_E2E_PACE", "0"))
        # How much longer the screen must stay unchanged before it counts as
        # settled: a sanitizer build on a busy machine pauses for longer
        # between the passes of one redraw.
        self.settle = max(1.0, float(os.environ.get("QVL3_E2E_SETTLE", "1")))
        self.step = 0

    # -- life -------------------------------------------------------------

    def __enter__(self):
        self.display = Display()
        print("e2e: %s on display %s" % (self.name, self.display.name), flush=True)
        self.env = dict(os.environ)
        self.env["DISPLAY"] = self.display.name
        # The programs pick the on-screen presenter when DISPLAY is set and
        # QVL3_HEADLESS is not "1"; a value inherited from the caller's shell
        # must not make them headless.
        self.env.pop("QVL3_HEADLESS", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env["QVL3_SCREEN"] = "%dx%d" % (DESKTOP_W, DESKTOP_H)
        self.env["SDL_VIDEODRIVER"] = "x11"
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None and not issubclass(kind, Skip):
            self.keep_evidence()
        self.stop_all()
        if self.grabber:
            self.grabber.close()
            self.grabber = None
        if self.display:
            self.display.close()
        if kind is None or issubclass(kind, Skip):
            for t in self.temps:
                shutil.rmtree(t, ignore_errors=True)
        return False

    def keep_evidence(self):
        os.makedirs(self.artefacts, exist_ok=True)
        path = os.path.join(self.artefacts, "%s-failure.png" % self.name)
        try:
            shot = self.screenshot()
            shot.save_png(path)
            print("e2e: screenshot of the failure: %s" % path)
        except Exception as e:  # the display may be gone
            if self.last is not None:
                self.last.save_png(path)
                print("e2e: last screenshot before the failure: %s (%s)" % (path, e))
        for i, p in enumerate(self.procs):
            for stream in ("out", "err"):
                f = p.log + "." + stream
                if os.path.exists(f) and os.path.getsize(f):
                    dest = os.path.join(self.artefacts, "%s-%s-%d.%s.txt" % (self.name, p.label, i, stream))
                    shutil.copyfile(f, dest)
                    print("e2e: %s's standard %s: %s" % (p.label, "output" if stream == "out" else "error", dest))
        if self.temps:
            print("e2e: the workflow's folders are kept: %s" % " ".join(self.temps))

    def tempdir(self, prefix):
        t = _tempdir("qvl3-e2e-%s-%s-" % (self.name, prefix))
        self.temps.append(t)
        return t

    # -- homes and programs -------------------------------------------------

    def fresh_home(self):
        """A copy of the ready home: the programs, qvl3.cfg, hilfe/, szenen/,
        fonts/ and a tmp/ of its own, with TEMP_DIR pointing there."""
        a = self.args
        home = self.tempdir("home") + "/"
        for sub in ("hilfe", "szenen", "fonts"):
            src = os.path.join(a.home, sub)
            if os.path.isdir(src):
                shutil.copytree(src, home + sub)
        for prog in (a.modeler, a.kalto3, a.setup):
            shutil.copy2(prog, home)
        os.makedirs(home + "tmp")
        lines = []
        with open(os.path.join(a.home, "qvl3.cfg"), encoding="latin-1") as f:
            for line in f:
                if line.split()[:1] == ["TEMP_DIR"]:
                    line = "TEMP_DIR %stmp/\n" % home
                lines.append(line)
        with open(home + "qvl3.cfg", "w", encoding="latin-1") as f:
            f.writelines(lines)
        return home

    def start(self, label, argv, home=None, cwd=None, extra_env=None):
        env = dict(self.env)
        if home:
            env["QVL3"] = home
        env.update(extra_env or {})
        log = os.path.join(self.tempdir("log"), label)
        out = open(log + ".out", "wb")
        err = open(log + ".err", "wb")
        p = subprocess.Popen(
            argv, env=env, cwd=cwd, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
            start_new_session=True, preexec_fn=_die_with_parent,
        )
        out.close()
        err.close()
        p.label, p.log = label, log
        self.procs.append(p)
        return p

    def stop(self, p, grace=5.0):
        """Ends a program the bench started, and what it started in turn
        (its process group)."""
        if p.poll() is None:
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                p.wait(grace)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        try:  # what it started and left behind
            os.killpg(p.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass

    def stop_all(self):
        for p in self.procs:
            self.stop(p)

    def log_text(self, p, stream="err"):
        try:
            with open(p.log + "." + stream, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    # -- the host window ----------------------------------------------------

    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True)
        if check and r.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout

    def find_window(self, proc, timeout=45):
        """Waits for the program's host window and notes where it lies."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if proc.poll() is not None:
                raise Failure("%s ended (status %s) before its window appeared:\n%s"
                              % (proc.label, proc.returncode, self.log_text(proc)))
            ids = self.xdotool("search", "--onlyvisible", "--name", "^Quarvel$", check=False).split()
            for wid in ids:
                geo = self.xdotool("getwindowgeometry", "--shell", wid, check=False)
                vals = dict(l.split("=", 1) for l in geo.split() if "=" in l)
                w, h = int(vals.get("WIDTH", 0)), int(vals.get("HEIGHT", 0))
                # The presenter scales the desktop by a whole factor when the
                # screen has room (a large visible display).
                if w and w % DESKTOP_W == 0 and h == w // DESKTOP_W * DESKTOP_H:
                    self.window = (int(vals["X"]), int(vals["Y"]))
                    self.scale = w // DESKTOP_W
                    self.wid = wid
                    if self.display.proc is None:  # a display with a window manager
                        self.xdotool("windowactivate", wid, check=False)
                    return
            time.sleep(0.1)
        try:
            with open("/proc/%d/wchan" % proc.pid) as f:
                waits = f.read().strip()
        except OSError:
            waits = "?"
        names = self.xdotool("search", "--name", ".", check=False).split()
        raise Failure("no %dx%d host window of %s within %d s (it waits in %s; %d named windows on the display):\n%s"
                      % (DESKTOP_W, DESKTOP_H, proc.label, timeout, waits, len(names), self.log_text(proc)))

    # -- looking --------------------------------------------------------------

    def screenshot(self):
        x, y = self.window or (0, 0)
        if self.grabber is None:
            self.grabber = XGrab.open(self.display.name) or False
        k = self.scale
        if self.grabber:
            self.last = self.grabber.grab(x, y, DESKTOP_W * k, DESKTOP_H * k)
            if k > 1:
                self.last = self.last.shrink(k)
            return self.last
        geo = "%dx%d+%d+%d" % (DESKTOP_W * k, DESKTOP_H * k, x, y)
        r = subprocess.run(["import", "-silent", "-window", "root", "-crop", geo, "+repage", "-depth", "8", "ppm:-"],
                           env=self.env, capture_output=True)
        if r.returncode != 0:
            raise Failure("cannot photograph the display: %s" % r.stderr.decode(errors="replace").strip())
        self.last = read_pnm(r.stdout)
        if k > 1:
            self.last = self.last.shrink(k)
        return self.last

    def save(self, shot, what):
        """Keeps a screenshot among the artefacts (for pictures a workflow
        compares by hand)."""
        os.makedirs(self.artefacts, exist_ok=True)
        path = os.path.join(self.artefacts, "%s-%s.png" % (self.name, what))
        shot.save_png(path)
        return path

    def wait_for(self, what, test, timeout=10.0, every=0.15):
        """Photographs the display until test(shot) gives a true value and
        returns that value; fails naming `what` after the time-out."""
        end = time.monotonic() + timeout
        while True:
            for p in self.procs:
                if getattr(p, "watched", False) and p.poll() is not None:
                    raise Failure("%s ended (status %s) while waiting for %s:\n%s"
                                  % (p.label, p.returncode, what, self.log_text(p)))
            shot = self.screenshot()
            got = test(shot)
            if got:
                return got
            if time.monotonic() > end:
                raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
            time.sleep(every)

    def wait_change(self, before, what, area=None, timeout=10.0):
        """Waits until the area differs from `before`; the changed box."""
        x0, y0, x1, y1 = area or (0, 0, DESKTOP_W - 1, DESKTOP_H - 1)
        return self.wait_for(what, lambda s: s.diff_box(before, x0, y0, x1, y1), timeout)

    def wait_still(self, what="the screen to settle", timeout=10.0, quiet=0.3):
        """Waits until two screenshots `quiet` seconds (times the settle
        factor) apart are equal."""
        quiet *= self.settle
        end = time.monotonic() + timeout * self.settle
        prev = self.screenshot()
        while True:
            time.sleep(quiet)
            cur = self.screenshot()
            if cur.data == prev.data:
                return cur
            if time.monotonic() > end:
                raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
            prev = cur

    def wait_file(self, path, what, timeout=30.0, proc=None):
        """Waits until a file exists and its size stays the same for a moment."""
        end = time.monotonic() + timeout
        last = -1
        while True:
            size = os.path.getsize(path) if os.path.exists(path) else -1
            if size > 0 and size == last:
                return path
            last = size
            if proc is not None and proc.poll() is not None and size <= 0:
                raise Failure("%s ended (status %s) without writing %s:\n%s"
                              % (proc.label, proc.returncode, what, self.log_text(proc)))
            if time.monotonic() > end:
                raise Failure("timed out after %.0f s waiting for %s (%s)" % (timeout, what, path))
            time.sleep(0.25)

    # -- acting ----------------------------------------------------------------

    def _paced(self):
        self.step += 1
        if self.pace:
            time.sleep(self.pace)

    def _abs(self, x, y):
        ox, oy = self.window
        k = self.scale
        return ox + x * k + k // 2, oy + y * k + k // 2

    def move(self, x, y):
        self.xdotool("mousemove", *self._abs(x, y))
        self._paced()

    def click(self, x, y, button=1):
        ax, ay = self._abs(x, y)
        self.xdotool("mousemove", ax, ay, "click", button)
        self._paced()

    def key(self, *keys):
        self.xdotool("key", "--clearmodifiers", *keys)
        self._paced()

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)
        self._paced()


def main(workflows):
    """The entry of the bench's command line: runs one workflow by name and
    exits 0 (passed), 1 (failed) or SKIP."""
    import argparse

    ap = argparse.ArgumentParser(description="Runs one workflow of the end-to-end bench.")
    ap.add_argument("workflow", choices=sorted(workflows))
    ap.add_argument("--modeler", required=True)
    ap.add_argument("--kalto3", required=True)
    ap.add_argument("--setup", required=True)
    ap.add_argument("--home", required=True, help="the ready home (the programs' folder)")
    ap.add_argument("--disk", required=True, help="the staged installation disk")
    ap.add_argument("--artefacts", required=True, help="where screenshots of failures go")
    args = ap.parse_args()

    # ctest ends a test that runs too long with SIGTERM/SIGKILL; a SIGTERM
    # unwinds through the Bench so its X server and programs end too.
    def on_term(signum, frame):
        raise Failure("ended by signal %d" % signum)

    signal.signal(signal.SIGTERM, on_term)
    started = time.monotonic()
    try:
        workflows[args.workflow](args)
    except Skip as e:
        print("e2e: %s: SKIPPED: %s" % (args.workflow, e))
        sys.exit(SKIP)
    except Failure as e:
        print("e2e: %s: FAILED after %.1f s: %s" % (args.workflow, time.monotonic() - started, e))
        sys.exit(1)
    print("e2e: %s: passed in %.1f s" % (args.workflow, time.monotonic() - started))
