// The render-parameter window: resolution from the configured list, shadows,
// ray depth, antialiasing and, for the single picture, the picture type and
// the file the picture is saved under.
#include "modeler/render/rpar_win.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "animation/anim_job.h"
#include "modeler/render/rlink.h"
#include "base/list.h"
#include "pictures/picture.h"
#include "modeler/state/app_state.h"
#include "modeler/state/cfg.h"
#include "modeler/views/dm.h"
#include "modeler/views/view.h"
#include "tovak/tdraw.h"
#include "tovak/tgad.h"
#include "tovak/twin_window.h"

namespace {

// Builds the render-parameter windows and carries values between their gadgets and a RenderParams
// record. Each window has one zeroed RparWindow; its address is the user value of the window's
// gadgets and its entry in this list, so callbacks reach it directly while functions given a
// TwinWindow look it up. Input flows from a callback straight into the attached record, and
// rpar_fill_window goes the other way. A window is opened first and filled next, since the
// callbacks do nothing until a record is attached, and rpar_close_window ends its data.
ListNode* windows = nullptr;  // RparWindow records

// The index is the value stored in the record's antialias, so the five entries must agree with the
// count given to the gadget and with the 0 to 4 clamp in rpar_fill_window.
const char* const AA_MODES[5] = {"aus", "Modus1", "Modus2", "Modus3", "Modus4"};
constexpr int kMaxDepth = 20;  // the end of the "Ray-Tiefe" slider

RparWindow* data_of(intptr_t user) { return reinterpret_cast<RparWindow*>(user); }

// The target must hold AJOB_NAME_LEN bytes. Longer text is cut to AJOB_NAME_LEN - 1 characters,
// and the result is terminated in either case.
void copy_name(char* to, const char* from)
{
    size_t n = strnlen(from, AJOB_NAME_LEN - 1);
    memcpy(to, from, n);
    to[n] = '\0';
}

// The choice is an index into the configured resolutions; when the lookup fails, the record keeps
// its size.
void resolution_chosen(intptr_t user, int choice)
{
    RparWindow* d = data_of(user);
    int w = 0, h = 0;
    if (!d->record || !cfg_get_resolution(choice, &w, &h))
        return;
    d->record->width = w;
    d->record->height = h;
    // Flag 16 marks the single picture's record, whose size the camera views must follow at once.
    // Any other record passes its shape on to its job, and only while settings[4] is set.
    if (d->record->flags & 16) {
        rpar_update_camera_picture();
        dm_redraw();
    } else if (d->job && d->job->settings[4]) {
        d->job->display_ratio = static_cast<float>(w) / static_cast<float>(h) / rpar_display_correction;
    }
}

void shadows_on(intptr_t user)
{
    if (data_of(user)->record)
        data_of(user)->record->shadows = 1;
}
void shadows_off(intptr_t user)
{
    if (data_of(user)->record)
        data_of(user)->record->shadows = 0;
}

// The slider takes this as both of its callbacks. The record is written first and the number field
// then shows the stored depth.
void depth_slid(intptr_t user, float value)
{
    RparWindow* d = data_of(user);
    if (!d->record)
        return;
    // The slider does not go below 0, so adding a half before the cut rounds to the nearest depth:
    // 7.6 becomes 8 and 7.4 becomes 7.
    d->record->ray_depth = static_cast<int>(value + 0.5f);
    tgad_set_int(d->depth_id, d->record->ray_depth, 0);
}

// A typed depth is kept within the slider's range, 0 to 20, and the field
// shows the depth taken.
void depth_entered(intptr_t user, int32_t value)
{
    RparWindow* d = data_of(user);
    if (!d->record)
        return;
    // A typed 35 is stored as 20 and a typed -3 as 0.
    const int32_t depth = std::clamp(value, 0, kMaxDepth);
    d->record->ray_depth = depth;
    tgad_set_slider(d->slider_id, static_cast<float>(depth), 0);
    // The field already shows what was typed, so it is rewritten only when the clamp changed the
    // value.
    if (depth != value)
        tgad_set_int(d->depth_id, depth, 0);
}

void antialias_chosen(intptr_t user, int choice)
{
    if (data_of(user)->record)
        data_of(user)->record->antialias = choice;
}

// The choice is a row of this window's own type list and is translated to the picture type stored
// there; a row outside the list changes nothing.
void type_chosen(intptr_t user, int choice)
{
    RparWindow* d = data_of(user);
    if (d->record && choice >= 0 && choice < d->type_count)
        d->record->picture_type = d->types[choice];
}

void file_button(intptr_t user)
{
    RparWindow* d = data_of(user);
    if (!d->record)
        return;
    char full[APP_MSG], file[APP_PATH] = "";
    if (!app_file_requester("Wo RGB-Bild speichern", full, cfg.bild_pfad, file))
        return;
    // The requester's path can be longer than the record's name, so the field is set from the
    // stored copy and shows exactly what was kept.
    copy_name(d->record->save_name, full);
    tgad_set_string(d->name_id, d->record->save_name, 0);
}

// Flag 8 in the record holds the state of the toggle. With no name yet, the file requester opens
// right away, so switching this on can also fill the name.
void save_on(intptr_t user)
{
    RparWindow* d = data_of(user);
    if (!d->record)
        return;
    d->record->flags |= 8;
    if (!d->record->save_name[0])
        file_button(user);
}
void save_off(intptr_t user)
{
    if (data_of(user)->record)
        data_of(user)->record->flags &= ~8u;
}

void name_entered(intptr_t user, const char* text)
{
    if (data_of(user)->record)
        copy_name(data_of(user)->record->save_name, text);
}

// Closing by the user only takes the window off the screen.
void closed(TwinWindow* win) { twin_close_window(win); }

// The text width plus a third as margin, so 30 pixels give 40. The gadget height uses the same
// factor.
int scaled_width(TwinWindow* m, const char* text)
{
    int w = 0, h = 0;
    tdraw_text_size(m, text, &w, &h);
    return w * 4 / 3;
}

}  // namespace

