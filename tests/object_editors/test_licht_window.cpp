// The "LIGHT" group of a light's object window: colour fields and sliders,
// the angle of spots, the "Effects" form with its four effect bits, the
// property end updating the gadgets, and the form going with the window.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "object_editors/licht_window.h"
#include "object_editors/obj_window.h"
#include "objects/classes/licht.h"
#include "objects_window_fixture.h"
#include "tovak/tdraw.h"
#include "tovak/treq_panels.h"

namespace {

// Shared between the service stubs and the tests, as the service table takes plain function
// pointers. SetUp clears them before each test.
int redraws;
std::vector<TwinWindow*> tool_windows;
void redraw() { redraws++; }
int listed(TwinWindow* w) { return tool_windows.push_back(w), 1; }
// Removes the window's first entry and returns at once, because the erase shifts the entries
// behind it. A window that was not listed gives 0. Together with listed() this makes tool_windows
// the set of tool windows now registered.
int unlisted(TwinWindow* w)
{
    for (size_t i = 0; i < tool_windows.size(); i++)
        if (tool_windows[i] == w) {
            tool_windows.erase(tool_windows.begin() + long(i));
            return 1;
        }
    return 0;
}

class LightWindow : public ObjWindowWorld {
protected:
    void SetUp() override
    {
        ObjWindowWorld::SetUp();
        licht_class_init();
        obj_editors_register();
        redraws = 0;
        tool_windows.clear();
        shell_svc.dm_redraw = redraw;
        shell_svc.app_window_list_add = listed;
        shell_svc.app_window_list_remove = unlisted;
    }
    // The kind is set before any window is opened, because the gadgets that get built depend on
    // it.
    static GEO_OBJEKT* light(int kind)
    {
        GEO_OBJEKT* l = GEO(obj_create(CLS_LICHT));
        obj_set_name(&l->obj, "Lampe");
        licht_set_kind(l, kind);
        return l;
    }
    // The index depends on the kind of light. Colour fields sit at 0, 2 and 4 with their sliders
    // behind them. Kinds 1 and 3 add the angle at 6 and 7, which moves the "Effects" toggle from 6
    // to 8.
    static TwinGadget* g(GEO_OBJEKT* l, int i) { return gadget(&l->obj, "LIGHT", i); }
    // These readers cast without looking at the gadget's type, so the caller must pass an index
    // that holds the matching kind of gadget.
    static int int_of(TwinGadget* f) { return reinterpret_cast<TgadField*>(f)->int_value; }
    static float float_of(TwinGadget* f) { return reinterpret_cast<TgadField*>(f)->float_value; }
    static float slider_of(TwinGadget* s) { return reinterpret_cast<TgadSlider*>(s)->value_x; }
    static int toggle_of(TwinGadget* t) { return reinterpret_cast<TgadToggle*>(t)->state; }
    static uint32_t bits(GEO_OBJEKT* l)
    {
        uint32_t b = 0;
        licht_get_effects(l, &b);
        return b;
    }
    // Looks the address up in the window list and does not read through it, so it can be asked
    // about a form that has already been freed.
    static bool window_exists(TwinWindow* w) { return list_find(reinterpret_cast<intptr_t>(w), twin_all_windows); }
};

// Runs the same checks on a light without an angle and on one with it. The table fixes the gadget
// order on which the indices in the other tests rest.
TEST_F(LightWindow, GadgetsInOrderForPointAndSpotLights)
{
    struct Case {
        int kind;
        std::vector<std::pair<int, const char*>> gadgets;  // type, label
    };
    const std::vector<Case> cases = {
        {0,
         {{TGAD_INT, "Rot "},
          {TGAD_HSLIDER, nullptr},
          {TGAD_INT, "Gruen"},
          {TGAD_HSLIDER, nullptr},
          {TGAD_INT, "Blau"},
          {TGAD_HSLIDER, nullptr},
          {TGAD_TOGGLE, "Effects"}}},
        {3,
         {{TGAD_INT, "Rot "},
          {TGAD_HSLIDER, nullptr},
          {TGAD_INT, "Gruen"},
          {TGAD_HSLIDER, nullptr},
          {TGAD_INT, "Blau"},
          {TGAD_HSLIDER, nullptr},
          {TGAD_FLOAT, "Winkel"},
          {TGAD_HSLIDER, nullptr},
          {TGAD_TOGGLE, "Effects"}}},
    };
    for (const Case& c : cases) {
        GEO_OBJEKT* l = light(c.kind);
        // Covers both ends and a middle value. The fields show the parts times 255, rounded: 0.5
        // gives 127.5 and is shown as 128.
        const float rgb[3] = {1.0f, 0.5f, 0.0f};
        licht_set_colour(l, rgb);
        ASSERT_EQ(obj_window_open(&l->obj), 1);
        GadgetGroup* grp = obj_find_gadget_group(&l->obj, "LIGHT");
        ASSERT_TRUE(grp);
        EXPECT_GT(grp->bottom, obj_find_gadget_group(&l->obj, "OBJEKT")->bottom);
        ASSERT_EQ(list_count(grp->gadgets), int(c.gadgets.size())) << c.kind;
        for (size_t i = 0; i < c.gadgets.size(); i++) {
            TwinGadget* gi = g(l, int(i));
            EXPECT_EQ(gi->type, c.gadgets[i].first) << c.kind << " " << i;
            if (c.gadgets[i].second) {
                EXPECT_STREQ(gi->label, c.gadgets[i].second) << c.kind << " " << i;
            }
            EXPECT_LE(gi->y + gi->h, grp->bottom);
        }
        // Each field with its slider to its right on a row of its own, the
        // fields in one column, the rows one below the other.
        const int pairs = int(c.gadgets.size() - 1) / 2;
        for (int k = 0; k < pairs; k++) {
            TwinGadget *field = g(l, 2 * k), *slider = g(l, 2 * k + 1);
            EXPECT_EQ(field->x, g(l, 0)->x) << k;
            EXPECT_EQ(slider->y, field->y) << k;
            EXPECT_GE(slider->x, field->x + field->w) << k;
            if (k > 0) {
                EXPECT_GE(field->y, g(l, 2 * k - 2)->y + g(l, 2 * k - 2)->h) << k;
            }
        }
        // The fields and sliders show the colour; the spot's slider reaches 95.
        EXPECT_EQ(int_of(g(l, 0)), 255);
        EXPECT_EQ(int_of(g(l, 2)), 128);
        EXPECT_EQ(int_of(g(l, 4)), 0);
        EXPECT_FLOAT_EQ(slider_of(g(l, 3)), 0.5f);
        if (c.kind == 3) {
            // The test sets no angle, so 30 is what a new light of this kind starts with. The
            // slider runs up to 95 although a stored angle is cut off at 85.
            EXPECT_FLOAT_EQ(float_of(g(l, 6)), 30.0f);
            EXPECT_FLOAT_EQ(reinterpret_cast<TgadSlider*>(g(l, 7))->max_x, 95.0f);
        }
        obj_delete(&l->obj);
    }
}

TEST_F(LightWindow, FieldsAndSlidersSetTheColourAndFollowEachOther)
{
    GEO_OBJEKT* l = light(1);
    ASSERT_EQ(obj_window_open(&l->obj), 1);
    float rgb[3];
    // Typing 51 stores 51 / 255 = 0.2, and the slider beside the field has to follow.
    tgad_set_int(g(l, 0)->id, 51, 1);
    licht_get_colour(l, rgb);
    EXPECT_NEAR(rgb[0], 0.2f, 1e-6);
    EXPECT_NEAR(slider_of(g(l, 1)), 0.2f, 1e-6);
    // Out of range: clamped, and the field is put back to the clamped value.
    tgad_set_int(g(l, 2)->id, 300, 1);
    tgad_set_int(g(l, 4)->id, -7, 1);
    licht_get_colour(l, rgb);
    EXPECT_EQ(rgb[1], 1.0f);
    EXPECT_EQ(rgb[2], 0.0f);
    EXPECT_EQ(int_of(g(l, 2)), 255);
    EXPECT_EQ(int_of(g(l, 4)), 0);
    tgad_set_slider(g(l, 5)->id, 0.5f, 1);
    licht_get_colour(l, rgb);
    EXPECT_EQ(rgb[2], 0.5f);
    EXPECT_EQ(int_of(g(l, 4)), 128);
    // The angle field stores the clamped angle and redraws the display.
    tgad_set_float(g(l, 6)->id, 90.0f, 1);
    float a = 0;
    licht_get_angle(l, &a);
    EXPECT_EQ(a, 85.0f);
    EXPECT_FLOAT_EQ(float_of(g(l, 6)), 85.0f);
    EXPECT_FLOAT_EQ(slider_of(g(l, 7)), 85.0f);
    // The counter has run since SetUp, so a value of 1 also shows that none of the colour edits
    // above asked for a redraw. Only the angle does.
    EXPECT_EQ(redraws, 1);
    tgad_set_slider(g(l, 7)->id, 45.0f, 1);
    licht_get_angle(l, &a);
    EXPECT_EQ(a, 45.0f);
    EXPECT_FLOAT_EQ(float_of(g(l, 6)), 45.0f);
    EXPECT_EQ(redraws, 2);
}

std::vector<GEO_OBJEKT*> drawn;
int draw_in_view(int, GEO_OBJEKT* o) { return drawn.push_back(o), 1; }

// Compares a light in the main list with one outside it. During a drag only the light itself is
// drawn in the views, and the full redraw waits for the release.
TEST_F(LightWindow, DraggingTheAngleRedrawsALightOfTheMainList)
{
    shell_svc.view_draw_object = draw_in_view;
    pkl_main_id = pkl_new();
    ASSERT_EQ(pkl_add_view(pkl_main_id, 1), 1);
    ASSERT_EQ(pkl_add_view(pkl_main_id, 2), 1);
    GEO_OBJEKT *shown = light(1), *hidden = light(3);
    // Only the first light joins the main list. The second has the same angle slider at index 7
    // but is in no view, so dragging must draw nothing for it.
    pkl_add_object(pkl_main_id, shown);
    for (GEO_OBJEKT* l : {shown, hidden}) {
        ASSERT_EQ(obj_window_open(&l->obj), 1);
        // Cleared after the window is open, so that only drawing caused by the drag is counted.
        drawn.clear();
        redraws = 0;
        // The slider's callbacks are called directly: change stands for a step of the drag and end
        // for letting go, with no mouse messages needed.
        TgadSlider* s = reinterpret_cast<TgadSlider*>(g(l, 7));
        // Two steps of a drag, then the release.
        for (float a : {20.0f, 40.0f})
            s->change(s->head.user_data, a);
        float a = 0;
        licht_get_angle(l, &a);
        EXPECT_EQ(a, 40.0f);
        EXPECT_FLOAT_EQ(float_of(g(l, 6)), 40.0f);
        // Two steps in two views make 4 draws for the listed light. The count stays at 4 after the
        // release, which triggers one full redraw instead.
        EXPECT_EQ(drawn.size(), l == shown ? 4u : 0u);  // in both views, each step
        EXPECT_EQ(redraws, 0);
        s->end(s->head.user_data, 50.0f);
        licht_get_angle(l, &a);
        EXPECT_EQ(a, 50.0f);
        EXPECT_EQ(drawn.size(), l == shown ? 4u : 0u);
        EXPECT_EQ(redraws, 1);
    }
}

TEST_F(LightWindow, EffectsFormTogglesSetAndClearEachBit)
{
    GEO_OBJEKT* l = light(0);
    QVL_OBJEKT* o = &l->obj;
    ASSERT_EQ(obj_window_open(o), 1);
    TwinGadget* effects = g(l, 6);
    EXPECT_EQ(licht_effects_form(o), nullptr);
    tgad_click_toggle(effects->id);
    TwinWindow* form = licht_effects_form(o);
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->open);
    EXPECT_STREQ(form->title, "Effects");
    EXPECT_GE(form->x + form->w, o->window->x + o->window->w);  // at the window's right edge
    EXPECT_EQ(tool_windows.size(), 2u);                         // the object window and the form
    TreqForm* fd = treq_form_data(form);
    ASSERT_TRUE(fd);
    ASSERT_EQ(list_count(fd->items), 4);
    const char* names[4] = {"Kreis", "Halo", "Ring", "Flares"};
    for (int i = 0; i < 4; i++) {
        TwinGadget* t = tgad_find(reinterpret_cast<TreqFormItem*>(list_nth_data(fd->items, i))->gadget_id);
        EXPECT_STREQ(t->label, names[i]);
    }
    // Item i of the form stands for bit i, and the expected mask is built up alongside: 1, 3, 7,
    // 15. The second loop takes the bits away again: 14, 12, 8, 0.
    uint32_t all = 0;
    for (int i = 0; i < 4; i++) {
        treq_form_click(form, i);
        all |= 1u << i;
        EXPECT_EQ(bits(l), all) << names[i];
    }
    // Checked while all four effects are on, since switching on "Flares" is also expected to fill
    // in the flare data.
    EXPECT_EQ(LIGHT(l)->flare[0], 10);
    for (int i = 0; i < 4; i++) {
        treq_form_click(form, i);
        all &= ~(1u << i);
        EXPECT_EQ(bits(l), all) << names[i];
    }
    // Switching the toggle off frees the form.
    tgad_click_toggle(effects->id);
    EXPECT_EQ(licht_effects_form(o), nullptr);
    EXPECT_FALSE(window_exists(form));
    EXPECT_EQ(tool_windows.size(), 1u);

