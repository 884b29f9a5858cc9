// The object command table of the modeler: 23 commands that create,
// delete, move, rotate, scale and link objects and fill the main plot-body
// list by object names.
#include <cmath>
#include <cstdio>

#include "objects/system/cmdtable.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol_objekt.h"
#include "objects/system/services.h"

// Lets commands create, change and delete objects by name. cmd_register_commands enters the groups
// of definitions in cmd_object_table, each command with its argument types and handler. Handlers
// that take arguments get them as an array of pointers, find objects through cmd_lookup_object or
// make one through new_named, and then call the object functions. They answer 1 for success and 0
// for failure, with a text for the user in msg; an unknown name and a wrong class are also told
// apart through err.
CommandTable* cmd_object_table;

namespace {

const char* text_arg(void** args, int i) { return static_cast<const char*>(args[i]); }
int int_arg(void** args, int i) { return *static_cast<const int32_t*>(args[i]); }
float real_arg(void** args, int i) { return *static_cast<const float*>(args[i]); }
Vec3 vec_arg(void** args, int i) { return {real_arg(args, i), real_arg(args, i + 1), real_arg(args, i + 2)}; }

// Returns 0 so that a handler can write its message and fail in one statement. The text goes
// through %s, so a percent sign in it is not read as a format.
int fail(char* msg, const char* text)
{
    std::snprintf(msg, CMD_MSG_SIZE, "%s", text);
    return 0;
}

// A handler is never called with fewer arguments than it reads.
bool too_few(int argc, int need, char* msg)
{
    if (argc >= need)
        return false;
    fail(msg, "Zu wenig Argumente");
    return true;
}

GEO_OBJEKT* lookup_geo(void** args, int i, int* err, char* msg, uint32_t mask)
{
    // The class test comes before the object is used as a GEO_OBJEKT: class 3 descends from class
    // 2 and passes, while class 4 descends from class 1 and is refused with error 2.
    return GEO(cmd_lookup_object(text_arg(args, i), err, msg, mask, CLS_GEO_OBJEKT));
}

// The start of a handler on the geometric object its first argument names:
// the object, or null with the message when fewer than `need` arguments
// came or there is no such object.
GEO_OBJEKT* geo_target(void** args, int argc, int need, int* err, char* msg, uint32_t mask)
{
    if (too_few(argc, need, msg))
        return nullptr;
    return lookup_geo(args, 0, err, msg, mask);
}

// ---- Handlers ---------------------------------------------------------------------

int cmd_obj_delete(void** args, intptr_t, int argc, int* err, char* msg)
{
    if (too_few(argc, 1, msg))
        return 0;
    // CLS_QVL_OBJEKT admits materials as well as geometric objects. A class may still refuse
    // deletion, and the object then stays in the world.
    QVL_OBJEKT* o = cmd_lookup_object(text_arg(args, 0), err, msg, 1, CLS_QVL_OBJEKT);
    if (!o)
        return 0;
    return obj_delete(o) ? 1 : fail(msg, "Nicht geklappt");
}

int cmd_geo_new_pt(void** args, intptr_t, int argc, int* err, char* msg)
{
    GEO_OBJEKT* o = geo_target(args, argc, 1, err, msg, 2048);
    if (!o)
        return 0;
    return geo_add_point(o) != -1 ? 1 : fail(msg, "Kein Speicher");
}

int cmd_geo_set_pt(void** args, intptr_t, int argc, int* err, char* msg)
{
    GEO_OBJEKT* o = geo_target(args, argc, 5, err, msg, 0);
    if (!o)
        return 0;
    int i = int_arg(args, 1);
    // Points are numbered from 0, so an object with 8 points accepts 0 to 7.
    if (i < 0 || i >= geo_get_point_count(o))
        return fail(msg, "Punktnr stimmt nicht");
    Vec3 p = vec_arg(args, 2);
    return geo_set_point(o, i, &p) ? 1 : fail(msg, "Nicht geklappt");
}

// GEO_BEWEGE and GEO_MOVE both come here, and the vector goes to geo_set_position; cmd_geo_set is
// the handler that calls geo_move_by.
int cmd_geo_bewege(void** args, intptr_t, int argc, int* err, char* msg)
{
    GEO_OBJEKT* o = geo_target(args, argc, 4, err, msg, 8192);
    if (!o)
        return 0;
    Vec3 v = vec_arg(args, 1);
    geo_set_position(o, &v);
    return 1;
}

int cmd_geo_set(void** args, intptr_t, int argc, int* err, char* msg)
{
    GEO_OBJEKT* o = geo_target(args, argc, 4, err, msg, 8192);
    if (!o)
        return 0;
    Vec3 v = vec_arg(args, 1);
    geo_move_by(o, &v);
    return 1;
}

int cmd_geo_size(void** args, intptr_t, int argc, int* err, char* msg)
{
    GEO_OBJEKT* o = geo_target(args, argc, 2, err, msg, 256);
    if (!o)
        return 0;
    geo_set_scale(o, real_arg(args, 1));
    return 1;
}

int cmd_geo_rot(void** args, intptr_t, int argc, int* err, char* msg)
{
    GEO_OBJEKT* o = geo_target(args, argc, 3, err, msg, 16384);
    if (!o)
        return 0;
    int axis = int_arg(args, 1);
    if (axis < 0 || axis > 2)
        return fail(msg, "Nicht geklappt");
    int a, b;
    axis_others(axis, &a, &b);
    // The angle is in radians, as std::sin and std::cos expect: 1.5708 gives a sine of about 1 and
    // a cosine of about 0, a quarter turn involving the two axes other than axis.
    double angle = real_arg(args, 2);
    geo_rotate_axes(o, nullptr, static_cast<float>(std::sin(angle)), static_cast<float>(std::cos(angle)), a, b);
    return 1;
}

int cmd_geo_new_link(void** args, intptr_t, int argc, int* err, char* msg)
{
    GEO_OBJEKT* o = geo_target(args, argc, 2, err, msg, 0);
    if (!o)
        return 0;
    return geo_new_link(o, text_arg(args, 1)) != -1 ? 1 : fail(msg, "Nicht geklappt");
}

int cmd_geo_set_link_pos(void** args, intptr_t, int argc, int* err, char* msg)
{
    GEO_OBJEKT* o = geo_target(args, argc, 5, err, msg, 0);
    if (!o)
        return 0;
    int link = cmd_find_link(o, text_arg(args, 1), msg);
    if (link == -1)
        return 0;
    Vec3 p = vec_arg(args, 2);
    return geo_set_link_pos(o, link, &p) ? 1 : fail(msg, "Nicht geklappt");
}

// The link name belongs to the second object, to which the first is attached. Both lookups and the
// link search finish before geo_link_to is called, so a wrong name changes nothing.
int cmd_geo_link_to(void** args, intptr_t, int argc, int* err, char* msg)
{
    GEO_OBJEKT* a = geo_target(args, argc, 3, err, msg, 0);
    if (!a)
        return 0;
    GEO_OBJEKT* b = lookup_geo(args, 1, err, msg, 0);
    if (!b)
        return 0;
    int link = cmd_find_link(b, text_arg(args, 2), msg);
    if (link == -1)
        return 0;
    return geo_link_to(a, b, link) ? 1 : fail(msg, "Nicht geklappt");
}

int cmd_geo_delink_from(void** args, intptr_t, int argc, int* err, char* msg)
{
    GEO_OBJEKT* a = geo_target(args, argc, 2, err, msg, 0);
    if (!a)
        return 0;
    GEO_OBJEKT* b = lookup_geo(args, 1, err, msg, 0);
    if (!b)
        return 0;
    return geo_delink_from(a, b) ? 1 : fail(msg, "Nicht geklappt");
}

// A new named object of a class, or none ("Kein Speicher").
QVL_OBJEKT* new_named(int class_id, const char* name, char* msg)
{
    QVL_OBJEKT* o = obj_create(class_id);
    if (!o) {
        fail(msg, "Kein Speicher");
        return nullptr;
    }
    // The object is already in the world at this point. No existing object of the same name is
    // looked for; with duplicates, lookup finds the newest.
    obj_set_name(o, name);
    return o;
}

// The builder's result is the command's; a body that could not be filled
// does not stay behind as an empty object under the wanted name.
int filled(QVL_OBJEKT* o, int built, char* msg)
{
    if (built)
        return 1;
    obj_delete(o);
    return fail(msg, "Kein Speicher");
}

// The start of a primitive's command: a new triangle body named by the
// first argument, or null with the message when fewer than `need`
// arguments came or the body cannot be made.
QVL_OBJEKT* new_body(void** args, int argc, int need, char* msg)
{
    // Tested before the object is created, so a short call leaves nothing in the world.
    if (too_few(argc, need, msg))
        return nullptr;
    return new_named(CLS_DREI_OBJEKT, text_arg(args, 0), msg);
}

int cmd_drei_kugel(void** args, intptr_t, int argc, int*, char* msg)
{
    QVL_OBJEKT* o = new_body(args, argc, 4, msg);
    if (!o)
        return 0;
    // The command has no position argument, so the body is built around the origin and placed by a
    // later command.
    Vec3 centre = {0, 0, 0};
    int r = svc_prim_build_sphere(GEO(o), &centre, real_arg(args, 1), int_arg(args, 2), int_arg(args, 3), 1);
    return filled(o, r, msg);
}

int cmd_drei_quader(void** args, intptr_t, int argc, int*, char* msg)
{
    QVL_OBJEKT* o = new_body(args, argc, 4, msg);
    if (!o)
        return 0;
    Vec3 centre = {0, 0, 0};
    int r = svc_prim_build_box(GEO(o), &centre, real_arg(args, 1), real_arg(args, 2), real_arg(args, 3));
    return filled(o, r, msg);
}

int cmd_drei_torus(void** args, intptr_t, int argc, int*, char* msg)
{
    QVL_OBJEKT* o = new_body(args, argc, 5, msg);
    if (!o)
        return 0;
    Vec3 centre = {0, 0, 0};
    // The readers follow the type string SRRII: reals at 1 and 2, integers at 3 and 4. Mixing them
    // up would misread the stored bytes.
    int r =
        svc_prim_build_torus(GEO(o), &centre, real_arg(args, 1), real_arg(args, 2), int_arg(args, 3), int_arg(args, 4));
    return filled(o, r, msg);
}

// Stops at the first name that fails, and objects added before it stay in the list: given A, an
// unknown name and C, only A is added. A call without names succeeds.
int cmd_pkl_add(void** args, intptr_t, int argc, int* err, char* msg)
{
    for (int i = 0; i < argc && i < CMD_MAX_TYPES; i++) {
        GEO_OBJEKT* o = lookup_geo(args, i, err, msg, 0);
        if (!o)
            return 0;
        if (!pkl_add_object(pkl_main_id, o))
            return fail(msg, "Nicht geklappt");
    }
    return 1;
}

int cmd_pkl_neu(void** args, intptr_t unused, int argc, int* err, char* msg)
{
    // Cleared before the names are looked up, so a wrong name still loses the old contents, and a
    // call without names just empties the list.
    pkl_clear_objects(pkl_main_id);
    return cmd_pkl_add(args, unused, argc, err, msg);
}

int cmd_pkl_sub(void** args, intptr_t, int argc, int* err, char* msg)
{
    for (int i = 0; i < argc && i < CMD_MAX_TYPES; i++) {
        GEO_OBJEKT* o = lookup_geo(args, i, err, msg, 0);
        if (!o)
            return 0;
        // No result is tested, so only a failed lookup makes the command answer 0; objects named
        // before it have then already been removed.
        pkl_remove_object(pkl_main_id, o);
    }
    return 1;
}

int cmd_pkl_plot(void**, intptr_t, int, int*, char*)
{
    svc_dm_redraw();
    return 1;
}

int cmd_pol_neu(void** args, intptr_t, int argc, int*, char* msg)
{
    if (too_few(argc, 1, msg))
        return 0;
    // Unlike the primitives, no builder runs, so the new object gets nothing but its name here.
    return new_named(CLS_POL_OBJEKT, text_arg(args, 0), msg) ? 1 : 0;
}

int cmd_pol2d_neu(void** args, intptr_t, int argc, int*, char* msg)
{
    if (too_few(argc, 1, msg))
        return 0;
    return new_named(CLS_POL2D_OBJEKT, text_arg(args, 0), msg) ? 1 : 0;
}

// Opening and closing are line operations: only lines are looked up.
int line_op(void** args, int argc, int* err, char* msg, int (*op)(GEO_OBJEKT*))
{
    if (too_few(argc, 1, msg))
        return 0;
    // CLS_POL_OBJEKT also admits class 6, whose parent is class 5. The answer of op is not used:
    // once the object is found, the command succeeds.
    QVL_OBJEKT* o = cmd_lookup_object(text_arg(args, 0), err, msg, 0, CLS_POL_OBJEKT);
    if (!o)
        return 0;
    op(GEO(o));
    return 1;
}

int cmd_pol_open(void** args, intptr_t, int argc, int* err, char* msg)
{
    return line_op(args, argc, err, msg, pol_open);
}

int cmd_pol_close(void** args, intptr_t, int argc, int* err, char* msg)
{
    return line_op(args, argc, err, msg, pol_close);
}

// types has one letter for each argument up to max_args, in the order the handler reads them, and
// min_args agrees with the count the handler demands. Changing a handler's arguments means
// changing its row too.
struct CommandDef {
    const char* name;
    const char* types;
    int min_args, max_args;
    CmdHandler handler;
};

// The five groups of the table, in table order.
const CommandDef group1[] = {{"OBJ_DELETE", "S", 1, 1, cmd_obj_delete}};
const CommandDef group2[] = {
    {"GEO_NEW_PT", "S", 1, 1, cmd_geo_new_pt},
    {"GEO_SET_PT", "SIRRR", 5, 5, cmd_geo_set_pt},
    {"GEO_BEWEGE", "SRRR", 4, 4, cmd_geo_bewege},
    {"GEO_MOVE", "SRRR", 4, 4, cmd_geo_bewege},
    {"GEO_SET", "SRRR", 4, 4, cmd_geo_set},
    {"GEO_SIZE", "SR", 2, 2, cmd_geo_size},
    {"GEO_ROT", "SIR", 3, 3, cmd_geo_rot},
    {"GEO_NEW_LINK", "SS", 2, 2, cmd_geo_new_link},
    {"GEO_SET_LINK_POS", "SSRRR", 5, 5, cmd_geo_set_link_pos},
    {"GEO_LINK_TO", "SSS", 3, 3, cmd_geo_link_to},
    {"GEO_DELINK_FROM", "SS", 2, 2, cmd_geo_delink_from},
};
const CommandDef group3[] = {
    {"DREI_KUGEL", "SRII", 4, 4, cmd_drei_kugel},
    {"DREI_QUADER", "SRRR", 4, 4, cmd_drei_quader},
    {"DREI_TORUS", "SRRII", 5, 5, cmd_drei_torus},
};
// Ten letters with a minimum of 0 let the first three commands take from none to ten names.
const CommandDef group4[] = {
    {"PKL_NEU", "SSSSSSSSSS", 0, 10, cmd_pkl_neu},
    {"PKL_ADD", "SSSSSSSSSS", 0, 10, cmd_pkl_add},
    {"PKL_SUB", "SSSSSSSSSS", 0, 10, cmd_pkl_sub},
    {"PKL_PLOT", "", 0, 0, cmd_pkl_plot},
};
const CommandDef group5[] = {
    {"POL_NEU", "S", 1, 1, cmd_pol_neu},
    {"POL2D_NEU", "S", 1, 1, cmd_pol2d_neu},
    {"POL_OPEN", "S", 1, 1, cmd_pol_open},
    {"POL_CLOSE", "S", 1, 1, cmd_pol_close},
};

struct Group {
    const CommandDef* defs;
    int n;
};

}  // namespace

