// Texture materials and texture objects: lookup along the texture paths,
// picture probing, names, slots, info text, the delete hook, the editor's
// scale; texture-object kinds, symbols, grid and material naming.
#include "objects/materials/textur_mat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/classes/kamera.h"
#include "objects/geo/pkl.h"
#include "objects/system/register.h"
#include "objects/classes/textur_obj.h"
#include "objects/system/tool_regs.h"
#include "tests/objects/test_folders.h"
#include "tests/objects/textur_fixture.h"

namespace fs = std::filesystem;

namespace {

// Adds nothing to the fixture and only gives the tests their name. They share its texture material
// tm, its path list paths and the folders dir_a and dir_b, of which dir_a is searched first.
class TexturTest : public TexturFixture {};

TEST_F(TexturTest, IsASurfaceMaterialAndStandsInItsList)
{
    EXPECT_EQ(obj_is_a(tm, CLS_OBERFL_MAT), 1);
    EXPECT_EQ(obj_is_a(tm, CLS_GRUND_MAT), 1);
    // The class keeps its own list, which is apart from the general material list and must hold a
    // new texture material at once.
    EXPECT_NE(list_find(reinterpret_cast<intptr_t>(tm), TexturMaterialList), nullptr);
    EXPECT_EQ(txm_get_flags(tm), 0u);
    float a = -1;
    txm_get_bump_angle(tm, &a);
    EXPECT_EQ(a, 0.0f);
}

TEST_F(TexturTest, LookupWalksThePathsInOrder)
{
    // The file first exists only in the second folder, so the lookup has to go past dir_a. Once
    // dir_a has one too, the earlier folder wins.
    touch(dir_b, "holz.tga");
    char full[TXM_FULL_NAME];
    ASSERT_EQ(txm_find_on_paths("holz.tga", full, paths), 1);
    EXPECT_EQ(std::string(full), dir_b + "holz.tga");
    touch(dir_a, "holz.tga");
    ASSERT_EQ(txm_find_on_paths("holz.tga", full, paths), 1);
    EXPECT_EQ(std::string(full), dir_a + "holz.tga");
    // Without a path list nothing is found, even though the file exists in both folders.
    EXPECT_EQ(txm_find_on_paths("holz.tga", full, nullptr), 0);
    char msg[TXM_MSG_SIZE];
    int w, h, kind, extra;
    EXPECT_EQ(txm_check_picture("stein.tga", paths, full, &w, &h, &kind, &extra, msg), 0);
    EXPECT_STREQ(msg, "stein.tga nicht zu oeffnen");
    // A folder is no picture file: neither an empty name (the folder itself)
    // nor the name of a folder inside a path is found. Nor is a pipe, which
    // is refused at once where opening it would wait for a writer (the
    // alarm ends a lookup that would hang).
    fs::create_directory(dir_a + "unter");
    ASSERT_EQ(mkfifo((dir_a + "rohr.iff").c_str(), 0600), 0);
    for (const char* n : {"", "unter", "rohr.iff"}) {
        alarm(10);
        EXPECT_EQ(txm_find_on_paths(n, full, paths), 0) << "'" << n << "'";
        EXPECT_EQ(txm_check_picture(n, paths, full, &w, &h, &kind, &extra, msg), 0);
        // Cancels the pending alarm, which would otherwise go off during a later test and end the
        // whole run.
        alarm(0);
        // The message is the name as it was asked for plus a fixed ending, so for the empty name
        // it starts with the blank.
        EXPECT_EQ(std::string(msg), std::string(n) + " nicht zu oeffnen");
    }
}

// A probe that knows one colour-mapped and one true-colour file.
int fake_cmap(const char* name, int* h, int* w, int* colours, int* type)
{
    // Searching for a part of the name lets the probe match whether or not a folder stands in
    // front.
    if (!std::strstr(name, "map.bmp"))
        return 0;
    *h = 10, *w = 20, *colours = 16, *type = 8;
    return 1;
}
// Probes hand back height before width, while txm_check_picture takes width first. The two sizes
// differ in each fake so that a mix-up would show.
int fake_rgb(const char* name, int* h, int* w, int* type)
{
    if (!std::strstr(name, "foto.jpg"))
        return 0;
    *h = 30, *w = 40, *type = 9;
    return 1;
}
// The fake probes open nothing, so there is nothing to close after them.
void no_close() {}
// Stands for the front end's last error, which becomes the message when neither probe knows the
// file.
const char* fake_error() { return "unbekannter typ"; }

TEST_F(TexturTest, PictureProbeGivesKindSizeAndTheFrontEndsError)
{
    // The order matters: colour-mapped probe and its close, true-colour probe and its close, then
    // the error text.
    txm_picture_probe = {fake_cmap, no_close, fake_rgb, no_close, fake_error};
    // text.txt exists as well, so its failure below comes from the probes and not from the path
    // lookup.
    for (const char* n : {"map.bmp", "foto.jpg", "text.txt"})
        touch(dir_a, n);
    char full[TXM_FULL_NAME], msg[TXM_MSG_SIZE];
    int w = 0, h = 0, kind = -1, extra = 0;
    ASSERT_EQ(txm_check_picture("map.bmp", paths, full, &w, &h, &kind, &extra, msg), 1);
    EXPECT_EQ(kind, 0);
    // What extra means depends on the kind: for kind 0 it is the number of colours, 16, and not
    // the type 8. For kind 1 it is the type, here 9.
    EXPECT_EQ(extra, 16);
    EXPECT_EQ(w, 20);
    ASSERT_EQ(txm_check_picture("foto.jpg", paths, full, &w, &h, &kind, &extra, msg), 1);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(extra, 9);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(txm_check_picture("text.txt", paths, full, &w, &h, &kind, &extra, msg), 0);
    EXPECT_STREQ(msg, "unbekannter typ");
    // set_file stores the name either way; the status tells of a bad picture.
    int status = 0;
    EXPECT_EQ(txm_set_file(tm, 0, "foto.jpg", &status), 1);
    EXPECT_EQ(status, 0);
    // No folder holds this file. The return value only says that the file index was accepted, so
    // callers must look at status to learn about the picture.
    EXPECT_EQ(txm_set_file(tm, 1, "fehlt.jpg", &status), 1);
    EXPECT_EQ(status, 1);
    char name[TXM_NAME_SIZE];
    txm_get_file(tm, 1, name);
    EXPECT_STREQ(name, "fehlt.jpg");
}

// Without the picture front end a file found on the paths is taken as it
// is; a missing one still fails.
TEST_F(TexturTest, WithoutThePictureFrontEndAFoundFileIsTakenUnchecked)
{
    touch(dir_b, "stein.tga");
    char full[TXM_FULL_NAME], msg[TXM_MSG_SIZE] = "";
    // The start values of -1 show that the check really writes kind 1 and zero for the sizes and
    // extra, and does not leave them as they were.
    int w = -1, h = -1, kind = -1, extra = -1;
    ASSERT_EQ(txm_check_picture("stein.tga", paths, full, &w, &h, &kind, &extra, msg), 1);
    EXPECT_EQ(std::string(full), dir_b + "stein.tga");
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(extra, 0);
    int status = 0;
    EXPECT_EQ(txm_set_file(tm, 0, "stein.tga", &status), 1);
    EXPECT_EQ(status, 0);
    // The path lookup still runs without a front end, so the missing file sets status to 1 here
    // too.
    EXPECT_EQ(txm_set_file(tm, 1, "fehlt.tga", &status), 1);
    EXPECT_EQ(status, 1);
}

TEST_F(TexturTest, FileNamesAreCutAndStarClears)
{
    int status = 0;
    std::string longname(80, 'q');
    EXPECT_EQ(txm_set_file(tm, 0, longname.c_str(), &status), 1);
    char name[TXM_NAME_SIZE];
    txm_get_file(tm, 0, name);
    // 49 bytes of a name are kept, so 80 letters lose 31.
    EXPECT_EQ(std::string(name), std::string(49, 'q'));
    // A file name is never cut inside a character.
    std::string umlauts = std::string(48, 'q') + "\xc3\xa4.iff";
    // The umlaut takes bytes 49 and 50. A plain cut after 49 would leave half of it, so the whole
    // character goes and 48 letters remain.
    txm_set_file(tm, 0, umlauts.c_str(), &status);
    txm_get_file(tm, 0, name);
    EXPECT_EQ(std::string(name), std::string(48, 'q'));
    // A texture material has two files, 0 and 1, so index 2 is refused.
    EXPECT_EQ(txm_set_file(tm, 2, "x", &status), 0);
    for (int i : {0, 1}) {
        txm_set_file(tm, i, "bild.tga", &status);
        // A typed star is a command to clear the name and is not stored as one. It works for both
        // files.
        EXPECT_EQ(txm_name_typed(tm, i, "*", &status), 1);
        txm_get_file(tm, i, name);
        EXPECT_STREQ(name, "") << i;
    }
}

// Slots run from 0 to 31. Setting outside that range returns 0 and reading there gives null.
TEST_F(TexturTest, SlotLimits)
{
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    EXPECT_EQ(txm_set_slot(tm, 31, m), 1);
    EXPECT_EQ(txm_get_slot(tm, 31), m);
    for (int i : {32, -1}) {
        EXPECT_EQ(txm_set_slot(tm, i, m), 0) << i;
        EXPECT_EQ(txm_get_slot(tm, i), nullptr) << i;
    }
    // The refused writes at 32 and -1 must not have landed in a neighbouring slot, so all slots
    // but 31 are still empty.
    for (int i = 0; i < 31; i++)
        EXPECT_EQ(txm_get_slot(tm, i), nullptr);
    obj_set_name(m, "Gold");
    char line[64];
    txm_table_line(tm, 31, line);
    EXPECT_STREQ(line, "Mat.31:Gold");
    txm_table_line(tm, 3, line);
    // The slot number is padded to two places, which keeps the table lines aligned, and dashes
    // stand for an empty slot.
    EXPECT_STREQ(line, "Mat. 3:------------");
    ListNode* cands = txm_table_candidates();
    // tm is a CLS_GRUND_MAT too, yet only m is offered, so texture materials are left out of the
    // choice for a slot.
    EXPECT_EQ(list_count(cands), 1);
    EXPECT_EQ(cands->data, reinterpret_cast<intptr_t>(m));
    // The candidate list is built for the caller, who has to free it. The materials in it stay in
    // the world.
    list_free(cands);
}

TEST_F(TexturTest, InfoTextListsFlagsAndFiles)
{
    // This flag has no word in the text, so set alone it leaves the flag line empty.
    txm_set_flags(tm, TXM_FLAG_RUND);
    char* text = obj_info_text(tm);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::strstr(text, "Flags : \n\n\n"), nullptr) << text;
    // The info text belongs to the caller and is released with std::free.
    std::free(text);
    txm_set_flags(tm, TXM_FLAG_ETIK | TXM_FLAG_PKT | TXM_FLAG_RUND);
    int status = 0;
    txm_set_file(tm, 1, "beule.tga", &status);
    text = obj_info_text(tm);
    // The bump line follows straight after the flags, so the file that was not set gets no line of
    // its own.
    EXPECT_NE(std::strstr(text, "Flags :  Etik Pkt\n\nBump-Datei   : beule.tga\n"), nullptr) << text;
    std::free(text);
}