// Gives null for a window that is not in the list; the functions below rely on that to ignore such
// windows.
RparWindow* rpar_window_data(TwinWindow* win)
{
    for (ListNode* n = windows; n; n = n->next)
        if (data_of(n->data)->window == win)
            return data_of(n->data);
    return nullptr;
}

// Measures the texts first, derives the column widths and window size from them, and then places
// the gadgets row by row. The caller owns the result and ends it with rpar_close_window.
TwinWindow* rpar_open_window(const char* title, int options)
{
    // The zeroed memory matters: record and job start as none, and without option 2 the type count
    // stays 0, which skips the loops over the types.
    auto* d = static_cast<RparWindow*>(calloc(1, sizeof(RparWindow)));
    if (!d)
        return nullptr;
    d->options = options;
    TwinWindow* m = app.main_window;
    int th = 0, tw = 0;
    tdraw_text_size(m, "Xg", &tw, &th);
    const int gh = th * 4 / 3, gap = 5;
    const int left = twin_border(m, 2) + gap, top = twin_border(m, 0) + gap;

    // The resolution texts, the labels and the widest choice.
    const int res_count = std::max(1, cfg_resolution_count());
    std::vector<std::string> res_texts;
    for (int i = 0; i < cfg_resolution_count(); i++) {
        int w = 0, h = 0;
        cfg_get_resolution(i, &w, &h);
        char t[32];
        snprintf(t, sizeof t, "%4d x %4d", w, h);
        res_texts.emplace_back(t);
    }
    // The gadget is given at least one item, so an empty configuration gets a blank entry to match
    // res_count.
    if (res_texts.empty())
        res_texts.emplace_back("");
    // These pointers lead into the strings of res_texts, so they are taken only after that list is
    // complete; adding another text could move the strings.
    std::vector<const char*> res_items;
    for (const std::string& t : res_texts)
        res_items.push_back(t.c_str());
    if (options & 2)
        d->type_count = img_list_types(d->types, 10);
    const char* type_items[10] = {};
    for (int i = 0; i < d->type_count; i++)
        type_items[i] = img_type_name(d->types[i]);

    // All seven labels are measured even without option 2, so the gadget column starts at the same
    // place in both kinds of window.
    int label_w = 0;
    for (const char* l : {"Aufloesung", "Schatten", "Ray-Tiefe", "Antialias", "Bild-Typ", "RGB-Sichern", "RGB-Datei"})
        label_w = std::max(label_w, scaled_width(m, l));
    int gadget_w = scaled_width(m, "Modus4");
    for (const std::string& t : res_texts)
        gadget_w = std::max(gadget_w, scaled_width(m, t.c_str()));
    for (int i = 0; i < d->type_count; i++)
        gadget_w = std::max(gadget_w, scaled_width(m, type_items[i]));
    const int field_w = scaled_width(m, "000");
    // The slider's thumb gets a pixel for each of its 101 positions beside the
    // two arrow boxes and the thumb (each as long as the slider is high), so
    // that a drag can stop at every depth from 0 to 20.
    const int slider_w = std::max(gadget_w - field_w - gap, 3 * gh + 100);
    // The slider's minimum can exceed the widest choice, so the width is worked out again. With gh
    // 20 the slider is at least 160 wide, and with a field of 40 and the gap of 5 the rows become
    // 205.
    gadget_w = slider_w + gap + field_w;
    const int x = left + label_w + gap;
    // Resolution, shadows, ray depth and antialias take four rows; option 2 adds the type, the
    // save toggle and the file name.
    const int rows = (options & 2) ? 7 : 4;
    const int w = x + gadget_w + gap + twin_border(m, 3);
    const int h = top + rows * (gh + gap) + twin_border(m, 1);

    // It opens over the main window, clear of the button bar.
    const int wx = m ? m->x : 0, wy = m ? m->y : 0;
    TwinWindow* win = twin_new_window(app.screen, wx, wy, w, h, title, closed, nullptr, TWIN_MOVABLE);
    if (!win) {
        free(d);
        return nullptr;
    }
    d->window = win;
    auto user = reinterpret_cast<intptr_t>(d);
    int y = top;
    auto row = [&] { y += gh + gap; };
    d->res_id = tgad_cycle(win, x, y, gadget_w, gh, "Aufloesung", TGAD_LABEL_LEFT, res_count, user, res_items.data(),
                           resolution_chosen);
    row();
    d->shadow_id = tgad_toggle(win, x, y, gh, gh, "Schatten", TGAD_LABEL_LEFT, nullptr, user, shadows_on, shadows_off);
    row();
    d->slider_id = tgad_hslider(win, x, y, slider_w, gh, "Ray-Tiefe", TGAD_LABEL_LEFT, 0.0f, float(kMaxDepth), user,
                                nullptr, depth_slid, depth_slid);
    d->depth_id = tgad_int_field(win, x + slider_w + gap, y, field_w, gh, nullptr, 0, user, depth_entered);
    row();
    d->aa_id = tgad_cycle(win, x, y, gadget_w, gh, "Antialias", TGAD_LABEL_LEFT, 5, user, AA_MODES, antialias_chosen);
    row();
    // The ids are checked together after the calls, a zero id meaning that a gadget was not made.
    bool ok = d->res_id && d->shadow_id && d->slider_id && d->depth_id && d->aa_id;
    if (ok && (options & 2)) {
        d->type_id = tgad_cycle(win, x, y, gadget_w, gh, "Bild-Typ", TGAD_LABEL_LEFT, d->type_count, user, type_items,
                                type_chosen);
        row();
        d->save_id = tgad_toggle(win, x, y, gh, gh, "RGB-Sichern", TGAD_LABEL_LEFT, nullptr, user, save_on, save_off);
        row();
        // The button stands in the label column, on the same row as the name field, and takes the
        // place of that field's label.
        const int button_w = scaled_width(m, "RGB-Datei");
        d->file_id =
            tgad_button(win, left, y, button_w, gh, "RGB-Datei", TGAD_LABEL_CENTRED, nullptr, user, file_button);
        d->name_id = tgad_string_field(win, x, y, gadget_w, gh, nullptr, 0, 100, user, name_entered);
        ok = d->type_id && d->save_id && d->file_id && d->name_id;
    }
    // The data enters the list last, so a lookup finds only complete windows. On failure the
    // window goes before the data its gadgets refer to.
    if (!ok || !list_append(&windows, user)) {
        twin_dispose_window(win);
        free(d);
        return nullptr;
    }
    return win;
}

