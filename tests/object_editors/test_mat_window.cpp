// The material groups of the object window: "MAT" (colour rows and preview),
// "SURF" (parameter rows and the angle curve) and "NEB" (fog values), their
// gadgets, callbacks, refreshes, a failed build and freeing on close.
#include <cmath>
#include <string>
#include <vector>

#include "object_editors/obj_window.h"
#include "objects/materials/grund_mat.h"
#include "object_editors/mat_window.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects_window_fixture.h"

namespace {

// Runs the material gadget groups in windows and checks them in both directions: values set on the
// object must show in the rows, and input to a gadget must reach the object. The static helpers
// address a gadget by group name and position, so each test depends on the order in which a group
// makes its gadgets. The three suite names below are aliases of this one fixture. Tests that go
// through open() get a window already drawn once, so the rows hold the object's values before they
// are read.
class MatWindowWorld : public ObjWindowWorld {
protected:
    void SetUp() override
    {
        // Overriding SetUp replaces the inherited one, so it is called by hand; without it the
        // inherited world would not be set up.
        ObjWindowWorld::SetUp();
        mat_class_init();
        surf_class_init();
        nebel_class_init();
        obj_editors_register();
    }
    // Null means that either the object or its window could not be made, so callers assert on the
    // result first.
    static QVL_OBJEKT* open(int class_id, const char* name)
    {
        QVL_OBJEKT* o = obj_create(class_id);
        if (!o)
            return nullptr;
        obj_set_name(o, name);
        if (!obj_window_open(o))
            return nullptr;
        plat_test_run_until_idle();  // the first paint runs the group refreshes
        obj_window_draw(o->window);
        return o;
    }
    static int id(QVL_OBJEKT* o, const char* group, int i)
    {
        TwinGadget* g = obj_group_gadget(o, group, i);
        return g ? g->id : 0;
    }
    // The cast holds only for field gadgets, and nothing here checks the type. No test expects -1,
    // so a missing gadget shows up as a failed comparison.
    static int field_int(QVL_OBJEKT* o, const char* group, int i)
    {
        auto* f = reinterpret_cast<TgadField*>(obj_group_gadget(o, group, i));
        return f ? f->int_value : -1;
    }
    static float field_float(QVL_OBJEKT* o, const char* group, int i) { return tgad_get_float(id(o, group, i)); }
    static float slider(QVL_OBJEKT* o, const char* group, int i)
    {
        auto* s = reinterpret_cast<TgadSlider*>(obj_group_gadget(o, group, i));
        return s ? s->value_x : -1.0f;
    }
    static std::string label(QVL_OBJEKT* o, const char* group, int i)
    {
        TwinGadget* g = obj_group_gadget(o, group, i);
        return g && g->label ? g->label : "";
    }
    // Names come in list order, so comparing the whole vector checks the order of the groups as
    // well as their presence.
    static std::vector<std::string> group_names(QVL_OBJEKT* o)
    {
        std::vector<std::string> names;
        for (ListNode* n = o->groups; n; n = n->next)
            names.push_back(reinterpret_cast<GadgetGroup*>(n->data)->name);
        return names;
    }
    // Rows of (field type, label) then a slider, stacked top to bottom below
    // the group above.
    static void expect_rows(QVL_OBJEKT* o, const char* group, int field_type, const std::vector<std::string>& labels,
                            int above_bottom)
    {
        // Starting at the bottom of the group above puts the first row under the same check as the
        // later ones, which are compared with the top of the row before.
        int last_y = above_bottom;
        for (size_t r = 0; r < labels.size(); r++) {
            // Each row takes two places, field then slider: row 2 is gadgets 4 and 5.
            TwinGadget* f = obj_group_gadget(o, group, static_cast<int>(2 * r));
            TwinGadget* s = obj_group_gadget(o, group, static_cast<int>(2 * r + 1));
            // A failed ASSERT returns from this helper only; the calling test goes on.
            ASSERT_TRUE(f && s) << group << " row " << r;
            EXPECT_EQ(f->type, field_type);
            EXPECT_EQ(s->type, TGAD_HSLIDER);
            EXPECT_EQ(label(o, group, static_cast<int>(2 * r)), labels[r]);
            EXPECT_GT(f->y, last_y);
            EXPECT_EQ(s->y, f->y);
            // A field at x 10 with width 40 ends in column 49, so its slider may start at 50 at
            // the earliest.
            EXPECT_GT(s->x, f->x + f->w - 1);
            last_y = f->y;
        }
    }
};

using MatWindow = MatWindowWorld;
using SurfWindow = MatWindowWorld;
using FogWindow = MatWindowWorld;

// Deferred calls kept for the test to run.
std::vector<std::pair<DeferredFn, intptr_t>> queued;
// Takes the place of the shell's deferral: it keeps the call and reports success without running
// it, so a test can look at the state between the callback and the deferred work.
int queue_call(DeferredFn fn, intptr_t arg)
{
    queued.emplace_back(fn, arg);
    return 1;
}

TEST_F(MatWindow, ColourRowsStoreValueOver255AndShowTheRoundedValue)
{
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    const float rgb[3] = {0.2f, 0.5f, 1.0f};
    // The colour is set before the window exists, so the first draw has to bring it into the rows.
    // open() would leave no gap for this.
    mat_set_colour(m, rgb);
    ASSERT_EQ(obj_window_open(m), 1);
    obj_window_draw(m->window);
    EXPECT_EQ(group_names(m), (std::vector<std::string>{"OBJEKT", "MAT"}));
    GadgetGroup* base = obj_find_gadget_group(m, "OBJEKT");
    GadgetGroup* mat = obj_find_gadget_group(m, "MAT");
    expect_rows(m, "MAT", TGAD_INT, {"Rot ", "Gruen", "Blau"}, base->bottom);
    // Three rows of two gadgets fill places 0 to 5, so place 6 must be empty.
    EXPECT_EQ(obj_group_gadget(m, "MAT", 6), nullptr);
    EXPECT_GT(mat->bottom, obj_group_gadget(m, "MAT", 5)->y + obj_group_gadget(m, "MAT", 5)->h);
    // The refresh shows value x 255 + 0.5, cut.
    EXPECT_EQ(field_int(m, "MAT", 0), 51);
    // 0.5 x 255 + 0.5 is exactly 128; without the added half the cut would give 127.
    EXPECT_EQ(field_int(m, "MAT", 2), 128);
    EXPECT_EQ(field_int(m, "MAT", 4), 255);
    EXPECT_FLOAT_EQ(slider(m, "MAT", 3), 0.5f);

    float c[3];
    // The object and the slider of the same row must both follow the field: 100 is stored as 100 /
    // 255, about 0.392.
    tgad_set_int(id(m, "MAT", 0), 100, 1);  // typed
    mat_get_colour(m, c);
    EXPECT_NEAR(c[0], 100 / 255.0, 1e-6);
    EXPECT_NEAR(slider(m, "MAT", 1), 100 / 255.0, 1e-6);
    tgad_set_slider(id(m, "MAT", 3), 0.3f, 1);  // dragged: 0.3 x 255 + 0.5 = 77
    mat_get_colour(m, c);
    // A drag is stored in whole steps of 1/255, so the object holds 77 / 255, about 0.302, and not
    // the 0.3 that was sent.
    EXPECT_NEAR(c[1], 77 / 255.0, 1e-6);
    EXPECT_EQ(field_int(m, "MAT", 2), 77);
    tgad_set_slider(id(m, "MAT", 5), 7.0f, 1);  // beyond the range: held at 1
    mat_get_colour(m, c);
    EXPECT_FLOAT_EQ(c[2], 1.0f);

    // The preview pen carries the colour (components x 255, cut).
    auto* d = reinterpret_cast<MatGroupData*>(obj_group_data(m, "MAT"));
    ASSERT_TRUE(d);
    ASSERT_GE(d->pen, 0);
    int r = 0, g = 0, b = 0;
    twin_get_palette_entry(m->window, d->pen, &r, &g, &b);
    // The same float product and cut are repeated here instead of a plain 77, because 77 / 255 x
    // 255 in floats may land just below the whole number.
    EXPECT_EQ(r, static_cast<int>(c[0] * 255.0f));
    EXPECT_EQ(g, static_cast<int>(c[1] * 255.0f));
    EXPECT_EQ(b, 255);
    EXPECT_GT(d->left, obj_group_gadget(m, "MAT", 1)->x + obj_group_gadget(m, "MAT", 1)->w - 1);

    // A second material window takes another pen.
    QVL_OBJEKT* other = open(CLS_GRUND_MAT, "Zweites");
    ASSERT_TRUE(other);
    auto* d2 = reinterpret_cast<MatGroupData*>(obj_group_data(other, "MAT"));
    ASSERT_TRUE(d2);
    // Both windows are open here, so both pens are in use at once; with a shared pen, recolouring
    // one preview would change the other.
    EXPECT_NE(d2->pen, d->pen);

    obj_window_close(m);
    EXPECT_EQ(m->groups, nullptr);
}

TEST_F(MatWindow, AnOutOfRangeValueIsClampedAndWrittenBackAfterTheEvent)
{
    QVL_OBJEKT* m = open(CLS_GRUND_MAT, "Rot");
    ASSERT_TRUE(m);
    queued.clear();
    // From here on a deferred call waits in the queue, which splits each event into the callback
    // and the later write to the field.
    shell_svc.gui_defer_call = queue_call;
    struct Case {
        int typed, stored;
    } cases[] = {{300, 255}, {-5, 0}};
    for (const Case& k : cases) {
        tgad_set_int(id(m, "MAT", 0), k.typed, 1);
        float c[3];
        mat_get_colour(m, c);
        EXPECT_NEAR(c[0], k.stored / 255.0, 1e-6);
        EXPECT_EQ(field_int(m, "MAT", 0), k.typed);  // not inside the callback
        // Exactly one call may wait per event, and the next line indexes the queue, so an empty
        // one has to stop the test here.
        ASSERT_EQ(queued.size(), 1u);
        queued[0].first(queued[0].second);
        queued.clear();
        EXPECT_EQ(field_int(m, "MAT", 0), k.stored);
    }
    tgad_set_int(id(m, "MAT", 0), 17, 1);  // in range: nothing queued
    EXPECT_TRUE(queued.empty());
}

TEST_F(MatWindow, PropertyChangesShowInTheRowsAndTheAmbientLightKeepsItsName)
{
    QVL_OBJEKT* m = open(CLS_GRUND_MAT, "Ambientes Licht");
    ASSERT_TRUE(m);
    int n = obj_prop_count(m);
    obj_prop_begin(m);
    const float blue = 0.4f;
    // The last property is the blue component. No draw follows, so the property calls alone must
    // update the row: 0.4 x 255 + 0.5 is 102.5, shown as 102.
    obj_prop_read(m, 1, n - 1, &blue);
    obj_prop_end(m);
    EXPECT_EQ(field_int(m, "MAT", 4), static_cast<int>(0.4f * 255.0f + 0.5f));
    EXPECT_FLOAT_EQ(slider(m, "MAT", 5), 0.4f);

    EXPECT_EQ(obj_group_gadget(m, "OBJEKT", 0)->enabled, 1);
    mat_ambient_light = m;
    // The pointer was set directly, with no call to tell the window, so the redraw has to notice
    // it and disable the name field.
    obj_window_draw(m->window);
    EXPECT_EQ(obj_group_gadget(m, "OBJEKT", 0)->enabled, 0);
}

// A group whose gadgets do not fit is not built: 0, no group of that name,
// and closing the window leaves nothing behind.
TEST_F(MatWindow, ARequesterWhoseGadgetsCannotBeMadeIsNotBuilt)
{
    struct Case {
        int class_id;
        const char* group;
    } cases[] = {{CLS_GRUND_MAT, "MAT"}, {CLS_OBERFL_MAT, "SURF"}, {CLS_NEBEL, "NEB"}};
    for (const Case& k : cases) {
        QVL_OBJEKT* o = obj_create(k.class_id);
        ASSERT_TRUE(o);
        TwinWindow* win = obj_window_create(o);
        ASSERT_TRUE(win);
        int w = 0, h = 0;
        ASSERT_EQ(qvl_build_requester(o, win, &w, &h), 1);  // measures the name group
        obj_window_close(o);
        // The first window served only to learn the height h. A new one lets the second build
        // start without the groups of the first.
        win = obj_window_create(o);
        ASSERT_TRUE(win);
        twin_resize_window(win, win->w, h + 10);  // room for the name, not for the rows
        w = h = 0;
        EXPECT_EQ(obj_build_requester(o, win, &w, &h), 0) << k.group;
        // The group that failed must not stay in the list, while the name group built before it
        // does and is left for the close to free.
        EXPECT_EQ(obj_find_gadget_group(o, k.group), nullptr);
        EXPECT_TRUE(obj_find_gadget_group(o, "OBJEKT"));
        obj_window_close(o);
        EXPECT_EQ(o->groups, nullptr);
    }
}

TEST_F(SurfWindow, ParameterRowsFollowTheWeightsAndAPreset)
{
    QVL_OBJEKT* s = open(CLS_OBERFL_MAT, "Glas");
    ASSERT_TRUE(s);
    EXPECT_EQ(group_names(s), (std::vector<std::string>{"OBJEKT", "MAT", "SURF"}));
    expect_rows(s, "SURF", TGAD_FLOAT, {"Diff", "Spieg", "Transp", "Leucht", "Br.In"},
                obj_find_gadget_group(s, "MAT")->bottom);
    EXPECT_EQ(obj_group_gadget(s, "SURF", 10), nullptr);
    EXPECT_FLOAT_EQ(field_float(s, "SURF", 0), 0.6f);  // preset 1
    EXPECT_FLOAT_EQ(slider(s, "SURF", 3), 0.3f);

    // Typing "Diff" 0.5 rescales the other weights; every row follows.
    tgad_set_float(id(s, "SURF", 0), 0.5f, 1);
    // The four weights keep a sum of 1. The other three held 0.4 together and now share 0.5, so
    // each grows by 1.25: 0.3 becomes 0.375, 0.1 becomes 0.125, and 0 stays 0.
    const float want[4] = {0.5f, 0.375f, 0.0f, 0.125f};
    // Only the first four parameters are weights; "Br.In" takes no part in the rescaling.
    for (int i = 0; i < 4; i++) {
        float v = 0;
        surf_get_param(s, i, &v);
        EXPECT_NEAR(v, want[i], 1e-6) << i;
        EXPECT_NEAR(field_float(s, "SURF", 2 * i), want[i], 1e-6) << i;
        EXPECT_NEAR(slider(s, "SURF", 2 * i + 1), want[i], 1e-6) << i;
    }
    // Dragging "Transp" to 1 leaves the others 0; typing "Br.In" stores it unclamped.
    tgad_set_slider(id(s, "SURF", 5), 1.0f, 1);
    EXPECT_FLOAT_EQ(field_float(s, "SURF", 0), 0.0f);
    EXPECT_FLOAT_EQ(field_float(s, "SURF", 4), 1.0f);
    tgad_set_float(id(s, "SURF", 8), 1.5f, 1);
    float refraction = 0;
    surf_get_param(s, SURF_REFRACTION, &refraction);
    EXPECT_FLOAT_EQ(refraction, 1.5f);
    EXPECT_FLOAT_EQ(slider(s, "SURF", 9), 1.0f);  // the slider stops at its end

    // A preset sets the values; the refresh shows them.
    ASSERT_EQ(surf_apply_preset(s, 2), 1);
    obj_window_draw(s->window);
    const float preset2[5] = {0.6f, 0.4f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 5; i++) {
        float v = 0;
        surf_get_param(s, i, &v);
        EXPECT_FLOAT_EQ(v, preset2[i]);
        EXPECT_FLOAT_EQ(field_float(s, "SURF", 2 * i), preset2[i]);
    }
    obj_window_close(s);
    EXPECT_EQ(s->groups, nullptr);
}

TEST_F(SurfWindow, DraggingInTheCurveAreaSetsTheValueUnderTheMouse)
{
    QVL_OBJEKT* s = open(CLS_OBERFL_MAT, "Kurve");
    ASSERT_TRUE(s);
    auto* d = reinterpret_cast<SurfGroupData*>(obj_group_data(s, "SURF"));
    ASSERT_TRUE(d);
    EXPECT_GE(d->right - d->left, 100);
    TwinGadget* last_slider = obj_group_gadget(s, "SURF", 9);
    EXPECT_EQ(d->left, last_slider->x + last_slider->w + 10);
    // The curve lies inside a border of one pixel on each side, hence the 2 taken off here and the
    // 1 added to the left edge below.
    int w = d->right - d->left - 2, h = d->bottom - d->top - 2;
    // Point k of 13 sits at k x 180 / 13 degrees; 0.25 is a quarter up.
    int k = 6;
    // Rounding up keeps the pixel from falling short of the point's angle. With w = 100, 46.15
    // becomes 47, which is 84.6 degrees and past point 6 at 83.1; pixel 46 would be 82.8 and still
    // before it.
    int x = d->left + 1 + static_cast<int>(std::ceil(k * w / 13.0));
    int y = d->bottom - h / 4;
    float before[SURF_CURVE_MAX];
    int count = 0;
    surf_get_curve(s, &count, before);
    ASSERT_EQ(count, 13);

    EXPECT_EQ(surf_curve_move(s->window, x, y), 1);            // not dragging: nothing
    EXPECT_EQ(surf_curve_down(s->window, d->left - 5, y), 1);  // outside: not consumed
    // The 0 means the press was consumed. It starts the drag, without which the same move had no
    // effect above.
    EXPECT_EQ(surf_curve_down(s->window, x, y), 0);
    surf_curve_move(s->window, x, y);
    float after[SURF_CURVE_MAX];
    surf_get_curve(s, &count, after);
    EXPECT_EQ(count, 13);
    for (int i = 0; i < 13; i++) {
        if (i == k - 1 || i == k)
            continue;  // the step that reaches the mouse's angle
        EXPECT_FLOAT_EQ(after[i], before[i]) << i;
    }
    // Either neighbour may be the step that was hit, so the one that differs is taken and then
    // checked against surf_curve_index_at for the same pixel.
    int changed = after[k - 1] != before[k - 1] ? k - 1 : k;
    // h / 4 is cut to whole pixels, so the expected value uses the cut number: with h = 50 it is
    // 12 / 50 = 0.24, not 0.25.
    EXPECT_NEAR(after[changed], static_cast<float>(h / 4) / h, 1e-6);
    EXPECT_EQ(changed, surf_curve_index_at(13, static_cast<double>(x - (d->left + 1)) / w * 180.0));
    surf_curve_move(s->window, x, d->top - 20);  // outside the area: ignored
    surf_curve_up(s->window, x, y);
    // At the bottom edge a drag still running would pull the value down to about 0, so the
    // unchanged value proves that the release ended it.
    surf_curve_move(s->window, x, d->bottom);
    float last[SURF_CURVE_MAX];
    surf_get_curve(s, &count, last);
    EXPECT_FLOAT_EQ(last[changed], after[changed]);
}

TEST_F(FogWindow, FieldsSlidersAndVerlaufWriteTheFogValues)
{
    QVL_OBJEKT* f = open(CLS_NEBEL, "Nebel");
    ASSERT_TRUE(f);
    EXPECT_EQ(group_names(f), (std::vector<std::string>{"OBJEKT", "MAT", "NEB"}));
    expect_rows(f, "NEB", TGAD_FLOAT, {"Amb", "Leu", "HalbL"}, obj_find_gadget_group(f, "MAT")->bottom);
    // The toggle follows the three rows, whose gadgets take places 0 to 5.
    TwinGadget* toggle = obj_group_gadget(f, "NEB", 6);
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->type, TGAD_TOGGLE);
    EXPECT_EQ(label(f, "NEB", 6), "Verlauf");
    // This slider runs to 4, so the 2.5 typed below can show on it in full.
    EXPECT_EQ(reinterpret_cast<TgadSlider*>(obj_group_gadget(f, "NEB", 5))->max_x, 4.0f);
    // The one refresh shows the new fog's values.
    EXPECT_FLOAT_EQ(field_float(f, "NEB", 0), 0.1f);
    EXPECT_FLOAT_EQ(field_float(f, "NEB", 2), 0.9f);
    EXPECT_FLOAT_EQ(slider(f, "NEB", 5), 1.0f);
    EXPECT_EQ(reinterpret_cast<TgadToggle*>(toggle)->state, 0);

