// The manager windows with real objects: icons that follow the objects, the
// shared actions (duplicate, delete, info), sorting, and the TOOL-Manager's
// chooser, tool runs and repeat.
#include <algorithm>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/tree.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/geo/pointset.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"
#include "modeler/state/app_state.h"
#include "modeler/managers/managers.h"
#include "modeler/views/view.h"
#include "tests/modeler/help_pages.h"
#include "tests/modeler/popup_script.h"
#include "tests/modeler/managers_fixture.h"
#include "tovak/tdraw.h"

namespace {

std::vector<std::string> g_log;
std::vector<int>& g_choices = popup_script::answers;  // scripted answers of the chooser
std::vector<std::vector<std::string>>& g_offered = popup_script::shown;
std::vector<std::string> g_pages;
std::vector<QVL_OBJEKT*> g_released;
ListNode* g_list_seen = nullptr;
QVL_OBJEKT* g_victim = nullptr;  // deleted by the next tool run

void hook(QVL_OBJEKT*) { g_log.push_back("hook"); }

void tool_help(TwinWindow*) { g_log.push_back("help"); }
intptr_t tool_begin() { return 1; }
int tool_check(intptr_t, ListNode* list, QVL_OBJEKT* o, char*)
{
    list_free(g_list_seen);
    g_list_seen = list_copy(list);
    g_log.push_back(std::string("check ") + (o ? o->name : "-"));
    return 1;
}
int tool_run(ListNode* list, intptr_t, char* msg)
{
    auto* o = reinterpret_cast<QVL_OBJEKT*>(list->data);
    g_log.push_back(std::string("run ") + o->name);
    if (g_victim) {
        QVL_OBJEKT* v = g_victim;
        g_victim = nullptr;
        obj_delete(v);
    }
    if (std::string(o->name) == "Fehler") {
        snprintf(msg, TOOLREG_MSG_SIZE, "Geht nicht");
        return 0;
    }
    return 1;
}

class Managers : public ManagersFixture {
protected:
    void wire_ops() override
    {
        g_log.clear();
        popup_script::reset();
        g_pages.clear();
        g_released.clear();
        g_victim = nullptr;
        plat_test_set_idle_hook(popup_script::answer_popup);
    }
    void SetUp() override
    {
        ManagersFixture::SetUp();
        bench = mgr_windows[MGR_TOOL];
    }
    void TearDown() override
    {
        list_free(g_list_seen);
        g_list_seen = nullptr;
        plat_test_set_idle_hook(nullptr);
        help_exit();
        ManagersFixture::TearDown();
    }
    static int text_width(const char* text, int* height)
    {
        int w = 0;
        tdraw_text_size(win_of_bench(), text, &w, height);
        return w;
    }
    static TwinWindow* win_of_bench() { return icw_get_window(mgr_windows[MGR_TOOL]); }
    static int register_probe(int cls)
    {
        return tman_register_tool("Probe", cls, tool_help, tool_begin, tool_check, tool_run);
    }
    IconWindow* bench = nullptr;
};

// Icons follow creation, renaming and deletion: "+ "/"- " labels by the
// main plot-body list, sizes from the label, one icon per manager removed on
// delete with the hooks run once and the views' alignment released.
TEST_F(Managers, IconsFollowTheObjects)
{
    ASSERT_EQ(manager_in_front(), MGR_TOOL);
    EXPECT_TRUE(icw_is_open(bench));
    QVL_OBJEKT* kugel = named(CLS_DREI_OBJEKT, "Kugel");
    EXPECT_TRUE(icw_find_icon(bench, word(kugel)));
    EXPECT_TRUE(icw_find_icon(mgr_windows[MGR_TOOL], word(app.camera)));
    EXPECT_FALSE(icw_find_icon(bench, word(app.ambient)));  // a material, not geometric
    EXPECT_EQ(std::string(mgr_label_pkl(word(kugel))), "- Kugel");
    pkl_add_object(pkl_main_id, GEO(kugel));
    EXPECT_EQ(std::string(mgr_label_pkl(word(kugel))), "+ Kugel");
    EXPECT_EQ(std::string(mgr_label_name(word(kugel))), "Kugel");

    int th = 0, w = 0, h = 0;
    int tw = text_width("+ Kugel", &th);
    mgr_size_pkl(bench, word(kugel), &w, &h);
    EXPECT_EQ(w, (tw + 3) * 9 / 8 + 10);
    EXPECT_EQ(h, th * 5 / 4);
    tw = text_width("Kugel", &th);
    mgr_size_name(bench, word(kugel), &w, &h);
    EXPECT_EQ(w, tw * 9 / 8 + 12);
    EXPECT_EQ(h, th * 5 / 4);

    // Renamed: wider, at its home.
    icw_move_icon(bench, word(kugel), 120, 300);
    int before = 0;
    icw_get_icon_size(bench, word(kugel), &before, &h);
    obj_set_name(kugel, "Kugel mit langem Namen");
    icw_get_icon_size(bench, word(kugel), &w, &h);
    EXPECT_GT(w, before);
    int x, y;
    icw_get_icon_pos(bench, word(kugel), &x, &y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 300);

    ASSERT_EQ(mgr_add_delete_hook(hook), 1);
    ASSERT_EQ(view_align_on_object(GEO(kugel)), 1);
    obj_delete(kugel);
    if (!view_aligned_on)
        g_released.push_back(kugel);  // the views were aligned on it and are no more
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "hook"), 1);
    for (IconWindow* iw : mgr_windows)
        EXPECT_FALSE(icw_find_icon(iw, word(kugel)));
    EXPECT_EQ(g_released, (std::vector<QVL_OBJEKT*>{kugel}));
}