// Does nothing without a single picture or with a size that is not positive, which also keeps the
// division below from a zero height.
void rpar_update_camera_picture(void)
{
    if (!rpar_single || rpar_single->width <= 0 || rpar_single->height <= 0)
        return;
    rpar_picture_aspect = static_cast<float>(rpar_single->width) / static_cast<float>(rpar_single->height);
    // A correction of 0 counts as 1. For 800 x 400 the picture aspect is 2.0, and a correction of
    // 1.25 gives the views 1.6.
    float correction = rpar_display_correction != 0.0f ? rpar_display_correction : 1.0f;
    view_set_camera_picture(rpar_single->width, rpar_single->height, rpar_picture_aspect / correction);
}

// The record is only referred to, not copied, so it must outlive its use by the window's
// callbacks.
void rpar_fill_window(TwinWindow* win, RenderParams* record, int single)
{
    RparWindow* d = rpar_window_data(win);
    if (!d || !record)
        return;
    d->record = record;
    if (single)
        record->flags |= 16;
    if (record == rpar_single)
        rpar_update_camera_picture();
    // A size that is not in the configured list shows the first entry, while the record keeps its
    // own size until the user chooses one.
    int choice = 0;
    for (int i = 0; i < cfg_resolution_count(); i++) {
        int w = 0, h = 0;
        cfg_get_resolution(i, &w, &h);
        if (w == record->width && h == record->height) {
            choice = i;
            break;
        }
    }
    tgad_set_cycle_quiet(d->res_id, choice, 0);
    if (record->shadows)
        tgad_toggle_on(d->shadow_id, 0);
    else
        tgad_toggle_off(d->shadow_id, 0);
    tgad_set_int(d->depth_id, record->ray_depth, 0);
    tgad_set_slider(d->slider_id, static_cast<float>(record->ray_depth), 0);
    // Only the shown choice is clamped; the record's value is not changed here.
    tgad_set_cycle_quiet(d->aa_id, std::clamp(record->antialias, 0, 4), 0);
    if (d->options & 2) {
        // When no listed type matches the record, the type gadget stays as it was.
        for (int i = 0; i < d->type_count; i++)
            if (d->types[i] == record->picture_type)
                tgad_set_cycle_quiet(d->type_id, i, 0);
        if (record->flags & 8)
            tgad_toggle_on(d->save_id, 0);
        else
            tgad_toggle_off(d->save_id, 0);
        tgad_set_string(d->name_id, record->save_name, 0);
    }
}

