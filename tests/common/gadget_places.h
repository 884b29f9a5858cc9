// Test helper: a Tovak window as the user meets it on the desktop. Each
// gadget lies inside the window's inner area (nothing under the title bar or
// the borders); sliders and entry fields have their native control there,
// shown and on top at their middle; list views take clicks; buttons,
// toggles and choices are drawn (more than one colour) and on top.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/list.h"
#include "platform/testing.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

namespace gadget_places {

inline bool has_native(const TwinGadget* g)
{
    switch (g->type) {
    case TGAD_HSLIDER:
    case TGAD_VSLIDER:
    case TGAD_STRING:
    case TGAD_INT:
    case TGAD_FLOAT: return true;
    default: return false;
    }
}

// The slider of a list view shows only while the list needs it.
inline bool list_slider(const TwinWindow* w, const TwinGadget* g)
{
    for (ListNode* n = w->data->gadgets; n; n = n->next) {
        auto* o = reinterpret_cast<TgadListView*>(n->data);
        if (o->head.type == TGAD_LIST_VIEW && o->slider_id == g->id)
            return true;
    }
    return false;
}

// `desktop` is a snapshot of the whole desktop (plat_test_snapshot).
inline void check_window(TwinWindow* w, const std::vector<BYTE>& desktop, int dw, int dh)
{
    HWND hwnd = w->data->hwnd;
    ASSERT_TRUE(hwnd);
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    for (ListNode* n = w->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        SCOPED_TRACE(std::string(w->title) + ": gadget " + std::to_string(g->id) + " " + (g->label ? g->label : ""));
        // The gadget on the desktop, and the inner area there.
        const int x0 = w->x + g->x, y0 = w->y + g->y, x1 = x0 + g->w, y1 = y0 + g->h;
        EXPECT_GE(x0, origin.x);
        EXPECT_GE(y0, origin.y);
        EXPECT_LE(x1, origin.x + client.right);
        EXPECT_LE(y1, origin.y + client.bottom);
        const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        if (has_native(g)) {
            if (list_slider(w, g) && !(g->native && IsWindowVisible(g->native)))
                continue;
            ASSERT_TRUE(g->native) << "no control";
            EXPECT_TRUE(IsWindowVisible(g->native));
            RECT r{};
            GetWindowRect(g->native, &r);
            EXPECT_EQ(r.left, x0);
            EXPECT_EQ(r.top, y0);
            EXPECT_EQ(plat_test_window_at(cx, cy), g->native) << "not on top at its middle";
        } else if (g->type == TGAD_LIST_VIEW) {
            EXPECT_TRUE(list_find(reinterpret_cast<intptr_t>(g), w->data->list_views)) << "takes no clicks";
        } else {
            EXPECT_EQ(plat_test_window_at(cx, cy), hwnd) << "not on top at its middle";
            // Drawn: the frame stands out from the fill.
            std::set<BYTE> colours;
            for (int y = std::max(y0, 0); y < std::min(y1, dh); y++)
                for (int x = std::max(x0, 0); x < std::min(x1, dw); x++)
                    colours.insert(desktop[size_t(y) * size_t(dw) + size_t(x)]);
            EXPECT_GT(colours.size(), 1u) << "not drawn";
        }
    }
}

// The same with a fresh snapshot of the desktop.
inline void check_window(TwinWindow* w)
{
    std::vector<BYTE> desktop;
    int dw = 0, dh = 0;
    plat_test_snapshot(nullptr, desktop, &dw, &dh);
    check_window(w, desktop, dw, dh);
}

}  // namespace gadget_places