TEST_F(TexturTest, DeleteHookEmptiesTheSlotsOfADeletedMaterial)
{
    QVL_OBJEKT* tm2 = obj_create(CLS_TEXTUR_MAT);
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    QVL_OBJEKT* keep = obj_create(CLS_GRUND_MAT);
    txm_set_slot(tm, 3, m);
    txm_set_slot(tm2, 17, m);
    // A second material in tm2 shows that the hook empties only the slots that hold the deleted
    // one.
    txm_set_slot(tm2, 5, keep);
    // Runs the hooks by hand before the delete, as a manager would. The release runs them again,
    // so a hook must bear a second call for the same object.
    delhook_run(m);
    obj_delete(m);
    EXPECT_EQ(txm_get_slot(tm, 3), nullptr);
    EXPECT_EQ(txm_get_slot(tm2, 17), nullptr);
    EXPECT_EQ(txm_get_slot(tm2, 5), keep);
    // A deleted texture material leaves the list, and a slot a program put
    // it in.
    txm_set_slot(tm, 9, tm2);
    delhook_run(tm2);
    obj_delete(tm2);
    EXPECT_EQ(list_find(reinterpret_cast<intptr_t>(tm2), TexturMaterialList), nullptr);
    EXPECT_EQ(txm_get_slot(tm, 9), nullptr);
}

