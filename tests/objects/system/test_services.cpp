// The service tables: every slot is empty after a reset, every wrapper is
// safe with an empty slot and answers "not supported" or does the object
// model's own work, and objects_reset leaves nothing of the object model's
// global state behind.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/list.h"
#include "objects/system/classes.h"
#include "objects/geo/pkl.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/system/tool_regs.h"

namespace {

// The slots of a table, read as the function pointers they all are.
template <typename Table>
std::vector<void (*)()> slots_of(const Table& t)
{
    static_assert(sizeof(Table) % sizeof(void (*)()) == 0, "a table holds function pointers only");
    std::vector<void (*)()> out(sizeof(Table) / sizeof(void (*)()));
    // Copying the bytes reads the table as an array without naming its members, so a newly added
    // slot is covered at once.
    std::memcpy(out.data(), &t, sizeof(Table));
    return out;
}

// Reports the position of a filled slot along with the table name, since the members have no names
// in this view.
template <typename Table>
void expect_every_slot_empty(const Table& t, const char* name)
{
    std::vector<void (*)()> slots = slots_of(t);
    for (size_t i = 0; i < slots.size(); i++)
        EXPECT_EQ(slots[i], nullptr) << name << " slot " << i;
}

// Serves only as an address that is not null; the slots holding it are emptied before a wrapper is
// called.
void no_fn() {}

// Every slot filled, as if a provider had put something everywhere.
template <typename Table>
void fill_every_slot(Table& t)
{
    // The vector has as many entries as the table has slots, so the copy covers the table exactly.
    std::vector<void (*)()> slots(sizeof(Table) / sizeof(void (*)()), no_fn);
    std::memcpy(&t, slots.data(), sizeof(Table));
}

TEST(ServiceTables, EverySlotIsEmptyAfterItsReset)
{
    // Ties the slot constants to the real table sizes: a slot added without raising its constant
    // fails here.
    EXPECT_EQ(slots_of(shell_svc).size(), size_t(SHELL_SERVICE_SLOTS));
    EXPECT_EQ(slots_of(tovak_svc).size(), size_t(TOVAK_SERVICE_SLOTS));
    EXPECT_EQ(slots_of(tool_svc).size(), size_t(TOOL_SERVICE_SLOTS));
    EXPECT_EQ(slots_of(anim_svc).size(), size_t(ANIM_SERVICE_SLOTS));
    // Filled beforehand, because tables that start out empty would pass even if the resets did
    // nothing.
    fill_every_slot(shell_svc);
    fill_every_slot(tovak_svc);
    fill_every_slot(tool_svc);
    fill_every_slot(anim_svc);
    shell_services_reset();
    tovak_services_reset();
    tool_services_reset();
    anim_services_reset();
    expect_every_slot_empty(shell_svc, "shell_svc");
    expect_every_slot_empty(tovak_svc, "tovak_svc");
    expect_every_slot_empty(tool_svc, "tool_svc");
    expect_every_slot_empty(anim_svc, "anim_svc");

    // The second round checks that objects_reset alone empties all four tables, without the
    // separate resets.
    fill_every_slot(shell_svc);
    fill_every_slot(tovak_svc);
    fill_every_slot(tool_svc);
    fill_every_slot(anim_svc);
    objects_reset();
    expect_every_slot_empty(shell_svc, "shell_svc");
    expect_every_slot_empty(tovak_svc, "tovak_svc");
    expect_every_slot_empty(tool_svc, "tool_svc");
    expect_every_slot_empty(anim_svc, "anim_svc");
}

// With every table empty, each wrapper answers "not supported": no success,
// nothing found, nothing made.
TEST(ServiceTables, EveryWrapperAnswersNotSupportedWhenItsSlotIsEmpty)
{
    // Empties the tables whatever an earlier test left in them, so that each wrapper below meets
    // an empty slot.
    objects_reset();
    Vec3 v = {1, 2, 3};
    int x = 7, y = 7;
    uint32_t tri[3] = {0, 1, 2};
    char msg[200] = "";
    // The wrappers are called while the array is being built, before the first comparison. A
    // returned pointer is turned into 0 or 1 by comparing it with null, so that one column can
    // hold each kind of answer. Where the expected answer is -1, a 0 would be wrong as well.
    const struct {
        const char* slot;
        long answer, expected;
    } cases[] = {
        {"app_window_list_add", svc_app_window_list_add(nullptr), 0},
        {"app_window_list_remove", svc_app_window_list_remove(nullptr), 0},
        {"mgr_add_object_icons", svc_mgr_add_object_icons(nullptr), -1},
        {"mgr_object_renamed", svc_mgr_object_renamed(nullptr), -1},
        {"icw_relayout", svc_icw_relayout(nullptr, 1, 0, 0, 0, 0), 0},
        {"dm_get_camera", svc_dm_get_camera() != nullptr, 0},
        {"dm_get_pen_cycle", svc_dm_get_pen_cycle(&x, 1), 0},
        {"view_find", svc_view_find(1) != nullptr, 0},
        {"view_get_type", svc_view_get_type(1), -1},
        {"view_has_zbuffer", svc_view_has_zbuffer(1), 0},
        {"view_draw_object", svc_view_draw_object(1, nullptr), 0},
        {"view_project_object", svc_view_project_object(&v, 1, &x, &y), 0},
        {"view_project_points", svc_view_project_points(nullptr, 1), 0},
        {"plot_point_in_view", svc_plot_point_in_view(&v, 1, nullptr), 0},
        {"plot_triangles_mode0", svc_plot_triangles_mode0(nullptr, 1, tri, 1), 0},
        {"plot_triangles_mode1", svc_plot_triangles_mode1(nullptr, 1, tri, 1), 0},
        {"plot_triangles_mode2", svc_plot_triangles_mode2(nullptr, 1, tri, 1), 0},
        {"plot_group_mode0", svc_plot_group_mode0(nullptr, 1, tri, nullptr, 1), 0},
        {"plot_group_mode1", svc_plot_group_mode1(nullptr, 1, tri, nullptr, 1), 0},
        {"plot_group_mode2", svc_plot_group_mode2(nullptr, 1, tri, nullptr, 1), 0},
        {"plot_solid", svc_plot_solid(nullptr, 1, tri, nullptr, 1), 0},
        {"wire_draw_in_view", svc_wire_draw_in_view(nullptr, 1), 0},
        {"wire_refresh_projection", svc_wire_refresh_projection(nullptr, 1), 0},
        {"plot_grid_lines", svc_plot_grid_lines(nullptr, 0, nullptr, nullptr, 1), 0},
        {"choose_show_target", svc_choose_show_target(), -1},
        {"show_picture", svc_show_picture("x", 1, msg), 0},
        {"rlink_picture", svc_rlink_picture("x"), 0},
        {"help_show", svc_help_show(nullptr, "x"), 0},
        {"twin_poll_interrupt", svc_twin_poll_interrupt(), 0},
        {"tdraw_get_color", svc_tdraw_get_color(nullptr), 0},
        {"tdraw_white_color", svc_tdraw_white_color(nullptr), 0},
        {"tdraw_get_line_style", svc_tdraw_get_line_style(nullptr), 0},
        {"obj_window_refresh", svc_obj_window_refresh(nullptr), 0},
        {"prim_build_box", svc_prim_build_box(nullptr, &v, 1, 1, 1), 0},
        {"prim_build_sphere", svc_prim_build_sphere(nullptr, &v, 1, 4, 4, 0), 0},
        {"prim_build_torus", svc_prim_build_torus(nullptr, &v, 2, 1, 4, 4), 0},
        {"bind_material", svc_bind_material(nullptr, nullptr, nullptr, msg, 0), 0},
        {"bind_material_ex", svc_bind_material_ex(nullptr, nullptr, nullptr, msg, 0, nullptr), 0},
        {"seq_available", svc_seq_available(), 0},
        {"seq_list", svc_seq_list() != nullptr, 0},
        {"seq_new_record", svc_seq_new_record("s", 1) != nullptr, 0},
        {"seq_add_track", svc_seq_add_track(nullptr, nullptr), 0},
        {"seq_bind_object", svc_seq_bind_object(nullptr, nullptr, nullptr, 0), 0},
        {"seq_find_for_object", svc_seq_find_for_object(nullptr) != nullptr, 0},
        {"seq_describe", svc_seq_describe(nullptr, msg, nullptr, nullptr, nullptr, nullptr), 0},
        {"seq_get_track", svc_seq_get_track(nullptr, 0) != nullptr, 0},
        {"trk_write_chunk", svc_trk_write_chunk(nullptr, nullptr), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.slot;
    EXPECT_STREQ(msg, "") << "no message where nothing was tried";

    // The calls that answer nothing do nothing.
    svc_app_shutdown();
    // These give no result to compare; what is checked is that they return, even with null
    // arguments.
    svc_icw_destroy(nullptr);
    svc_dm_redraw();
    svc_dm_draw_camera_compass();
    svc_view_clip_to_view(1);
    svc_view_clear_zbuffer(1);
    svc_view_invalidate_object_caches(nullptr);
    svc_view_invalidate_object_view(nullptr, 1);
    svc_view_refresh_object_cache(nullptr, 1);
    svc_progress_open("t");
    svc_progress_set(0.5f);
    svc_progress_close();
    svc_dm_set_object_pen(nullptr, 1);
    svc_dm_clear_object_pen(nullptr);
    svc_tdraw_set_color(nullptr, 1);
    svc_tdraw_line(nullptr, 0, 0, 1, 1);
    svc_tdraw_text(nullptr, "t", 0, 0);
    svc_obj_window_close(nullptr);
    svc_notice("t");
    svc_wait_cursor(1);
    svc_body_window_refresh();
    svc_seq_free(nullptr);
    svc_trk_free(nullptr);

    // Out-values of the empty slots: an empty clip, no track read.
    int c0 = 9, c1 = 9, c2 = 9, c3 = 9;
    // The variables start at 9, so the zeros can only come from the wrapper; leaving them
    // untouched would fail.
    svc_tdraw_get_clip(nullptr, &c0, &c1, &c2, &c3);
    EXPECT_EQ((std::vector<int>{c0, c1, c2, c3}), (std::vector<int>{0, 0, 0, 0}));
    // Starts at 9 for the same reason: the wrapper has to write a status even when it reads no
    // track.
    int status = 9;
    EXPECT_EQ(svc_trk_read_chunk(nullptr, &status), nullptr);
    EXPECT_EQ(status, 0);
}

// Where the object model has its own work for an empty slot, the wrapper
// does it: the deferred call runs at once, a deleted object goes through the
// delete hooks, and a texture path joins the list.
std::vector<intptr_t> ran;
// Keeps the argument, so the test sees both that the call took place and what it was given.
void note_run(intptr_t arg) { ran.push_back(arg); }
int hooked = 0;
void note_hook(QVL_OBJEKT*) { hooked++; }

TEST(ServiceTables, EmptySlotsFallBackOnTheObjectModelsOwnWork)
{
    // Removes the delete hooks of other tests along with the filled slots.
    objects_reset();
    ran.clear();
    EXPECT_EQ(svc_gui_defer_call(note_run, 42), 1);
    // The entry is already there when the wrapper returns: the call was made on the spot and not
    // put off.
    EXPECT_EQ(ran, (std::vector<intptr_t>{42}));

    hooked = 0;
    ASSERT_EQ(mgr_add_delete_hook(note_hook), 1);
    // A null object is enough, as the hook only counts and does not look at it.
    EXPECT_EQ(svc_mgr_object_deleted(nullptr), 1);
    EXPECT_EQ(hooked, 1);

    // The existing list is put aside so that the new path is the only entry. Afterwards the test
    // frees its own list and puts the old one back.
    ListNode* saved = txm_texture_paths;
    txm_texture_paths = nullptr;
    EXPECT_EQ(svc_add_texture_path("texturen/"), 1);
    ASSERT_NE(txm_texture_paths, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(txm_texture_paths->data), "texturen/");
    list_free(txm_texture_paths);
    txm_texture_paths = saved;
    // Takes out note_hook again, which would otherwise count the deletions of later tests.
    objects_reset();
}

int fake_seq_available() { return 1; }
// A global record, so the pointer that fake_find returns stays valid after the call.
ViewRecord fake_view;
ViewRecord* fake_find(int) { return &fake_view; }
int fake_box(GEO_OBJEKT*, const Vec3*, float, float, float) { return 1; }
// Recognised by its address only; the test compares the slot with it and does not draw.
void fake_line(TwinWindow*, int, int, int, int) {}
// The four tool functions only make the registration complete; the test registers the tool but
// does not run it.
void no_tool_help(TwinWindow*) {}
intptr_t no_tool_begin() { return 0; }
int no_tool_check(intptr_t, ListNode*, QVL_OBJEKT*, char*) { return 1; }
int no_tool_run(ListNode*, intptr_t, char*) { return 1; }
int deleted = 0;
void count_deleted(QVL_OBJEKT*) { deleted++; }

TEST(ServiceTables, ObjectsResetLeavesAnEmptyObjectModel)
{
    // The first reset gives a known starting point. After it the test changes one piece of global
    // state after another, so that the second reset has something to undo in each.
    objects_reset();
    ASSERT_EQ(obj_register_classes(), 1);
    ASSERT_NE(obj_create(CLS_QVL_OBJEKT), nullptr);
    ASSERT_EQ(tman_register_tool("Probe", CLS_QVL_OBJEKT, no_tool_help, no_tool_begin, no_tool_check, no_tool_run), 1);
    ASSERT_EQ(mgr_add_delete_hook(count_deleted), 1);
    // The number is kept so that the same list can be looked up again after the reset.
    int list = pkl_new();
    ASSERT_NE(pkl_find(list), nullptr);
    shell_svc.view_find = fake_find;
    tovak_svc.tdraw_line = fake_line;
    tool_svc.prim_build_box = fake_box;
    anim_svc.seq_available = fake_seq_available;
    // Read right after a reset, so this is the value the second reset has to restore.
    int margin = shell_settings.left_margin;
    shell_settings.left_margin = margin + 5;
    // The object is deleted first: the reset forgets the world, it frees nothing.
    deleted = 0;
    // The world was empty before, so its first entry is the object created above.
    obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
    EXPECT_EQ(deleted, 1);

    objects_reset();
    EXPECT_EQ(ObjectWorld, nullptr);
    // The reset has emptied the class table too, and without a descriptor nothing can be created.
    EXPECT_EQ(obj_create(CLS_QVL_OBJEKT), nullptr) << "no class is registered";
    EXPECT_EQ(toolreg_count(), 0);
    EXPECT_EQ(toolreg_find("Probe"), nullptr);
    EXPECT_EQ(pkl_find(list), nullptr);
    EXPECT_EQ(svc_view_find(1), nullptr);
    // The line wrapper returns nothing that could be compared, so the slot itself is examined
    // here, unlike the others, which are checked through their wrappers.
    EXPECT_NE(tovak_svc.tdraw_line, fake_line);
    Vec3 c = {0, 0, 0};
    // fake_box would answer 1, so the 0 shows that it is gone.
    EXPECT_EQ(svc_prim_build_box(nullptr, &c, 1, 1, 1), 0);
    EXPECT_EQ(svc_seq_available(), 0);
    EXPECT_EQ(shell_settings.left_margin, margin);
    // The delete hooks are gone too: without the shell's managers a deleted
    // object runs only the hooks registered since.
    ASSERT_EQ(obj_register_classes(), 1);
    QVL_OBJEKT* o = obj_create(CLS_QVL_OBJEKT);
    ASSERT_NE(o, nullptr);
    // The counter still holds 1 from the first deletion. Set to zero, it stays there only if
    // count_deleted is no longer among the hooks.
    deleted = 0;
    obj_delete(o);
    EXPECT_EQ(deleted, 0);
    // Takes back the registration made for this last part, so that the next test does not start
    // with it.
    obj_classes_reset();
}

}  // namespace