    // Opened again, the form shows the bits the light has.
    licht_set_effects(l, LICHT_FX_RING);
    tgad_click_toggle(effects->id);
    form = licht_effects_form(o);
    ASSERT_TRUE(form);
    fd = treq_form_data(form);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(toggle_of(tgad_find(reinterpret_cast<TreqFormItem*>(list_nth_data(fd->items, i))->gadget_id)),
                  i == 2 ? 1 : 0);
}

TEST_F(LightWindow, ClosingTheFormSwitchesTheToggleOffAndTheFormGoesWithTheLight)
{
    GEO_OBJEKT* l = light(0);
    QVL_OBJEKT* o = &l->obj;
    ASSERT_EQ(obj_window_open(o), 1);
    TwinGadget* effects = g(l, 6);
    tgad_click_toggle(effects->id);
    TwinWindow* form = licht_effects_form(o);
    ASSERT_TRUE(form && form->open);
    // The user closes the form window.
    DestroyWindow(form->data->hwnd);
    plat_test_run_until_idle();
    EXPECT_EQ(toggle_of(effects), 0);
    // The form's record can still be read here, since closing its window only marks it as not
    // open.
    EXPECT_FALSE(form->open);
    EXPECT_EQ(tool_windows.size(), 1u);
    // Opened again it is a fresh form; closing the object window frees it.
    tgad_click_toggle(effects->id);
    form = licht_effects_form(o);
    ASSERT_TRUE(form && form->open);
    obj_window_close(o);
    EXPECT_FALSE(window_exists(form));
    EXPECT_TRUE(tool_windows.empty());
    // Deleting a light with its form open leaves no window behind.
    ASSERT_EQ(obj_window_open(o), 1);
    // The toggle is looked up anew, because the gadget held in effects went away with the object
    // window closed above.
    tgad_click_toggle(g(l, 6)->id);
    form = licht_effects_form(o);
    ASSERT_TRUE(form);
    obj_delete(o);
    EXPECT_FALSE(window_exists(form));
    EXPECT_TRUE(tool_windows.empty());
}

