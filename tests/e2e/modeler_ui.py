"""What the bench knows about the modeler's screen: where the bar, its menus,
the active window's title and the status line are, found on screenshots
rather than taken as fixed coordinates where that is cheap."""

import time

from bench import DESKTOP_W, DESKTOP_H, Failure

NAVY = (0, 0, 128)  # title bar of the active window, highlighted menu entry
BLACK = (0, 0, 0)
GREY = (192, 192, 192)

# The bar "Qvl3": its caption row and the row of menu titles.
CAPTION_Y = 8
MENU_ROW = (20, 38)
# The main window's status line below the Display-Manager's buttons (it
# names the object under the pointer).
STATUS = (6, 119, 1010, 143)

# The menus as a user expects them: each entry with the number of entries of
# its sub-menu (0: a plain entry).
MENUS = [
    ("Projekt", [("Lesen", 4), ("Schreiben", 4), ("Neu", 0), ("Information", 0), ("Ende", 0)]),
    ("Konfig", [("Fenster", 6), ("Qvl3.cfg", 2)]),
    ("Kontrolle", [("Fenster", 3), ("Darstellung", 3), ("Tools", 3)]),
    ("Erzeugen", [("Dreieck", 10), ("3D-Linie", 3), ("Polygon", 2), ("Bezier", 1), ("Material", 3),
                  ("Lichtquelle", 4)]),
    ("Bild", [("Zeige_RGB-Bild", 0), ("RGB->RGB", 0), ("RGB->CMAP", 0), ("Window->CMAP", 0)]),
    ("Render", [("Bild", 2), ("ANIMATION", 4)]),
]


def runs(xs, gap):
    """Groups sorted positions into [first, last] runs split at gaps > gap."""
    out = []
    for x in xs:
        if out and x - out[-1][1] <= gap:
            out[-1][1] = x
        else:
            out.append([x, x])
    return out


def menu_titles(shot, x1=DESKTOP_W - 4):
    """The x ranges of the titles in the menu row of the window at the
    desktop's top left (text clusters) up to x1."""
    y0, y1 = MENU_ROW
    cols = [x for x in range(3, x1) if any(shot.px(x, y) == BLACK for y in range(y0, y1 + 1))]
    return runs(cols, 8)


def text_bands(shot, x0, y0, x1, y1, ink=BLACK, gap=2):
    """The y ranges of text lines inside an area (rows holding ink)."""
    rows = [y for y in range(y0, y1 + 1) if any(shot.px(x, y) == ink for x in range(x0, x1 + 1))]
    return runs(rows, gap)


def active_title(shot, below=0):
    """The active window's title bar (x0, y0, x1, y1): the first block of
    rows from `below` down with a navy run of at least 80 pixels."""
    top = None
    for y in range(below, DESKTOP_H):
        row = [x for x in range(0, DESKTOP_W, 4) if shot.px(x, y) == NAVY]
        if len(row) >= 20:
            xs = [x for x in range(max(0, row[0] - 4), min(DESKTOP_W, row[-1] + 5)) if shot.px(x, y) == NAVY]
            if top is None:
                top = (xs[0], y, xs[-1])
            last = y
        elif top is not None:
            return (top[0], top[1], top[2], last)
    return None