// Tests run in the order name, class, lock, and the first failure writes msg. error gets 1 for an
// unknown name and 2 for a wrong class; a lock refusal leaves it untouched, so callers must go by
// the null result. error may be null, msg may not.
QVL_OBJEKT* cmd_lookup_object(const char* name, int* error, char* msg, uint32_t mask, int class_id)
{
    QVL_OBJEKT* o = obj_find_by_name(name, 0);
    if (!o) {
        std::snprintf(msg, CMD_MSG_SIZE, "%s gibts nicht", name);
        if (error)
            *error = 1;
        return nullptr;
    }
    if (class_id && !obj_is_a(o, class_id)) {
        char cls[64];
        obj_type_name_of(class_id, cls);
        std::snprintf(msg, CMD_MSG_SIZE, "%s &%s ist kein ", name, cls);
        if (error)
            *error = 2;
        return nullptr;
    }
    if (mask && !obj_lock_allows(o, 0, mask)) {
        std::snprintf(msg, CMD_MSG_SIZE, "Nicht erlaubt");
        return nullptr;
    }
    return o;
}

// Writes msg only when the answer is -1. Callers compare with -1 and not with 0, which counts as a
// found link.
int cmd_find_link(GEO_OBJEKT* o, const char* link, char* msg)
{
    int i = geo_find_link(o, link);
    if (i == -1)
        std::snprintf(msg, CMD_MSG_SIZE, "unbekannter link");
    return i;
}

int cmd_register_commands(void)
{
    cmd_reset_word_buffers();
    cmd_object_table = cmd_table_new(43);
    if (!cmd_object_table)
        return 0;
    // The counts are written by hand and must follow the arrays: 1 + 11 + 3 + 4 + 4 gives 23
    // commands. A count too small leaves commands out, and one too large reads past the array.
    const Group groups[] = {{group1, 1}, {group2, 11}, {group3, 3}, {group4, 4}, {group5, 4}};
    int r = 1;
    for (const Group& g : groups) {
        for (int i = 0; i < g.n; i++) {
            const CommandDef& d = g.defs[i];
            r = cmd_table_add(cmd_object_table, d.name, d.types, "", d.min_args, d.max_args, 0, d.handler);
            if (r == 0)
                break;
        }
    }
    if (r == 0) {
        cmd_free_all_tables();
        cmd_object_table = nullptr;
        return 0;
    }
    return r;
}

// The object table goes first and its pointer is cleared before cmd_free_all_tables runs.
// cmd_object_table stays null until cmd_register_commands makes a new table.
void cmd_free_commands(void)
{
    cmd_table_free(cmd_object_table);
    cmd_object_table = nullptr;
    cmd_free_all_tables();
}