TEST_F(LightWindow, RefreshAndPropertyEndShowTheLightsValues)
{
    GEO_OBJEKT* l = light(1);
    QVL_OBJEKT* o = &l->obj;
    ASSERT_EQ(obj_window_open(o), 1);
    // Values changed through the properties reach the gadgets at the end.
    int first = obj_prop_count(o) - 5;
    const float v[4] = {0.2f, 1.0f, 0.5f, 60.0f};
    obj_prop_begin(o);
    obj_prop_read(o, 4, first, v);
    obj_prop_end(o);
    EXPECT_EQ(int_of(g(l, 0)), 51);
    EXPECT_NEAR(slider_of(g(l, 1)), 0.2f, 1e-6);
    EXPECT_EQ(int_of(g(l, 4)), 128);
    EXPECT_FLOAT_EQ(float_of(g(l, 6)), 60.0f);
    // The refresh turns the "Effects" toggle on for a light with effects.
    EXPECT_EQ(toggle_of(g(l, 8)), 0);
    // Setting the effects directly does not touch the gadget. The toggle at index 8 changes only
    // when the window draw refreshes the group.
    licht_set_effects(l, LICHT_FX_HALO);
    obj_window_draw(o->window);
    EXPECT_EQ(toggle_of(g(l, 8)), 1);
}

