#!/usr/bin/env python3
"""The workflows of the end-to-end bench, one per CTest test:

    workflows.py W1 --modeler ... --kalto3 ... --setup ... --home ... --disk ... --artefacts ...

Each one starts the built programs on an X display in fresh folders, drives
them by X input events only and judges by the screen and the files they
write.  See README.md, "End-to-end bench"."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bench  # noqa: E402
from bench import Bench, Failure  # noqa: E402
from modeler_ui import MENUS, MENU_ROW, STATUS, BLACK, Modeler, menu_titles, text_bands  # noqa: E402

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


WORKFLOWS = {
    "W1": w1_start,
}

if __name__ == "__main__":
    bench.main(WORKFLOWS)
