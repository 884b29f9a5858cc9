// The "DREI" group of a triangle body's object window: its gadgets, the
// plot-mode and display cycles, the group list following the body, the
// drawing through the triangle plotters, and a requester that cannot be made.
#include <cstring>
#include <string>
#include <vector>

#include "objects/classes/drei_objekt.h"
#include "object_editors/obj_window.h"
#include "objects/materials/grund_mat.h"
#include "objects/system/services.h"
#include "objects_window_fixture.h"

namespace {

// One record per plotter call. The stubs below append in call order, so a test can compare both
// which plotter ran and in what sequence.
struct PlotCall {
    std::string what;  // "all1", "group0", ...
    int count;
    int first;  // first member of a group, first index of a triangle array
};
// The service tables take plain function pointers, which cannot carry a fixture object, so the
// stubs record into namespace variables. SetUp empties them, otherwise one test's calls would show
// up in the next.
std::vector<PlotCall> plots;
std::vector<std::string> labels;
int redraws;

// The comma expression records the call and then yields 1 as the plotter's result. The first index
// of the triangle array is kept to tell which triangles arrived.
int all0(PointSet*, int n, const uint32_t* t, int) { return plots.push_back({"all0", n, int(t[0])}), 1; }
int all1(PointSet*, int n, const uint32_t* t, int) { return plots.push_back({"all1", n, int(t[0])}), 1; }
int all2(PointSet*, int n, const uint32_t* t, int) { return plots.push_back({"all2", n, int(t[0])}), 1; }
// The group plotters get the whole triangle array plus a range list, so r[0], the first triangle
// number of the group, is recorded here instead of an index from the array.
int grp0(PointSet*, int n, const uint32_t*, const RangeList* r, int) { return plots.push_back({"group0", n, r[0]}), 1; }
int grp1(PointSet*, int n, const uint32_t*, const RangeList* r, int) { return plots.push_back({"group1", n, r[0]}), 1; }
int grp2(PointSet*, int n, const uint32_t*, const RangeList* r, int) { return plots.push_back({"group2", n, r[0]}), 1; }
int solid(PointSet*, int n, const uint32_t*, const float* rgb, int)
{
    // The red part is stored in tenths, and adding 0.5 before the cut to int absorbs float error:
    // 0.9 gives about 9.5 and is stored as 9.
    return plots.push_back({"solid", n, int(rgb[0] * 10 + 0.5f)}), 1;
}
void text(TwinWindow*, const char* s, int, int) { labels.push_back(s); }
void redraw() { redraws++; }

class DreiWindow : public ObjWindowWorld {
protected:
    void SetUp() override
    {
        // The order matters: the base world and the service reset come first, then the classes,
        // then the editors. Registering the editors fills the tovak_svc table, so the text stub
        // must be put in after it or it would be replaced.
        ObjWindowWorld::SetUp();
        tool_services_reset();
        mat_class_init();
        drei_class_init();
        obj_editors_register();
        plots.clear();
        labels.clear();
        redraws = 0;
        shell_svc.dm_redraw = redraw;
        shell_svc.plot_triangles_mode0 = all0;
        shell_svc.plot_triangles_mode1 = all1;
        shell_svc.plot_triangles_mode2 = all2;
        shell_svc.plot_group_mode0 = grp0;
        shell_svc.plot_group_mode1 = grp1;
        shell_svc.plot_group_mode2 = grp2;
        shell_svc.plot_solid = solid;
        tovak_svc.tdraw_text = text;
    }
    // Four points at (i, 1, 0) and two triangles; the group "Kopf" holds the second.
    GEO_OBJEKT* body()
    {
        GEO_OBJEKT* b = GEO(obj_create(CLS_DREI_OBJEKT));
        obj_set_name(&b->obj, "Koerper");
        geo_set_point_count(b, 4);
        for (int i = 0; i < 4; i++) {
            Vec3 p = {float(i), 1, 0};
            geo_set_point(b, i, &p);
        }
        drei_add_triangle(b, 0, 1, 2);
        drei_add_triangle(b, 1, 2, 3);
        // The list holds a first and a last triangle number, both included, and ends with -1. Here
        // 1, 1, -1 names triangle 1 alone, which agrees with the count of 1 passed along. The
        // memory is handed over with the group and is not freed here.
        RangeList* r = static_cast<RangeList*>(std::malloc(3 * sizeof(RangeList)));
        r[0] = r[1] = 1;
        r[2] = -1;
        drei_add_point_group(b, "Kopf", 1, r);
        return b;
    }
    static TgadCycle* cycle(QVL_OBJEKT* o, int i) { return reinterpret_cast<TgadCycle*>(gadget(o, "DREI", i)); }
    // The two cycles are gadgets 0 and 1 of the group, which puts the list view at index 2.
    static TgadListView* list(QVL_OBJEKT* o) { return reinterpret_cast<TgadListView*>(gadget(o, "DREI", 2)); }
    static std::vector<std::string> items(QVL_OBJEKT* o)
    {
        std::vector<std::string> out;
        // Two levels of stored pointers are undone here: a node's data is the list item, and the
        // item's data is the address of its text. The texts are copied into strings, so the result
        // stays usable after the list changes.
        for (ListNode* n = list(o)->items; n; n = n->next)
            out.push_back(reinterpret_cast<const char*>(reinterpret_cast<TgadListItem*>(n->data)->data));
        return out;
    }
    static void choose(QVL_OBJEKT* o, int cycle_index, int choice)
    {
        // The gadget is addressed by its id. The tests depend on the choice reaching the body as
        // well as the gadget, since they read the body's modes right after this call.
        tgad_set_cycle_quiet(cycle(o, cycle_index)->head.id, choice, 1);
    }
};

// Opens the window once and checks structure, texts, positions and starting values. The ASSERT
// lines guard the pointer and index accesses that follow them, so a missing group or gadget ends
// the test instead of crashing it.
TEST_F(DreiWindow, TheGroupHoldsBothCyclesAndTheGroupListBelowTheNameGroup)
{
    GEO_OBJEKT* b = body();
    ASSERT_EQ(obj_window_open(&b->obj), 1);
    QVL_OBJEKT* o = &b->obj;
    ASSERT_EQ(list_count(o->groups), 2);
    GadgetGroup* top = reinterpret_cast<GadgetGroup*>(o->groups->data);
    GadgetGroup* drei = reinterpret_cast<GadgetGroup*>(o->groups->next->data);
    EXPECT_STREQ(top->name, "OBJEKT");
    EXPECT_STREQ(drei->name, "DREI");
    EXPECT_GT(drei->bottom, top->bottom);
    EXPECT_GE(drei->width, top->width);
    EXPECT_EQ(list_count(drei->gadgets), 3);

    // The outer index is the gadget index of the cycle and the inner one is the choice number, so
    // the order of the texts fixes what the numbers passed to choose() mean.
    const std::vector<std::vector<std::string>> texts = {{"Hidd-0", "Hidd-1", "Hidd-2"},
                                                         {"Alle", "PlotKrp", "PlotMat", "PlotRund"}};
    for (int i = 0; i < 2; i++) {
        TgadCycle* c = cycle(o, i);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->head.type, TGAD_CYCLE);
        ASSERT_EQ(c->count, int(texts[i].size()));
        for (int k = 0; k < c->count; k++)
            EXPECT_STREQ(c->items[k], texts[i][k].c_str());
        EXPECT_GT(c->head.y, top->bottom);
        EXPECT_LT(c->head.y + c->head.h, drei->bottom);
    }
    EXPECT_EQ(cycle(o, 0)->choice, 1);  // a new body's plot mode
    EXPECT_EQ(cycle(o, 1)->choice, 0);
    ASSERT_EQ(list(o)->head.type, TGAD_LIST_VIEW);
    EXPECT_STREQ(list(o)->title, "Koerper");
    EXPECT_GT(list(o)->head.y, cycle(o, 0)->head.y);
    // body() adds only "Kopf" by name. The "ALL" entry comes with the triangles and disappears
    // again once they are cleared.
    EXPECT_EQ(items(o), (std::vector<std::string>{"ALL", "Kopf"}));
    TwinGadget* scroll = tgad_find(list(o)->slider_id);
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->native);  // the list scrolls
    // The window holds the group.
    EXPECT_GE(o->window->h, drei->bottom);
    EXPECT_GE(o->window->w, drei->width);
}

