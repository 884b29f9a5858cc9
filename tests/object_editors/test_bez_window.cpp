// The Bezier editor ("BEZ" group, sampling form) and the creation panel
// "Bezier-Flach" on the headless desktop.
#include <cstring>
#include <string>
#include <vector>

#include "objects/classes/bezier.h"
#include "objects/classes/drei_objekt.h"
#include "object_editors/bezier_panel.h"
#include "object_editors/bezier_window.h"
#include "object_editors/obj_window.h"
#include "objects/materials/grund_mat.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/materials/textur_mat.h"
#include "objects/system/tool_regs.h"
#include "objects/system/services.h"
#include "objects_window_fixture.h"
#include "tovak/tdraw.h"
#include "tovak/treq_panels.h"

namespace {

// Runs the Bezier editor and its creation panel through real windows: tests click gadgets, set
// fields or send window messages, then read the result back from the object, the panel's state or
// the message box record. The fixture adds the material and Bezier classes to the object world,
// registers the editors and sends Bezier notices to the message box. Both test suites share it
// under two names. The last part records the platform's drawing calls and checks the line styles
// of mesh and net.
class BezWindowWorld : public ObjWindowWorld {
protected:
    void SetUp() override
    {
        ObjWindowWorld::SetUp();
        // Both resets come before the registrations below. In the reverse order they would drop
        // the panels' delete hook and the panel's tool entry again.
        delhook_reset();
        toolreg_reset();
        mat_class_init();
        surf_class_init();
        txm_class_init();
        drei_class_init();
        bez_class_init();
        obj_editors_register();
        ASSERT_EQ(bez_register_to_drei_tool(), 1);
        // Notices go to the message box, where last_message can read them.
        bez_notice = bez_show_notice;
        // The panel's preview is looked up in this list, so the list must exist before a panel is
        // opened.
        pkl_main_id = pkl_new();
    }
    void TearDown() override
    {
        // The panels close while the window library still runs; the base fixture ends it in
        // before_pools_free.
        bez_close_creation_panels();
        ObjWindowWorld::TearDown();
    }
    static std::string last_message()
    {
        const auto& t = plat_test_msgbox_transcript();
        // With no message shown yet the result is an empty string, because back() on an empty
        // record is undefined.
        return t.empty() ? std::string() : t.back().text;
    }
    // The cast is unchecked, so g must be a cycle gadget.
    static int cycle_choice(TwinGadget* g) { return reinterpret_cast<TgadCycle*>(g)->choice; }
    // Field i of a parameter window (Name, Dx, Dy, U, V).
    static int param_field(TwinWindow* w, int i)
    {
        TwinParamWindow* p = treq_param_data(w);
        // A window without parameter data, or an index past the last field, gives 0 instead of a
        // gadget id.
        if (!p || i >= list_count(p->fields))
            return 0;
        // The list keeps its entries as integers, so the field's pointer is cast back before its
        // id is read.
        return reinterpret_cast<TreqParamField*>(list_nth_data(p->fields, i))->id;
    }
};

using BezWindow = BezWindowWorld;
using BezPanel = BezWindowWorld;

TEST_F(BezWindow, PlotModeCycleSetsTheFlagsAndShowsThem)
{
    QVL_OBJEKT* o = obj_create(CLS_BEZIER);
    GEO_OBJEKT* b = GEO(o);
    ASSERT_EQ(bez_set_net_size(b, 3, 3), 1);
    ASSERT_EQ(obj_window_open(o), 1);
    TwinGadget* cycle = gadget(o, "BEZ", 0);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(cycle->type, TGAD_CYCLE);
    EXPECT_STREQ(cycle->label, "Plot-Modus");
    auto* c = reinterpret_cast<TgadCycle*>(cycle);
    ASSERT_EQ(c->count, 3);
    EXPECT_STREQ(c->items[0], "Stuetz");
    EXPECT_STREQ(c->items[1], "Netz");
    EXPECT_STREQ(c->items[2], "Stuetz+Netz");
    TwinGadget* button = gadget(o, "BEZ", 1);
    ASSERT_TRUE(button);
    EXPECT_STREQ(button->label, "Netzfeinheit");

    for (int choice = 0; choice < 3; choice++) {
        tgad_set_cycle_quiet(cycle->id, choice, 1);
        // The flags are read straight after the choice is set, so the gadget must pass it on at
        // once. The flags are the choice plus one: choice 2, "Stuetz+Netz", gives 3, which is 1
        // and 2 together.
        EXPECT_EQ(bez_get_plot_flags(b), choice + 1);
    }
    // The refresh shows the flags: 0 and 1 "Stuetz", 2 "Netz", 3 "Stuetz+Netz".
    const int shown[4] = {0, 0, 1, 2};
    for (int flags = 0; flags < 4; flags++) {
        bez_set_plot_flags(b, static_cast<uint32_t>(flags));
        // The flags were changed on the object and not through the gadget, so the window is
        // refreshed before the gadget's choice is read.
        obj_window_draw(o->window);
        EXPECT_EQ(cycle_choice(cycle), shown[flags]) << flags;
    }
}

TEST_F(BezWindow, SamplingFormAppliesOnlyWhatTheNetAllows)
{
    QVL_OBJEKT* o = obj_create(CLS_BEZIER);
    GEO_OBJEKT* b = GEO(o);
    ASSERT_EQ(bez_set_net_size(b, 5, 3), 1);
    ASSERT_EQ(obj_window_open(o), 1);
    tgad_click_button(gadget(o, "BEZ", 1)->id);
    TwinWindow* form = bez_sampling_form_window(b);
    ASSERT_TRUE(form);
    EXPECT_STREQ(form->title, "Netzfeinheit");
    // The form opens with its left edge at the right edge of the object's window.
    EXPECT_EQ(form->x, o->window->x + o->window->w);
    char text[32];
    tgad_get_string(bez_sampling_form_gadget(b, 0), text, sizeof text);
    EXPECT_STREQ(text, "20");

    // rx below nx: refused with the notice, the form closes.
    tgad_set_int(bez_sampling_form_gadget(b, 0), 4, 0);
    tgad_click_button(bez_sampling_form_gadget(b, 2));
    EXPECT_EQ(last_message(), "Nicht geklappt");
    EXPECT_EQ(bez_sampling_form_window(b), nullptr);
    int nx, ny, rx, ry;
    // The form is gone by now, so the sampling is read from the object. It still has the 20 the
    // form showed at first.
    bez_get_net_size(b, &nx, &ny, &rx, &ry);
    EXPECT_EQ(rx, 20);

    tgad_click_button(gadget(o, "BEZ", 1)->id);
    tgad_set_int(bez_sampling_form_gadget(b, 0), 30, 0);
    tgad_set_int(bez_sampling_form_gadget(b, 1), 7, 0);
    tgad_click_button(bez_sampling_form_gadget(b, 2));
    bez_get_net_size(b, &nx, &ny, &rx, &ry);
    EXPECT_EQ(rx, 30);
    EXPECT_EQ(ry, 7);
    EXPECT_EQ(bez_sampling_form_window(b), nullptr);

    // A typed number beyond the integer range does not wrap round into a
    // small one: 4294967321 is not 25.
    tgad_click_button(gadget(o, "BEZ", 1)->id);
    // The number is typed as characters because it does not fit the integer that tgad_set_int
    // takes. It is 2^32 + 25; wrapped round it would be 25, which is not below nx = 5 and would be
    // accepted, turning rx from 30 into 25.
    for (int k = 0; k < 2; k++) {
        HWND field = tgad_find(bez_sampling_form_gadget(b, k))->native;
        ASSERT_TRUE(field);
        // The field is emptied first, or the digits would be added to the number already shown.
        SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        for (char c : std::string(k == 0 ? "4294967321" : "7"))
            SendMessageA(field, WM_CHAR, c, 0);
    }
    // The first refusal left the same text as the last message, so the text alone would not prove
    // a new notice. The count must grow by one as well.
    size_t shown = plat_test_msgbox_transcript().size();
    tgad_click_button(bez_sampling_form_gadget(b, 2));
    EXPECT_EQ(plat_test_msgbox_transcript().size(), shown + 1);
    EXPECT_EQ(last_message(), "Nicht geklappt");
    bez_get_net_size(b, &nx, &ny, &rx, &ry);
    EXPECT_EQ(rx, 30);
    EXPECT_EQ(bez_sampling_form_window(b), nullptr);

    // The close box closes the form; an open form goes with the object.
    tgad_click_button(gadget(o, "BEZ", 1)->id);
    ASSERT_TRUE(bez_sampling_form_window(b));
    SendMessageA(bez_sampling_form_window(b)->data->hwnd, WM_CLOSE, 0, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(bez_sampling_form_window(b), nullptr);
    tgad_click_button(gadget(o, "BEZ", 1)->id);
    ASSERT_TRUE(bez_sampling_form_window(b));
    // The form is still open here, so the delete has to deal with it. o and b are the same object,
    // and neither may be used afterwards.
    obj_delete(o);
}

TEST_F(BezWindow, MaterialRefusalsReachTheUser)
{
    QVL_OBJEKT* o = obj_create(CLS_BEZIER);
    QVL_OBJEKT* t = obj_create(CLS_TEXTUR_MAT);
    // The refusal shows twice: as the return value 0 and as a message that names the reason.
    EXPECT_EQ(geo_assign_material(GEO(o), t), 0);
    EXPECT_EQ(last_message(), "Textur kann (noch) nicht an Bezierflaeche vergeben werden");
}

TEST_F(BezPanel, PreviewFollowsTheFieldsAndErzeugeKeepsIt)
{
    ASSERT_EQ(bez_open_creation_panel(0, "Bezier-Flach"), 1);
    TwinWindow* w = bez_panel_window(0);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->open);
    EXPECT_STREQ(w->title, "Bezier-Flach");
    EXPECT_EQ(w->y, main_window->y + main_window->h);  // below the window it came from
    GEO_OBJEKT* p = bez_panel_preview(0);
    ASSERT_TRUE(p);
    EXPECT_STREQ(p->obj.name, "Bezier-Flach_demo");
    EXPECT_TRUE(pkl_contains(pkl_main_id, p));
    char text[64];
    tgad_get_string(param_field(w, 0), text, sizeof text);
    EXPECT_STREQ(text, "Bezier-Flach");

    // U below 2: the notice, no preview.
    tgad_set_int(param_field(w, 3), 1, 1);
    EXPECT_EQ(last_message(), "nicht kleiner als 2");
    EXPECT_EQ(bez_panel_preview(0), nullptr);
    tgad_set_int(param_field(w, 3), 4, 1);
    // The refused value removed the earlier preview, so p is fetched again; the old pointer must
    // not be used.
    p = bez_panel_preview(0);
    ASSERT_TRUE(p);
    int nx, ny, rx, ry;
    bez_get_net_size(p, &nx, &ny, &rx, &ry);
    EXPECT_EQ(nx, 4);
    // Just U was changed, so ny keeps the panel's starting value of 5.
    EXPECT_EQ(ny, 5);

    // "Erzeuge": renamed after the panel and kept; the panel closes.
    tgad_set_string(param_field(w, 0), "Dach", 1);
    TwinParamWindow* pw = treq_param_data(w);
    ASSERT_TRUE(pw);
    tgad_click_button(pw->create_id);
    EXPECT_EQ(bez_panel_window(0), nullptr);
    EXPECT_EQ(bez_panel_preview(0), nullptr);
    // p was fetched before the new name was entered. The check relies on the name change and
    // "Erzeuge" keeping that same object.
    EXPECT_STREQ(p->obj.name, "Dach");
    EXPECT_TRUE(list_find(reinterpret_cast<intptr_t>(&p->obj), ObjectWorld));
}

TEST_F(BezPanel, ClosingEscapeAndDeletingElsewhereLeaveNoPreviewOrWindow)
{
    // The close box deletes the preview.
    ASSERT_EQ(bez_open_creation_panel(0, "Bezier-Flach"), 1);
    GEO_OBJEKT* p = bez_panel_preview(0);
    ASSERT_TRUE(p);
    // The count includes the preview, so before - 1 is the world without it. The later steps
    // compare with the same number.
    int before = list_count(ObjectWorld);
    SendMessageA(bez_panel_window(0)->data->hwnd, WM_CLOSE, 0, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(bez_panel_window(0), nullptr);
    EXPECT_EQ(bez_panel_preview(0), nullptr);
    EXPECT_EQ(list_count(ObjectWorld), before - 1);

    // Escape closes both panels and deletes the preview.
    ASSERT_EQ(bez_open_creation_panel(0, "Bezier-Flach"), 1);
    // The queue is not run after the key, so the panel must be closed by the time the call
    // returns.
    EXPECT_EQ(twin_key_event(bez_panel_window(0), 27), 0);
    EXPECT_EQ(bez_panel_window(0), nullptr);
    EXPECT_EQ(list_count(ObjectWorld), before - 1);

    // Opening an open panel closes it.
    ASSERT_EQ(bez_open_creation_panel(0, "Bezier-Flach"), 1);
    // The second call also returns 1, although it leaves no panel open: the result does not tell
    // whether a panel is showing.
    ASSERT_EQ(bez_open_creation_panel(0, "Bezier-Flach"), 1);
    EXPECT_EQ(bez_panel_window(0), nullptr);
    EXPECT_EQ(bez_panel_preview(0), nullptr);

    // A preview deleted elsewhere is forgotten and its panel window freed.
    ASSERT_EQ(bez_open_creation_panel(0, "Bezier-Flach"), 1);
    p = bez_panel_preview(0);
    // The hooks receive the object itself, so they run before it is deleted. After the delete p is
    // stale, and the panel is asked instead.
    delhook_run(&p->obj);
    obj_delete(&p->obj);
    EXPECT_EQ(bez_panel_preview(0), nullptr);
    EXPECT_EQ(bez_panel_window(0), nullptr);
    EXPECT_EQ(list_count(ObjectWorld), before - 1);
    // Panel 1 is not configured.
    EXPECT_EQ(bez_open_creation_panel(1, "x"), 0);
    EXPECT_EQ(bez_panel_window(1), nullptr);
}

}  // namespace

namespace {

// The line style of each polyline the platform drew since the record was
// emptied, one Polyline call or many in one PolyPolyline call.
std::vector<int> styles()
{
    std::vector<int> out;
    // counts holds one length for each polyline, so a call with four polylines adds four equal
    // entries. A pen other than PS_DOT counts as solid.
    for (const PlatDrawCall& c : plat_test_drawing())
        if (c.kind == PLAT_DRAW_POLYLINE || c.kind == PLAT_DRAW_POLYPOLYLINE)
            out.insert(out.end(), c.counts.size(), c.style == PS_DOT ? TDRAW_LINE_DOTTED : TDRAW_LINE_SOLID);
    return out;
}
// The window stays null until the test sets it, because main_window is created in SetUp.
ViewRecord drawn_view = {3, nullptr, 0, 300, 200, 0, 0, 1.0f, 0};
ViewRecord* find_drawn(int id) { return id == 3 ? &drawn_view : nullptr; }

TEST_F(BezWindow, MeshUnderTheNetIsDashedAndTheStyleComesBack)
{
    drawn_view.window = main_window;
    // The lookup is replaced before view 3 is added to the object, so that the id leads to
    // drawn_view.
    shell_svc.view_find = find_drawn;
    GEO_OBJEKT* b = GEO(obj_create(CLS_BEZIER));
    ASSERT_EQ(bez_build_flat(b, 1.0f, 1.0f, 2, 2, nullptr), 1);
    ASSERT_EQ(bez_resize_net(b, 2, 2), 1);
    ASSERT_EQ(geo_add_view(b, 3), 1);
    // Screen positions are written directly instead of being projected. Point i lies at (10 * i,
    // 5), so four points have x = 0, 10, 20 and 30, all inside the 300 x 200 window, and none is
    // left marked as not projected.
    for (PointSet* set : {&b->points, &BEZ(b)->surface}) {
        ViewProjection* vp = pts_find_view_proj(set, 3);
        ASSERT_NE(vp, nullptr);
        for (int i = 0; i < set->count; i++)
            vp->sx[i] = 10 * i, vp->sy[i] = 5;
    }
    tdraw_set_line_style(main_window, TDRAW_LINE_SOLID);
    // Starting the record again empties it, so styles() sees just the drawing that follows.
    plat_test_record_drawing(true);
    ASSERT_EQ(geo_draw(b, 3), 1);  // flags 3: mesh, then net
    const std::vector<int> drawn = styles();
    // A grid of 2 x 2 points has two lines in each direction, four in all: four dotted ones for
    // the mesh, then four solid ones for the net.
    const std::vector<int> want = {TDRAW_LINE_DOTTED, TDRAW_LINE_DOTTED, TDRAW_LINE_DOTTED, TDRAW_LINE_DOTTED,
                                   TDRAW_LINE_SOLID,  TDRAW_LINE_SOLID,  TDRAW_LINE_SOLID,  TDRAW_LINE_SOLID};
    // Further polylines may follow; the first eight are compared.
    ASSERT_GE(drawn.size(), want.size());
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_EQ(drawn[i], want[i]) << i;
    // A dotted style set before the drawing is back afterwards.
    tdraw_set_line_style(main_window, TDRAW_LINE_DOTTED);
    // With the net alone no mesh is drawn first, so the first polyline shows that the net takes
    // the window's own style.
    bez_set_plot_flags(b, BEZ_PLOT_NET);
    plat_test_record_drawing(true);
    geo_draw(b, 3);
    ASSERT_FALSE(styles().empty());
    EXPECT_EQ(styles().front(), TDRAW_LINE_DOTTED);
    bez_set_plot_flags(b, 3);
    geo_draw(b, 3);
    EXPECT_EQ(tdraw_get_line_style(main_window), TDRAW_LINE_DOTTED);
    // The view is taken off the object while its record can still be found.
    geo_remove_view(b, 3);
    tovak_services_reset();
}

}  // namespace
