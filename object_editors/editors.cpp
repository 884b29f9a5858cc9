// Registration of the editors: the classes' editor words and the window
// library's calls for the object model.
#include "object_editors/editors.h"

#include "objects/classes/bezier.h"
#include "objects/system/classes.h"
#include "object_editors/bezier_panel.h"
#include "object_editors/bezier_window.h"
#include "object_editors/drei_window.h"
#include "object_editors/kamera_window.h"
#include "object_editors/licht_window.h"
#include "object_editors/mat_window.h"
#include "object_editors/obj_window.h"
#include "object_editors/pol_gen_panel.h"
#include "object_editors/textur_mat_window.h"
#include "object_editors/textur_obj_window.h"
#include "objects/system/qvl_objekt.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/system/tool_regs.h"
#include "pictures/cmap_pictures.h"
#include "pictures/picture.h"
#include "tovak/tdraw.h"
#include "tovak/treq.h"
#include "tovak/twin_init.h"
#include "tovak/twin_loop.h"

namespace {

// The words the editors fill.
const int editor_words[] = {SLOT_obj_build_requester, SLOT_obj_prop_begin, SLOT_obj_prop_end};
// Derived from the list above, so a new editor word also widens the Installer's snapshot and its
// loop.
constexpr int EDITOR_WORDS = sizeof editor_words / sizeof editor_words[0];

// One override: the class, the word in its descriptor, and the function that goes there.
struct EditorWord {
    int class_id;
    int word;
    ObjSlot fn;
};

// A class missing here is not left without an editor; it can still receive its parent's function
// in Installer::install. The order of the rows has no influence, since they are looked up by class
// and word.
const EditorWord class_editors[] = {
    {CLS_QVL_OBJEKT, SLOT_obj_build_requester, OBJ_SLOT_FN(obj_build_requester, qvl_build_requester)},
    {CLS_DREI_OBJEKT, SLOT_obj_build_requester, OBJ_SLOT_FN(obj_build_requester, drei::build_requester)},
    {CLS_BEZIER, SLOT_obj_build_requester, OBJ_SLOT_FN(obj_build_requester, bez_build_requester)},
    {CLS_GRUND_MAT, SLOT_obj_build_requester, OBJ_SLOT_FN(obj_build_requester, mat_build_requester)},
    {CLS_OBERFL_MAT, SLOT_obj_build_requester, OBJ_SLOT_FN(obj_build_requester, surf_build_requester)},
    {CLS_NEBEL, SLOT_obj_build_requester, OBJ_SLOT_FN(obj_build_requester, nebel_build_requester)},
    {CLS_KAMERA, SLOT_obj_build_requester, OBJ_SLOT_FN(obj_build_requester, kam_build_requester)},
    {CLS_LICHT, SLOT_obj_prop_begin, OBJ_SLOT_FN(obj_prop_begin, licht_prop_begin)},
    {CLS_LICHT, SLOT_obj_prop_end, OBJ_SLOT_FN(obj_prop_end, licht_prop_end)},
    {CLS_LICHT, SLOT_obj_build_requester, OBJ_SLOT_FN(obj_build_requester, licht_build_requester)},
    {CLS_TEXTUR_MAT, SLOT_obj_build_requester, OBJ_SLOT_FN(obj_build_requester, txm_build_requester)},
    {CLS_TEXTUR_OBJ, SLOT_obj_build_requester, OBJ_SLOT_FN(obj_build_requester, txo_build_requester)},
};

// Null means the class has no editor of its own for this word, and the caller then considers
// inheritance.
ObjSlot own_editor(int class_id, int word)
{
    for (const EditorWord& e : class_editors)
        if (e.class_id == class_id && e.word == word)
            return e.fn;
    return nullptr;
}

// The class whose descriptor a class was copied from, or 0.
int parent_class(int id)
{
    // Entry 0 of a descriptor holds the parent pointer, while the editor words are function
    // entries of the same array.
    const ObjectClass* from = ClassTable[id][0].parent;
    if (!from)
        return 0;
    // The parent is stored as a descriptor address, so its class id has to be searched for. Ids
    // start at 1 here, which leaves 0 free to mean no parent.
    for (int p = 1; p < CLS_COUNT; p++)
        if (p != id && ClassTable[p] == from)
            return p;
    return 0;
}

// Holds the editor words as they were before any change, plus a mark for each class already
// handled. The snapshot is needed because a parent's word has been replaced by the time its
// children are compared with it.
struct Installer {
    ObjSlot before[CLS_COUNT][EDITOR_WORDS] = {};
    bool done[CLS_COUNT] = {};

