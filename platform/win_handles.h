// The opaque handle types of the Windows interfaces, on their own, so that a
// header which only carries handles (in a record or a parameter) need not
// see any Win32 declaration. Handles are never dereferenced outside the layer.
#pragma once

struct PlatWindowHandle;
struct PlatInstanceHandle;
struct PlatMenuHandle;
struct PlatGdiObject;
struct PlatDeviceContext;
struct PlatCursor;
struct PlatFindHandle;
using HWND = PlatWindowHandle*;
using HINSTANCE = PlatInstanceHandle*;
using HMODULE = HINSTANCE;
using HMENU = PlatMenuHandle*;
using HGDIOBJ = PlatGdiObject*;
using HPEN = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HFONT = HGDIOBJ;
using HPALETTE = HGDIOBJ;
using HRGN = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HDC = PlatDeviceContext*;
using HCURSOR = PlatCursor*;
using HICON = PlatCursor*;
using HANDLE = void*;