// Classes add their delete hooks each time they are registered (once per
// pass of the program's restart loop): a hook is kept once, so it runs once
// per delete and a long session never fills the hook list.
TEST_F(TexturTest, DeleteHooksRegisteredAgainRunOnce)
{
    // The counter is static because a lambda that captures nothing is needed for a plain function
    // pointer. It is set to zero below so that a repeated run starts afresh.
    static int calls;
    calls = 0;
    DeleteHookFn count = [](QVL_OBJEKT*) { calls++; };
    // Adding a known hook again still reports 1, so callers cannot tell a repeat from a first
    // registration and need not care.
    for (int pass = 0; pass < 100; pass++)
        EXPECT_EQ(mgr_add_delete_hook(count), 1) << "pass " << pass;
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    txm_set_slot(tm, 3, m);
    obj_delete(m);  // a released object runs the collected hooks
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(txm_get_slot(tm, 3), nullptr) << "the class's own hook ran too";
}

TEST_F(TexturTest, DeletingAMaterialThroughTheWorldAloneEmptiesItsSlots)
{
    // No manager runs the hooks first: the release itself reaches them.
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    QVL_OBJEKT* tm2 = obj_create(CLS_TEXTUR_MAT);
    txm_set_slot(tm, 7, m);
    obj_delete(m);
    EXPECT_EQ(txm_get_slot(tm, 7), nullptr);
    // The texture material also leaves its list by the release alone, so no entry is left pointing
    // to freed memory.
    obj_delete(tm2);
    EXPECT_EQ(list_find(reinterpret_cast<intptr_t>(tm2), TexturMaterialList), nullptr);
}