// Duplicates are named from the original; the camera and the ambient light
// are refused.
TEST_F(Managers, DuplicateNamesAndRefusals)
{
    struct Case {
        const char* from;
        const char* to;
    } cases[] = {{"Kugel", "Kugel1"}, {"Quader1", "Quader2"}, {"Kugel9", "Kugel:"}};
    for (const Case& c : cases) {
        QVL_OBJEKT* o = named(CLS_DREI_OBJEKT, c.from);
        ASSERT_STREQ(o->name, c.from);
        mgr_duplicate(word(o));
        QVL_OBJEKT* copy = obj_find_exact(c.to);
        ASSERT_TRUE(copy) << c.to;
        EXPECT_EQ(copy->class_id, static_cast<uint32_t>(CLS_DREI_OBJEKT));
        EXPECT_TRUE(icw_find_icon(bench, word(copy)));
    }
    char name[32];
    mgr_duplicate_name("A", name);
    EXPECT_STREQ(name, "A1");

    int objects = list_count(ObjectWorld);
    mgr_duplicate(word(app.camera));
    mgr_duplicate(word(app.ambient));
    EXPECT_EQ(list_count(ObjectWorld), objects);
    EXPECT_EQ(notices(), (std::vector<std::string>{"Kamera kann nicht verdoppelt werden",
                                                   "Ambientes Licht kann nicht verdoppelt werden"}));
}