    float v[NEBEL_VALUE_COUNT];
    tgad_set_float(id(f, "NEB", 4), 2.5f, 1);
    nebel_get_values(f, v);
    EXPECT_FLOAT_EQ(v[2], 2.5f);
    EXPECT_FLOAT_EQ(slider(f, "NEB", 5), 2.5f);
    tgad_set_slider(id(f, "NEB", 1), 0.3f, 1);
    nebel_get_values(f, v);
    EXPECT_FLOAT_EQ(v[0], 0.3f);
    EXPECT_FLOAT_EQ(field_float(f, "NEB", 0), 0.3f);
    EXPECT_FLOAT_EQ(v[1], 0.9f);
    EXPECT_FLOAT_EQ(v[3], 1.0f);  // the fourth value rides along

    tgad_click_toggle(toggle->id);
    nebel_get_values(f, v);
    // "Verlauf" is stored as 2 when on and 0 when off, not as 1 and 0.
    EXPECT_FLOAT_EQ(v[4], 2.0f);
    tgad_click_toggle(toggle->id);
    nebel_get_values(f, v);
    EXPECT_FLOAT_EQ(v[4], 0.0f);
    obj_window_close(f);
    EXPECT_EQ(f->groups, nullptr);

    // A local fog opens with "Verlauf" on.
    const float local[NEBEL_VALUE_COUNT] = {0.1f, 0.9f, 1.0f, 1.0f, 2.0f};
    // The object outlives its window. The values change while no window is open, so the new window
    // must read the toggle state from the object: the fifth value, 2, means on.
    nebel_set_values(f, local);
    ASSERT_EQ(obj_window_open(f), 1);
    obj_window_draw(f->window);
    EXPECT_EQ(reinterpret_cast<TgadToggle*>(obj_group_gadget(f, "NEB", 6))->state, 1);
}

}  // namespace