TEST_F(TexturTest, DeletedMaterialLeavesNoTextureObjectPointingAtIt)
{
    GEO_OBJEKT* t1 = GEO(obj_create(CLS_TEXTUR_OBJ));
    GEO_OBJEKT* t2 = GEO(obj_create(CLS_TEXTUR_OBJ));
    QVL_OBJEKT* tm2 = obj_create(CLS_TEXTUR_MAT);
    txo_set_material(t1, tm);
    txo_set_material(t2, tm2);
    // Through the hook alone, and through deleting the material.
    txm_delete_hook(tm);
    EXPECT_EQ(txo_get_material(t1), nullptr);
    EXPECT_STREQ(t1->obj.name, "Undefined");
    obj_delete(tm2);
    EXPECT_EQ(txo_get_material(t2), nullptr);
}

TEST_F(TexturTest, RundWithoutBumpFileGivesANotice)
{
    char notice[TXM_MSG_SIZE];
    txm_toggle_flag(tm, TXM_FLAG_RUND, 1, notice);
    EXPECT_STREQ(notice, "Bump-Datei nicht vergessen");
    // The notice is only advice: the flag is set even without a bump file.
    EXPECT_EQ(txm_get_flags(tm), static_cast<uint32_t>(TXM_FLAG_RUND));
    int status = 0;
    txm_set_file(tm, 1, "beule.tga", &status);
    // The flag is switched off and on again because the notice is about switching it on. With a
    // bump file named, the text comes back empty.
    txm_toggle_flag(tm, TXM_FLAG_RUND, 0, notice);
    txm_toggle_flag(tm, TXM_FLAG_RUND, 1, notice);
    EXPECT_STREQ(notice, "");
    // The folder counts as a texture path only when spelled with its closing separator, since the
    // lookup puts the file name directly behind it.
    EXPECT_EQ(txm_is_texture_path(dir_b.c_str()), 1);
    EXPECT_EQ(txm_is_texture_path((root / "b").string().c_str()), 0);  // no separator
}

TEST_F(TexturTest, BumpAngleScale)
{
    // The samples lie on two straight pieces: the lower half of the slider covers 0 to 10 degrees,
    // the upper half 10 to 90. So 0.75 gives 10 + 0.25 * 160 = 50. Both functions are checked on
    // the same pairs, as each must undo the other.
    const struct {
        float slider, angle;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 5.0f}, {0.5f, 10.0f}, {0.75f, 50.0f}, {1.0f, 90.0f}};
    for (auto c : cases) {
        EXPECT_NEAR(txm_angle_from_slider(c.slider), c.angle, 1e-5) << c.slider;
        EXPECT_NEAR(txm_slider_from_angle(c.angle), c.slider, 1e-6) << c.angle;
    }
}

