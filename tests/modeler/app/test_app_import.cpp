// Projekt > Lesen with files of the older Qvl2 version and DXF files: the
// imported object lands in the main plot-body list with the views fitted,
// a failed import shows its text and leaves nothing behind, and Lesen >
// Material reads a Qvl2 material file.
#include <filesystem>

#include "tests/modeler/app_fixture.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "modeler/views/dm.h"
#include "modeler/views/view.h"
#include "tests/common/qvl2_bytes.h"

namespace {

using namespace shell_test;

// The views were fitted to the whole scene when a mark put into the zoom of
// every parallel view and of the slots not shown is gone: each time the
// program waits the marks are looked at and put back.
int fits = 0;
bool marked = false;
constexpr float FIT_MARK = 777.0f;
void look_for_fit()
{
    bool moved = false;
    for (int id : dm.views) {
        ShellView* v = id ? view_find_shell(id) : nullptr;
        int type = id ? view_get_type(id) : -1;
        if (!v || type < 0 || type >= 6)
            continue;
        moved = moved || v->zoom != FIT_MARK;
        v->zoom = FIT_MARK;
    }
    for (float* zoom : {&dm.slot_zoom[0], &dm.slot_zoom[2], &dm.slot_zoom[3], &dm.single_zoom}) {
        moved = moved || *zoom != FIT_MARK;
        *zoom = FIT_MARK;
    }
    if (moved && marked)
        fits++;
    marked = true;
}
int look_then_step()
{
    if (!popup_script::waiting_list())
        look_for_fit();
    return run_step();
}

// Lesen > Alles (0) or Lesen > Material (1) with the file as the answer.
void lesen(int sub, const std::string& file)
{
    choose_menu(0, 0, sub, [file] { plat_test_filedlg_answer(file.c_str()); });
}

// One triangle of material 1 over three points.
Qvl2Bytes object_file()
{
    Qvl2Bytes q;
    q.tag("CON").w32(0).w32(0).w16(1).w16(3).w16(0).w16(0);
    q.w16(0).w16(1).w16(1).w16(2).w16(3);
    q.f(0).f(0).f(0).f(2).f(0).f(0).f(0).f(2).f(0);
    return q;
}

// One surface definition and the material "Kupfer" of it.
Qvl2Bytes material_file()
{
    Qvl2Bytes m;
    m.tag("MAT").w16(1).w16(0).w16(1);
    m.f(0.5).f(0.5).f(0).f(0).f(1.5);
    for (int i = 0; i < 13; i++)
        m.f(1.0);
    m.name("Metall");
    m.f(0.8).f(0.4).f(0.2).w16(1).w16(0).name("Kupfer");
    return m;
}

// One triangle of material 1 and a sphere of material 1 round its first point.
Qvl2Bytes object_file_with_sphere()
{
    Qvl2Bytes q;
    q.tag("CON").w32(0).w32(0).w16(2).w16(3).w16(0).w16(0);
    q.w16(0).w16(1).w16(1).w16(2).w16(3);
    uint32_t radius = qvl2_ffp(0.5);
    q.w16(8).w16(1).w16(1).w16(static_cast<uint16_t>(radius >> 16)).w16(static_cast<uint16_t>(radius));
    q.f(0).f(0).f(0).f(2).f(0).f(0).f(0).f(2).f(0);
    return q;
}

// Clicks the button of the running requester with this label.
void click_requester(const char* label)
{
    TwinWindow* r = requester();
    ASSERT_TRUE(r);
    for (ListNode* n = r->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->type == TGAD_BUTTON && g->label && !strcmp(g->label, label))
            plat_test_click(r->x + g->x + g->w / 2, r->y + g->y + g->h / 2, 0);
    }
}

int objects_named(const char* name)
{
    int n = 0;
    for (ListNode* l = ObjectWorld; l; l = l->next)
        n += strcmp(reinterpret_cast<QVL_OBJEKT*>(l->data)->name, name) == 0;
    return n;
}