    // Parents first: a class that held its parent's word takes the parent's
    // new one, as if it had been copied after the editors were there.
    void install(int id, int depth = 0)
    {
        if (done[id] || !ClassTable[id] || depth >= CLS_COUNT)
            return;
        // Marked before going up to the parent, so a loop in the parent chain ends instead of
        // recursing on.
        done[id] = true;
        int p = parent_class(id);
        if (p)
            install(p, depth + 1);
        ObjectClass* d = ClassTable[id];
        for (int k = 0; k < EDITOR_WORDS; k++) {
            int w = editor_words[k];
            // Three cases. A class with its own editor gets it. A class whose old word equalled
            // its parent's takes the parent's new one: if both held A and the parent now holds B,
            // the class gets B too. A class that had set a different word keeps it.
            if (ObjSlot own = own_editor(id, w))
                d[w].fn = own;
            else if (p && before[id][k] == before[p][k])
                d[w].fn = ClassTable[p][w].fn;
        }
    }
};

void install_class_editors(void)
{
    Installer in;
    // The snapshot of all classes must be complete before the first install, which already
    // overwrites words.
    for (int id = 1; id < CLS_COUNT; id++)
        if (ClassTable[id])
            for (int k = 0; k < EDITOR_WORDS; k++)
                in.before[id][k] = ClassTable[id][editor_words[k]].fn;
    for (int id = 1; id < CLS_COUNT; id++)
        in.install(id);
}

// Fits tdraw_pixels to the shorter service signature by fixing its last two arguments to null and
// 0.
void pixels_in_colour(TwinWindow* win, int n, const int32_t* x, const int32_t* y)
{
    tdraw_pixels(win, n, x, y, nullptr, 0);
}

void notice(const char* text) { treq_message(shell_settings.main_window, text); }

void wait_cursor(int on)
{
    if (on)
        twin_busy_on();
    else
        twin_busy_off();
}

// The initialisers name their members, which C++ requires in the order of declaration, so a new
// service goes in at its place in the struct.
const TovakServices window_calls = {
    .twin_poll_interrupt = twin_poll_interrupt,
    .twin_push_poll_hook = twin_push_poll_hook,
    .twin_pop_poll_hook = twin_pop_poll_hook,
    .tdraw_get_color = tdraw_get_color,
    .tdraw_set_color = tdraw_set_color,
    .tdraw_white_color = tdraw_white_color,
    .tdraw_line = tdraw_line,
    .tdraw_polyline = tdraw_polyline,
    .tdraw_fill_rect = tdraw_fill_rect,
    .tdraw_text = tdraw_text,
    .tdraw_pixels = pixels_in_colour,
    .tdraw_mark_point = tdraw_mark_point,
    .tdraw_mark_listed_points = tdraw_mark_listed_points,
    .tdraw_get_line_style = tdraw_get_line_style,
    .tdraw_set_line_style = tdraw_set_line_style,
    .tdraw_line_dashed = tdraw_line_dashed,
    .tdraw_line_solid = tdraw_line_solid,
    .tdraw_get_clip = tdraw_get_clip,
    .tdraw_set_clip = tdraw_set_clip,
    .obj_window_close = obj_window_close,
    .obj_window_refresh = obj_window_refresh,
    .drei_window_groups_changed = drei::window_groups_changed,
    .mat_window_show_changed = mat_window_show_changed,
    .surf_window_update = surf_window_update,
    .surf_window_draw_curve = surf_window_draw_curve,
    .txm_editor_angle_changed = txm_editor_angle_changed,
    .txm_table_refresh = txm_table_refresh,
    .notice = notice,
    .wait_cursor = wait_cursor,
};

}  // namespace

// The class table must be filled before this call, since empty entries are skipped. The service
// table is then replaced as a whole, so an entry set earlier in tovak_svc does not survive.
int obj_editors_register(void)
{
    install_class_editors();
    tovak_svc = window_calls;
    bez_notice = bez_show_notice;
    txm_picture_probe = {img_cmap_open_read, img_cmap_close_read, img_open_read, img_close_read, img_error_text};
    // The slots get their defaults before the delete hook that reads them is added.
    bez_panels_reset();
    mgr_add_delete_hook(bez_panel_delete_hook);
    mgr_add_delete_hook(pol_preview_deleted);
    return 1;
}