TEST_F(TexturTest, CopyEqualsPropertiesAndDependents)
{
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    int status = 0;
    // The extra bit 0x20 checks that copying takes over the whole flag word and not just the named
    // flags.
    txm_set_flags(tm, TXM_FLAG_MAT | 0x20);
    txm_set_file(tm, 0, "holz.tga", &status);
    txm_set_bump_angle(tm, 12.5f);
    txm_set_slot(tm, 4, m);
    QVL_OBJEKT* c = obj_create(CLS_TEXTUR_MAT);
    ASSERT_EQ(obj_copy_to(tm, c), 1);
    EXPECT_EQ(txm_get_flags(c), static_cast<uint32_t>(TXM_FLAG_MAT | 0x20));
    // The copy points to the same material as the original; the slot's material itself is not
    // duplicated.
    EXPECT_EQ(txm_get_slot(c, 4), m);
    EXPECT_EQ(obj_equals(tm, c), 1);
    txm_set_bump_angle(c, 12.6f);
    EXPECT_EQ(obj_equals(tm, c), 0);
    int n = obj_prop_count(tm);
    EXPECT_STREQ(obj_prop_name(tm, n - 1), "Bump_max_winkel");
    const float v = 33.0f;
    // The angle is the last property, so its index is counted from the end and holds even if a
    // base class gains properties.
    obj_prop_read(tm, 1, n - 1, &v);
    float a;
    txm_get_bump_angle(tm, &a);
    EXPECT_EQ(a, 33.0f);
    ListNode* deps = obj_get_dependents(tm);
    EXPECT_NE(list_find(reinterpret_cast<intptr_t>(m), deps), nullptr);
    list_free(deps);
    // This replaces all flags, so TXM_FLAG_MAT is gone. Slot materials count as dependents only
    // while that flag is set, even though nothing has cleared slot 4.
    txm_set_flags(tm, TXM_FLAG_PKT);
    deps = obj_get_dependents(tm);
    EXPECT_EQ(list_find(reinterpret_cast<intptr_t>(m), deps), nullptr);
    list_free(deps);
}

// ---- Texture objects ------------------------------------------------------------------------

TEST_F(TexturTest, NewTextureObjectIsAFlatUnitProjection)
{
    GEO_OBJEKT* t = GEO(obj_create(CLS_TEXTUR_OBJ));
    ASSERT_NE(t, nullptr);
    TEXTUR_OBJ* x = TXO(t);
    EXPECT_EQ(txo_get_kind(t), 0);
    float u, v, du, dv;
    txo_get_projection(t, &u, &v, &du, &dv);
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(du, 1.0f);
    EXPECT_EQ(dv, 1.0f);
    EXPECT_EQ(obj_is_secret(&t->obj), 1);
    // The grid's first and last points are opposite corners of a unit square centred on the
    // origin.
    ASSERT_EQ(x->grid.points.count, 100);
    Vec3 first, last;
    pts_get_point(&x->grid.points, 0, &first);
    pts_get_point(&x->grid.points, 99, &last);
    EXPECT_NEAR(first.x, -0.5, 1e-6);
    EXPECT_NEAR(first.y, -0.5, 1e-6);
    EXPECT_NEAR(last.x, 0.5, 1e-6);
    EXPECT_NEAR(last.y, 0.5, 1e-6);
    // The count covers both point sets: 4 of the flat symbol and 100 of the grid.
    EXPECT_EQ(geo_get_point_count(t), 4 + 100);
    float rec[TXO_RECORD_SIZE];
    txo_get_projection_record(t, rec);
    EXPECT_EQ(rec[TXO_HEIGHT], 1.0f);
}