TEST_F(DreiWindow, CyclesSetPlotAndDisplayModesAndRedraw)
{
    GEO_OBJEKT* b = body();
    QVL_OBJEKT* o = &b->obj;
    ASSERT_EQ(obj_window_open(o), 1);
    // In the first cycle the choice number is the plot mode itself. Each choice causes one redraw,
    // so the counter stands at 2 after these two.
    choose(o, 0, 2);
    EXPECT_EQ(drei_get_plot_mode(b), 2);
    choose(o, 0, 0);
    EXPECT_EQ(drei_get_plot_mode(b), 0);
    EXPECT_EQ(redraws, 2);

    // In the second cycle the material display is the choice less one: choice 2 gives display 1
    // and choice 3 gives display 2. Choices 0 and 1 work on the edit groups instead, with 0 also
    // resetting the display.
    choose(o, 1, 2);  // "PlotMat"
    EXPECT_EQ(drei_get_material_display(b), 1);
    choose(o, 1, 3);  // "PlotRund"
    EXPECT_EQ(drei_get_material_display(b), 2);
    EXPECT_EQ(redraws, 4);

    // "PlotKrp" with nothing chosen in the list fails with a message.
    size_t boxes = plat_test_msgbox_transcript().size();
    // The transcript's size was taken beforehand, so the check proves that this one choice added
    // exactly one message box. The edit group flag must stay 0 after the failure.
    choose(o, 1, 1);
    ASSERT_EQ(plat_test_msgbox_transcript().size(), boxes + 1);
    EXPECT_EQ(plat_test_msgbox_transcript().back().text, "Nicht geklappt");
    EXPECT_EQ(reinterpret_cast<DREI_OBJEKT*>(b)->edit_group_flag, 0u);

    // A click on "Kopf" (the list's second line) chooses it and it stays
    // chosen; then "PlotKrp" makes it the only edit group.
    choose(o, 1, 0);
    // Waiting messages are worked off before the click, and again after it so that the selection
    // has been updated when it is read.
    plat_test_run_until_idle();
    const TgadListView* lv = list(o);
    plat_test_click(o->window->x + lv->lines_x + 2, o->window->y + lv->lines_y + lv->line_h + lv->line_h / 2, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(reinterpret_cast<TgadListItem*>(lv->items->data)->selected, 0);
    EXPECT_EQ(reinterpret_cast<TgadListItem*>(lv->items->next->data)->selected, 1);
    choose(o, 1, 1);
    DREI_OBJEKT* d = reinterpret_cast<DREI_OBJEKT*>(b);
    EXPECT_EQ(d->edit_group_flag, 1u);
    ASSERT_EQ(list_count(d->edit_groups), 1);
    EXPECT_STREQ(reinterpret_cast<PointGroup*>(d->edit_groups->data)->name, "Kopf");

    // "Alle" clears the edit groups and the material display.
    drei_set_material_display(b, 1);
    choose(o, 1, 0);
    EXPECT_EQ(d->edit_group_flag, 0u);
    EXPECT_EQ(d->edit_groups, nullptr);
    EXPECT_EQ(drei_get_material_display(b), 0);

    // The group's refresh shows a plot mode set elsewhere.
    drei_set_plot_mode(b, 1);
    obj_window_draw(o->window);
    EXPECT_EQ(cycle(o, 0)->choice, 1);
}

// The list is read straight after each add and remove with no window draw between, so the change
// of groups itself must update the open window.
TEST_F(DreiWindow, TheGroupListFollowsTheBodysGroups)
{
    GEO_OBJEKT* b = body();
    QVL_OBJEKT* o = &b->obj;
    ASSERT_EQ(obj_window_open(o), 1);
    RangeList* r = static_cast<RangeList*>(std::malloc(3 * sizeof(RangeList)));
    r[0] = 0, r[1] = 1, r[2] = -1;
    ASSERT_EQ(drei_add_point_group(b, "Rumpf", 2, r), 1);
    EXPECT_EQ(items(o), (std::vector<std::string>{"ALL", "Kopf", "Rumpf"}));
    ASSERT_EQ(drei_remove_point_group(b, "Kopf"), 1);
    EXPECT_EQ(items(o), (std::vector<std::string>{"ALL", "Rumpf"}));
    // The list items point at text instead of holding it, so an entry left behind for a removed
    // group would make the following draw read freed memory. The body is then deleted with its
    // window still open.
    drei_clear_triangles(b);     // "ALL" goes
    obj_window_draw(o->window);  // the list shows only live texts
    obj_delete(o);
}

TEST_F(DreiWindow, DrawingGoesThroughThePlottersOfThePlotMode)
{
    GEO_OBJEKT* b = body();
    DREI_OBJEKT* d = reinterpret_cast<DREI_OBJEKT*>(b);
    // Flagging one of the two triangles splits the body evenly, which is why the "flags" case
    // expects two group calls with a count of 1 each.
    drei_set_triangle_flag(b, 1, 1);
    struct Case {
        int plot_mode;
        const char* show;  // "all", "groups", "flags"
        std::vector<std::string> calls;
        std::vector<int> counts;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        {0, "all", {"all0"}, {2}, {}},
        {2, "all", {"all2"}, {2}, {}},
        {1, "groups", {"group1"}, {1}, {"Kopf"}},
        {0, "flags", {"group0", "group0"}, {1, 1}, {"Eckig", "Rund"}},
        {1, "material", {"all1"}, {2}, {}},  // no bindings: every triangle is unbound
        {5, "groups", {}, {}, {"Kopf"}},     // another mode draws no triangles, the label still
    };
    for (const Case& c : cases) {
        // All cases share one body, so edit groups and display are put back first. The plot mode
        // is written straight into the field, which lets the table use 5, a mode with no plotter.
        drei_clear_edit_groups(b);
        drei_set_material_display(b, 0);
        d->plot_mode = c.plot_mode;
        if (std::strcmp(c.show, "groups") == 0) {
            // The node list is built here and handed to the body, which is why it is not freed in
            // this loop. The next pass removes it through drei_clear_edit_groups.
            ListNode* g = nullptr;
            list_append(&g, reinterpret_cast<intptr_t>(drei_find_point_group(b, "Kopf")));
            drei_set_edit_groups(b, g);
        }
        if (std::strcmp(c.show, "flags") == 0)
            drei_set_material_display(b, 2);
        if (std::strcmp(c.show, "material") == 0)
            drei_set_material_display(b, 1);
        plots.clear();
        labels.clear();
        // The draw must report 1 in every case, even with plot mode 5, where no plotter is called.
        EXPECT_EQ(geo_draw(b, 1), 1);
        std::vector<std::string> calls;
        std::vector<int> counts;
        for (const PlotCall& p : plots)
            calls.push_back(p.what), counts.push_back(p.count);
        EXPECT_EQ(calls, c.calls) << c.plot_mode << c.show;
        EXPECT_EQ(counts, c.counts) << c.plot_mode << c.show;
        EXPECT_EQ(labels, c.labels) << c.plot_mode << c.show;
    }
    // The solid plot fills every triangle in light grey.
    plots.clear();
    EXPECT_EQ(geo_draw_solid(b, 1), 1);
    ASSERT_EQ(plots.size(), 1u);
    EXPECT_EQ(plots[0].what, "solid");
    EXPECT_EQ(plots[0].count, 2);
    EXPECT_EQ(plots[0].first, 9);  // 0.9
    // A group is labelled at its first triangle's first point; one that does
    // not project is drawn without a label.
    PointGroup* kopf = drei_find_point_group(b, "Kopf");
    labels.clear();
    EXPECT_EQ(drei_project_view_points(kopf, 1, 1), 1);
    EXPECT_EQ(labels, std::vector<std::string>{"Kopf"});
    // "Kopf" holds triangle 1 with points 1, 2 and 3, so its label hangs on point 1. Moving that
    // point from x = 1 to x = -1 takes away the label while the call still returns 1.
    Vec3 behind = {-1, 1, 0};
    geo_set_point(b, 1, &behind);
    labels.clear();
    EXPECT_EQ(drei_project_view_points(kopf, 1, 1), 1);
    EXPECT_TRUE(labels.empty());
}

std::vector<int> pens_set;
void set_color(TwinWindow*, int pen) { pens_set.push_back(pen); }
// Writes no more pens than the caller has room for and returns how many it wrote: n = 1 yields
// just 7, while n = 2 or more yields 7 and 9.
int two_pens(int* pens, int n)
{
    const int mine[2] = {7, 9};
    int k = n < 2 ? n : 2;
    for (int i = 0; i < k; i++)
        pens[i] = mine[i];
    return k;
}

TEST_F(DreiWindow, BindingsAreDrawnGroupByGroupInTheNextPenOfTheCycle)
{
    GEO_OBJEKT* b = body();
    DREI_OBJEKT* d = reinterpret_cast<DREI_OBJEKT*>(b);
    // calloc leaves the fields not set below at zero. The binding is then linked into the body by
    // hand, so binding_count has to be set to match the list.
    auto* mb = static_cast<MaterialBinding*>(std::calloc(1, sizeof(MaterialBinding)));
    std::strcpy(mb->group.name, "Blau");
    mb->group.owner = b;
    mb->kind = BINDING_PLAIN;
    mb->attr = 1;
    ASSERT_TRUE(list_append(&d->bindings, reinterpret_cast<intptr_t>(mb)));
    d->binding_count = 1;
    // Triangle 1 gets the attribute number of the binding, and the rebuild sorts it into "Blau".
    // Triangle 0 keeps no binding and is drawn under "nichts".
    drei_set_triangle_attr(b, 1, 1);
    ASSERT_EQ(drei_rebuild_material_bindings(b), 1);
    drei_set_material_display(b, 1);
    shell_svc.dm_get_pen_cycle = two_pens;
    tovak_svc.tdraw_set_color = set_color;
    ViewRecord* view = objtest::FakeViews::find(1);
    // The fake view has a window only for this one draw, so that pens can be set on it. It is
    // taken away again because the view does not belong to this test.
    view->window = main_window;
    pens_set.clear();
    geo_draw(b, 1);
    view->window = nullptr;
    std::vector<std::string> calls;
    for (const PlotCall& p : plots)
        calls.push_back(p.what + ":" + std::to_string(p.first));
    EXPECT_EQ(calls, (std::vector<std::string>{"group1:0", "group1:1"}));  // "nichts", then "Blau"
    EXPECT_EQ(labels, (std::vector<std::string>{"nichts", "Blau"}));
    // Only the first two pens are pinned down, one for each drawn group in order. Further colour
    // calls after them are allowed.
    ASSERT_GE(pens_set.size(), 2u);
    EXPECT_EQ(pens_set[0], 7);
    EXPECT_EQ(pens_set[1], 9);
}

TEST_F(DreiWindow, ARequesterThatDoesNotFitAddsNoGroupAndLeaksNothing)
{
    GEO_OBJEKT* b = body();
    QVL_OBJEKT* o = &b->obj;
    ASSERT_EQ(obj_window_open(o), 1);
    int name_bottom = obj_find_gadget_group(o, "OBJEKT")->bottom;
    // The normal window was opened only to measure where the name group ends. It is closed so that
    // the requester can be built by hand in a smaller one.
    obj_window_close(o);
    // Room for the name field, not for the list of groups.
    TwinWindow* win = obj_window_create(o);
    ASSERT_TRUE(win);
    twin_resize_window(win, win->w, name_bottom + 40);
    int w = 0, h = 0;
    // The build must fail as a whole: it returns 0 and the "DREI" group, whose cycles were to come
    // before the list, is not left half filled on the object.
    EXPECT_EQ(obj_build_requester(o, win, &w, &h), 0);
    EXPECT_EQ(obj_find_gadget_group(o, "DREI"), nullptr);
    obj_window_close(o);
    EXPECT_EQ(o->groups, nullptr);
    // The window opens again and the body goes with its window open.
    ASSERT_EQ(obj_window_open(o), 1);
    EXPECT_TRUE(obj_find_gadget_group(o, "DREI"));
    obj_delete(o);
}

}  // namespace
