// The camera's object window: the "KAM" group below the geometric object's
// groups.
#include "object_editors/kamera_window.h"

#include "object_editors/obj_window.h"
#include "objects/classes/kamera.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/services.h"
#include "tovak/tdraw.h"
#include "tovak/twin_window.h"

int kam_build_requester(QVL_OBJEKT* o, TwinWindow* win, int* w, int* h)
{
    obj_call_parent(CLS_GEO_OBJEKT);
    if (!obj_build_requester(o, win, w, h))
        return 0;
    int width = kam_group_width(*w);
    // Room for the "Focus" toggle and the "Tiefen-Unschaerfe" field; focus is
    // set through the class words, the properties and the scene file.
    if (!obj_add_gadget_group(o, "KAM", nullptr, 0, width, *h + 5, nullptr, nullptr))
        return 0;
    *w = width;
    *h += 5;
    return 1;
}

int kam_group_width(int parent_width)
{
    TwinWindow* main = shell_settings.main_window;
    int fw = 0, fh = 0, tw = 0, th = 0;
    tdraw_text_size(main, "Focus", &fw, &fh);
    tdraw_text_size(main, "Tiefen-Unschaerfe", &tw, &th);
    int top = twin_border(main, 0);
    int width = fw * 4 / 3 + top + 5 + tw * 6 / 5 + 5;
    return width > parent_width ? width : parent_width;
}
