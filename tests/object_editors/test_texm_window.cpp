// The texture editor ("TEXM"), the material-table window and the
// texture-object editor ("TXO") on the headless desktop.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "object_editors/obj_window.h"
#include "object_editors/textur_mat_window.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "objects/system/tool_regs.h"
#include "objects_window_fixture.h"
#include "platform/testing_controls.h"
#include "tests/objects/test_folders.h"

namespace fs = std::filesystem;

namespace {

class TexWindowWorld : public ObjWindowWorld {
protected:
    void SetUp() override
    {
        ObjWindowWorld::SetUp();
        delhook_reset();
        txm_picture_probe_reset();
        txm_editor_reset();
        mat_class_init();
        surf_class_init();
        txm_class_init();
        txo_class_init();
        kam_class_init();
        obj_editors_register();
        root = make_two_test_folders("qvl3_texwin_", "tex", "anders", &tex_dir, &other_dir);
        list_append(&txm_texture_paths, reinterpret_cast<intptr_t>(tex_dir.c_str()));
    }
    void TearDown() override
    {
        ObjWindowWorld::TearDown();
        txm_texture_paths = nullptr;  // its nodes went with the list pool
        fs::remove_all(root);
    }
    static std::string text_of(TwinGadget* g)
    {
        char buf[128] = "";
        if (g)
            tgad_get_string(g->id, buf, sizeof buf);
        return buf;
    }
    static std::string last_message()
    {
        const auto& t = plat_test_msgbox_transcript();
        return t.empty() ? std::string() : t.back().text;
    }

