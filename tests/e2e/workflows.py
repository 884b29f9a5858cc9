#!/usr/bin/env python3
"""The workflows of the end-to-end bench, one per CTest test:

    workflows.py W1 --modeler ... --kalto3 ... --setup ... --home ... --disk ... --artefacts ...

Each one starts the built programs on an X display in fresh folders, drives
them by X input events only and judges by the screen and the files they
write.  See README.md, "End-to-end bench"."""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import signal  # noqa: E402
import subprocess  # noqa: E402
import time  # noqa: E402

import bench  # noqa: E402
import kalto_job  # noqa: E402
import qrvl  # noqa: E402
from bench import Bench, Failure  # noqa: E402
from modeler_ui import (  # noqa: E402
    BLACK, GREY, MENU_ROW, MENUS, STATUS, Modeler, active_title, buttons, centre, close_box, fields, framed_buttons,
    menu_titles, text_bands)

# The main window's views below its Display-Manager buttons.
VIEWS = (6, 140, 1016, 760)


def view_label_rows(shot):
    """The rows of view labels: black text bands no taller than a line of
    text that show up in both the left and the right half of the views."""
    x0, y0, x1, y1 = VIEWS
    mid = (x0 + x1) // 2
    rows = []
    for band in text_bands(shot, x0, y0, x1, y1):
        if band[1] - band[0] > 16:
            continue
        left = any(shot.px(x, y) == BLACK for y in range(band[0], band[1] + 1) for x in range(x0, mid - 60))
        right = any(shot.px(x, y) == BLACK for y in range(band[0], band[1] + 1) for x in range(mid + 60, x1))
        rows.append((band, left, right))
    return rows


# The row of the Display-Manager's ten buttons (Info ... Center) above them.
DM_BUTTONS = (6, 86, 1016, 122)


def show_views(m):
    """The Display-Manager in front (key D, as the bar's "Display"): its ten
    buttons over its status line and its views; keys typed with the pointer
    over the views reach the main window.  The modeler starts with it in
    front, so D may as well leave the screen as it was."""
    b = m.b
    b.wait_still("the screen before D")
    b.move(500, 400)
    b.key("D")
    b.wait_for("the Display-Manager's buttons and status line after key D",
               lambda s: len(framed_buttons(s, DM_BUTTONS)) == 10 and ink_columns(s, STATUS))
    return b.wait_still("the views after key D")


def four_views_and_back(b, one):
    """Key 4 splits the main window into four views (labels in two rows,
    each row across both halves); 4 again gives the one view back as it
    was."""
    b.move(500, 400)
    b.key("4")
    b.wait_change(one, "four views after key 4", area=VIEWS)

    def both_rows(shot):
        return [band for band, left, right in view_label_rows(shot) if left and right]
    try:
        b.wait_for("view labels in two rows across both halves", lambda s: len(both_rows(s)) >= 2, timeout=30)
    except Failure:
        b.save(b.last, "four-views")
        raise Failure("after key 4: view labels in %d row(s) across both halves, expected 2 (four views)"
                      % len(both_rows(b.last)))
    four = b.wait_still("the four views to be drawn")
    b.key("4")
    b.wait_for("one view again after key 4", lambda s: s.crop(*VIEWS[:2], VIEWS[2] - VIEWS[0], VIEWS[3] - VIEWS[1]).data
               == one.crop(*VIEWS[:2], VIEWS[2] - VIEWS[0], VIEWS[3] - VIEWS[1]).data)
    return four


# The bar "Qvl3": its caption, menu line and buttons, above the main window.
BAR = (0, 0, 1023, 66)


def bar_of(shot):
    return shot.crop(BAR[0], BAR[1], BAR[2] - BAR[0] + 1, BAR[3] - BAR[1] + 1).data


