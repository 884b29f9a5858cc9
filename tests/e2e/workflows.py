#!/usr/bin/env python3
"""The workflows of the end-to-end bench, one per CTest test:

    workflows.py W1 --modeler ... --kalto3 ... --setup ... --home ... --disk ... --artefacts ...

Each one starts the built programs on an X display in fresh folders, drives
them by X input events only and judges by the screen and the files they
write.  See README.md, "End-to-end bench"."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import time  # noqa: E402

import bench  # noqa: E402
import qrvl  # noqa: E402
from bench import Bench, Failure  # noqa: E402
from modeler_ui import MENUS, MENU_ROW, STATUS, BLACK, GREY, Modeler, active_title, buttons, centre, menu_titles, text_bands  # noqa: E402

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


def show_views(m):
    """The Display-Manager in front (key D, as the bar's "Display"), its
    views drawn; keys typed with the pointer over the views reach the main
    window."""
    b = m.b
    base = b.wait_still("the screen before D")
    b.move(500, 400)
    b.key("D")
    b.wait_change(base, "the Display-Manager after key D", area=(6, 90, 1016, 130))
    return b.wait_still("the views after key D")


def four_views_and_back(b, one):
    """Key 4 splits the main window into four views (labels in two rows,
    each row across both halves); 4 again gives the one view back as it
    was."""
    b.move(500, 400)
    b.key("4")
    b.wait_change(one, "four views after key 4", area=VIEWS)
    four = b.wait_still("the four views to be drawn")
    both = [band for band, left, right in view_label_rows(four) if left and right]
    if len(both) < 2:
        b.save(four, "four-views")
        raise Failure("after key 4: view labels in %d row(s) across both halves, expected 2 (four views)" % len(both))
    b.key("4")
    b.wait_for("one view again after key 4", lambda s: s.crop(*VIEWS[:2], VIEWS[2] - VIEWS[0], VIEWS[3] - VIEWS[1]).data
               == one.crop(*VIEWS[:2], VIEWS[2] - VIEWS[0], VIEWS[3] - VIEWS[1]).data)
    return four


def w1_start(args):
    """The bar "Qvl3" with its six menus; every menu and sub-menu opens with
    the entries it should have and a click elsewhere closes it; once the
    start's information window is closed, keys reach the main window."""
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
            for ei, (entry, subs) in enumerate(entries):
                if not subs:
                    continue
                if ei:  # each sub-menu from a freshly opened menu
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
            if not any(subs for _, subs in entries):
                m.close_menus(base, "menu %s" % menu)
        one = show_views(m)
        four_views_and_back(b, one)


def ink_columns(shot, area):
    """The first and last column holding black in an area; None if none."""
    x0, y0, x1, y1 = area
    cols = [x for x in range(x0, x1 + 1) if any(shot.px(x, y) == BLACK for y in range(y0, y1 + 1))]
    return (cols[0], cols[-1]) if cols else None


def status_under_pointer(b, x, y, what):
    """Moves the pointer there and waits until the status line has settled;
    its picture and the columns of its text."""
    b.move(x, y)
    b.move(x + 1, y)  # the status follows motion: a second event after the first
    prev = None
    end = time.monotonic() + 5
    while True:
        time.sleep(0.15)
        shot = b.screenshot()
        cur = shot.crop(STATUS[0], STATUS[1], STATUS[2] - STATUS[0] + 1, STATUS[3] - STATUS[1] + 1)
        if prev is not None and cur.data == prev.data:
            return cur, ink_columns(shot, STATUS)
        if time.monotonic() > end:
            raise Failure("the status line did not settle with the pointer over %s" % what)
        prev = cur


# Points of the one perspective view of szenen/beispiel.q3 over an object,
# and the object there; and points over none.
BEISPIEL_POINTS = [((400, 590), "Boden1"), ((420, 640), "Spiegelkugel"), ((570, 600), "Ring"),
                   ((600, 700), "Glaskugel")]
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

        # The status line: empty over no object, the object's name over one.
        seen = {}
        for (px, py), name in BEISPIEL_POINTS:
            pic, ink = status_under_pointer(b, px, py, name)
            if not ink:
                b.save(b.last, "status-%s" % name)
                raise Failure("the status line stays empty with the pointer over %s at %d,%d" % (name, px, py))
            seen[name] = (pic, ink)
            again, _ = status_under_pointer(b, *BEISPIEL_EMPTY[len(seen) % 2], "no object")
            if ink_columns(b.last, STATUS):
                b.save(b.last, "status-empty")
                raise Failure("the status line still shows text with the pointer over no object (after %s)" % name)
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
    ("Nein") or the left one ("Ja").  The number of windows answered."""
    answered = 0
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
        b.wait_change(last, "the message window to go after the click", timeout=10)
    return answered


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
        # The question where to install, its field holding c:\qvl3: Enter.
        b.wait_for("setup's question where to install", lambda s: active_title(s))
        b.wait_still("the question to be drawn")
        b.key("Return")
        answered = answer_dialogs(b, setup)
        if setup.wait(10) != 0:
            raise Failure("setup ended with status %d:\n%s" % (setup.returncode, b.log_text(setup)))
        print("e2e: setup ended after %d message windows" % answered)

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
        kalto.watched = False
        b.stop(kalto)
        if kalto.returncode != 0:
            raise Failure("the installed kalto3 ended with status %d on SIGTERM" % kalto.returncode)


WORKFLOWS = {
    "W1": w1_start,
    "W2": w2_read_and_views,
    "W7": w7_setup_installs,
}

if __name__ == "__main__":
    bench.main(WORKFLOWS)