TEST_F(TexturTest, KindsAndTheirSymbols)
{
    GEO_OBJEKT* t = GEO(obj_create(CLS_TEXTUR_OBJ));
    const struct {
        int kind, points, edges;
        int tag_u, tag_v;
    } cases[] = {{0, 4, 4, 1, 2}, {1, 64, 67, 8, 48}, {2, 65, 68, 8, 32}};
    // One object goes through the kinds in turn, so each change must replace the whole symbol, its
    // points, edges and tags, and leave nothing of the one before.
    for (auto c : cases) {
        ASSERT_EQ(txo_set_kind(t, c.kind), 1);
        WireModel* w = &TXO(t)->symbol;
        EXPECT_EQ(w->points.count, c.points) << c.kind;
        EXPECT_EQ(w->edge_count, c.edges) << c.kind;
        ASSERT_EQ(w->tag_count, 3);
        EXPECT_STREQ(w->tag_texts[1], "U");
        // The tags give the index of the point they sit at, so they depend on the order in which a
        // symbol's points are built. On the sphere, U sits at point 8 of the first ring and V at
        // 48, which is 16 points into the second.
        EXPECT_EQ(w->tag_points[1], c.tag_u) << c.kind;
        EXPECT_EQ(w->tag_points[2], c.tag_v) << c.kind;
    }
    // Kind 3 keeps the symbol; kind 4 is refused.
    EXPECT_EQ(txo_set_kind(t, 3), 1);
    // 65 is the count of the cylinder, the last kind the loop has set.
    EXPECT_EQ(TXO(t)->symbol.points.count, 65);
    EXPECT_EQ(txo_set_kind(t, 4), 0);
    // The refused kind 4 leaves the earlier kind in place.
    EXPECT_EQ(txo_get_kind(t), 3);
    // A sphere grid starts at the pole; both rings of its symbol start on
    // the -x axis (the second ring's first point is its own, not the first
    // ring's 33rd).
    txo_set_kind(t, 1);
    Vec3 p;
    // The sphere symbol has 64 points in two rings of 32, so the rings start at 0 and 32.
    for (int first : {0, 32}) {
        pts_get_point(&TXO(t)->symbol.points, first, &p);
        EXPECT_NEAR(p.x, -1.0, 1e-6) << first;
        EXPECT_NEAR(p.y, 0.0, 1e-6) << first;
        EXPECT_NEAR(p.z, 0.0, 1e-6) << first;
    }
    pts_get_point(&TXO(t)->grid.points, 0, &p);
    EXPECT_NEAR(p.z, 1.0, 1e-5);
}

TEST_F(TexturTest, CylinderHeightZeroBecomesOne)
{
    GEO_OBJEKT* t = GEO(obj_create(CLS_TEXTUR_OBJ));
    // The record is all zero, so it also asks for a height of 0, which would make a cylinder flat.
    float rec[TXO_RECORD_SIZE] = {};
    ASSERT_EQ(txo_set_projection_record(t, rec), 1);
    ASSERT_EQ(txo_set_kind(t, 2), 1);
    txo_get_projection_record(t, rec);
    EXPECT_EQ(rec[TXO_HEIGHT], 1.0f);
    Vec3 top;
    // Point 64 is the last of the 65 and sits at half the corrected height, 0.5, above the origin.
    pts_get_point(&TXO(t)->symbol.points, 64, &top);
    EXPECT_NEAR(top.z, 0.5, 1e-6);
}

TEST_F(TexturTest, MaterialNamesTheTextureObject)
{
    GEO_OBJEKT* t = GEO(obj_create(CLS_TEXTUR_OBJ));
    GEO_OBJEKT* other = GEO(obj_create(CLS_TEXTUR_OBJ));
    obj_set_name(tm, "Marmor");
    txo_set_material(other, tm);
    // The material itself already holds the plain name, so the first texture object gets the
    // number 1.
    EXPECT_STREQ(other->obj.name, "Marmor1");
    // Each step renames t after its material. Its own name is never in the
    // way: set to the same material again (as every scene read does) it keeps
    // the name it has instead of counting on.
    struct {
        QVL_OBJEKT* material;
        const char* expected;
    } steps[] = {
        {tm, "Marmor2"},  // "Marmor" and "Marmor1" are taken
        {tm, "Marmor2"}, {nullptr, "Undefined"}, {nullptr, "Undefined"}, {tm, "Marmor2"},
    };
    // The steps build on each other and their order counts. Without a material the name is
    // "Undefined" with no number, even twice in a row, and on return to tm the object finds 2 free
    // again.
    for (const auto& s : steps) {
        EXPECT_EQ(txo_set_material(t, s.material), 1);
        EXPECT_STREQ(t->obj.name, s.expected);
        EXPECT_EQ(txo_get_material(t), s.material);
    }
}