class AppImport : public App {
protected:
    void SetUp() override
    {
        App::SetUp();
        fits = 0;
        marked = false;
        plat_test_set_idle_hook(look_then_step);
    }
};

// A DXF cube read through the menu, written as a scene and read back.
TEST_F(AppImport, DxfCubeIntoPlotBodyListAndSavedScene)
{
    const std::string cube = home + "szenen/cube.dxf";
    std::filesystem::copy_file(std::string(QVL3_SOURCE_DIR) + "/tests/objects/fixtures/cube.dxf", cube);
    const std::string saved = home + "szenen/wuerfel";

    auto expect_cube = [] {
        QVL_OBJEKT* body = obj_find_exact("cube.dxf");
        ASSERT_TRUE(body) << transcript_text();
        EXPECT_EQ(obj_get_type(body), 3);
        EXPECT_EQ(objects_named("cube.dxf"), 1);
        EXPECT_EQ(geo_get_point_count(GEO(body)), 8);
        EXPECT_EQ(drei_get_triangle_count(GEO(body)), 12);
        EXPECT_TRUE(pkl_contains(app.main_pkl, GEO(body)));
    };
    lesen(0, cube);
    step([&] {
        expect_cube();
        EXPECT_EQ(fits, 1);
        EXPECT_TRUE(plat_test_msgbox_transcript().empty()) << transcript_text();
    });
    choose_menu(0, 1, 0, [&] { plat_test_filedlg_answer(saved.c_str()); });
    choose_menu(0, 2, -1, [] { plat_test_msgbox_answer(IDYES); });
    step([] {
        EXPECT_FALSE(obj_find_exact("cube.dxf"));
        EXPECT_EQ(list_count(ObjectWorld), 2);
    });
    lesen(0, saved + ".q3");
    step([&] {
        expect_cube();
        EXPECT_EQ(fits, 2);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// Failed imports show the text of their code and leave the scene as it was;
// the object file reads once its material file is there, and Lesen >
// Material reads the material file alone.
TEST_F(AppImport, Qvl2FailuresAndMaterials)
{
    const std::string dir = home + "szenen/";
    ASSERT_TRUE(object_file().write(dir + "kiste.con"));
    Qvl2Bytes deep_group;
    deep_group.tag("CON").w32(0).w32(0).w16(1).w16(3).w16(1).w16(0);
    deep_group.w16(0).w16(1).w16(1).w16(2).w16(3);
    deep_group.f(0).f(0).f(0).f(2).f(0).f(0).f(0).f(2).f(0);
    deep_group.w16(21);
    ASSERT_TRUE(deep_group.write(dir + "tief.con"));
    Qvl2Bytes broken_mat;
    broken_mat.tag("MAT").w16(1).w16(0).w16(1).f(0.5).f(0.5);
    ASSERT_TRUE(broken_mat.write(dir + "kaputt.mat"));
    // Neither a Qvl2 nor a DXF file; as a material file it names itself.
    write_file(dir + "fremd.mat", std::string("\x7f\x01\x02\x03\x04\x05\x06\x07", 8));
    write_file(dir + "leer.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");

    const struct {
        int sub;
        std::string file;
        std::vector<std::string> texts;  // the notices, in order
    } failures[] = {
        {0, dir + "kiste.con", {"Quarvel 2 Material-Datei nicht gefunden"}},
        {0, dir + "tief.con", {"In Quarvel 2-Datei stimmt Körperstruktur nicht"}},
        {0, dir + "fremd.mat", {"unbekannter Datei-Typ"}},
        {0, dir + "fehlt.con", {"Datei nicht gefunden"}},
        {0,
         dir + "leer.dxf",
         {"Keine Dreiecke/Vierecke in Dxf-Datei " + dir + "leer.dxf gefunden", "unbekannter Datei-Typ"}},
        {1, dir + "kaputt.mat", {"Fehler im File"}},
        {1, dir + "fehlt.mat", {"Datei nicht gefunden"}},
        {1, dir + "fremd.mat", {"unbekannter Datei-Typ"}},
    };
    int world = 0;
    size_t seen = 0;  // message boxes already checked
    step([&] { world = list_count(ObjectWorld); });
    for (const auto& c : failures) {
        lesen(c.sub, c.file);
        step([&] {
            std::vector<std::string> shown;
            const auto& boxes = plat_test_msgbox_transcript();
            for (; seen < boxes.size(); seen++)
                shown.push_back(boxes[seen].text);
            EXPECT_EQ(shown, c.texts) << c.file;
            EXPECT_EQ(list_count(ObjectWorld), world) << c.file;
            EXPECT_EQ(fits, 0) << c.file;
        });
    }
    // Lesen > Material of a Qvl2 material file makes its material; no
    // fitting.
    step([&] { ASSERT_TRUE(material_file().write(dir + "kiste.mat")); });
    lesen(1, dir + "kiste.mat");
    step([&] {
        QVL_OBJEKT* kupfer = obj_find_exact("Kupfer");
        ASSERT_TRUE(kupfer) << transcript_text();
        EXPECT_TRUE(list_find(reinterpret_cast<intptr_t>(kupfer), MaterialList));
        EXPECT_EQ(list_count(ObjectWorld), world + 1);
        EXPECT_EQ(fits, 0);
        EXPECT_EQ(plat_test_msgbox_transcript().size(), seen) << transcript_text();
    });
    // With its material file the object file reads: the body is bound to
    // the equal material already there.
    lesen(0, dir + "kiste.con");
    step([&] {
        QVL_OBJEKT* body = obj_find_exact("kiste.con");
        ASSERT_TRUE(body) << transcript_text();
        EXPECT_TRUE(pkl_contains(app.main_pkl, GEO(body)));
        EXPECT_EQ(objects_named("Kupfer"), 1);
        QVL_OBJEKT* kupfer = obj_find_exact("Kupfer");
        EXPECT_EQ(drei_get_triangle_attr(GEO(body), 0), drei_attr_of_material(GEO(body), kupfer));
        EXPECT_EQ(fits, 1);
        EXPECT_EQ(plat_test_msgbox_transcript().size(), seen) << transcript_text();
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The importer's sphere questions reach the user through the modeler's
// requesters, in their order: expand, the fineness, the counts it makes.
TEST_F(AppImport, SphereQuestionsAskedThroughTheModeler)
{
    const std::string dir = home + "szenen/";
    ASSERT_TRUE(object_file_with_sphere().write(dir + "kugel.con"));
    ASSERT_TRUE(material_file().write(dir + "kugel.mat"));
    size_t seen = 0;
    step([&] { seen = plat_test_msgbox_transcript().size(); });
    choose_menu(0, 0, 0, [dir] {
        plat_test_filedlg_answer((dir + "kugel.con").c_str());
        plat_test_msgbox_answer(IDYES);
        plat_test_msgbox_answer(IDYES);
    });
    step([] {
        TwinWindow* r = requester();
        ASSERT_TRUE(r);
        EXPECT_STREQ(r->title, "Kugel-Feinheit:");
        answer("4");
    });
    step([] {
        answer("5");
        click_requester("OK");
    });
    step([&] {
        const auto& boxes = plat_test_msgbox_transcript();
        ASSERT_EQ(boxes.size(), seen + 2) << transcript_text();
        EXPECT_EQ(boxes[seen].text, "Quarvel-Szene enthaelt 1 Kugeln. In Dreiecke expandieren ?");
        EXPECT_EQ(boxes[seen + 1].text, "Dadurch werden 17 neuen Punkte und 30 neue Dreiecke erzeugt. Weiter ?");
        QVL_OBJEKT* body = obj_find_exact("kugel.con");
        ASSERT_TRUE(body) << transcript_text();
        EXPECT_EQ(drei_get_triangle_count(GEO(body)), 1 + 30);
        EXPECT_EQ(geo_get_point_count(GEO(body)), 3 + 17);
        EXPECT_TRUE(pkl_contains(app.main_pkl, GEO(body)));
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