// Deleting asks once for the whole selection and deletes it; a locked object
// in the selection is refused and stays; the camera and the ambient light
// come back new.
TEST_F(Managers, DeleteSelectionCameraAndAmbientLight)
{
    QVL_OBJEKT* a = named(CLS_DREI_OBJEKT, "A");
    QVL_OBJEKT* b = named(CLS_POL_OBJEKT, "B");
    QVL_OBJEKT* c = named(CLS_BEZIER, "C");
    for (QVL_OBJEKT* o : {a, b, c})
        ASSERT_EQ(icw_select(bench, word(o), 1), 1);
    plat_test_msgbox_answer(IDYES);
    mgr_delete(a, nullptr);
    EXPECT_EQ(notices(), (std::vector<std::string>{"Wirklich loeschen (dann sindse weg) ?"}));
    for (const char* n : {"A", "B", "C"})
        EXPECT_FALSE(obj_find_exact(n)) << n;
    EXPECT_EQ(icw_get_selection(bench), nullptr);

    // A locked one among the selection stays.
    QVL_OBJEKT* d = named(CLS_DREI_OBJEKT, "D");
    QVL_OBJEKT* e = named(CLS_DREI_OBJEKT, "E");
    obj_lock(e, 77, 256);
    icw_select(bench, word(d), 1);
    icw_select(bench, word(e), 1);
    plat_test_msgbox_answer(IDYES);
    mgr_delete(d, nullptr);
    EXPECT_FALSE(obj_find_exact("D"));
    EXPECT_EQ(obj_find_exact("E"), e);
    EXPECT_EQ(notices().back(), "Nicht erlaubt");
    // Dropped on a locked one: refused before asking.
    size_t shown = notices().size();
    mgr_delete(e, nullptr);
    EXPECT_EQ(notices().size(), shown + 1);
    EXPECT_EQ(obj_find_exact("E"), e);

    QVL_OBJEKT* old_camera = app.camera;
    plat_test_msgbox_answer(IDYES);
    mgr_delete(old_camera, nullptr);
    EXPECT_EQ(notices().back(), "Wirklich loeschen (dann isses weg) ?");
    ASSERT_TRUE(app.camera);
    EXPECT_STREQ(app.camera->name, "Kamera");
    EXPECT_TRUE(obj_is_a(app.camera, CLS_KAMERA));
    EXPECT_TRUE(icw_find_icon(bench, word(app.camera)));

    plat_test_msgbox_answer(IDYES);
    mgr_delete(app.ambient, nullptr);
    ASSERT_TRUE(app.ambient);
    EXPECT_STREQ(app.ambient->name, "Ambientes Licht");
    EXPECT_EQ(mat_ambient_light, app.ambient);

    // "No" keeps everything.
    plat_test_msgbox_answer(IDNO);
    mgr_delete(e, nullptr);
    obj_unlock(e, 77);
    plat_test_msgbox_answer(IDNO);
    mgr_delete(e, nullptr);
    EXPECT_EQ(obj_find_exact("E"), e);
}

// The information page and the sort orders.
TEST_F(Managers, InfoPageAndSorting)
{
    QVL_OBJEKT* k = named(CLS_DREI_OBJEKT, "kugel");
    mgr_object_info(word(k));
    g_pages = info_pages_shown();
    ASSERT_EQ(g_pages.size(), 1u);
    char type[64];
    obj_type_name(k, type);
    char* info = obj_info_text(k);
    std::string expected =
        std::string("HELP\n1\n") + type + " " + obj_class_short_names[CLS_DREI_OBJEKT] + "\n&" + type + " \n" + info;
    free(info);
    EXPECT_EQ(g_pages[0], expected);

    QVL_OBJEKT* birne = named(CLS_POL_OBJEKT, "Birne");
    QVL_OBJEKT* apfel = named(CLS_DREI_OBJEKT, "Apfel");
    pts_set_count(&GEO(k)->points, 8);
    pts_set_count(&GEO(birne)->points, 2);
    pts_set_count(&GEO(apfel)->points, 5);
    struct Case {
        int mode;
        std::vector<QVL_OBJEKT*> order;
    } cases[] = {{0, {apfel, birne, k}}, {1, {apfel, k, birne}}, {2, {birne, apfel, k}}};
    for (const Case& c : cases) {
        mgr_set_sort_mode(c.mode);
        ListNode* list = nullptr;
        for (QVL_OBJEKT* o : {k, birne, apfel})
            list_append(&list, word(o));
        list = list_sort(list, mgr_compare);
        std::vector<QVL_OBJEKT*> got;
        for (ListNode* n = list; n; n = n->next)
            got.push_back(reinterpret_cast<QVL_OBJEKT*>(n->data));
        list_free(list);
        EXPECT_EQ(got, c.order) << "mode " << c.mode;
    }
    mgr_set_sort_mode(0);
}