TEST_F(LightWindow, ARequesterThatDoesNotFitAddsNoGroup)
{
    GEO_OBJEKT* l = light(3);
    QVL_OBJEKT* o = &l->obj;
    ASSERT_EQ(obj_window_open(o), 1);
    int name_bottom = obj_find_gadget_group(o, "OBJEKT")->bottom;
    obj_window_close(o);
    TwinWindow* win = obj_window_create(o);
    ASSERT_TRUE(win);
    twin_resize_window(win, win->w, name_bottom + 40);  // two rows of gadgets fit, not more
    int w = 0, h = 0;
    // Some of the rows fit before the space runs out, yet the failed build must leave no "LIGHT"
    // group behind. Closing the window then clears the remaining groups as well.
    EXPECT_EQ(obj_build_requester(o, win, &w, &h), 0);
    EXPECT_EQ(obj_find_gadget_group(o, "LIGHT"), nullptr);
    obj_window_close(o);
    EXPECT_EQ(o->groups, nullptr);
}

}  // namespace

namespace {

// The line style each ring symbol is drawn with.
std::vector<int> ring_styles;
// A view of the test's own with id 5. Its window is filled in by the test, as main_window does not
// exist yet when this is initialised.
ViewRecord front_view = {5, nullptr, 0, 300, 200, 0, 0, 1.0f, 0};
ViewRecord* find_front(int id) { return id == 5 ? &front_view : nullptr; }
int note_ring(WireModel*, int view)
{
    // The style is read at the moment the symbol is drawn, because it is put back afterwards. The
    // lookup gives null for ids other than 5, so the light may be drawn in view 5 only.
    ring_styles.push_back(tdraw_get_line_style(find_front(view)->window));
    return 1;
}

TEST_F(LightWindow, LocalRingsAreDashedAndTheStyleComesBack)
{
    front_view.window = main_window;
    shell_svc.view_find = find_front;
    shell_svc.wire_draw_in_view = note_ring;
    GEO_OBJEKT* l = light(2);
    // A known style is set first, so that finding it again at the end proves the draw restored it.
    // The two recorded entries show that this kind of light draws two ring symbols.
    tdraw_set_line_style(main_window, TDRAW_LINE_SOLID);
    ring_styles.clear();
    ASSERT_EQ(geo_draw(l, 5), 1);
    ASSERT_EQ(ring_styles.size(), 2u);
    EXPECT_EQ(ring_styles[0], TDRAW_LINE_DOTTED);
    EXPECT_EQ(ring_styles[1], TDRAW_LINE_DOTTED);
    EXPECT_EQ(tdraw_get_line_style(main_window), TDRAW_LINE_SOLID);
}

}  // namespace
