// Parameter windows: rows of labelled fields bound to the caller's
// variables, laid out from a row table, with the button "Erzeuge" below.
// Every change is written into its variable at once and reported.
#include <cstdlib>
#include <cstring>
#include <string>

#include "tovak/tdraw.h"
#include "tovak/treq_panel_table.h"
#include "tovak/treq_panels.h"
#include "tovak/twin_text.h"

namespace {

// Lays out labelled input fields from a table of numbers and writes each edit straight into the
// caller's variable. widest_first_label first walks the whole table to validate it and to size the
// label column; treq_param_window then reads it again in the same order, making one record and one
// gadget or value field per entry. The record's address is the user word, so the on_ functions get
// from an edit to the variable, store the value and then report it through changed. The variables
// must stay valid as long as the panel exists, since the records hold pointers to them.
TwinParamWindow* panel_of(TwinWindow* window)
{
    auto* p = static_cast<TwinParamWindow*>(treq_panel_get(window, TREQ_PANEL_PARAM));
    // The magic number is a second check besides the table's kind: it is set once the panel is
    // registered and cleared before the memory is freed.
    return p && p->magic == TREQ_PARAM_MAGIC ? p : nullptr;
}

void changed(const TreqParamField* f)
{
    // The callback gets no arguments, so it has to read the variables; that is why the callers
    // store the new value first.
    if (f->panel->change)
        f->panel->change();
}

TreqParamField* field_of(intptr_t user) { return reinterpret_cast<TreqParamField*>(user); }

// Type 0: at most TREQ_PARAM_TEXT characters reach the caller's buffer.
void on_text(intptr_t user, const char* text)
{
    TreqParamField* f = field_of(user);
    twin_copy_text(static_cast<char*>(f->variable), TREQ_PARAM_TEXT + 1, text ? text : "");
    changed(f);
}

void on_int(intptr_t user, int32_t value)
{
    TreqParamField* f = field_of(user);
    *static_cast<int32_t*>(f->variable) = value;
    changed(f);
}

void on_float(intptr_t user, float value)
{
    TreqParamField* f = field_of(user);
    *static_cast<float*>(f->variable) = value;
    changed(f);
}

void on_cycle(intptr_t user, int choice)
{
    // Here variable is the caller's pointer array, not the number itself; slot 0 points at the
    // choice index.
    TreqParamField* f = field_of(user);
    *static_cast<int32_t*>(static_cast<void**>(f->variable)[0]) = choice;
    changed(f);
}

void on_value(intptr_t user, float value)
{
    TreqParamField* f = field_of(user);
    // Sliders deliver floats for both types. The cast drops the fraction, so 3.7 is stored as 3.
    if (f->type == TREQ_PARAM_INT_VALUE)
        *static_cast<int32_t*>(f->variable) = static_cast<int32_t>(value);
    else
        *static_cast<float*>(f->variable) = value;
    changed(f);
}

void on_button(intptr_t user)
{
    TreqParamField* f = field_of(user);
    ++*static_cast<int32_t*>(f->variable);
    changed(f);
}

void on_create(intptr_t user)
{
    // The user word of this button is the panel itself, not a field record, so field_of must not
    // be used here.
    auto* p = reinterpret_cast<TwinParamWindow*>(user);
    if (p->create)
        p->create(p->create_data);
}

// The close box hides the panel (the core has closed it) and tells the caller.
void closed(TwinWindow* window)
{
    if (TwinParamWindow* p = panel_of(window))
        if (p->close_callback)
            p->close_callback(window);
}

void free_records(TwinParamWindow* p)
{
    for (ListNode* n = p->value_fields; n; n = n->next) {
        // The value field carries this record's address as its data word, so it is unregistered
        // before the record is freed.
        treq_value_field_free(field_of(n->data)->id);
        free(reinterpret_cast<void*>(n->data));
    }
    list_free(p->value_fields);
    // Both heads are set to null because treq_param_window_free runs the caller's callback after
    // this, while the panel can still be looked up.
    p->value_fields = nullptr;
    for (ListNode* n = p->fields; n; n = n->next)
        free(reinterpret_cast<void*>(n->data));
    list_free(p->fields);
    p->fields = nullptr;
}

int label_width(TwinWindow* window, const char* label)
{
    int w = 0, h = 0;
    tdraw_text_size(window, label ? label : "", &w, &h);
    return w;
}

// The row table, read with its bounds checked: per line the count, then
// type, width (and the choice count for type 3) per field.
struct Reader {
    const int32_t* rows;
    int at;
    int32_t next() { return rows[at++]; }
};

// The widest label among the first fields of the lines, or -1 for a table
// that holds an unknown type or a negative count.
int widest_first_label(TwinWindow* window, int lines, const int32_t* rows, const char* const* labels)
{
    Reader r{rows, 0};
    int field = 0, widest = 0;
    for (int line = 0; line < lines; ++line) {
        int count = r.next();
        if (count < 0)
            return -1;
        // field runs on across the lines, because the labels are numbered through the whole table.
        for (int i = 0; i < count; ++i, ++field) {
            int type = r.next();
            int width = r.next();
            if (type < TREQ_PARAM_STRING || type > TREQ_PARAM_BUTTON || width < 0)
                return -1;
            // The choice count is read for cycles alone; reading it for another type would shift
            // all later entries by one.
            if (type == TREQ_PARAM_CYCLE && r.next() < 1)
                return -1;
            if (i == 0 && labels) {
                int w = label_width(window, labels[field]);
                if (w > widest)
                    widest = w;
            }
        }
    }
    return widest;
}

}  // namespace