def buttons(shot, area, inside=GREY, min_width=30, dark=None):
    """The push buttons inside an area, left to right, top to bottom, as
    (x0, y0, x1, y1): a white top edge of 30 to 300 pixels over a white left
    edge and a grey inside, closed by a dark (grey or black) bottom edge.
    With inside white: the entry fields; dark: the one colour of the
    bottom edge looked for."""
    x0, y0, x1, y1 = area
    white = (255, 255, 255)
    edges = (dark,) if dark else ((128, 128, 128), BLACK)
    found = []
    for y in range(y0, y1 - 10):
        xs = [x for x in range(x0, x1 + 1) if shot.px(x, y) == white]
        for a, z in runs(xs, 1):
            if not min_width <= z - a <= 300 or shot.px(a, y + 6) != white or shot.px(a + 6, y + 6) != inside:
                continue
            if any(f[0] == a and f[1] < y <= f[3] for f in found):
                continue
            bottom = next((yy for yy in range(y + 12, min(y + 31, y1 + 1)) if shot.px(a + 6, yy) in edges), None)
            if bottom:
                found.append((a, y, z, bottom))
    return sorted(found, key=lambda f: (f[1] // 8, f[0]))


def framed_buttons(shot, area):
    """The buttons of the icon windows (Display-Manager, Sequenz): a black
    frame with a black shadow, as (x0, y0, x1, y1), left to right."""
    x0, y0, x1, y1 = area
    found = []
    for y in range(y0, y1 - 10):
        xs = [x for x in range(x0, x1 + 1) if shot.px(x, y) == BLACK]
        for a, z in runs(xs, 1):
            if z - a < 20 or shot.px((a + z) // 2, y - 1) == BLACK or shot.px(a + 4, y + 3) == BLACK:
                continue
            if any(f[0] - 3 <= a <= f[0] + 3 and f[1] <= y <= f[3] for f in found):
                continue
            bottom = next((yy for yy in range(y + 10, min(y + 32, y1 + 1))
                           if all(shot.px(x, yy) == BLACK for x in range(a + 4, z - 3))), None)
            if bottom:
                found.append((a, y, z, bottom))
    return sorted(found, key=lambda f: (f[1] // 8, f[0]))


def fields(shot, area):
    """The entry fields inside an area (white boxes with a dark frame), left
    to right, top to bottom."""
    x0, y0, x1, y1 = area
    white = (255, 255, 255)
    found = []
    for y in range(y0, y1 - 10):
        xs = [x for x in range(x0, x1 + 1) if shot.px(x, y) == white]
        for a, z in runs(xs, 1):
            if not 30 <= z - a <= 400 or any(f[0] - 2 <= a <= f[0] + 2 and f[1] <= y <= f[3] for f in found):
                continue
            if shot.px(a - 1, y + 3) in (BLACK, (128, 128, 128)) or shot.px(a, y - 1) in (BLACK, (128, 128, 128)):
                bottom = next((yy for yy in range(y + 8, min(y + 31, y1 + 1)) if shot.px(a + 3, yy) != white), None)
                if bottom and bottom - y >= 10:
                    found.append((a, y, z, bottom - 1))
    return sorted(found, key=lambda f: (f[1] // 8, f[0]))


def centre(box):
    return (box[0] + box[2]) // 2, (box[1] + box[3]) // 2


def close_box(title):
    """The middle of a title bar's close box, at its right end: 9 pixels
    below the caption's top (the caption is 18 pixels high; the box leaves
    2 above and below).  The band found for a narrow window may end where
    its title's text begins, so its middle can lie above the box."""
    x0, y0, x1, y1 = title
    return x1 - 10, y0 + 9


class Modeler:
    """The modeler running on the bench's display, in a fresh home."""

    def __init__(self, bench, home=None):
        self.b = bench
        self.home = home or bench.fresh_home()
        self.proc = None

    def start(self):
        b = self.b
        self.proc = b.start("modeler", [self.home + "modeler"], home=self.home, cwd=self.home)
        self.proc.watched = True
        b.find_window(self.proc)
        # The start's information window in front of the bar.
        b.wait_for("the start's information window", lambda s: self.info_title(s), timeout=30)
        return self

    def info_title(self, shot):
        t = active_title(shot)
        return t if t and 10 < t[1] < 200 else None

    def close_info(self):
        """Closes the start's information window by its close box; the bar
        becomes the active window again."""
        b = self.b
        shot = b.wait_still("the start to settle")
        info = self.info_title(shot)
        if not info:
            raise Failure("no information window in front after the start")
        b.click(*close_box(info))
        b.wait_for("the information window to close (the bar's caption active again)",
                   lambda s: active_title(s) and active_title(s)[1] <= 2 and not self.info_title(s))
        shot = b.wait_still("the screen after closing the information window")
        if len(menu_titles(shot)) != len(MENUS):
            raise Failure("the bar shows %d menu titles, expected %d" % (len(menu_titles(shot)), len(MENUS)))
        return shot

    def open_menu(self, index, base):
        """Opens the bar's menu `index` by a click on its title; returns the
        pop-up's box and its entry rows."""
        b = self.b
        x0, x1 = menu_titles(base)[index]
        b.click((x0 + x1) // 2, (MENU_ROW[0] + MENU_ROW[1]) // 2)
        box = b.wait_change(base, "menu %s to open" % MENUS[index][0], area=(0, MENU_ROW[1] + 1, DESKTOP_W - 1,
                                                                            DESKTOP_H - 1), timeout=5)
        shot = b.wait_still("menu %s to be drawn" % MENUS[index][0], timeout=5)
        box = shot.diff_box(base, 0, MENU_ROW[1] + 1, DESKTOP_W - 1, DESKTOP_H - 1)
        return shot, box, text_bands(shot, box[0] + 2, box[1] + 1, box[2] - 2, box[3] - 1)

    def close_menus(self, base, what):
        """A click on the bar's caption, away from every menu, closes what is
        open; the screen is then as it was before."""
        b = self.b
        b.click(DESKTOP_W // 2, CAPTION_Y)
        b.wait_for("%s to close after a click elsewhere" % what, lambda s: s.data == base.data, timeout=5)

    def pick(self, menu, entry, sub=None):
        """Chooses Menu > Entry (> Sub-entry) by clicks."""
        b = self.b
        names = [m for m, _ in MENUS]
        mi = names.index(menu)
        base = b.wait_still("the screen before opening %s" % menu)
        shot, box, bands = self.open_menu(mi, base)
        entries = [e for e, _ in MENUS[mi][1]]
        if len(bands) != len(entries):
            raise Failure("menu %s shows %d entries, expected %d" % (menu, len(bands), len(entries)))
        y0, y1 = bands[entries.index(entry)]
        b.click(box[0] + 20, (y0 + y1) // 2)
        if sub is None:
            return
        sb = b.wait_change(shot, "the sub-menu of %s > %s" % (menu, entry),
                           area=(box[2] + 1, box[1], DESKTOP_W - 1, DESKTOP_H - 1), timeout=5)
        shot2 = b.wait_still("the sub-menu to be drawn", timeout=5)
        sb = shot2.diff_box(shot, box[2] + 1, box[1], DESKTOP_W - 1, DESKTOP_H - 1)
        sub_bands = text_bands(shot2, sb[0] + 2, sb[1] + 1, sb[2] - 2, sb[3] - 1)
        if len(sub_bands) <= sub:
            raise Failure("%s > %s shows %d entries, entry %d wanted" % (menu, entry, len(sub_bands), sub + 1))
        y0, y1 = sub_bands[sub]
        b.click(sb[0] + 20, (y0 + y1) // 2)

    def read_scene(self, name):
        """Projekt > Lesen > Alles, the name typed into the file requester
        (it opens in the home's szenen/ with the cursor in its field)."""
        b = self.b
        before = b.wait_still("the screen before reading")
        self.pick("Projekt", "Lesen", 0)
        req = b.wait_for("the file requester", lambda s: (lambda t: t if t and t[1] > 100 else None)(active_title(s)))
        b.type(name)
        b.key("Return")
        b.wait_for("the file requester to close", lambda s: not active_title(s) or active_title(s)[1] < 10)
        # The views draw the new scene in several passes (the layout takes
        # the scale bars after the first); on a slow build a pass may take
        # longer than wait_still's usual pause, so the next step's "before"
        # picture must wait for a longer quiet spell.
        b.wait_still("the views to draw the scene read", timeout=30, quiet=1.0)
        return before, req

    def wait_end(self, timeout=15):
        end = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() > end:
                raise Failure("the modeler did not end within %d s" % timeout)
            time.sleep(0.1)
        return self.proc.returncode