// Tools are offered by class; none gives a notice; the 101st one-object
// registration fails while pair tools still register.
TEST_F(Managers, ToolsOfferedByClassAndCapped)
{
    QVL_OBJEKT* body = named(CLS_DREI_OBJEKT, "Koerper");
    tman_click_object(body, 0, 0);
    EXPECT_EQ(notices(), (std::vector<std::string>{"Dafuer gibt's kein Tool"}));
    EXPECT_TRUE(g_offered.empty());

    ASSERT_EQ(register_probe(CLS_GEO_OBJEKT), 1);
    QVL_OBJEKT* line = named(CLS_POL_OBJEKT, "Linie");
    for (QVL_OBJEKT* o : {body, line}) {
        ListNode* offered = tman_matching_tools(0, o, nullptr);
        EXPECT_EQ(list_count(offered), 1) << o->name;
        list_free(offered);
    }
    ListNode* none = tman_matching_tools(0, app.ambient, nullptr);
    EXPECT_EQ(none, nullptr);

    while (tman_tool_count(0) < TOOLREG_MAX)
        ASSERT_EQ(register_probe(CLS_GEO_OBJEKT), 1);
    EXPECT_EQ(register_probe(CLS_GEO_OBJEKT), 0);
    EXPECT_EQ(
        tman_register_pair_tool("Paar", CLS_GEO_OBJEKT, CLS_GEO_OBJEKT, tool_help, tool_begin, tool_check, tool_run),
        1);
}

// A chooser that cannot be built (its button row wider than the screen, as
// with too big a font) says so; one closed without a choice says nothing.
// Neither runs a tool.
TEST_F(Managers, ChooserThatCannotBeBuiltSaysSo)
{
    ASSERT_EQ(register_probe(CLS_GEO_OBJEKT), 1);
    QVL_OBJEKT* body = named(CLS_DREI_OBJEKT, "Koerper");
    tman_click_object(body, 0, 0);  // no answer scripted: closed by Escape
    ASSERT_EQ(g_offered.size(), 1u);
    EXPECT_TRUE(notices().empty());

    TwinScreen* s = win_of_bench()->screen;
    const int was = s->width;
    int h = 0;
    s->width = text_width("Information", &h);  // narrower than a button
    tman_click_object(body, 0, 0);
    s->width = was;
    EXPECT_EQ(notices(),
              (std::vector<std::string>{"Entweder Kein Speicher oder zu grosser Textfont fuer Button-Leiste"}));
    EXPECT_EQ(g_offered.size(), 1u);
    EXPECT_TRUE(g_log.empty());
}

// A dropped on B: the pair tool gets B, A, then the rest of the selection;
// repeating runs it again on B, A without the chooser.
TEST_F(Managers, PairToolListAndRepeat)
{
    ASSERT_EQ(
        tman_register_pair_tool("Paar", CLS_GEO_OBJEKT, CLS_DREI_OBJEKT, tool_help, tool_begin, tool_check, tool_run),
        1);
    QVL_OBJEKT* a = named(CLS_POL_OBJEKT, "A");
    QVL_OBJEKT* b = named(CLS_DREI_OBJEKT, "B");
    QVL_OBJEKT* c = named(CLS_DREI_OBJEKT, "C");
    icw_select(bench, word(c), 1);
    icw_select(bench, word(b), 1);
    g_choices = {1};
    tman_drop_object(a, b, 0, 0);
    ASSERT_EQ(g_offered.size(), 1u);
    EXPECT_EQ(g_offered[0], (std::vector<std::string>{"Tools", "Information", "Paar"}));
    std::vector<QVL_OBJEKT*> seen;
    for (ListNode* n = g_list_seen; n; n = n->next)
        seen.push_back(reinterpret_cast<QVL_OBJEKT*>(n->data));
    EXPECT_EQ(seen, (std::vector<QVL_OBJEKT*>{b, a, c}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"check -", "run B"}));

    // The other way round no pair tool fits (B's class is not a line's).
    tman_drop_object(c, a, 0, 0);
    EXPECT_EQ(notices().back(), "Dafuer gibt's kein Tool");

    g_log.clear();
    tman_repeat_last_tool();
    EXPECT_EQ(g_offered.size(), 1u);
    EXPECT_EQ(g_log, (std::vector<std::string>{"check -", "run B"}));
    seen.clear();
    for (ListNode* n = g_list_seen; n; n = n->next)
        seen.push_back(reinterpret_cast<QVL_OBJEKT*>(n->data));
    EXPECT_EQ(seen, (std::vector<QVL_OBJEKT*>{b, a}));

    // Deleting either object forgets the repeat.
    obj_delete(a);
    EXPECT_EQ(tman_repeat.tool, nullptr);
    g_log.clear();
    tman_repeat_last_tool();
    EXPECT_TRUE(g_log.empty());
}