    fs::path root;
    std::string tex_dir, other_dir;
};

using TexmWindow = TexWindowWorld;
using TxoWindow = TexWindowWorld;

TEST_F(TexmWindow, GroupHoldsItsGadgetsInOrderAndTheFirstDrawFillsThem)
{
    QVL_OBJEKT* m = obj_create(CLS_TEXTUR_MAT);
    obj_set_name(m, "Holz");
    txm_set_flags(m, TXM_FLAG_GENL | TXM_FLAG_RUND);
    int status = 0;
    txm_set_file(m, 0, "holz.iff", &status);
    txm_set_bump_angle(m, 50.0f);
    ASSERT_EQ(obj_window_open(m), 1);
    struct {
        int32_t type;
        const char* label;
    } const want[14] = {{TGAD_TOGGLE, "Etik"},   {TGAD_TOGGLE, "Genl"},  {TGAD_TOGGLE, "Mat"},
                        {TGAD_TOGGLE, "Pkt"},    {TGAD_TOGGLE, "Rund"},  {TGAD_BUTTON, "Material-Tabelle"},
                        {TGAD_BUTTON, "Textur"}, {TGAD_BUTTON, "Show"},  {TGAD_STRING, nullptr},
                        {TGAD_BUTTON, "Bump"},   {TGAD_BUTTON, "Show"},  {TGAD_STRING, nullptr},
                        {TGAD_FLOAT, "Bmpwi"},   {TGAD_HSLIDER, nullptr}};
    for (int i = 0; i < 14; i++) {
        TwinGadget* g = gadget(m, "TEXM", i);
        ASSERT_TRUE(g) << i;
        EXPECT_EQ(g->type, want[i].type) << i;
        if (want[i].label) {
            EXPECT_STREQ(g->label, want[i].label) << i;
        }
    }
    EXPECT_EQ(gadget(m, "TEXM", 14), nullptr);
    // The group fits inside the window.
    GadgetGroup* grp = obj_find_gadget_group(m, "TEXM");
    ASSERT_TRUE(grp);
    for (int i = 0; i < 14; i++)
        EXPECT_LE(gadget(m, "TEXM", i)->y + gadget(m, "TEXM", i)->h, grp->bottom);
    EXPECT_LE(grp->bottom, m->window->h);

    // First draw: set flags switched on, names and angle filled.
    obj_window_draw(m->window);
    EXPECT_EQ(reinterpret_cast<TgadToggle*>(gadget(m, "TEXM", 1))->state, 1);
    EXPECT_EQ(reinterpret_cast<TgadToggle*>(gadget(m, "TEXM", 0))->state, 0);
    EXPECT_EQ(reinterpret_cast<TgadToggle*>(gadget(m, "TEXM", 4))->state, 1);
    EXPECT_EQ(text_of(gadget(m, "TEXM", 8)), "holz.iff");
    EXPECT_FLOAT_EQ(tgad_get_float(gadget(m, "TEXM", 12)->id), 50.0f);
    EXPECT_NEAR(reinterpret_cast<TgadSlider*>(gadget(m, "TEXM", 13))->value_x, 0.75f, 1e-4);

    // Toggles, typed names, angle field and slider write the material.
    tgad_toggle_on(gadget(m, "TEXM", 0)->id, 1);
    tgad_toggle_off(gadget(m, "TEXM", 1)->id, 1);
    EXPECT_EQ(txm_get_flags(m), static_cast<uint32_t>(TXM_FLAG_ETIK | TXM_FLAG_RUND));
    tgad_toggle_off(gadget(m, "TEXM", 4)->id, 1);
    size_t boxes = plat_test_msgbox_transcript().size();
    tgad_toggle_on(gadget(m, "TEXM", 4)->id, 1);  // no bump file yet
    EXPECT_EQ(plat_test_msgbox_transcript().size(), boxes + 1);
    EXPECT_EQ(last_message(), "Bump-Datei nicht vergessen");
    EXPECT_TRUE(txm_get_flags(m) & TXM_FLAG_RUND);

    tgad_set_string(gadget(m, "TEXM", 11)->id, "beulen.iff", 1);
    char name[TXM_NAME_SIZE];
    txm_get_file(m, 1, name);
    EXPECT_STREQ(name, "beulen.iff");
    tgad_set_string(gadget(m, "TEXM", 8)->id, "*", 1);
    txm_get_file(m, 0, name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(text_of(gadget(m, "TEXM", 8)), "");

    tgad_set_float(gadget(m, "TEXM", 12)->id, 90.0f, 1);
    float a = 0;
    txm_get_bump_angle(m, &a);
    EXPECT_FLOAT_EQ(a, 90.0f);
    EXPECT_NEAR(reinterpret_cast<TgadSlider*>(gadget(m, "TEXM", 13))->value_x, 1.0f, 1e-4);
    tgad_set_slider(gadget(m, "TEXM", 13)->id, 0.25f, 1);
    txm_get_bump_angle(m, &a);
    EXPECT_NEAR(a, 5.0f, 1e-4);
    EXPECT_NEAR(tgad_get_float(gadget(m, "TEXM", 12)->id), 5.0f, 1e-4);

    // A property write shows the angle in the open editor.
    int pc = obj_prop_count(m);
    float v = 12.5f;
    obj_prop_read(m, 1, pc - 1, &v);
    EXPECT_FLOAT_EQ(tgad_get_float(gadget(m, "TEXM", 12)->id), 12.5f);
}

TEST_F(TexmWindow, ChoosingFilesRemembersTheDirectoryAndCancelChangesNothing)
{
    QVL_OBJEKT* m = obj_create(CLS_TEXTUR_MAT);
    ASSERT_EQ(obj_window_open(m), 1);
    // First use: the requester opens in the first texture path.
    plat_test_filedlg_answer((tex_dir + "holz.iff").c_str());
    tgad_click_button(gadget(m, "TEXM", 6)->id);
    auto& dlg = plat_test_filedlg_transcript();
    ASSERT_EQ(dlg.size(), 1u);
    EXPECT_EQ(dlg[0].title, "Welche Textur-datei");
    EXPECT_EQ(dlg[0].initial_dir, tex_dir);
    char name[TXM_NAME_SIZE];
    txm_get_file(m, 0, name);
    EXPECT_STREQ(name, "holz.iff");
    EXPECT_EQ(text_of(gadget(m, "TEXM", 8)), "holz.iff");
    EXPECT_EQ(txm_remembered_dir(), tex_dir);
    EXPECT_TRUE(plat_test_msgbox_transcript().empty());  // a known texture path: no question

    // Cancel: nothing changes.
    plat_test_filedlg_cancel();
    tgad_click_button(gadget(m, "TEXM", 9)->id);
    ASSERT_EQ(dlg.size(), 2u);
    EXPECT_EQ(dlg[1].title, "Welche Bump-datei");
    txm_get_file(m, 1, name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(txm_remembered_dir(), tex_dir);

    // A directory outside the paths: warned, asked, appended on yes. A name
    // longer than the field is cut to 49 characters.
    std::string long_name(70, 'b');
    plat_test_filedlg_answer((other_dir + long_name).c_str());
    plat_test_msgbox_answer(IDOK);
    plat_test_msgbox_answer(IDYES);
    tgad_click_button(gadget(m, "TEXM", 9)->id);
    ASSERT_EQ(dlg.size(), 3u);
    EXPECT_EQ(dlg[2].initial_dir, tex_dir);
    auto& boxes = plat_test_msgbox_transcript();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Achtung: " + other_dir + " ist kein gültiger Textur-Pfad");
    EXPECT_EQ(boxes[1].text, "Soll ich den Pfad anfügen ?");
    EXPECT_EQ(boxes[2].text, "Damit Kalto den Pfad auch erkennt, muß die qvl3.cfg gesichert werden");
    EXPECT_EQ(txm_is_texture_path(other_dir.c_str()), 1);
    txm_get_file(m, 1, name);
    EXPECT_EQ(std::string(name), long_name.substr(0, 49));
    EXPECT_EQ(txm_remembered_dir(), other_dir);

    // The next requester opens where the last choice was made; "no" appends nothing.
    std::string third = (root / "drei").string() + "/";
    plat_test_filedlg_answer((third + "x.iff").c_str());
    tgad_click_button(gadget(m, "TEXM", 6)->id);
    EXPECT_EQ(dlg[3].initial_dir, other_dir);
    EXPECT_EQ(txm_is_texture_path(third.c_str()), 0);
    EXPECT_EQ(boxes.size(), 5u);  // warning and question (answered no by default)
}

// Services of the picture display for the "Show" buttons.
int show_target = -1;
std::string shown;
int choose_it() { return show_target; }
int show_fails(const char* full, int, char* msg)
{
    shown = full;
    std::snprintf(msg, TXM_MSG_SIZE, "Fenster nicht zu oeffnen");
    return 0;
}
int probe_any(const char*, int* h, int* w, int* type)
{
    *h = 2, *w = 3, *type = 0;
    return 1;
}
int probe_none(const char*, int*, int*, int*, int*) { return 0; }
void close_none() {}

TEST_F(TexmWindow, ShowLooksThePictureUpAndHandsItToTheChosenTarget)
{
    txm_picture_probe.cmap_open_read = probe_none;
    txm_picture_probe.open_read = probe_any;
    txm_picture_probe.close_read = close_none;
    shell_svc.choose_show_target = choose_it;
    shell_svc.show_picture = show_fails;
    shell_svc.rlink_picture = [](const char*) { return 1; };  // the render link takes any picture
    QVL_OBJEKT* m = obj_create(CLS_TEXTUR_MAT);
    int status = 0;
    txm_set_file(m, 1, "fehlt.iff", &status);
    ASSERT_EQ(obj_window_open(m), 1);
    auto& boxes = plat_test_msgbox_transcript();
    // Not on the paths: the lookup's message.
    tgad_click_button(gadget(m, "TEXM", 10)->id);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(last_message(), "fehlt.iff nicht zu oeffnen");

    FILE* f = std::fopen((tex_dir + "holz.iff").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("x", f);
    std::fclose(f);
    txm_set_file(m, 0, "holz.iff", &status);
    // The render link (target 4) takes the picture: no notice.
    show_target = 4;
    tgad_click_button(gadget(m, "TEXM", 7)->id);
    EXPECT_EQ(boxes.size(), 1u);
    // Another target: the display's failure message.
    show_target = 1;
    tgad_click_button(gadget(m, "TEXM", 7)->id);
    EXPECT_EQ(shown, tex_dir + "holz.iff");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(last_message(), "Fenster nicht zu oeffnen");
    // No target chosen: nothing happens.
    show_target = -1;
    tgad_click_button(gadget(m, "TEXM", 7)->id);
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(TexmWindow, MaterialTableWindowShowsTheSlotsAndGoesWithItsOwner)
{
    QVL_OBJEKT* m = obj_create(CLS_TEXTUR_MAT);
    QVL_OBJEKT* stein = obj_create(CLS_GRUND_MAT);
    obj_set_name(stein, "Stein");
    txm_set_slot(m, 3, stein);
    ASSERT_EQ(obj_window_open(m), 1);
    tgad_click_button(gadget(m, "TEXM", 5)->id);
    TwinWindow* t = txm_table_window(m);
    ASSERT_TRUE(t);
    EXPECT_STREQ(t->title, "Material-tab");
    EXPECT_EQ(t->x, m->window->x + m->window->w);
    EXPECT_EQ(t->y, m->window->y);
    auto* lv = reinterpret_cast<TgadListView*>(txm_table_list(m));
    ASSERT_TRUE(lv);
    auto line = [&](int i) {
        auto* item = reinterpret_cast<TgadListItem*>(list_nth_data(lv->items, i));
        return std::string(lv->item_text(item->data));
    };
    EXPECT_EQ(list_count(lv->items), 32);
    EXPECT_EQ(line(0), "Mat. 0:------------");
    EXPECT_EQ(line(3), "Mat. 3:Stein");
    EXPECT_EQ(line(31), "Mat.31:------------");

    // Deleting the material (the shell runs the delete hooks first) empties
    // the slot and the open table shows it.
    delhook_run(stein);
    obj_delete(stein);
    lv = reinterpret_cast<TgadListView*>(txm_table_list(m));
    ASSERT_TRUE(lv);
    EXPECT_EQ(line(3), "Mat. 3:------------");
    // No material to choose from: the notice.
    EXPECT_EQ(txm_table_choose(m, 3), 0);
    EXPECT_EQ(last_message(), "Nur 'nicht-textur'-materialien erlaubt");

    // The button closes it again, and so does its close box; closing the
    // editor frees an open table.
    tgad_click_button(gadget(m, "TEXM", 5)->id);
    EXPECT_EQ(txm_table_window(m), nullptr);
    tgad_click_button(gadget(m, "TEXM", 5)->id);
    ASSERT_TRUE(txm_table_window(m));
    SendMessageA(txm_table_window(m)->data->hwnd, WM_CLOSE, 0, 0);
    plat_test_run_until_idle();
    EXPECT_EQ(txm_table_window(m), nullptr);
    tgad_click_button(gadget(m, "TEXM", 5)->id);
    ASSERT_TRUE(txm_table_window(m));
    obj_delete(m);  // window, group and table window go with it
}

TEST_F(TxoWindow, EditorWritesTheTextureObject)
{
    QVL_OBJEKT* o = obj_create(CLS_TEXTUR_OBJ);
    GEO_OBJEKT* t = GEO(o);
    txo_set_projection(t, 0.1f, 0.2f, 0.5f, 0.6f);
    ASSERT_EQ(obj_window_open(o), 1);
    TwinGadget* cycle = gadget(o, "TXO", 0);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(cycle->type, TGAD_CYCLE);
    EXPECT_STREQ(cycle->label, "Modus");
    const char* labels[4] = {"U", "DU", "V", "DV"};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(gadget(o, "TXO", 1 + 2 * i)->type, TGAD_FLOAT);
        EXPECT_STREQ(gadget(o, "TXO", 1 + 2 * i)->label, labels[i]);
        EXPECT_EQ(gadget(o, "TXO", 2 + 2 * i)->type, TGAD_HSLIDER);
    }
    // The mode cycle: as tall as the fields, wider than tall, above the first
    // field and starting where the fields start.
    const TwinGadget* field = gadget(o, "TXO", 1);
    EXPECT_EQ(cycle->h, field->h);
    EXPECT_GT(cycle->w, cycle->h);
    EXPECT_EQ(cycle->x, field->x);
    EXPECT_LE(cycle->y + cycle->h, field->y);
    // The refresh shows the object: U, DU, V, DV in that order.
    obj_window_draw(o->window);
    EXPECT_FLOAT_EQ(tgad_get_float(gadget(o, "TXO", 1)->id), 0.1f);
    EXPECT_FLOAT_EQ(tgad_get_float(gadget(o, "TXO", 3)->id), 0.5f);
    EXPECT_FLOAT_EQ(tgad_get_float(gadget(o, "TXO", 5)->id), 0.2f);
    EXPECT_FLOAT_EQ(tgad_get_float(gadget(o, "TXO", 7)->id), 0.6f);

    float u, v, du, dv;
    tgad_set_float(gadget(o, "TXO", 1)->id, 0.25f, 1);  // U
    txo_get_projection(t, &u, &v, &du, &dv);
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.2f);
    EXPECT_NEAR(reinterpret_cast<TgadSlider*>(gadget(o, "TXO", 2))->value_x, 0.25f, 1e-4);
    tgad_set_slider(gadget(o, "TXO", 8)->id, 0.75f, 1);  // DV dragged: edit begun and ended
    txo_get_projection(t, &u, &v, &du, &dv);
    EXPECT_FLOAT_EQ(dv, 0.75f);
    EXPECT_FLOAT_EQ(du, 0.5f);
    EXPECT_EQ(t->edit, 0);
    EXPECT_FLOAT_EQ(tgad_get_float(gadget(o, "TXO", 7)->id), 0.75f);
    // The grid follows the drag: its last point lies at V + DV - 0.5.
    EXPECT_NEAR(TXO(t)->grid.points.y[TXO_GRID_N * TXO_GRID_N - 1], 0.2f + 0.75f - 0.5f, 1e-5);

    tgad_set_cycle_quiet(cycle->id, 1, 1);
    EXPECT_EQ(txo_get_kind(t), TXO_SPHERE);
    tgad_set_cycle_quiet(cycle->id, 2, 1);
    EXPECT_EQ(txo_get_kind(t), TXO_CYLINDER);
}

}  // namespace