// A null job detaches the window from its job; resolution_chosen then sets no display ratio.
void rpar_set_job(TwinWindow* win, AnimJob* job)
{
    if (RparWindow* d = rpar_window_data(win))
        d->job = job;
}

// The data leaves the list before the window is disposed of, so no lookup can find it half gone.
// The record and the job are not freed.
void rpar_close_window(TwinWindow* win)
{
    RparWindow* d = rpar_window_data(win);
    if (!d)
        return;
    list_remove(&windows, reinterpret_cast<intptr_t>(d));
    twin_close_window(win);
    twin_dispose_window(win);
    free(d);
}

// Returns 0 for an unknown window; otherwise the attached record, which may be none, decides the
// result.
int rpar_get_render_values(TwinWindow* win, int* width, int* height, int* shadows, int* depth, int* antialias,
                           char* type_name, char* picture_name)
{
    RparWindow* d = rpar_window_data(win);
    return d ? rpar_render_values(d->record, width, height, shadows, depth, antialias, type_name, picture_name) : 0;
}

// Accepts null, so the result of rpar_window_data can be passed on unchecked. The gadgets of
// option 2 are not touched.
void rpar_disable_gadgets(RparWindow* d)
{
    if (!d)
        return;
    for (int id : {d->res_id, d->shadow_id, d->aa_id, d->depth_id, d->slider_id})
        tgad_disable(id);
}

void rpar_enable_gadgets(RparWindow* d)
{
    if (!d)
        return;
    for (int id : {d->res_id, d->shadow_id, d->aa_id, d->depth_id, d->slider_id})
        tgad_enable(id);
}

// rpar_enable_gadgets enables the resolution as well, so a caller that wants it locked must call
// this afterwards.
void rpar_enable_resolution(RparWindow* d, int on)
{
    if (!d)
        return;
    if (on)
        tgad_enable(d->res_id);
    else
        tgad_disable(d->res_id);
}