TwinParamWindow* treq_param_data(TwinWindow* panel) { return panel_of(panel); }

TwinWindow* treq_param_window(TwinWindow* window, const char* title, int lines, const int32_t* rows,
                              void* const* variables, const float* ranges, const char* const* labels,
                              intptr_t create_data, TreqParamWindowFn free_callback, TreqParamWindowFn close_callback,
                              intptr_t, TreqParamChangeFn change, TreqDataFn create)
{
    if (!window || !window->screen || lines < 0 || (lines > 0 && (!rows || !variables)))
        return nullptr;
    TwinScreen* screen = window->screen;
    // Opened out to the full screen size for the layout, since the space needed is known only
    // after the last field; the window is resized at the end.
    TwinWindow* w =
        twin_new_window(screen, 0, 0, screen->width, screen->height, title ? title : "", closed, nullptr, TWIN_MOVABLE);
    if (!w)
        return nullptr;
    auto* p = static_cast<TwinParamWindow*>(calloc(1, sizeof(TwinParamWindow)));
    if (!p || !treq_panel_add(w, TREQ_PANEL_PARAM, p)) {
        free(p);
        twin_dispose_window(w);
        return nullptr;
    }
    p->magic = TREQ_PARAM_MAGIC;
    p->change = change;
    p->window = w;
    p->free_callback = free_callback;
    p->close_callback = close_callback;
    p->create_data = create_data;
    p->create = create;

    int lb = twin_border(w, 2), tb = twin_border(w, 0);
    // Average character width from a 13-character sample: a measured 104 gives 8.
    int cw = label_width(w, "ABCDabcd12345") / 13;
    int first_label = widest_first_label(w, lines, rows, labels);
    bool ok = first_label >= 0;
    // A fresh reader for the second pass. The first pass has already rejected bad types, negative
    // counts and negative widths, so the loop below does not test them again.
    Reader r{rows, 0};
    // field counts every entry, slider just those of types 4 and 5, which alone have a pair in
    // ranges.
    int field = 0, slider = 0;
    int y = tb + 5, right = lb + 20;
    for (int line = 0; ok && line < lines; ++line) {
        int count = r.next();
        int x = lb + 20, line_h = 0;
        for (int i = 0; ok && i < count; ++i, ++field) {
            int type = r.next();
            int chars = r.next();
            int choices = type == TREQ_PARAM_CYCLE ? r.next() : 0;
            const char* label = labels ? labels[field] : nullptr;
            // The first field of each line gets the widest first label, so the gadgets of that
            // column line up; later fields use their own label. The added quarter keeps text and
            // gadget apart: 40 becomes 50.
            int lw = (i == 0 ? first_label : label_width(w, label)) * 5 / 4;
            int th = 0, tw = 0;
            // An empty label is replaced by "W" so that the field still gets the height of a text
            // line.
            tdraw_text_size(w, label && *label ? label : "W", &tw, &th);
            int fh = th * 4 / 3;
            // One character and 10 units are added to the requested width: 10 characters of width
            // 8 give 11 * 8 + 10 = 98.
            int gw = (chars + 1) * cw + 10;  // the gadget's part of the field
            int gx = x + lw;
            void* var = variables[field];
            auto* f = static_cast<TreqParamField*>(calloc(1, sizeof(TreqParamField)));
            bool value_field = type == TREQ_PARAM_INT_VALUE || type == TREQ_PARAM_FLOAT_VALUE;
            // A null variable stops the test before the append, so the record freed here is in no
            // list. After a successful append free_records is responsible for it.
            if (!f || !var ||
                !list_append(value_field ? &p->value_fields : &p->fields, reinterpret_cast<intptr_t>(f))) {
                free(f);
                ok = false;
                break;
            }
            f->variable = var;
            f->type = type;
            f->panel = p;
            auto user = reinterpret_cast<intptr_t>(f);
            int end = gx + gw;
            switch (type) {
            case TREQ_PARAM_STRING: {
                f->id = tgad_string_field(w, gx, y, gw, fh, label, TGAD_LABEL_LEFT, TREQ_PARAM_TEXT, user, on_text);
                const char* text = static_cast<const char*>(var);
                // The caller's buffer may lack a terminator in its first TREQ_PARAM_TEXT bytes;
                // strnlen stops there and the temporary string adds one.
                tgad_set_string(f->id, std::string(text, strnlen(text, TREQ_PARAM_TEXT)).c_str(), 0);
                break;
            }
            case TREQ_PARAM_INT:
                f->id = tgad_int_field(w, gx, y, gw, fh, label, TGAD_LABEL_LEFT, user, on_int);
                tgad_set_int(f->id, *static_cast<int32_t*>(var), 0);
                break;
            case TREQ_PARAM_FLOAT:
                f->id = tgad_float_field(w, gx, y, gw, fh, label, TGAD_LABEL_LEFT, user, on_float);
                tgad_set_float(f->id, *static_cast<float*>(var), 0);
                break;
            case TREQ_PARAM_CYCLE: {
                auto* record = static_cast<void* const*>(var);
                // The choice texts follow directly after the index pointer in the same array.
                auto* texts = reinterpret_cast<const char* const*>(record + 1);
                f->id = tgad_cycle(w, gx, y, gw, fh, label, TGAD_LABEL_LEFT, choices, user, texts, on_cycle);
                if (record[0])
                    tgad_set_cycle_quiet(f->id, *static_cast<int32_t*>(record[0]), 0);
                else
                    f->id = 0;  // no index to bind to
                break;
            }
            case TREQ_PARAM_INT_VALUE:
            case TREQ_PARAM_FLOAT_VALUE: {
                // Slider 1 takes ranges[2] and ranges[3]; without a table each slider runs from 0
                // to 100.
                float lo = ranges ? ranges[2 * slider] : 0.0f, hi = ranges ? ranges[2 * slider + 1] : 100.0f;
                ++slider;
                bool integer = type == TREQ_PARAM_INT_VALUE;
                float value = integer ? static_cast<float>(*static_cast<int32_t*>(var)) : *static_cast<float*>(var);
                int ow = 0, oh = 0;
                f->id = treq_value_field(w, gx, y, gw, 3 * gw, &ow, &oh, lo, hi, value, user, label, integer ? 1 : 0,
                                         on_value);
                // A value field also contains its slider, so its reported width replaces gx + gw
                // and its height may raise the line.
                end = gx + ow;
                if (oh > fh)
                    fh = oh;
                break;
            }
            default:  // TREQ_PARAM_BUTTON: laid out as every field, its label to its left
                f->id = tgad_button(w, gx, y, gw, fh, label, TGAD_LABEL_LEFT, nullptr, user, on_button);
                break;
            }
            // The record is already in a list, so leaving the loop is enough; the failure path
            // below frees it.
            if (!f->id) {
                ok = false;
                break;
            }
            // The id of a value field is not a gadget id, so it must not go to tgad_realize.
            if (!value_field)
                tgad_realize(f->id);
            if (fh > line_h)
                line_h = fh;
            if (end > right)
                right = end;
            x = end + 10;
        }
        y += line_h + 5;
    }
    if (ok) {
        int bw = 0, bh = 0;
        tdraw_text_size(w, "Erzeuge", &bw, &bh);
        bw = bw * 4 / 3;
        bh = bh * 4 / 3;
        // Centred under the fields: with right at lb + 320 and bw 80 it starts at lb + 20 + 110.
        // When the button is wider than the fields the shift turns negative, and the test below
        // keeps it inside the left border.
        int bx = lb + 20 + (right - (lb + 20) - bw) / 2;
        if (bx < lb + 2)
            bx = lb + 2;
        p->create_id = tgad_button(w, bx, y, bw, bh, "Erzeuge", TGAD_LABEL_CENTRED, nullptr,
                                   reinterpret_cast<intptr_t>(p), on_create);
        ok = p->create_id != 0;
        if (ok) {
            tgad_realize(p->create_id);
            if (bx + bw > right)
                right = bx + bw;
            y += bh + 5;
        }
    }
    if (!ok) {
        // The records go while p still holds their lists, and the table entry goes before p, so no
        // lookup can return freed memory.
        free_records(p);
        treq_panel_remove(w);
        free(p);
        twin_dispose_window(w);
        return nullptr;
    }
    twin_resize_window(w, right + twin_border(w, 3), y + twin_border(w, 1));
    return w;
}

void treq_param_window_free(TwinWindow* panel)
{
    TwinParamWindow* p = panel_of(panel);
    if (!p)
        return;
    free_records(p);
    // The panel is still registered here, so the callback can read it with treq_param_data, but
    // its field lists are already empty. The callback must not free the panel itself, because p is
    // used again below.
    if (p->free_callback)
        p->free_callback(panel);
    treq_panel_remove(panel);
    p->magic = 0;
    free(p);
    twin_dispose_window(panel);
}