def w1_start(args):
    """The bar "Qvl3" with its six menus; every menu and sub-menu opens with
    the entries it should have and a click elsewhere or Esc closes it, the
    screen as it was; once the start's or a chosen information window is
    closed, the bar is whole and keys reach the main window."""
    with Bench("W1", args) as b:
        m = Modeler(b).start()
        base = m.close_info()
        titles = menu_titles(base)
        if len(titles) != len(MENUS):
            raise Failure("the bar shows %d menu titles, expected %d" % (len(titles), len(MENUS)))
        for mi, (menu, entries) in enumerate(MENUS):
            shot, box, bands = m.open_menu(mi, base)
            title_x0, title_x1 = titles[mi]
            if not (box[0] <= title_x0 + 4 and box[2] > title_x0 and box[1] <= MENU_ROW[1] + 6):
                raise Failure("menu %s opened at %s, not below its title at x %d..%d" % (menu, box, title_x0, title_x1))
            if len(bands) != len(entries):
                b.save(shot, "menu-%s" % menu)
                raise Failure("menu %s shows %d entries, expected %d (%s)"
                              % (menu, len(bands), len(entries), ", ".join(e for e, _ in entries)))
            is_open = True
            for ei, (entry, subs) in enumerate(entries):
                if not subs:
                    continue
                if not is_open:  # each sub-menu from a freshly opened menu
                    shot, box, bands = m.open_menu(mi, base)
                y0, y1 = bands[ei]
                b.click(box[0] + 20, (y0 + y1) // 2)
                b.wait_change(shot, "sub-menu %s > %s to open" % (menu, entry),
                              area=(box[2] + 1, box[1], bench.DESKTOP_W - 1, bench.DESKTOP_H - 1), timeout=5)
                sub_shot = b.wait_still("sub-menu %s > %s to be drawn" % (menu, entry), timeout=5)
                sb = sub_shot.diff_box(shot, box[2] + 1, box[1], bench.DESKTOP_W - 1, bench.DESKTOP_H - 1)
                got = len(text_bands(sub_shot, sb[0] + 2, sb[1] + 1, sb[2] - 2, sb[3] - 1))
                if got != subs:
                    b.save(sub_shot, "menu-%s-%s" % (menu, entry))
                    raise Failure("sub-menu %s > %s shows %d entries, expected %d" % (menu, entry, got, subs))
                if not (y0 - 6 <= sb[1] <= y1):
                    raise Failure("sub-menu %s > %s opened at %s, not beside its entry (rows %d..%d)"
                                  % (menu, entry, sb, y0, y1))
                m.close_menus(base, "sub-menu %s > %s" % (menu, entry))
                is_open = False
            if is_open:
                m.close_menus(base, "menu %s" % menu)
        # Esc closes an open menu, sub-menus one at a time, and leaves the
        # screen as it was, the bar's labels included.
        for mi, (menu, entries) in enumerate(MENUS):
            shot, box, bands = m.open_menu(mi, base)
            subs = [ei for ei, (_, n) in enumerate(entries) if n]
            escapes = 1
            if subs:
                y0, y1 = bands[subs[0]]
                b.click(box[0] + 20, (y0 + y1) // 2)
                b.wait_change(shot, "a sub-menu of %s to open" % menu,
                              area=(box[2] + 1, box[1], bench.DESKTOP_W - 1, bench.DESKTOP_H - 1), timeout=5)
                escapes = 2
            for _ in range(escapes):
                b.key("Escape")
            b.wait_for("menu %s to close on Esc" % menu, lambda s: s.data == base.data, timeout=5)
        # A chosen entry closes its menu and opens a window; once that window
        # is closed the bar's labels are whole and the keys reach the main
        # window again.
        m.pick("Projekt", "Information")
        b.wait_for("the information window", lambda s: m.info_title(s), timeout=10)
        shot = m.close_info()
        if bar_of(shot) != bar_of(base):
            b.save(shot, "bar-after-information")
            raise Failure("the bar differs after Projekt > Information and its window closed")
        one = show_views(m)
        four_views_and_back(b, one)


def ink_columns(shot, area):
    """The first and last column holding black in an area; None if none."""
    x0, y0, x1, y1 = area
    cols = [x for x in range(x0, x1 + 1) if any(shot.px(x, y) == BLACK for y in range(y0, y1 + 1))]
    return (cols[0], cols[-1]) if cols else None


def status_crop(shot):
    return shot.crop(STATUS[0], STATUS[1], STATUS[2] - STATUS[0] + 1, STATUS[3] - STATUS[1] + 1)


def status_under_pointer(b, x, y, what, text, unlike=None):
    """Moves the pointer there and waits until the status line shows text
    (or none, for text False), other than the picture `unlike` when given,
    and has settled; its picture and the columns of its text, None when it
    stays otherwise."""
    b.move(x, y)
    b.move(x + 1, y)  # the status follows motion: a second event after the first
    try:
        b.wait_for("the status line to %s with the pointer over %s" % ("show text" if text else "clear", what),
                   lambda s: bool(ink_columns(s, STATUS)) == text
                   and (unlike is None or status_crop(s).data != unlike), timeout=5)
    except Failure:
        return None, None
    prev = None
    end = time.monotonic() + 5
    while True:
        shot = b.screenshot()
        cur = status_crop(shot)
        if prev is not None and cur.data == prev.data:
            return cur, ink_columns(shot, STATUS)
        if time.monotonic() > end:
            raise Failure("the status line did not settle with the pointer over %s" % what)
        prev = cur
        time.sleep(0.15)


# Points of the one perspective view of szenen/beispiel.q3 (seen through the
# scene's camera as it was saved) over an object, and the object there; and
# points over none.
BEISPIEL_POINTS = [((525, 440), "Block"), ((600, 450), "Spiegelkugel"), ((420, 405), "Ring"),
                   ((420, 525), "Glaskugel")]
BEISPIEL_EMPTY = [(500, 200), (760, 580)]


def w2_read_and_views(args):
    """Projekt > Lesen > Alles on szenen/beispiel.q3 draws its objects; four
    views and one view by key 4; the status line names the object under the
    pointer."""
    with Bench("W2", args) as b:
        m = Modeler(b).start()
        m.close_info()
        scene = os.path.join(m.home, "szenen", "beispiel.q3")
        _, things = qrvl.read(scene)
        names = {t.name for t in things}
        for _, name in BEISPIEL_POINTS:
            if name not in names:
                raise Failure("the sample scene holds no object %r (it holds %s)" % (name, sorted(names)))
        empty = show_views(m)
        x0, y0, x1, y1 = VIEWS
        before = empty.count(GREY, x0, y0, x1, y1)
        m.read_scene("beispiel.q3")
        b.move(500, 400)
        b.key("D")  # the views in front again after the requester
        one = b.wait_for("the objects of beispiel.q3 drawn in the view",
                         lambda s: s if before - s.count(GREY, x0, y0, x1, y1) > 5000 else None, timeout=15)
        one = b.wait_still("the view with the scene")
        four_views_and_back(b, one)

        # The status line: "Display-Manager" (the navigation mode) over no
        # object, the object's name over one.
        nav, nav_ink = status_under_pointer(b, *BEISPIEL_EMPTY[0], "no object", True)
        if not nav_ink:
            raise Failure("the status line is empty with the pointer over no object (expected Display-Manager)")
        seen = {}
        for (px, py), name in BEISPIEL_POINTS:
            pic, ink = status_under_pointer(b, px, py, name, True, unlike=nav.data)
            if not ink:
                raise Failure("the status line does not name %s with the pointer over it at %d,%d" % (name, px, py))
            seen[name] = (pic, ink)
            ex, ey = BEISPIEL_EMPTY[len(seen) % 2]
            b.move(ex, ey)
            b.move(ex + 1, ey)
            try:
                b.wait_for("the status line to show Display-Manager again over no object",
                           lambda s: status_crop(s).data == nav.data, timeout=5)
            except Failure:
                raise Failure("the status line does not go back to Display-Manager with the pointer over no object "
                              "at %d,%d (after %s)" % (ex, ey, name))
        pics = [seen[n][0].data for _, n in BEISPIEL_POINTS]
        if len(set(pics)) != len(pics):
            raise Failure("two different objects gave the same status line")
        # Longer names take more room: the text widths rank as the lengths do.
        by_len = sorted(seen, key=len)
        widths = [seen[n][1][1] - seen[n][1][0] for n in by_len]
        if widths != sorted(widths) or len(set(widths)) != len(widths):
            raise Failure("status text widths %s do not grow with the names %s" % (widths, by_len))
        # "Glaskugel" and "Spiegelkugel" end in the same letters, drawn alike.
        a, b_ = seen["Glaskugel"], seen["Spiegelkugel"]
        tail = 20
        ta = a[0].crop(a[1][1] - STATUS[0] - tail + 1, 0, tail, a[0].h).data
        tb = b_[0].crop(b_[1][1] - STATUS[0] - tail + 1, 0, tail, b_[0].h).data
        if ta != tb:
            raise Failure("the status lines for Glaskugel and Spiegelkugel do not end in the same letters")


def answer_dialogs(b, proc, no_to_questions=True, limit=8):
    """Answers the program's message windows until it ends: a window with
    one button gets it clicked (OK), one with two gets the right one
    ("Nein") or the left one ("Ja").  The number of buttons of each window
    answered, in turn."""
    answered = 0
    kinds = []
    last = None
    while proc.poll() is None:
        def dialog(s):
            t = active_title(s)
            if proc.poll() is not None:
                return "ended"
            if not t or (last is not None and s.data == last.data):
                return None
            found = buttons(s, (t[0], t[3], t[2], min(bench.DESKTOP_H - 1, t[3] + 200)))
            return (t, found) if found else None

        got = b.wait_for("a message window of %s (or its end)" % proc.label, dialog, timeout=30)
        if got == "ended":
            break
        if answered >= limit:
            raise Failure("%s asked more than %d questions" % (proc.label, limit))
        t, found = got
        last = b.last
        pick = found[0] if len(found) == 1 else (found[-1] if no_to_questions else found[0])
        b.click(*centre(pick))
        answered += 1
        kinds.append(len(found))
        # Gone when its title bar is not where it was (or the program ended).
        b.wait_for("the message window to go after the click",
                   lambda s: proc.poll() is not None or active_title(s) != t
                   or s.crop(t[0], t[1], t[2] - t[0] + 1, t[3] - t[1] + 1).data
                   != last.crop(t[0], t[1], t[2] - t[0] + 1, t[3] - t[1] + 1).data, timeout=10)
    return kinds


def same_file(a, b_):
    with open(a, "rb") as f, open(b_, "rb") as g:
        return f.read() == g.read()


def w7_setup_installs(args):
    """setup installs from the disk folder into a fresh drive c: (the folder
    named by QVL3_DRIVE_C); the installed modeler and kalto3 start from
    there."""
    with Bench("W7", args) as b:
        drive_c = b.tempdir("drive_c")
        disk = os.path.abspath(args.disk)
        if not os.path.exists(os.path.join(disk, "setup")):
            raise Failure("no staged disk in %s (build the target disk)" % disk)
        env = {"QVL3_DRIVE_C": drive_c}
        setup = b.start("setup", [os.path.join(disk, "setup")], cwd=disk, extra_env=env)
        b.find_window(setup)
        # The question where to install, its field holding c:\qvl3: OK.
        b.wait_for("setup's question where to install", lambda s: active_title(s))
        shot = b.wait_still("the question to be drawn")
        t = active_title(shot)
        ok = buttons(shot, window_area(t))
        if len(ok) != 2:
            raise Failure("setup's question where to install shows %d buttons, expected 2 (OK, Abbruch)" % len(ok))
        b.click(*centre(ok[0]))
        b.wait_for("the question where to install to go", lambda s: active_title(s) != t)
        kinds = answer_dialogs(b, setup)
        if setup.wait(10) != 0:
            raise Failure("setup ended with status %d:\n%s" % (setup.returncode, b.log_text(setup)))
        print("e2e: setup ended after %d message windows (buttons: %s)" % (len(kinds), kinds))
        # A notice that QVL3 must be set, the question whether to add the
        # line to c:\autoexec.bat (answered no), the notice "fertig".
        if kinds != [1, 2, 1]:
            raise Failure("setup showed message windows with %s buttons, expected a notice, a question and a notice"
                          % kinds)

        home = os.path.join(drive_c, "qvl3")
        for prog in ("kalto3", "modeler", "setup"):
            got = os.path.join(home, prog)
            if not os.path.isfile(got) or not same_file(got, os.path.join(disk, prog)):
                raise Failure("the installed %s is missing or differs from the disk's" % prog)
            if not os.access(got, os.X_OK):
                raise Failure("the installed %s is not executable" % prog)
        for sub in ("tmp", "szenen", "materialien", "texturen", "bilder", "fonts", "anim", "hilfe"):
            if not os.path.isdir(os.path.join(home, sub)):
                raise Failure("setup made no folder %s in %s" % (sub, home))
        for rel in ("hilfe/help_ind.txt", "szenen/beispiel.q3", "texturen/schach.bmp"):
            if not same_file(os.path.join(home, rel), os.path.join(disk, rel)):
                raise Failure("the installed %s differs from the disk's" % rel)
        _, things = qrvl.read(os.path.join(home, "szenen", "beispiel.q3"))
        if not things:
            raise Failure("the installed sample scene holds no objects")
        with open(os.path.join(home, "qvl3.cfg"), encoding="latin-1") as f:
            cfg = [line.split() for line in f if line.strip() and not line.startswith(";")]
        settings = {w[0]: w[1:] for w in cfg}
        want = {"TEMP_DIR": ["c:\\qvl3\\tmp\\"], "SZENEN_PFAD": ["c:\\qvl3\\szenen\\"], "RATIO": ["1.333333"]}
        for key, value in want.items():
            if settings.get(key) != value:
                raise Failure("the installed qvl3.cfg has %s %s, expected %s" % (key, settings.get(key), value))
        if ["AUFLOESUNG", "320", "240"] not in cfg:
            raise Failure("the installed qvl3.cfg offers no 320x240 resolution")
        if os.path.exists(os.path.join(drive_c, "autoexec.bat")):
            raise Failure("c:\\autoexec.bat was written though the question was answered no")

        # The installed programs, with QVL3 in the suite's own form.
        installed = {"QVL3": "c:\\qvl3\\"}
        m = Modeler(b, home=home + "/")
        m.proc = b.start("modeler", [os.path.join(home, "modeler")], cwd=home, extra_env={**env, **installed})
        m.proc.watched = True
        b.find_window(m.proc)
        b.wait_for("the installed modeler's information window", lambda s: m.info_title(s), timeout=30)
        m.close_info()
        b.stop(m.proc)
        if m.proc.returncode != 0:
            raise Failure("the installed modeler ended with status %d on SIGTERM" % m.proc.returncode)
        m.proc.watched = False

        kalto = b.start("kalto3", [os.path.join(home, "kalto3")], cwd=home, extra_env={**env, **installed})
        kalto.watched = True
        b.find_window(kalto)
        shot = b.wait_for("kalto3's menu titles \"Projekt\" and \"Rechnen\"",
                          lambda s: s if active_title(s) and len(menu_titles(s, active_title(s)[2] - 4)) == 2 else None,
                          timeout=30)
        # Its menu "Rechnen" holds "Render" and "Render-Optionen"; "Render"
        # opens the window of that name.
        base = b.wait_still("kalto3's window to be drawn")
        main = active_title(base)
        x0, x1 = menu_titles(base, main[2] - 4)[1]
        b.click((x0 + x1) // 2, (MENU_ROW[0] + MENU_ROW[1]) // 2)
        b.wait_change(base, "kalto3's menu Rechnen to open", area=(0, MENU_ROW[1] + 1, 1023, 767), timeout=5)
        menu = b.wait_still("the menu to be drawn")
        box = menu.diff_box(base, 0, MENU_ROW[1] + 1, bench.DESKTOP_W - 1, bench.DESKTOP_H - 1)
        entries = text_bands(menu, box[0] + 2, box[1] + 1, box[2] - 2, box[3] - 1)
        if len(entries) != 2:
            raise Failure("kalto3's menu Rechnen shows %d entries, expected 2 (Render, Render-Optionen)" % len(entries))
        b.click(box[0] + 20, sum(entries[0]) // 2)
        b.wait_for("kalto3's window \"Render\"", lambda s: (lambda t: t and t != main and t[1] > main[1])(
            active_title(s)), timeout=10)
        # Projekt > Fertig ends it.
        base = b.wait_still("the window \"Render\" to be drawn")
        x0, x1 = menu_titles(base, main[2] - 4)[0]
        b.click((x0 + x1) // 2, (MENU_ROW[0] + MENU_ROW[1]) // 2)
        b.wait_change(base, "kalto3's menu Projekt to open", area=(0, MENU_ROW[1] + 1, 1023, 767), timeout=5)
        menu = b.wait_still("the menu to be drawn")
        box = menu.diff_box(base, 0, MENU_ROW[1] + 1, bench.DESKTOP_W - 1, bench.DESKTOP_H - 1)
        entries = text_bands(menu, box[0] + 2, box[1] + 1, box[2] - 2, box[3] - 1)
        if len(entries) != 2:
            raise Failure("kalto3's menu Projekt shows %d entries, expected 2 (Neu, Fertig)" % len(entries))
        b.click(box[0] + 20, sum(entries[1]) // 2)
        kalto.watched = False
        answer_dialogs(b, kalto, no_to_questions=False, limit=2)
        if kalto.wait(10) != 0:
            raise Failure("the installed kalto3 ended with status %d after Projekt > Fertig" % kalto.returncode)


def front_window(b, what, below=100, timeout=10):
    """Waits for a window in front whose title bar lies below the bar; its
    title bar box, once it is drawn."""
    b.wait_for(what, lambda s: (lambda t: t if t and t[1] > below else None)(active_title(s)), timeout=timeout)
    shot = b.wait_still("%s to be drawn" % what)
    t = active_title(shot)
    if not t or t[1] <= below:
        raise Failure("%s went away" % what)
    return t


def window_area(t):
    """The area of a window below its title bar (to the desktop's bottom)."""
    return (t[0], t[3] + 1, t[2], bench.DESKTOP_H - 1)


def close_picture_window(b, what):
    """The picture of a render comes up in the small window "show" in front
    (centred the first time, where it was after that); closed again, so that
    it hides nothing the workflow clicks next."""
    def small(shot):
        t = active_title(shot)
        return t if t and t[2] - t[0] < bench.DESKTOP_W // 2 else None

    b.wait_for("the picture of %s in the window \"show\"" % what, small, timeout=20)
    # Clicked once the screen is still, so that the click meets the window
    # as it stands on the screen.
    shown = small(b.wait_still("the window \"show\" to be drawn"))
    if not shown:
        raise Failure("the window \"show\" with the picture of %s went away" % what)
    b.click(*close_box(shown))
    b.wait_for("the window \"show\" to close", lambda s: not small(s), timeout=10)
    b.wait_still("the window \"show\" to close")


def end_modeler(m):
    """Projekt > Ende, "Wirklich fertig" answered yes: the modeler ends with
    status 0."""
    b = m.b
    m.pick("Projekt", "Ende")
    t = front_window(b, "the question \"Wirklich fertig\"", below=40)
    yes = buttons(b.last, window_area(t))
    if len(yes) != 2:
        raise Failure("the question after Ende shows %d buttons, expected 2 (Ja, Nein)" % len(yes))
    b.click(*centre(yes[0]))
    if m.wait_end() != 0:
        raise Failure("the modeler ended with status %d after Ende" % m.proc.returncode)
    m.proc.watched = False


def write_scene(m, name):
    """Projekt > Schreiben > Alles into the szenen/ folder; a question to
    overwrite is answered yes."""
    b = m.b
    m.pick("Projekt", "Schreiben", 0)
    front_window(b, "the file requester to write", below=100)
    b.type(name)
    b.key("Return")
    return b.wait_file(os.path.join(m.home, "szenen", name), "the written scene", timeout=20, proc=m.proc)


def edit_bar_cells(shot):
    """The middles of the buttons of the edit mode's two bars right of the
    views, column by column, top to bottom: each button has a white top and
    left edge two pixels wide."""
    white = (255, 255, 255)
    y = 160
    lefts = [x for x in range(880, bench.DESKTOP_W - 2)
             if shot.px(x, y) == white and shot.px(x + 1, y) == white and shot.px(x - 1, y) != white]
    columns = []
    for x0 in lefts:
        tops = [yy for yy in range(130, bench.DESKTOP_H - 2)
                if shot.px(x0 + 10, yy) == white and shot.px(x0 + 10, yy - 1) != white]
        columns.append([(x0 + 20, top + 20) for top in tops])
    return columns


def wait_edit_bars(b):
    """The edit mode's bar cells, once both bars are drawn with their
    buttons: a slow build draws the bars in passes, with pauses long enough
    to look still, so the bench waits for the buttons themselves."""
    def drawn(shot):
        cells = edit_bar_cells(shot)
        return cells if len(cells) >= 2 and len(cells[0]) >= 1 and len(cells[1]) >= 2 else None
    try:
        cells = b.wait_for("the edit mode's bars of buttons right of the views", drawn, timeout=30.0)
    except Failure:
        b.save(b.last, "edit-bars")
        raise
    return drawn(b.wait_still("the edit mode's bars", quiet=1.0)) or cells


def w3_sphere_written_and_read(args):
    """A sphere made through Erzeugen > Dreieck > Kugel, chosen and set to
    moving on the edit mode's bars, moved to (1, 2, 3) by typing into the
    window "Koordinaten" of the edit mode (key t), written with
    Projekt > Schreiben > Alles, read back after a new start: its frame's
    origin in the file is (1, 2, 3)."""
    with Bench("W3", args) as b:
        m = Modeler(b).start()
        m.close_info()
        m.pick("Erzeugen", "Dreieck", 2)
        t = front_window(b, "the panel \"Kugel\"", below=100)
        create = buttons(b.last, window_area(t))
        if not create:
            raise Failure("the panel \"Kugel\" shows no button \"Erzeuge\"")
        panel = b.last
        b.click(*centre(create[-1]))
        b.wait_change(panel, "the panel to close after Erzeuge", area=window_area(t))
        b.click(*centre(buttons(b.wait_still(), (410, 40, 612, 64))[0]))  # the bar's "Geometrie": edit mode
        cells = wait_edit_bars(b)
        # The left bar's first button chooses the one body as the object to
        # work on, the right bar's second one moves it in the ground plane.
        b.click(*cells[0][0])
        b.wait_still("the sphere to be chosen")
        b.click(*cells[1][1])
        b.wait_still("the move to be chosen")
        b.move(500, 400)
        b.key("t")
        t = front_window(b, "the window \"Koordinaten\" after key t", below=100)
        # The left column of fields: Nord, Ost, Höhe, Winkel.
        entry = [f for f in fields(b.last, window_area(t)) if f[0] < (t[0] + t[2]) // 2]
        entry = [f for i, f in enumerate(entry) if not any(g[1] <= f[1] <= g[3] for g in entry[:i])]
        if len(entry) < 3:
            b.save(b.last, "koordinaten")
            raise Failure("the window \"Koordinaten\" shows %d entry fields, expected one each for "
                          "\"Nord\", \"Ost\" and \"Höhe\"" % len(entry))
        for box, value in zip(entry[:3], ("1", "2", "3")):
            b.click(*centre(box))
            b.key("ctrl+a")
            b.key("BackSpace")
            b.type(value)
            b.key("Return")
        b.wait_still("the sphere to move")
        path = write_scene(m, "w3.q3")
        end_modeler(m)

        m2 = Modeler(b, home=m.home).start()
        m2.close_info()
        m2.read_scene("w3.q3")
        _, things = qrvl.read(path)
        spheres = [t for t in things if t.name.startswith("Kugel")]
        if len(spheres) != 1:
            raise Failure("w3.q3 holds %d objects named Kugel..., expected 1 (%s)" % (len(spheres), things))
        origin = spheres[0].origin
        if any(abs(a - e) > 1e-4 for a, e in zip(origin, (1.0, 2.0, 3.0))):
            raise Failure("the sphere's frame origin in w3.q3 is %s, expected (1, 2, 3)" % (origin,))


# The settings W4 renders with, in the modeler and by hand in kalto3.
W4_SETTINGS = dict(width=320, height=240, shadows=1, depth=3, antialias=0, kind="TIFF24")
# "Bild-Typ" offers KALTO, IFF24, RGB, TIFF24, JPEG: TIFF24 is three clicks on.
TIFF24_CLICKS = 3


def param_rows(shot, t):
    """The rows of the window "KALTO-Param" by their gadgets: Aufloesung,
    Schatten, Ray-Tiefe, Antialias, Bild-Typ, RGB-Sichern, RGB-Datei.  The
    rows lie at a fixed pitch: the first two gadgets give it."""
    area = window_area(t)
    area = (area[0], area[1], area[2], min(area[3], area[1] + 300))
    gadgets = buttons(shot, area, min_width=14)
    if len(gadgets) < 2:
        raise Failure("the window \"KALTO-Param\" shows %d gadgets" % len(gadgets))
    first, pitch = gadgets[0][1], gadgets[1][1] - gadgets[0][1]
    rows = {}
    for g in gadgets + fields(shot, area):
        rows.setdefault(round((g[1] - first) / pitch), []).append(g)
    return rows, pitch


def close_param(b, t):
    """Closes the window "KALTO-Param" (title bar t) by its close box and
    waits until it is gone: its first gadget ("Aufloesung") no longer on the
    screen."""
    rows, _ = param_rows(b.wait_still("the window \"KALTO-Param\" to be drawn"), t)
    before = b.last
    b.click(*close_box(t))
    b.wait_change(before, "the window \"KALTO-Param\" to close", area=rows[0][0])
    b.wait_still("the window \"KALTO-Param\" to close")


def cycle_to(b, box, clicks, what):
    """Clicks a cycle gadget `clicks` times, each time waiting for its text
    to change."""
    for _ in range(clicks):
        before = b.screenshot()
        b.click(*centre(box))
        b.wait_change(before, "%s to change" % what, area=box, timeout=5)


def type_into(b, box, text):
    """Replaces a field's text: the caret to its end, the old text wiped
    with BackSpace (the fields know no select-all)."""
    b.click(*centre(box))
    b.key("End", *["BackSpace"] * 40)
    b.type(text)
    b.key("Return")


# The scenes W4 renders: the sample scene, and one with a textured floor,
# fog and a light with lens flares.
W4_SCENES = ("beispiel.q3", "effekte.q3")


def set_picture_params(b, m, picture):
    """Render > Bild > Renderoptions: "KALTO-Param" set to W4_SETTINGS with
    the picture's file name, then closed."""
    m.pick("Render", "Bild", 0)
    t = front_window(b, "the window \"KALTO-Param\"", below=40)
    rows, _ = param_rows(b.last, t)
    need = {0: "Aufloesung", 1: "Schatten", 2: "Ray-Tiefe", 4: "Bild-Typ", 5: "RGB-Sichern", 6: "RGB-Datei"}
    for r, label in need.items():
        if r not in rows:
            b.save(b.last, "kalto-param")
            raise Failure("the window \"KALTO-Param\" shows nothing in the row of \"%s\"" % label)
    depth_field = [g for g in rows[2] if b.last.px(g[0] + 3, g[1] + 3) == (255, 255, 255)]
    name_field = [g for g in rows[6] if b.last.px(g[0] + 3, g[1] + 3) == (255, 255, 255)]
    if not depth_field or not name_field:
        b.save(b.last, "kalto-param")
        raise Failure("the window \"KALTO-Param\" shows no entry field for %s"
                      % " and ".join(n for n, f in (("\"Ray-Tiefe\"", depth_field), ("the file name", name_field))
                                     if not f))
    before = b.screenshot()
    b.click(*centre(rows[1][0]))  # Schatten on
    b.wait_change(before, "the toggle \"Schatten\" to show on", area=rows[1][0], timeout=5)
    type_into(b, depth_gadgets(b, t, rows)[0], "3")  # the slider's white track lies left of the field
    cycle_to(b, rows[4][0], TIFF24_CLICKS, "\"Bild-Typ\"")
    before = b.screenshot()
    b.click(*centre(rows[5][0]))  # RGB-Sichern on
    # No picture is named yet in a fresh home, so "RGB-Sichern" asks at once
    # where to write it; the name typed there comes back into the field.
    front_window(b, "the file requester \"Wo RGB-Bild speichern\"", below=t[3])
    b.type(picture)
    b.key("Return")
    x0, y0, x1, y1 = name_field[0]
    b.wait_for("the file requester to close and the name to stand in the field \"RGB-Datei\"",
               lambda s: active_title(s) == t and any(s.px(x, y) == BLACK for x in range(x0 + 3, x1 - 2)
                                                       for y in range(y0 + 3, y1 - 2)), timeout=10)
    if not b.wait_still("the window \"KALTO-Param\" to be drawn").diff_box(before, *rows[5][0]):
        raise Failure("the toggle \"RGB-Sichern\" does not show on after the file requester")
    close_param(b, t)


def render_in_modeler(b, scene, picture, before=None, render_button=None):
    """A modeler of its own reads `scene`, `before(m)` acts on it, and it
    renders it with W4_SETTINGS and a file name (set in "KALTO-Param")
    through the bar's "Render", or through `render_button(m)`, the point of
    another button: the modeler's home and the display ratio it sent."""
    m = Modeler(b).start()
    m.close_info()
    m.read_scene(scene)
    if before:
        before(m)
    set_picture_params(b, m, picture)
    # "Render" renders the scene; the modeler stays in sight.
    scripts = render_scripts(b, m, "the render of %s" % scene, button=render_button(m) if render_button else None)
    b.wait_file(picture, "the modeler's picture of %s" % scene, timeout=10, proc=m.proc)
    shot = b.screenshot()
    if not buttons(shot, (6, 38, 1016, 66)):
        b.save(shot, "render-done")
        raise Failure("the modeler's bar is out of sight after rendering %s" % scene)
    end_modeler(m)
    return m.home, ratio_sent(scripts, scene)


def ratio_sent(scripts, what):
    """The display ratio of the render script among the scripts, as sent: the
    picture's aspect through the configured display correction."""
    for text in scripts:
        if "KALTO_BERECHNE_BILD" in text:
            for line in text.splitlines():
                words = line.split()
                if words[:1] == ["KALTO_DISPLAY_RATIO"] and len(words) == 2:
                    return words[1]
            raise Failure("the render script of %s holds no line KALTO_DISPLAY_RATIO:\n%s" % (what, text))
    raise Failure("no render script seen in %s" % what)


def w4_render_like_kalto3(args):
    """Render > Bild with "KALTO-Param" at 320 x 240, "Schatten", "Ray-Tiefe"
    3, TIFF24 and a file name, for the sample scene and for a scene with a
    textured floor, fog and a lens-flare light: each picture equals, pixel
    for pixel, what kalto3 renders from the same scene and settings through
    its command files."""
    with Bench("W4", args) as b:
        out = b.tempdir("pictures")
        for scene in W4_SCENES:
            if not os.path.exists(os.path.join(args.home, "szenen", scene)):
                raise Failure("the home holds no scene szenen/%s" % scene)
            stem = os.path.splitext(scene)[0]
            picture = os.path.join(out, "w4_%s.tif" % stem)
            home, ratio = render_in_modeler(b, scene, picture)
            # kalto3 gets the display ratio the modeler sent: the picture's
            # aspect through the display correction of qvl3.cfg's RATIO.
            reference = kalto_job.render(b, args.kalto3, home, os.path.join(home, "szenen", scene),
                                         os.path.join(out, "reference_%s.tif" % stem), ratio=ratio,
                                         **W4_SETTINGS)
            got, want = bench.read_picture(picture), bench.read_picture(reference)
            if (got.w, got.h) != (320, 240):
                raise Failure("the modeler's picture of %s is %dx%d, expected 320x240" % (scene, got.w, got.h))
            if got.data != want.data:
                box = got.diff_box(want)
                raise Failure("the modeler's picture of %s differs from kalto3's in %s (kept: %s, %s)"
                              % (scene, box, picture, reference))


def scene_ink(shot):
    """How much of the views is drawn: the sampled pixels of the view area
    that differ from its background (the colour at its top left)."""
    x0, y0, x1, y1 = VIEWS
    ground = shot.px(x0 + 2, y0 + 30)
    return sum(1 for y in range(y0 + 30, y1, 3) for x in range(x0 + 2, x1, 3) if shot.px(x, y) != ground)


def ring_with_two_keys(b, m):
    """The sample scene read, the ring given a sequence ("Seq" of the
    Display-Manager dragged onto it), chosen and set to moving in the edit
    mode, and two keys in the window "Sequenz" ("Snap" at the current time,
    the time moved on, the ring moved in "Koordinaten", "Snap" again). The
    window's area and its tools."""
    m.read_scene("beispiel.q3")
    one = show_views(m)
    dm = framed_buttons(one, DM_BUTTONS)
    if len(dm) < 7:
        raise Failure("the Display-Manager shows %d buttons, expected Info ... Seq ..." % len(dm))
    ring = BEISPIEL_POINTS[2][0]
    drag(b, centre(dm[6]), ring)
    # The ring chosen and set to moving on the edit mode's bars (as in W3):
    # the bar's "Geometrie", the left bar's first button lists the objects
    # ("Geo-Objekt", sorted by name: Block, Boden1, Fuelllicht, Glaskugel,
    # Kamera, Ring, ...: the ring is the sixth), the
    # right bar's second one moves in the ground plane.
    b.click(*centre(buttons(b.wait_still(), (410, 40, 612, 64))[0]))
    cells = wait_edit_bars(b)
    b.click(*cells[0][0])
    tl = front_window(b, "the list \"Geo-Objekt\"", below=40)
    area = window_area(tl)
    names = [r for r in text_bands(b.last, area[0] + 15, area[1] + 4, area[0] + 100, min(area[3], area[1] + 300))
             if r[1] - r[0] >= 5]
    if len(names) < 8:
        b.save(b.last, "geo-objekt")
        raise Failure("the list \"Geo-Objekt\" shows %d names, expected the 8 objects of the scene" % len(names))
    b.click(area[0] + 30, sum(names[5]) // 2)
    b.wait_still("the ring to be chosen")
    b.click(*cells[1][1])
    b.wait_still("the move to be chosen")
    m.pick("Kontrolle", "Fenster", 2)
    t = front_window(b, "the window \"Sequenz\"", below=100)
    seq_area = window_area(t)
    tools = framed_buttons(b.last, seq_area)
    if len(tools) < 12:
        raise Failure("the window \"Sequenz\" shows %d tools, expected 12 (Info ... Pfad)" % len(tools))
    bar_y = tools[0][3] + 20
    # "Snap" onto the ring's bar: the first key at the current time.
    before = b.screenshot()
    drag(b, centre(tools[4]), (seq_area[0] + 200, bar_y))
    b.wait_change(before, "a key on the ring's bar after Snap", area=seq_area, timeout=5)
    # The time moved on, the ring moved, "Snap" again: the second key.
    drag(b, (seq_area[0] + 200, tools[0][3] + 8), (seq_area[0] + 500, tools[0][3] + 8))
    # Key t over the views above the window "Sequenz": "Koordinaten". The
    # typed move acts once "Höhe" is entered: Nord 4, Ost and Höhe kept.
    # The main window comes to the front by a click on its status line,
    # where no button lies.
    b.click(700, (STATUS[1] + STATUS[3]) // 2)
    b.move(450, 250)
    b.key("t")
    tk = front_window(b, "the window \"Koordinaten\"", below=100)
    shot = b.last
    entry = [f for f in fields(shot, window_area(tk)) if f[0] < (tk[0] + tk[2]) // 2]
    entry = [f for i, f in enumerate(entry) if not any(g[1] <= f[1] <= g[3] for g in entry[:i])]
    if len(entry) < 3:
        b.save(b.last, "koordinaten")
        raise Failure("the window \"Koordinaten\" shows %d entry fields, expected one each for "
                      "\"Nord\", \"Ost\" and \"Höhe\"" % len(entry))
    type_into(b, entry[0], "4")
    # "Delta" of "Höhe" (right column, third row) 0: the height kept, the
    # move done.
    deltas = [f for f in fields(shot, window_area(tk)) if f[0] >= (tk[0] + tk[2]) // 2]
    deltas = [f for i, f in enumerate(deltas) if not any(g[1] <= f[1] <= g[3] for g in deltas[:i])]
    if len(deltas) < 3:
        b.save(shot, "koordinaten")
        raise Failure("the window \"Koordinaten\" shows %d \"Delta\" fields, expected 3" % len(deltas))
    type_into(b, deltas[2], "0")
    b.wait_still("the ring to move")
    before = b.screenshot()
    drag(b, centre(tools[4]), (seq_area[0] + 500, bar_y))
    b.wait_change(before, "a second key after Snap", area=seq_area, timeout=5)
    return seq_area, tools


def five_frame_job(b, m, flc):
    """Render > ANIMATION > Neu: the window "Anim-Job" (the form "#Farb"
    opens in front beside it), the time
    range of the window "Sequenz" taken with "Seq.Intervall", "FLC" as
    "Anim-Typ", the animation file and 5 frames typed in. Its title bar and
    its button "Start"."""
    m.pick("Render", "ANIMATION", 0)
    farb = front_window(b, "the form \"#Farb\" beside the window \"Anim-Job\"", below=40)
    # The job window's title bar: left of the form's, from the main
    # window's left edge, where the job window opens.
    t = (0, farb[1], farb[0] - 1, farb[3])
    gadgets = buttons(b.last, window_area(t))
    # Info, Job, Szene, Kalto, Seq.Intervall, Anim-Datei, then Neu, Ok,
    # Start, Sichern in the bottom row: the only row of four.
    rows = [[g for g in gadgets if g[1] == y] for y in sorted({g[1] for g in gadgets})]
    last = [r for r in rows if len(r) == 4]
    if len(gadgets) < 10 or not last:
        b.save(b.last, "anim-job")
        raise Failure("the window \"Anim-Job\" shows %d buttons, expected 10 (Info ... Sichern)" % len(gadgets))
    gadgets = [g for g in gadgets if g[1] <= last[0][0][1]]
    area = (t[0], t[3] + 1, t[2], max(g[3] for g in gadgets))
    # The rows lie at the pitch of the buttons Job and Szene; the fields and
    # the choice right of the buttons (found by place: the fields' texts
    # defeat a search for white boxes): "Anim-Datei" beside its button,
    # "Anim-Typ" one row above, "#Bilder" three rows above.
    pitch = gadgets[2][1] - gadgets[1][1]
    button = gadgets[5]
    x2 = button[2] + 8
    anim_file = (x2, button[1], t[2] - 10, button[3])
    kind = (x2, button[1] - pitch, t[2] - 10, button[3] - pitch)
    frames = (x2, button[1] - 3 * pitch, x2 + 60, button[3] - 3 * pitch)
    if b.last.px(*centre(anim_file)) != (255, 255, 255) or b.last.px(x2 + 50, centre(frames)[1]) != (255, 255, 255):
        b.save(b.last, "anim-job")
        raise Failure("the window \"Anim-Job\" shows no entry fields for \"#Bilder\" and \"Anim-Datei\" "
                      "where their rows lie")
    before = b.screenshot()
    b.click(*centre(gadgets[4]))  # Seq.Intervall
    b.wait_change(before, "the time fields to take the sequence's range", area=area, timeout=5)
    cycle_to(b, kind, FLC_CLICKS, "\"Anim-Typ\"")
    type_into(b, anim_file, flc)
    type_into(b, frames, "5")
    return t, last[0][2]


# "Anim-Typ" offers Qvl3-PC, Anim5, Anim5-Ham, Anim5-Ham8, FLC: FLC is four
# clicks on.
FLC_CLICKS = 4


def animation_done(b, m, flc, ink_before):
    """The FLC file of five frames (ffprobe counts them; the first and the
    last differ), the notice "Animation fertig" answered, and the views show
    the scene again."""
    b.wait_file(flc, "the FLC animation", timeout=180, proc=m.proc)

    def notice(shot):
        # A message box: in front, centred on the desktop, one button.
        t = active_title(shot, below=40)
        if not t or abs((t[0] + t[2]) // 2 - bench.DESKTOP_W // 2) > 4:
            return None
        ok = buttons(shot, (t[0], t[3] + 1, t[2], min(bench.DESKTOP_H - 1, t[3] + 200)))
        return ok[0] if len(ok) == 1 else None

    ok = b.wait_for("the notice \"Animation fertig\"", notice, timeout=120)
    b.click(*centre(ok))
    # The views are cleared and drawn anew; a slow build takes a while.
    try:
        b.wait_for("the views to show the scene after the animation",
                   lambda s: scene_ink(s) >= ink_before // 2, timeout=30)
    except Failure:
        b.save(b.last, "views-after-animation")
        raise Failure("after \"Animation fertig\" the views show %d drawn samples, %d before the start: "
                      "the scene is gone from them" % (scene_ink(b.last), ink_before))
    b.wait_still("the views after the animation")
    # The file holds the 5 frames and, as an FLC does, the ring frame back
    # to the first: its header counts 5, ffprobe decodes 6, the sixth the
    # same as the first.
    with open(flc, "rb") as f:
        header = f.read(8)
    if len(header) < 8 or int.from_bytes(header[4:6], "little") != 0xAF12 \
            or int.from_bytes(header[6:8], "little") != 5:
        raise Failure("%s is no FLC file whose header counts 5 frames (%r)" % (flc, header))
    probe = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                            "stream=nb_read_frames", "-of", "csv=p=0", flc], capture_output=True, text=True)
    if probe.returncode != 0 or probe.stdout.strip() != "6":
        raise Failure("ffprobe counts %r frames in %s, expected 5 and the ring frame (%s)"
                      % (probe.stdout.strip(), flc, probe.stderr.strip()))
    frames = []
    for n in (0, 4, 5):
        r = subprocess.run(["ffmpeg", "-v", "error", "-i", flc, "-vf", "select=eq(n\\,%d)" % n, "-frames:v", "1",
                            "-f", "image2pipe", "-vcodec", "ppm", "-"], capture_output=True)
        if r.returncode != 0:
            raise Failure("ffmpeg cannot take frame %d of %s: %s" % (n, flc, r.stderr.decode(errors="replace")))
        frames.append(bench.read_pnm(r.stdout).data)
    if frames[2] != frames[0]:
        raise Failure("the ring frame of %s does not lead back to the first frame" % flc)
    if frames[0] == frames[1]:
        raise Failure("the first and the last frame of %s are the same: the ring did not move" % flc)


def w5_animation_flc(args):
    """A sequence with two keys on the ring of the sample scene, an
    "Anim-Job" of 5 frames into an FLC file: ffprobe counts 5 frames, the
    first and the last differ, and after "Animation fertig" the views show
    the scene again."""
    with Bench("W5", args) as b:
        m = Modeler(b).start()
        m.close_info()
        ring_with_two_keys(b, m)
        ink_before = scene_ink(b.wait_still())
        flc = os.path.join(b.tempdir("anim"), "w5.flc")
        _, start = five_frame_job(b, m, flc)
        b.click(*centre(start))
        animation_done(b, m, flc, ink_before)


def w9_preview_then_animation(args):
    """As W5, but "Start" pressed while "Prev" of the window "Sequenz" plays
    the sequence: the preview ends, the animation renders all 5 frames, and
    the views show the scene again after "Animation fertig"."""
    with Bench("W9", args) as b:
        m = Modeler(b).start()
        m.close_info()
        seq_area, tools = ring_with_two_keys(b, m)
        ink_before = scene_ink(b.wait_still())
        flc = os.path.join(b.tempdir("anim"), "w9.flc")
        job_title, start = five_frame_job(b, m, flc)
        # "Prev" (the tenth tool) plays the interval in a loop until Esc.
        before = b.screenshot()
        b.click(*centre(tools[9]))
        b.wait_change(before, "the preview to move the ring", area=VIEWS, timeout=10)
        # The job window brought forward by its title bar, then "Start".
        b.click((job_title[0] + job_title[2]) // 2, (job_title[1] + job_title[3]) // 2)
        time.sleep(0.5)
        b.click(*centre(start))
        animation_done(b, m, flc, ink_before)


def drag(b, a, z, steps=6):
    """Presses the left button at a, moves in steps to z, lets go."""
    b.xdotool("mousemove", *b._abs(*a))
    b.xdotool("mousedown", 1)
    for i in range(1, steps + 1):
        b.xdotool("mousemove", *b._abs(a[0] + (z[0] - a[0]) * i // steps, a[1] + (z[1] - a[1]) * i // steps))
        time.sleep(0.03)
    b.xdotool("mouseup", 1)
    b.wait_still("the screen after the drag")


def w6_picture_viewer(args):
    """Bild > Zeige_RGB-Bild on the TIFF of W4 (rendered by kalto3 through
    its command files): a window shows it, its pixels as in the file."""
    with Bench("W6", args) as b:
        m = Modeler(b).start()
        m.close_info()
        picture = kalto_job.render(b, args.kalto3, m.home, os.path.join(m.home, "szenen", "beispiel.q3"),
                                   os.path.join(b.tempdir("pictures"), "w6.tif"), **W4_SETTINGS)
        want = bench.read_picture(picture)
        m.pick("Bild", "Zeige_RGB-Bild")
        front_window(b, "the file requester for the picture", below=100)
        b.type(picture)
        b.key("Return")
        def shown(s):
            t = active_title(s)
            if not t or t[1] <= 10:
                return None
            if t[2] - t[0] >= want.w - 4:
                return t
            if len(buttons(s, window_area(t))) == 1:  # a notice instead of the picture
                raise Failure("a message window came instead of the picture (see the screenshot)")
            return None

        b.wait_for("a window showing the picture", shown, timeout=20)
        shot = b.wait_still("the picture to be drawn")
        # The window in front once all is still (the progress window "SHOW"
        # that comes first may have been taken for it).
        t = shown(shot)
        if not t:
            raise Failure("no window showing the picture once the screen was still (see the screenshot)")
        # Where the picture lies in the window: the offset that matches a
        # sample of its pixels best.
        probes = [(x, y) for x in range(5, want.w, want.w // 8) for y in range(5, want.h, want.h // 6)]

        def distance(ox, oy):
            d = 0
            for x, y in probes:
                if not (0 <= ox + x < shot.w and 0 <= oy + y < shot.h):
                    return None
                d += sum(abs(a - c) for a, c in zip(shot.px(ox + x, oy + y), want.px(x, y)))
            return d

        best = None
        for oy in range(t[3] + 1, t[3] + 40):
            for ox in range(t[0], t[0] + 12):
                d = distance(ox, oy)
                if d is not None and (best is None or d < best[0]):
                    best = (d, ox, oy)
        if best is None:
            raise Failure("the picture window at %s cannot hold a %dx%d picture" % (t, want.w, want.h))
        d, ox, oy = best
        worst = max(max(abs(a - c) for a, c in zip(shot.px(ox + x, oy + y), want.px(x, y))) for x, y in probes)
        if worst > 0:
            b.save(shot, "picture-window")
            raise Failure("the picture shown at %d,%d differs from the file by up to %d in a colour channel "
                          "(at %d probes, on a 24-bit display)" % (ox, oy, worst, len(probes)))


def render_scripts(b, m, what, timeout=120, button=None):
    """The bar's "Render" (or the button at the point `button`) renders the
    scene through kalto3; the texts of the command file bscript.txt in the
    modeler's temporary folder, in the order they changed, up to the
    "KALTO_FERTIG" that follows the render script."""
    script = os.path.join(m.home, "tmp", "bscript.txt")
    seen = []
    if button is None:
        button = centre(buttons(b.screenshot(), (6, 38, 1016, 66))[-1])
    b.click(*button)
    end = time.monotonic() + timeout
    while True:
        try:
            with open(script, errors="replace") as f:
                text = f.read()
        except OSError:
            text = None
        if text and (not seen or seen[-1] != text):
            seen.append(text)
        rendered = any("KALTO_BERECHNE_BILD" in t for t in seen)
        if rendered and "KALTO_FERTIG" in seen[-1]:
            break
        if m.proc.poll() is not None:
            raise Failure("the modeler ended (status %s) during %s:\n%s"
                          % (m.proc.returncode, what, b.log_text(m.proc)))
        if time.monotonic() > end:
            raise Failure("timed out after %d s waiting for %s to end with KALTO_FERTIG (scripts seen: %s)"
                          % (timeout, what, seen))
        time.sleep(0.02)
    close_picture_window(b, what)
    return seen


def depth_sent(scripts, what):
    """The ray depth of the render script among the scripts."""
    for text in scripts:
        if "KALTO_BERECHNE_BILD" in text:
            for line in text.splitlines():
                words = line.split()
                if words[:1] == ["KALTO_RAYTRACE_TIEFE"] and len(words) == 2:
                    return int(words[1])
            raise Failure("the render script of %s holds no line KALTO_RAYTRACE_TIEFE:\n%s" % (what, text))
    raise Failure("no render script seen in %s" % what)


def depth_gadgets(b, t, rows):
    """The entry field of "Ray-Tiefe" and its slider in "KALTO-Param" (title
    bar t, rows of param_rows): the slider starts below the left edge of the
    choice above; the field's frame follows the slider's end after a gap of
    exactly 5 background pixels."""
    white = [g for g in rows.get(2, []) if b.last.px(g[0] + 3, g[1] + 3) == (255, 255, 255)]
    if 0 not in rows or not white:
        b.save(b.last, "kalto-param")
        raise Failure("the window \"KALTO-Param\" shows no slider or entry field for \"Ray-Tiefe\"")
    x0, y0, y1 = rows[0][0][0], white[0][1], white[0][3]
    cy = (y0 + y1) // 2
    fx = next((x for x in range(x0 + 40, t[2]) if b.last.px(x, cy) != GREY and b.last.px(x - 6, cy) != GREY
               and all(b.last.px(x - k, cy) == GREY for k in range(1, 6))), None)
    if fx is None:
        b.save(b.last, "kalto-param")
        raise Failure("the window \"KALTO-Param\" shows no entry field beside the slider of \"Ray-Tiefe\"")
    return (fx + 2, y0, fx + 14, y1), (x0, y0 - 1, fx - 6, y1 + 1)


def open_param(m):
    """Render > Bild > Renderoptions: the window "KALTO-Param", the entry
    field of "Ray-Tiefe" and its slider."""
    b = m.b
    m.pick("Render", "Bild", 0)
    t = front_window(b, "the window \"KALTO-Param\"", below=40)
    rows, _ = param_rows(b.last, t)
    return (t,) + depth_gadgets(b, t, rows)


def w8_ray_depth_to_kalto3(args):
    """"Ray-Tiefe" set to 3 in "KALTO-Param" (it starts at 0), once typed
    into its field and, in a second start, by dragging its slider: each
    render's command script to kalto3 holds "KALTO_RAYTRACE_TIEFE 3"."""
    with Bench("W8", args) as b:
        home = None
        for how in ("typed", "dragged"):
            m = Modeler(b, home=home).start()
            home = m.home
            m.close_info()
            m.read_scene("beispiel.q3")
            t, field, slider = open_param(m)
            if how == "typed":
                type_into(b, field, "3")
            else:
                # The native slider: an arrow box at each end and the thumb,
                # each as long as the slider is high; the thumb's start moves
                # over the room left, positions 0 to 100. Depth 3 is 15.
                x0, y0, x1, y1 = slider
                arrow = min(y1 - y0 + 1, (x1 - x0 + 1) // 3)
                room = (x1 - x0 + 1) - 3 * arrow
                if room < 40:
                    b.save(b.last, "kalto-param")
                    raise Failure("the slider of \"Ray-Tiefe\" leaves its thumb %d pixels to move, too few to "
                                  "choose each depth from 0 to 20" % room)
                cy = (y0 + y1) // 2
                grab = (x0 + arrow + arrow // 2, cy)
                drag(b, grab, (grab[0] + round(15 * room / 100), cy))
            close_param(b, t)
            what = "the render after \"Ray-Tiefe\" was %s" % how
            depth = depth_sent(render_scripts(b, m, what), what)
            if depth != 3:
                raise Failure("\"Ray-Tiefe\" %s as 3, but the render script sends depth %d" % (how, depth))
            end_modeler(m)


def parallel_view_ink(shot):
    """The ink of each parallel view of the four-view layout (top left,
    bottom left, bottom right): sampled pixels below the view's label that
    differ from the background, left of where the edit mode's bars stand."""
    x0, y0, x1, y1 = VIEWS
    mx, my = (x0 + x1) // 2, (y0 + y1) // 2 + 2
    ground = shot.px(x0 + 2, y0 + 30)
    boxes = {"Süd->Nord": (x0 + 2, y0 + 30, mx - 4, my - 4), "West->Ost": (x0 + 2, my + 30, mx - 4, y1 - 2),
             "Unten->Oben": (mx + 4, my + 30, 905, y1 - 2)}
    return {name: sum(1 for y in range(a, d, 3) for x in range(l, r, 3) if shot.px(x, y) != ground)
            for name, (l, a, r, d) in boxes.items()}


def w10_geometry_keeps_four_views(args):
    """The four views (key 4) of the sample scene read into them: "Geometrie"
    brings the edit mode's bars beside the views, and every parallel view
    still shows the scene; "Geometrie" again takes them away, and the views
    are drawn as they were before."""
    with Bench("W10", args) as b:
        m = Modeler(b).start()
        m.close_info()
        one = show_views(m)
        b.key("4")
        b.wait_change(one, "four views after key 4", area=VIEWS)
        m.read_scene("beispiel.q3")
        b.move(500, 400)
        b.key("D")
        four = b.wait_for("the objects of beispiel.q3 in every parallel view",
                          lambda s: s if min(parallel_view_ink(s).values()) > 40 else None, timeout=15)
        four = b.wait_still("the four views with the scene")
        if len(view_label_rows(four)) < 2:
            b.save(four, "four-views")
            raise Failure("the views show no labels in two rows (four views expected)")
        before = parallel_view_ink(four)
        geometrie = centre(buttons(four, (410, 40, 612, 64))[0])
        # A slow build draws the bars, and takes them away, in passes with
        # pauses long enough to look still: the bench waits for the bars'
        # buttons to come and then for the views to be as they were.
        b.click(*geometrie)
        b.wait_change(four, "the edit mode's bars to come", area=VIEWS)
        wait_edit_bars(b)
        shot = b.last
        ink = parallel_view_ink(shot)
        blank = [name for name in ink if ink[name] < before[name] * 0.4]
        if blank:
            b.save(shot, "edit-mode-on")
            raise Failure("with the edit mode's bars the view(s) %s show(s) little or nothing of the "
                          "scene (sampled ink %s, before %s)" % (", ".join(blank), ink, before))
        b.click(*geometrie)
        x0, y0, x1, y1 = VIEWS
        drawn_before = four.crop(x0, y0, x1 - x0, y1 - y0).data
        try:
            b.wait_for("the views as they were before the edit mode's bars",
                       lambda s: s if s.crop(x0, y0, x1 - x0, y1 - y0).data == drawn_before else None,
                       timeout=30.0)
        except Failure:
            b.save(b.last, "edit-mode-off")
            raise Failure("after \"Geometrie\" on and off the views differ from before (ink %s, before %s)"
                          % (parallel_view_ink(b.last), before))
        end_modeler(m)


def compare_with_kalto3(b, args, home, scene, picture, ratio, what):
    """kalto3 renders `scene` with W4_SETTINGS and the display ratio the
    modeler sent; the modeler's picture must equal it pixel for pixel."""
    reference = kalto_job.render(b, args.kalto3, home, scene, os.path.splitext(picture)[0] + "_kalto3.tif",
                                 ratio=ratio, **W4_SETTINGS)
    got, want = bench.read_picture(picture), bench.read_picture(reference)
    if (got.w, got.h) != (320, 240):
        raise Failure("the modeler's picture of %s is %dx%d, expected 320x240" % (what, got.w, got.h))
    if got.data != want.data:
        raise Failure("the modeler's picture of %s differs from kalto3's in %s (kept: %s, %s)"
                      % (what, got.diff_box(want), picture, reference))


def camera_frame(path):
    cams = [t for t in qrvl.read(path)[1] if t.kind == "RKA2"]
    if len(cams) != 1:
        raise Failure("%s holds %d cameras, expected 1" % (path, len(cams)))
    return cams[0].frame


def w11_click_then_render(args):
    """The sample scene read, one left click (press and release, no move)
    in the middle of the camera view "Perspektive", the scene written as
    klick.q3 and rendered from "KALTO-Param" and the bar's "Render": the
    camera in the file is the one read, and the picture equals kalto3's
    render of klick.q3."""
    with Bench("W11", args) as b:
        picture = os.path.join(b.tempdir("pictures"), "w11_klick.tif")

        def click_in_camera_view(m):
            show_views(m)
            b.click(*centre(VIEWS))
            b.wait_still("the camera view after the click")
            write_scene(m, "klick.q3")

        home, ratio = render_in_modeler(b, "beispiel.q3", picture, before=click_in_camera_view)
        saved = os.path.join(home, "szenen", "klick.q3")
        read, written = camera_frame(os.path.join(home, "szenen", "beispiel.q3")), camera_frame(saved)
        if any(abs(a - z) > 1e-5 for a, z in zip(read, written)):
            raise Failure("a click in the camera view moved the camera: frame %s read, %s written"
                          % (read, written))
        compare_with_kalto3(b, args, home, saved, picture, ratio, "beispiel.q3 after a click in the camera view")


def dm_button(m, name):
    """The middle of the Display-Manager's button `name` (Info ... Center)."""
    names = ["Info", "Edit", "Del", "Del-PKL", "Tools-1", "Tools-2", "Seq", "Render", "Save", "Center"]
    shot = show_views(m)
    found = framed_buttons(shot, DM_BUTTONS)
    if len(found) != len(names):
        raise Failure("the Display-Manager shows %d buttons, expected %d" % (len(found), len(names)))
    return centre(found[names.index(name)])


def w12_dm_render_with_materials(args):
    """The effects scene (red, mirror and glass balls, a textured floor)
    read, written by the Display-Manager's "Save" as dm.q3 and rendered by
    its "Render" with "KALTO-Param" as in W4: the scene handed to kalto3
    holds the surfaces, the texture material and its texture object, and
    the picture equals kalto3's render of dm.q3."""
    with Bench("W12", args) as b:
        picture = os.path.join(b.tempdir("pictures"), "w12_dm.tif")
        saved = {}

        def save_by_the_dm(m):
            b.click(*dm_button(m, "Save"))
            front_window(b, "the file requester \"in welches File Schreiben\"", below=100)
            b.type("dm.q3")
            b.key("Return")
            saved["path"] = b.wait_file(os.path.join(m.home, "szenen", "dm.q3"), "the scene the \"Save\" tool writes",
                                        timeout=20, proc=m.proc)
            b.wait_still("the file requester to close")

        home, ratio = render_in_modeler(b, "effekte.q3", picture, before=save_by_the_dm,
                                        render_button=lambda m: dm_button(m, "Render"))
        top = qrvl.read(os.path.join(home, "tmp", "tmp.q3"))[0]
        handed = {(c.id, qrvl._name(c.find("ROBJ"))) for c in top.children if c.find("ROBJ")}
        want = {("SURF", "Rot"), ("SURF", "Spiegel"), ("SURF", "Glas"), ("TXM1", "Kacheln"), ("TXO1", "Kacheln1")}
        if not want <= handed:
            raise Failure("the scene the Display-Manager's \"Render\" hands to kalto3 lacks %s"
                          % sorted(want - handed))
        compare_with_kalto3(b, args, home, os.path.join(home, "szenen", "dm.q3"), picture, ratio,
                            "effekte.q3 by the Display-Manager's \"Render\"")


def w13_sigterm_with_windows_open(args):
    """"Koordinaten", "Anim-Job" and "Sequenz" opened from the menus, then
    SIGTERM: the modeler ends with status 0 within 2 s."""
    with Bench("W13", args) as b:
        m = Modeler(b).start()
        m.close_info()
        for menu, entry, sub, what in (("Kontrolle", "Fenster", 1, "Koordinaten"), ("Render", "ANIMATION", 0, "Anim-Job"),
                                       ("Kontrolle", "Fenster", 2, "Sequenz")):
            m.pick(menu, entry, sub)
            front_window(b, "the window \"%s\"" % what, below=40)
        m.proc.send_signal(signal.SIGTERM)
        start = time.monotonic()
        try:
            status = m.proc.wait(2.0)
        except subprocess.TimeoutExpired:
            b.save(b.screenshot(), "after-sigterm")
            raise Failure("the modeler still runs 2 s after SIGTERM with three windows open")
        m.proc.watched = False
        if status != 0:
            raise Failure("the modeler ended with status %d on SIGTERM" % status)
        print("the modeler ended %.2f s after SIGTERM" % (time.monotonic() - start))


def determinant(frame):
    """The determinant of a frame's three axes (X . (Y x Z)): +1 for a
    right-handed frame, -1 for a mirrored one."""
    x, y, z = frame[3:6], frame[6:9], frame[9:12]
    yz = (y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0])
    return x[0] * yz[0] + x[1] * yz[1] + x[2] * yz[2]


def w14_orbit_then_render(args):
    """The sample scene read, the camera view "Perspektive" orbited a little
    by a left drag of 80 pixels from its middle, the scene written as
    orbit.q3 and rendered from "KALTO-Param" and the bar's "Render": the
    camera written has moved, its frame is right-handed (determinant +1; a
    mirrored frame mirrors the picture), and the picture equals kalto3's
    render of orbit.q3."""
    with Bench("W14", args) as b:
        picture = os.path.join(b.tempdir("pictures"), "w14_orbit.tif")

        def orbit_in_camera_view(m):
            before = show_views(m)
            x, y = centre(VIEWS)
            drag(b, (x, y), (x + 80, y))
            b.wait_change(before, "the camera view after the orbit", area=VIEWS)
            b.wait_still("the camera view after the orbit")
            write_scene(m, "orbit.q3")

        home, ratio = render_in_modeler(b, "beispiel.q3", picture, before=orbit_in_camera_view)
        saved = os.path.join(home, "szenen", "orbit.q3")
        read, written = camera_frame(os.path.join(home, "szenen", "beispiel.q3")), camera_frame(saved)
        if all(abs(a - z) < 1e-3 for a, z in zip(read[0:3], written[0:3])):
            raise Failure("a left drag in the camera view left the camera where it was: %s" % (written,))
        det = determinant(written)
        print("camera frame read %s, written %s (determinant %.5f)" % (read, written, det))
        if abs(det - 1.0) > 1e-3:
            raise Failure("the camera written after the orbit has a frame of determinant %.4f, expected +1 "
                          "(the picture is mirrored): %s" % (det, written))
        compare_with_kalto3(b, args, home, saved, picture, ratio, "beispiel.q3 after an orbit in the camera view")


def w15_dm_save_read_back(args):
    """The sample scene read, written by the Display-Manager's "Save" as
    neu.q3, Projekt > Neu, neu.q3 read with Projekt > Lesen > Alles and
    rendered from "KALTO-Param" (as in W4) by Render > Bild > Renderszene:
    the picture equals kalto3's render of the sample scene itself (sky,
    floor and ambient light as they were)."""
    with Bench("W15", args) as b:
        out = b.tempdir("pictures")
        picture = os.path.join(out, "w15_neu.tif")
        m = Modeler(b).start()
        m.close_info()
        m.read_scene("beispiel.q3")
        b.click(*dm_button(m, "Save"))
        front_window(b, "the file requester \"in welches File Schreiben\"", below=100)
        b.type("neu.q3")
        b.key("Return")
        b.wait_file(os.path.join(m.home, "szenen", "neu.q3"), "the scene the \"Save\" tool writes", timeout=20,
                    proc=m.proc)
        b.wait_still("the file requester to close")
        m.pick("Projekt", "Neu")
        t = front_window(b, "the question \"Wirklich alles Loeschen ?\"", below=40)
        yes = buttons(b.last, window_area(t))
        if len(yes) != 2:
            raise Failure("the question after Neu shows %d buttons, expected 2 (Ja, Nein)" % len(yes))
        b.click(*centre(yes[0]))
        b.wait_for("the question after Neu to go", lambda s: active_title(s) != t, timeout=10)
        m.read_scene("neu.q3")
        set_picture_params(b, m, picture)
        # Render > Bild > Renderszene; the scripts it sends up to the
        # "KALTO_FERTIG" after the render.
        script = os.path.join(m.home, "tmp", "bscript.txt")
        m.pick("Render", "Bild", 1)
        seen = []
        end = time.monotonic() + 120
        while not (any("KALTO_BERECHNE_BILD" in text for text in seen) and "KALTO_FERTIG" in seen[-1]):
            try:
                with open(script, errors="replace") as f:
                    text = f.read()
            except OSError:
                text = None
            if text and (not seen or seen[-1] != text):
                seen.append(text)
            if m.proc.poll() is not None:
                raise Failure("the modeler ended (status %s) during Renderszene:\n%s"
                              % (m.proc.returncode, b.log_text(m.proc)))
            if time.monotonic() > end:
                raise Failure("Renderszene did not end with KALTO_FERTIG within 120 s (scripts seen: %s)" % seen)
            time.sleep(0.02)
        close_picture_window(b, "Renderszene of neu.q3")
        b.wait_file(picture, "the modeler's picture of neu.q3", timeout=10, proc=m.proc)
        end_modeler(m)
        compare_with_kalto3(b, args, m.home, os.path.join(m.home, "szenen", "beispiel.q3"), picture,
                            ratio_sent(seen, "Renderszene of neu.q3"),
                            "neu.q3 (beispiel.q3 saved by the Display-Manager and read back after Neu)")


def w16_layout_reopens_closed_windows(args):
    """"Sequenz" and "KALTO-Param" opened from the menus, the layout "Zwei"
    saved (Konfig > Fenster > Neu) and written (Schreiben): the file holds
    both with the open flag 1.  Closed by their close boxes, then "Zwei"
    chosen (Auswaehlen, its chooser showing its whole title): both are on
    the screen again, and the main window is as wide as the desktop, with
    no strip of the desktop at its right edge; saved and written once more,
    the main window is recorded 1024 wide."""
    teal = (0, 128, 128)
    with Bench("W16", args) as b:
        m = Modeler(b).start()
        base = m.close_info()
        m.pick("Kontrolle", "Fenster", 2)
        front_window(b, "the window \"Sequenz\"", below=40)
        m.pick("Render", "Bild", 0)
        front_window(b, "the window \"KALTO-Param\"", below=40)
        layout_file = os.path.join(m.home, "fenster.cfg")

        def save_and_write(name):
            m.pick("Konfig", "Fenster", 0)
            question = front_window(b, "the question \"Unter welchem Namen speichern\"", below=40)
            b.key("BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace")
            b.type(name)
            b.key("Return")
            b.wait_for("the question to close", lambda s: active_title(s) != question)
            m.pick("Konfig", "Fenster", 4)
            front_window(b, "the file requester \"Wo Konfig speichern\"", below=40)
            if os.path.exists(layout_file):
                os.remove(layout_file)
            b.type(layout_file)
            b.key("Return")
            b.wait_file(layout_file, "the layout file", timeout=20, proc=m.proc)
            b.wait_still("the file requester to close")
            words = open(layout_file).read().split()
            layouts = {}
            i = words.index("WIN_KONFIG")
            while i < len(words):
                lname, count = words[i + 1], int(words[i + 2])
                entries = {}
                for k in range(count):
                    at = i + 3 + 7 * k
                    entries[words[at + 1]] = [int(v) for v in words[at + 2:at + 7]]
                layouts[lname] = entries
                i = i + 3 + 7 * count
            return layouts[name]

        zwei = save_and_write("Zwei")
        for title in ("Sequenz", "KALTO-Param"):
            if title not in zwei or zwei[title][4] != 1:
                raise Failure("the layout file holds %s for \"%s\", expected it open (flag 1)"
                              % (zwei.get(title), title))

        def area(title):
            x, y, w, h, _ = zwei[title]
            return (x + 4, y + 24, x + w - 5, min(y + h, bench.DESKTOP_H) - 5)

        # Closed by their close boxes, each where the file says it stands.
        for title in ("KALTO-Param", "Sequenz"):
            x, y, w, h, _ = zwei[title]
            b.click(x + w - 12, y + 10)
            b.wait_for("\"%s\" to close by its close box" % title,
                       lambda s: not s.diff_box(base, *area(title)), timeout=10)
        b.wait_still("the windows to close")

        m.pick("Konfig", "Fenster", 2)
        chooser = front_window(b, "the chooser \"Window-konfiguration\"", below=40)
        shot = b.last
        x0, y0, x1, y1 = chooser
        box_left = x1 - 17
        ink = [x for x in range(x0, box_left) for y in range(y0 + 3, y0 + 15) if shot.px(x, y) == (255, 255, 255)]
        if not ink or max(ink) > box_left - 4:
            b.save(shot, "chooser")
            raise Failure("the chooser's title runs into its close box: cut short (see the screenshot)")
        rows = [r for r in text_bands(shot, x0 + 16, y0 + 25, x1 - 40, min(y0 + 300, bench.DESKTOP_H - 1))
                if 5 <= r[1] - r[0] <= 20]  # lines of text, not the list's frame
        if len(rows) != 1:
            b.save(shot, "chooser")
            raise Failure("the chooser shows %d rows, expected 1 (\"Zwei\")" % len(rows))
        b.click(x0 + 30, (rows[0][0] + rows[0][1]) // 2)
        b.wait_for("the chooser to close", lambda s: not active_title(s) or active_title(s)[1] != y0)
        shot = b.wait_still("the layout to be applied", quiet=1.0)
        for title in ("Sequenz", "KALTO-Param"):
            if not shot.diff_box(base, *area(title)):
                b.save(shot, "applied")
                raise Failure("after choosing \"Zwei\", \"%s\" is not on the screen (see the screenshot)" % title)
        main = zwei["QVL3.0"]
        probe = (bench.DESKTOP_W - 1, main[1] + 60)
        if shot.px(*probe) == teal:
            b.save(shot, "applied")
            raise Failure("after choosing \"Zwei\", the desktop shows at the main window's right edge %s" % (probe,))
        drei = save_and_write("Drei")
        if drei["QVL3.0"][2] != bench.DESKTOP_W:
            raise Failure("after choosing \"Zwei\", the main window is recorded %d wide, expected %d"
                          % (drei["QVL3.0"][2], bench.DESKTOP_W))
        end_modeler(m)


WORKFLOWS = {
    "W1": w1_start,
    "W2": w2_read_and_views,
    "W3": w3_sphere_written_and_read,
    "W4": w4_render_like_kalto3,
    "W5": w5_animation_flc,
    "W6": w6_picture_viewer,
    "W7": w7_setup_installs,
    "W8": w8_ray_depth_to_kalto3,
    "W9": w9_preview_then_animation,
    "W10": w10_geometry_keeps_four_views,
    "W11": w11_click_then_render,
    "W12": w12_dm_render_with_materials,
    "W13": w13_sigterm_with_windows_open,
    "W14": w14_orbit_then_render,
    "W15": w15_dm_save_read_back,
    "W16": w16_layout_reopens_closed_windows,
}

if __name__ == "__main__":
    bench.main(WORKFLOWS)