// One-object tools: information mode shows help; a run over the selection
// skips an object an earlier run deleted; a failing run stops with its
// message and keeps the previous repeat.
TEST_F(Managers, OneObjectToolRuns)
{
    ASSERT_EQ(register_probe(CLS_DREI_OBJEKT), 1);
    QVL_OBJEKT* a = named(CLS_DREI_OBJEKT, "A");
    QVL_OBJEKT* b = named(CLS_DREI_OBJEKT, "B");
    QVL_OBJEKT* c = named(CLS_DREI_OBJEKT, "C");

    g_choices = {0, 1};  // "Information", then the tool
    tman_click_object(a, 0, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"help"}));
    EXPECT_EQ(g_offered.size(), 2u);

    g_log.clear();
    for (QVL_OBJEKT* o : {a, b, c})
        icw_select(bench, word(o), 1);
    g_victim = b;  // the run on A deletes B
    g_choices = {1};
    tman_click_object(a, 0, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"check A", "run A", "check C", "run C"}));
    EXPECT_EQ(tman_repeat.a, c);

    g_log.clear();
    tman_repeat_last_tool();
    EXPECT_EQ(g_log, (std::vector<std::string>{"check C", "run C"}));

    QVL_OBJEKT* f = named(CLS_DREI_OBJEKT, "Fehler");
    icw_clear_selection(bench);
    g_choices = {1};
    tman_click_object(f, 0, 0);
    EXPECT_EQ(notices().back(), "Geht nicht");
    EXPECT_EQ(tman_repeat.a, c);
}

// With the mouse: an icon put back 3 right and 1 down in the TOOL-Manager
// is a click and opens the chooser; moved farther it moves.
TEST_F(Managers, IconMovedALittleIsAClick)
{
    ASSERT_EQ(register_probe(CLS_DREI_OBJEKT), 1);
    QVL_OBJEKT* a = named(CLS_DREI_OBJEKT, "A");
    icw_move_icon(bench, word(a), 100, 250);
    twin_button_event(win, 105, 255, TWIN_LEFT_DOWN);
    twin_move_event(win, 108, 256);
    twin_button_event(win, 108, 256, TWIN_LEFT_UP);
    ASSERT_EQ(g_offered.size(), 1u);
    EXPECT_EQ(g_offered[0], (std::vector<std::string>{"Tools", "Information", "Probe"}));
    int x, y;
    icw_get_icon_pos(bench, word(a), &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 250);

    twin_button_event(win, 105, 255, TWIN_LEFT_DOWN);
    twin_move_event(win, 145, 275);
    twin_button_event(win, 145, 275, TWIN_LEFT_UP);
    EXPECT_EQ(g_offered.size(), 1u);
    icw_get_icon_pos(bench, word(a), &x, &y);
    EXPECT_EQ(x, 140);
    EXPECT_EQ(y, 270);
}

// "Clean" arranges bodies, lines and Bezier surfaces in groups, each group
// below the one before.
TEST_F(Managers, CleanArrangesInGroups)
{
    QVL_OBJEKT* bez = named(CLS_BEZIER, "Flaeche");
    QVL_OBJEKT* line = named(CLS_POL_OBJEKT, "Linie");
    QVL_OBJEKT* body = named(CLS_DREI_OBJEKT, "Koerper");
    icw_arrange(bench);
    int xb, yb, xl, yl, xz, yz, xc, yc;
    icw_get_icon_pos(bench, word(body), &xb, &yb);
    icw_get_icon_pos(bench, word(line), &xl, &yl);
    icw_get_icon_pos(bench, word(bez), &xz, &yz);
    icw_get_icon_pos(bench, word(app.camera), &xc, &yc);
    EXPECT_EQ(xb, xl);
    EXPECT_EQ(xl, xz);
    EXPECT_LT(yb, yl);
    EXPECT_LT(yl, yz);
    EXPECT_LT(yz, yc);
    int w, h;
    icw_get_icon_size(bench, word(body), &w, &h);
    EXPECT_EQ(yl, yb + 2 * h);
}

}  // namespace