TEST_F(TexturTest, ProjectionPropertiesAndCopy)
{
    GEO_OBJEKT* t = GEO(obj_create(CLS_TEXTUR_OBJ));
    // The four projection values are the last properties, so n - 4 is U and n - 2 is DU.
    int n = obj_prop_count(&t->obj);
    const char* names[4] = {"U", "V", "DU", "DV"};
    for (int i = 0; i < 4; i++)
        EXPECT_STREQ(obj_prop_name(&t->obj, n - 4 + i), names[i]);
    const float in[2] = {0.25f, 0.5f};
    obj_prop_read(&t->obj, 2, n - 2, in);  // DU and DV only
    float u, v, du, dv;
    txo_get_projection(t, &u, &v, &du, &dv);
    // U was not among the two values read and keeps its default.
    EXPECT_EQ(u, 0.0f);
    EXPECT_EQ(du, 0.25f);
    EXPECT_EQ(dv, 0.5f);
    txo_set_kind(t, 1);
    txo_set_material(t, tm);
    GEO_OBJEKT* c = GEO(obj_create(CLS_TEXTUR_OBJ));
    ASSERT_EQ(obj_copy_to(&t->obj, &c->obj), 1);
    EXPECT_EQ(txo_get_kind(c), 1);
    // The copy also has the sphere's symbol of 64 points, so taking over the kind must bring the
    // matching symbol along.
    EXPECT_EQ(TXO(c)->symbol.points.count, 64);
    EXPECT_EQ(txo_get_material(c), tm);
    txo_get_projection(c, &u, &v, &du, &dv);
    EXPECT_EQ(dv, 0.5f);
}

TEST_F(TexturTest, BindingNamesAndFilter)
{
    GEO_OBJEKT* t = GEO(obj_create(CLS_TEXTUR_OBJ));
    obj_set_name(tm, "Stoff");
    txo_set_material(t, tm);
    MaterialBinding plain = {};
    plain.kind = BINDING_PLAIN;
    plain.material = tm;
    // Both bindings share the material, so only the kind and the texture object can cause the
    // differences below.
    MaterialBinding tex = plain;
    tex.kind = BINDING_TEXTURE;
    tex.texture_object = &t->obj;
    EXPECT_STREQ(txm_display_name(&plain), "Stoff");
    // A texture binding goes by the name of its texture object, which carries a number after the
    // material's name.
    EXPECT_STREQ(txm_display_name(&tex), t->obj.name);
    EXPECT_EQ(txm_filter_binding(&plain, 0), 0);
    // With 0 as second argument every texture binding passes and a plain one does not.
    EXPECT_EQ(txm_filter_binding(&tex, 0), 1);
    pkl_current_id = pkl_new();
    // With 1 the texture object must also be in the current pkl, which is still empty here.
    EXPECT_EQ(txm_filter_binding(&tex, 1), 0);
    pkl_add_object(pkl_current_id, t);
    EXPECT_EQ(txm_filter_binding(&tex, 1), 1);
}

// The camera is kept at file level because the service is a plain function pointer without
// arguments.
QVL_OBJEKT* scene_camera;
QVL_OBJEKT* get_scene_camera() { return scene_camera; }

TEST_F(TexturTest, CameraBackgroundRefusesTheCylinder)
{
    GEO_OBJEKT* cam = GEO(obj_create(CLS_KAMERA));
    ASSERT_EQ(mat_assign_to(tm, cam), 1);
    // Assigning a texture material to a camera gives it a texture object of its own, whose father
    // is the camera. That is what kam_get_material returns.
    GEO_OBJEKT* t = kam_get_material(cam);
    ASSERT_NE(t, nullptr);
    scene_camera = &cam->obj;
    // The mode change learns the scene's camera through this service, so it has to be in place
    // before the first call.
    shell_svc.dm_get_camera = get_scene_camera;
    // The return value is the kind now in force and not a status: the cylinder is refused and the
    // object stays flat, while the sphere is taken.
    EXPECT_EQ(txo_mode_changed(t, TXO_CYLINDER), TXO_FLAT);
    EXPECT_EQ(txo_get_kind(t), TXO_FLAT);
    EXPECT_EQ(txo_mode_changed(t, TXO_SPHERE), TXO_SPHERE);
    EXPECT_EQ(geo_get_father(t), cam);
    GEO_OBJEKT* free_one = GEO(obj_create(CLS_TEXTUR_OBJ));
    // A texture object that does not belong to the camera may become a cylinder, so the refusal
    // hangs on the background and not on the kind alone.
    EXPECT_EQ(txo_mode_changed(free_one, TXO_CYLINDER), TXO_CYLINDER);
}

}  // namespace
