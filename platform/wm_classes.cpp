// Window classes and window words.
#include <strings.h>

#include "platform/ctl_state.h"

namespace {

WindowClass* find_class(LPCSTR name)
{
    if (!name)
        return nullptr;
    for (auto& c : wm_desktop().classes)
        if (strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    return nullptr;
}

}  // namespace

// Registered classes first, then the controls the layer brings along.
const WindowClass* wm_find_class(LPCSTR name)
{
    const WindowClass* c = find_class(name);
    return c ? c : ctl_system_class(name);
}

// Register a class under a name not yet taken (names ignore case).
ATOM RegisterClassA(const WNDCLASSA* wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || wc->cbWndExtra < 0 || find_class(wc->lpszClassName))
        return 0;
    WindowClass c;
    c.name = wc->lpszClassName;
    c.style = wc->style;
    c.proc = wc->lpfnWndProc;
    c.wnd_extra = wc->cbWndExtra;
    c.instance = wc->hInstance;
    c.icon = wc->hIcon;
    c.cursor = wc->hCursor;
    c.background = wc->hbrBackground;
    auto& classes = wm_desktop().classes;
    classes.push_back(c);
    return static_cast<ATOM>(0xC000 + classes.size());
}

// Window words. The class's extra bytes are counted in pointer-sized slots:
// offset k names slot k / sizeof(LONG_PTR); any offset below the extra byte
// count (rounded up to whole slots) is valid.
namespace {

LONG_PTR* word_slot(WindowRecord* w, int index)
{
    if (index < 0 || index >= w->extra_bytes)
        return nullptr;
    size_t slot = static_cast<size_t>(index) / sizeof(LONG_PTR);
    if (slot >= w->words.size())
        return nullptr;
    return &w->words[slot];
}

}  // namespace

LONG_PTR GetWindowLongA(HWND hwnd, int index)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w) {
        SetLastError(1400);  // invalid window handle
        return 0;
    }
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(w->ex_style);
    case GWL_USERDATA: return w->user_data;
    default: break;
    }
    LONG_PTR* slot = word_slot(w, index);
    return slot ? *slot : 0;
}

LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value)
{
    WindowRecord* w = wm_find(hwnd);
    if (!w) {
        SetLastError(1400);
        return 0;
    }
    LONG_PTR old = 0;
    switch (index) {
    case GWL_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(w->proc);
        if (value)
            w->proc = reinterpret_cast<WNDPROC>(value);
        return old;
    case GWL_ID:
        old = w->id;
        w->id = value;
        return old;
    case GWL_STYLE:
        old = static_cast<LONG_PTR>(w->style);
        w->style = static_cast<DWORD>(value);
        return old;
    case GWL_EXSTYLE:
        old = static_cast<LONG_PTR>(w->ex_style);
        w->ex_style = static_cast<DWORD>(value);
        return old;
    case GWL_USERDATA:
        old = w->user_data;
        w->user_data = value;
        return old;
    default: break;
    }
    LONG_PTR* slot = word_slot(w, index);
    if (!slot)
        return 0;
    old = *slot;
    *slot = value;
    return old;
}
