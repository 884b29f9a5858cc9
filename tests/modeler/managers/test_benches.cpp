// The PKL-, MATERIAL- and HIRARCHIE-Manager with real objects: what their
// columns and trees show, what a drop does to the plot-body list, the
// materials and the hierarchy, and their tools.
#include <algorithm>
#include <string>
#include <vector>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/register.h"
#include "base/tree.h"
#include "objects/system/services.h"
#include "modeler/state/app_state.h"
#include "modeler/managers/managers.h"
#include "tests/modeler/help_pages.h"
#include "tests/modeler/managers_fixture.h"
#include "tovak/tdraw.h"

namespace {

std::vector<std::string> g_pages;
int g_releases_passed_on = 0;

// Below every manager's own handler: counts the releases a manager does not take.
int count_release(TwinWindow*, int, int)
{
    g_releases_passed_on++;
    return 1;
}

class Benches : public ManagersFixture {
protected:
    void wire_ops() override
    {
        g_pages.clear();
        help_pages_start();
        g_releases_passed_on = 0;
        twin_add_mouse_handler(win, TWIN_LEFT_UP, count_release);
    }
    void TearDown() override
    {
        help_exit();
        ManagersFixture::TearDown();
    }
    static IconToolButton* tool(IconWindow* iw, const char* name)
    {
        for (ListNode* n = iw->tools; n; n = n->next)
            if (std::string(reinterpret_cast<IconToolButton*>(n->data)->name) == name)
                return reinterpret_cast<IconToolButton*>(n->data);
        ADD_FAILURE() << name;
        return nullptr;
    }
    static std::vector<std::string> tool_names(IconWindow* iw)
    {
        std::vector<std::string> out;
        for (ListNode* n = iw->tools; n; n = n->next)
            out.emplace_back(reinterpret_cast<IconToolButton*>(n->data)->name);
        return out;
    }
    static std::vector<QVL_OBJEKT*> materials_of(QVL_OBJEKT* o)
    {
        std::vector<QVL_OBJEKT*> out;
        ListNode* list = geo_get_materials(GEO(o));
        for (ListNode* n = list; n; n = n->next)
            out.push_back(reinterpret_cast<QVL_OBJEKT*>(n->data));
        list_free(list);
        std::sort(out.begin(), out.end(), [](QVL_OBJEKT* a, QVL_OBJEKT* b) { return std::string(a->name) > b->name; });
        return out;
    }
    static Icon* icon(IconWindow* iw, const void* o) { return icw_find_icon(iw, word(o)); }
    static std::vector<std::string> pkl_names()
    {
        std::vector<std::string> out;
        for (ListNode* n = pkl_get_objects(pkl_main_id); n; n = n->next)
            out.emplace_back(reinterpret_cast<QVL_OBJEKT*>(n->data)->name);
        return out;
    }
};

// ---- PKL-Manager ---------------------------------------------------------------------

class PklManager : public Benches {
protected:
    void SetUp() override
    {
        Benches::SetUp();
        iw = mgr_windows[MGR_PKL];
        manager_show(MGR_PKL, win);
        plat_test_run_until_idle();
        ASSERT_TRUE(icw_is_open(iw));
    }
    // Content rectangle, item height and the column split.
    void geometry(int* left, int* top, int* middle, int* h)
    {
        int right, bottom;
        icw_get_content_rect(iw, left, top, &right, &bottom);
        right -= iw->side_width;
        *middle = *left + std::max(right - *left, 200) / 2;
        int w = 0;
        icw_get_icon_size(iw, word(app.camera), &w, h);
    }
    IconWindow* iw = nullptr;
};

// The left column lists what the views do not draw, by name; the right one
// the list in its order, rows h + 10 apart; a narrow area still splits at
// left + 100.
TEST_F(PklManager, ColumnsAndNarrowSplit)
{
    EXPECT_EQ(tool_names(iw), (std::vector<std::string>{"Info", "Clear", "All", "Edit", "Seq", "Save"}));
    QVL_OBJEKT* b = named(CLS_DREI_OBJEKT, "Beta");
    QVL_OBJEKT* a = named(CLS_DREI_OBJEKT, "alpha");
    QVL_OBJEKT* z = named(CLS_DREI_OBJEKT, "Zeta");
    QVL_OBJEKT* y = named(CLS_DREI_OBJEKT, "Ypsilon");
    pkl_add_object(pkl_main_id, GEO(z));
    pkl_add_object(pkl_main_id, GEO(y));
    EXPECT_FALSE(icon(iw, app.ambient));
    for (int narrow : {0, 1}) {
        if (narrow) {
            int x0, y0, x1, y1;
            icw_get_content_rect(iw, &x0, &y0, &x1, &y1);
            iw->side_width = x1 - x0 - 150;
        }
        icw_arrange(iw);
        int left, top, middle, h;
        geometry(&left, &top, &middle, &h);
        if (narrow) {
            EXPECT_EQ(middle, left + 100);
        }
        struct Want {
            QVL_OBJEKT* o;
            int x, row;
        } wants[] = {
            {a, left + 7, 0}, {b, left + 7, 1}, {app.camera, left + 7, 2}, {z, middle + 10, 0}, {y, middle + 10, 1}};
        for (const Want& w : wants) {
            Icon* i = icon(iw, w.o);
            ASSERT_TRUE(i) << w.o->name;
            EXPECT_EQ(i->x, w.x) << w.o->name << " narrow " << narrow;
            EXPECT_EQ(i->y, top + 2 * h + w.row * (h + 10)) << w.o->name << " narrow " << narrow;
        }
    }
}

// An icon dropped into the right column takes the row it was dropped at: the
// list's first dropped below its last goes to the end, one dropped in the
// lower part of row k lands at k (rows are h + 10 apart), above the first row
// at the front. Back into the left column it leaves the list; a left-column
// icon dropped left changes nothing and goes home.
TEST_F(PklManager, DropsMoveAddAndRemove)
{
    std::vector<QVL_OBJEKT*> o;
    for (const char* n : {"A", "B", "C", "D", "E"}) {
        o.push_back(named(CLS_DREI_OBJEKT, n));
        pkl_add_object(pkl_main_id, GEO(o.back()));
    }
    QVL_OBJEKT* frei = named(CLS_DREI_OBJEKT, "Frei");
    icw_arrange(iw);
    int left, top, middle, h;
    geometry(&left, &top, &middle, &h);
    auto row_y = [&](int k) { return top + 2 * h + k * (h + 10); };
    IcwPlaceFn place = icon(iw, o[0])->type->place;
    ASSERT_TRUE(place);

    struct Case {
        const char* what;
        int from;  // index in o
        int y;
        std::vector<std::string> order;
    } cases[] = {
        {"first below last", 0, row_y(6), {"B", "C", "D", "E", "A"}},
        {"lower part of row 3", 0, row_y(3) + h - 1, {"B", "C", "D", "A", "E"}},
        {"above the first row", 3, row_y(0) - h - 12, {"D", "B", "C", "A", "E"}},
    };
    for (const Case& c : cases) {
        place(word(o[c.from]), middle + 10, c.y);
        EXPECT_EQ(pkl_names(), c.order) << c.what;
    }

    // The free object: dropped left, nothing changes and it goes home.
    Icon* f = icon(iw, frei);
    int hx = f->x, hy = f->y;
    f->x += 20;
    place(word(frei), left + 30, hy + 40);
    EXPECT_EQ(pkl_names(), (std::vector<std::string>{"D", "B", "C", "A", "E"}));
    EXPECT_EQ(icon(iw, frei)->x, hx);
    EXPECT_EQ(icon(iw, frei)->y, hy);
    // Dropped right at row 1, it joins there.
    place(word(frei), middle + 10, row_y(1) + 2);
    EXPECT_EQ(pkl_names(), (std::vector<std::string>{"D", "Frei", "B", "C", "A", "E"}));
    EXPECT_EQ(std::string(mgr_label_pkl(word(frei))), "+ Frei");
    // Back left with B selected: both leave the list.
    icw_select(iw, word(o[1]), 1);
    place(word(frei), left + 7, row_y(0));
    EXPECT_EQ(pkl_names(), (std::vector<std::string>{"D", "C", "A", "E"}));
}

// Dragged with the mouse from the left column onto free space in the right
// one, an object joins the list (the views are drawn again when the manager
// sits in its own window); a drag on free space scrolls one column.
TEST_F(PklManager, MouseDragAndScroll)
{
    QVL_OBJEKT* a = named(CLS_DREI_OBJEKT, "A");
    icw_arrange(iw);
    int left, top, middle, h;
    geometry(&left, &top, &middle, &h);
    Icon* i = icon(iw, a);
    int x = i->x + 3, y = i->y + 3;
    int dx = middle + 10 - i->x, dy = 4 * (h + 10);
    twin_button_event(win, x, y, TWIN_LEFT_DOWN);
    twin_move_event(win, x + dx / 2, y + dy / 2);
    twin_move_event(win, x + dx, y + dy);
    twin_button_event(win, x + dx, y + dy, TWIN_LEFT_UP);
    plat_test_run_until_idle();
    EXPECT_EQ(pkl_names(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(icon(iw, a)->x, middle + 10);
    EXPECT_EQ(icon(iw, a)->y, top + 2 * h);

    // Scroll the right column down by 30 pixels from free space.
    int sx = middle + 150, sy = top + 2 * h + 200;
    twin_button_event(win, sx, sy, TWIN_LEFT_DOWN);
    twin_move_event(win, sx, sy + 15);
    twin_move_event(win, sx, sy + 30);
    twin_button_event(win, sx, sy + 30, TWIN_LEFT_UP);
    plat_test_run_until_idle();
    EXPECT_EQ(pman_scroll[1], 30);
    EXPECT_EQ(pman_scroll[0], 0);
    EXPECT_EQ(icon(iw, a)->y, top + 2 * h + 30);
}

// "Clear" empties the list, "All" takes every visible geometric object;
// both reset the scroll offsets. Dropped on an icon they work on it alone.
TEST_F(PklManager, ClearAndAll)
{
    QVL_OBJEKT* a = named(CLS_DREI_OBJEKT, "A");
    QVL_OBJEKT* b = named(CLS_POL_OBJEKT, "B");
    pman_scroll[0] = 40;
    tool(iw, "All")->click();
    EXPECT_EQ(pkl_names(), (std::vector<std::string>{"B", "A", "Kamera"}));
    EXPECT_EQ(pman_scroll[0], 0);
    tool(iw, "Clear")->object(word(a));
    EXPECT_EQ(pkl_names(), (std::vector<std::string>{"B", "Kamera"}));
    tool(iw, "All")->object(word(a));
    EXPECT_EQ(pkl_names(), (std::vector<std::string>{"B", "Kamera", "A"}));
    pman_scroll[1] = 25;
    tool(iw, "Clear")->click();
    EXPECT_TRUE(pkl_names().empty());
    EXPECT_EQ(pman_scroll[1], 0);
    tool(iw, "Info")->click();
    g_pages = help_pages_shown();
    EXPECT_EQ(g_pages, (std::vector<std::string>{"PKLBENCH"}));
    (void)b;
}

}  // namespace

namespace {

// ---- MATERIAL-Manager ----------------------------------------------------------------

class MaterialManager : public Benches {
protected:
    void SetUp() override
    {
        Benches::SetUp();
        iw = mgr_windows[MGR_MATERIAL];
        manager_show(MGR_MATERIAL, win);
        plat_test_run_until_idle();
        ASSERT_TRUE(icw_is_open(iw));
    }
    static int refuse_copy(QVL_OBJEKT*, QVL_OBJEKT*) { return 0; }
    void drop(const void* dragged, const void* target) { icon(iw, dragged)->type->drop(word(dragged), word(target)); }
    IconWindow* iw = nullptr;
};

// Objects take surface materials; the ambient light is refused with
// its notice, for an object dropped on it and for it dropped on an object.
TEST_F(MaterialManager, GivingMaterials)
{
    EXPECT_EQ(tool_names(iw),
              (std::vector<std::string>{"Info", "Clean", "Clear", "Doppeln", "Del", "Edit", "Seq", "Save"}));
    // Bezier surfaces hold one material without needing triangles.
    QVL_OBJEKT* body = named(CLS_BEZIER, "Flaeche");
    QVL_OBJEKT* line = named(CLS_BEZIER, "Decke");
    QVL_OBJEKT* rot = named(CLS_OBERFL_MAT, "Rot");
    QVL_OBJEKT* gruen = named(CLS_OBERFL_MAT, "Gruen");
    ASSERT_TRUE(icon(iw, rot));
    ASSERT_TRUE(icon(iw, app.ambient));

    drop(body, app.ambient);
    drop(app.ambient, line);
    EXPECT_EQ(notices(), (std::vector<std::string>(2, "Ambientes Licht kann nicht an geo-Objekte vergeben werden")));
    EXPECT_TRUE(materials_of(body).empty());
    EXPECT_TRUE(materials_of(line).empty());

    drop(body, rot);
    EXPECT_EQ(materials_of(body), (std::vector<QVL_OBJEKT*>{rot}));
    // Both selected objects take the material one of them is dropped on.
    icw_select(iw, word(line), 1);
    icw_select(iw, word(body), 1);
    drop(line, gruen);
    EXPECT_EQ(materials_of(line), (std::vector<QVL_OBJEKT*>{gruen}));
    EXPECT_EQ(materials_of(body), (std::vector<QVL_OBJEKT*>{gruen}));
    icw_clear_selection(iw);
    drop(rot, line);
    EXPECT_EQ(materials_of(line), (std::vector<QVL_OBJEKT*>{rot}));

    // "Clear" takes them away again; on a material it is refused.
    IconToolButton* clear = tool(iw, "Clear");
    clear->object(word(rot));
    EXPECT_EQ(notices().back(), "Nur bei Geo-Objekten");
    clear->object(word(line));
    EXPECT_TRUE(materials_of(line).empty());
    clear->object(word(body));
    EXPECT_TRUE(materials_of(body).empty());
    clear->click();
    g_pages = help_pages_shown();
    EXPECT_EQ(g_pages, (std::vector<std::string>{"CLEAR_MATBENCH"}));
}

// A material dropped on another copies its data into it; a copy the object
// model refuses shows "Nicht geklappt" and leaves both icons in place.
TEST_F(MaterialManager, MaterialOnMaterialCopies)
{
    QVL_OBJEKT* rot = named(CLS_OBERFL_MAT, "Rot");
    QVL_OBJEKT* blau = named(CLS_OBERFL_MAT, "Blau");
    float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1}, got[3] = {};
    mat_set_colour(rot, red);
    mat_set_colour(blau, blue);
    drop(rot, blau);
    ASSERT_EQ(mat_get_colour(blau, got), 1);
    EXPECT_FLOAT_EQ(got[0], 1);
    EXPECT_FLOAT_EQ(got[2], 0);
    EXPECT_TRUE(notices().empty());
    EXPECT_TRUE(icon(iw, blau));

    // A class whose copy refuses.
    ObjSlot kept = ClassTable[CLS_OBERFL_MAT][SLOT_obj_copy_to].fn;
    ClassTable[CLS_OBERFL_MAT][SLOT_obj_copy_to].fn = reinterpret_cast<ObjSlot>(refuse_copy);
    drop(rot, app.ambient);
    ClassTable[CLS_OBERFL_MAT][SLOT_obj_copy_to].fn = kept;
    EXPECT_EQ(notices(), (std::vector<std::string>{"Nicht geklappt"}));
    EXPECT_TRUE(icon(iw, rot));
    EXPECT_TRUE(icon(iw, app.ambient));
}

// "Clean": objects left of the middle, materials right of it by class and
// name; after the first, the objects too go by class, then name.
TEST_F(MaterialManager, CleanSortsByClassThenName)
{
    mgr_set_sort_mode(0);
    QVL_OBJEKT* a = named(CLS_POL_OBJEKT, "Aa");
    QVL_OBJEKT* z = named(CLS_DREI_OBJEKT, "Zz");
    QVL_OBJEKT* m = named(CLS_OBERFL_MAT, "Mat");
    int x0, y0, x1, y1;
    icw_get_content_rect(iw, &x0, &y0, &x1, &y1);
    int middle = x1 - (x1 - x0) / 2;
    IconToolButton* clean = tool(iw, "Clean");
    clean->click();
    EXPECT_LT(icon(iw, a)->x, icon(iw, z)->x);  // by name the first time
    EXPECT_EQ(mgr_sort_mode, 1);
    clean->click();
    EXPECT_LT(icon(iw, z)->x, icon(iw, a)->x);
    EXPECT_LT(icon(iw, z)->x, icon(iw, app.camera)->x);
    EXPECT_EQ(icon(iw, z)->x, x0);
    EXPECT_LT(icon(iw, app.camera)->x + icon(iw, app.camera)->width, middle + 1);
    // Materials: the ambient light (class 4) before the surface material.
    EXPECT_EQ(icon(iw, app.ambient)->x, middle);
    EXPECT_GT(icon(iw, m)->x, middle);
    EXPECT_EQ(icon(iw, m)->y, icon(iw, app.ambient)->y);
}

}  // namespace

namespace {

// ---- HIRARCHIE-Manager ---------------------------------------------------------------

class HierarchyManager : public Benches {
protected:
    void SetUp() override
    {
        Benches::SetUp();
        iw = mgr_windows[MGR_HIRARCHIE];
        manager_show(MGR_HIRARCHIE, win);
        plat_test_run_until_idle();
        ASSERT_TRUE(icw_is_open(iw));
    }
    static GEO_OBJEKT* father(QVL_OBJEKT* o)
    {
        TreeNode* p = tree_parent(GEO(o)->node);
        return p ? reinterpret_cast<GEO_OBJEKT*>(tree_data(p)) : nullptr;
    }
    IconWindow* iw = nullptr;
};

// A chain 31 deep draws its first 30 levels, one column further right each;
// the 31st stays out of sight.
TEST_F(HierarchyManager, DeepTreeDrawsThirtyLevels)
{
    EXPECT_EQ(tool_names(iw), (std::vector<std::string>{"Info", "Clean", "Cut", "Kill", "Edit", "Dup", "DupHi", "Seq",
                                                        "Del", "Save", "Center"}));
    std::vector<QVL_OBJEKT*> chain;
    for (int k = 0; k < 31; k++) {
        chain.push_back(named(CLS_DREI_OBJEKT, ("L" + std::to_string(k)).c_str()));
        if (k) {
            ASSERT_EQ(geo_add_son(GEO(chain[k - 1]), GEO(chain[k])), 1);
        }
    }
    icw_arrange(iw);
    for (int k = 1; k < 30; k++)
        EXPECT_GT(icon(iw, chain[k])->x, icon(iw, chain[k - 1])->x) << k;
    EXPECT_EQ(icon(iw, chain[30])->x, -100);
    EXPECT_EQ(icon(iw, chain[30])->y, -100);
    // The son's row is his father's: centred on the same height.
    EXPECT_EQ(icon(iw, chain[1])->y + icon(iw, chain[1])->height / 2,
              icon(iw, chain[0])->y + icon(iw, chain[0])->height / 2);
}

// Linking and cutting: a father dropped on his son is refused, a root cannot
// be cut, a son is cut loose; "Kill" frees a whole subtree.
TEST_F(HierarchyManager, LinkCutAndKill)
{
    QVL_OBJEKT* a = named(CLS_DREI_OBJEKT, "Vater");
    QVL_OBJEKT* b = named(CLS_DREI_OBJEKT, "Sohn");
    QVL_OBJEKT* c = named(CLS_DREI_OBJEKT, "Enkel");
    IcwDropFn drop = icon(iw, a)->type->drop;
    drop(word(b), word(a));
    drop(word(c), word(b));
    EXPECT_EQ(father(b), GEO(a));
    EXPECT_EQ(father(c), GEO(b));
    drop(word(a), word(c));
    EXPECT_EQ(notices(), (std::vector<std::string>{"Bei Vater nicht erlaubt"}));
    EXPECT_EQ(father(a), nullptr);

    IconToolButton* cut = tool(iw, "Cut");
    cut->object(word(a));
    EXPECT_EQ(notices().back(), "Nicht die Wurzel eines Baumes");
    cut->object(word(c));
    EXPECT_EQ(father(c), nullptr);
    drop(word(c), word(b));
    tool(iw, "Kill")->object(word(b));
    EXPECT_EQ(father(b), nullptr);
    EXPECT_EQ(father(c), nullptr);
}

// A click (moved less than 5 pixels) flips the label and the list
// membership; a root dragged further moves, a son goes back to his place.
TEST_F(HierarchyManager, ClickFlipsListMembership)
{
    QVL_OBJEKT* a = named(CLS_DREI_OBJEKT, "A");
    QVL_OBJEKT* b = named(CLS_DREI_OBJEKT, "B");
    geo_add_son(GEO(a), GEO(b));
    icw_arrange(iw);
    IcwPlaceFn place = icon(iw, a)->type->place;
    int x = icon(iw, b)->x, y = icon(iw, b)->y;
    for (const char* want : {"+ B", "- B"}) {
        place(word(b), x + 2, y + 2);
        EXPECT_EQ(std::string(mgr_label_pkl(word(b))), want);
    }
    EXPECT_TRUE(pkl_names().empty());
    place(word(b), x + 40, y + 40);
    EXPECT_EQ(icon(iw, b)->x, x);
    EXPECT_EQ(icon(iw, b)->y, y);
    int ax = icon(iw, a)->x, ay = icon(iw, a)->y;
    place(word(a), ax + 30, ay + 20);
    EXPECT_EQ(icon(iw, a)->x, ax + 30);
    EXPECT_EQ(icon(iw, b)->x, x + 30);  // the son follows his root
}

// "DupHi" copies a three-level tree, the copies named as duplicates are and
// hung under the copies of their fathers.
TEST_F(HierarchyManager, DuplicateWithSubtree)
{
    QVL_OBJEKT* a = named(CLS_DREI_OBJEKT, "Arm");
    QVL_OBJEKT* b = named(CLS_DREI_OBJEKT, "Hand1");
    QVL_OBJEKT* c = named(CLS_DREI_OBJEKT, "Finger");
    geo_add_son(GEO(a), GEO(b));
    geo_add_son(GEO(b), GEO(c));
    tool(iw, "DupHi")->object(word(a));
    QVL_OBJEKT* a1 = obj_find_exact("Arm1");
    QVL_OBJEKT* b1 = obj_find_exact("Hand2");
    QVL_OBJEKT* c1 = obj_find_exact("Finger1");
    ASSERT_TRUE(a1 && b1 && c1);
    EXPECT_EQ(father(a1), nullptr);
    EXPECT_EQ(father(b1), GEO(a1));
    EXPECT_EQ(father(c1), GEO(b1));
    EXPECT_EQ(father(b), GEO(a));  // the original stays as it was
    EXPECT_TRUE(icon(iw, c1));
    tool(iw, "DupHi")->object(word(app.ambient));
    EXPECT_EQ(notices(), (std::vector<std::string>{"ist kein geo-objekt!"}));
}

// The trees drawn anew frame a selected icon just as selecting it framed it.
TEST_F(HierarchyManager, TreesFrameASelectedIconWhereSelectingDid)
{
    QVL_OBJEKT* b = named(CLS_DREI_OBJEKT, "Allein");
    icw_arrange(iw);
    plat_test_run_until_idle();
    const Icon* i = icon(iw, b);
    ASSERT_TRUE(i);
    const int x0 = i->x - 2, y0 = i->y - 2, x1 = i->x + i->width + 2, y1 = i->y + i->height + 2;
    auto pixels = [&] {
        std::vector<uint8_t> px(size_t(x1 - x0 + 1) * size_t(y1 - y0 + 1));
        tdraw_get_bytes(win, x0, y0, x1, y1, px.data());
        return px;
    };
    const std::vector<uint8_t> plain = pixels();
    ASSERT_EQ(icw_select(iw, word(b), 1), 1);
    const std::vector<uint8_t> framed = pixels();
    ASSERT_NE(framed, plain);
    tdraw_set_color(win, tdraw_background_color(win));
    tdraw_fill_rect(win, x0, y0, x1, y1);
    icw_draw_contents(iw, 0, 0, win->w - 1, win->h - 1);
    EXPECT_EQ(pixels(), framed);
}

}  // namespace

// ---- Dragging free space ---------------------------------------------------------------

// In the TOOL-, HIRARCHIE- and MATERIAL-Manager a drag on free space moves
// the icons (the MATERIAL-Manager only up and down) and shows them as
// outlines while the button is held; a drag that comes back to its start
// leaves the window exactly as it was. The manager takes the release: it
// goes to no handler below.
TEST_F(Benches, DragOnFreeSpaceMovesTheIcons)
{
    struct Case {
        int manager;
        bool vertical_only;
    };
    QVL_OBJEKT* kugel = named(CLS_DREI_OBJEKT, "Kugel");
    QVL_OBJEKT* rot = named(CLS_GRUND_MAT, "Rot");
    for (Case c : {Case{MGR_TOOL, false}, Case{MGR_HIRARCHIE, false}, Case{MGR_MATERIAL, true}}) {
        SCOPED_TRACE(c.manager);
        manager_show(c.manager, win);
        IconWindow* iw = mgr_windows[c.manager];
        plat_test_run_until_idle();
        const void* probe = c.manager == MGR_MATERIAL ? static_cast<const void*>(rot) : kugel;
        Icon* i = icw_find_icon(iw, word(probe));
        ASSERT_TRUE(i);
        TwinWindow* w = icw_get_window(iw);
        int fx = 690, fy = 490;  // free space at the bottom right
        for (ListNode* tn = iw->types; tn; tn = tn->next)
            for (ListNode* n = reinterpret_cast<IconType*>(tn->data)->icons; n; n = n->next) {
                Icon* k = reinterpret_cast<Icon*>(n->data);
                ASSERT_FALSE(fx >= k->x && fx < k->x + k->width && fy >= k->y && fy < k->y + k->height);
            }

        std::vector<BYTE> before, during, after;
        int width = 0, height = 0;
        ASSERT_TRUE(plat_test_snapshot(w->data->hwnd, before, &width, &height));
        twin_button_event(w, fx, fy, TWIN_LEFT_DOWN);
        twin_move_event(w, fx - 40, fy - 30);
        plat_test_run_until_idle();
        ASSERT_TRUE(plat_test_snapshot(w->data->hwnd, during, &width, &height));
        EXPECT_NE(during, before);  // the outlines show
        twin_move_event(w, fx, fy);
        g_releases_passed_on = 0;
        twin_button_event(w, fx, fy, TWIN_LEFT_UP);
        plat_test_run_until_idle();
        EXPECT_EQ(g_releases_passed_on, 0);
        ASSERT_TRUE(plat_test_snapshot(w->data->hwnd, after, &width, &height));
        EXPECT_EQ(after, before);

        int x0 = i->x, y0 = i->y;
        twin_button_event(w, fx, fy, TWIN_LEFT_DOWN);
        twin_move_event(w, fx - 20, fy - 30);
        g_releases_passed_on = 0;
        twin_button_event(w, fx - 20, fy - 30, TWIN_LEFT_UP);
        plat_test_run_until_idle();
        EXPECT_EQ(g_releases_passed_on, 0);  // the manager took the release
        i = icw_find_icon(iw, word(probe));
        EXPECT_EQ(i->x, c.vertical_only ? x0 : x0 - 20);
        EXPECT_EQ(i->y, y0 - 30);
    }
}
