// Fixture of the whole-scene tests: pools, every class the scene file
// stores, the tools' material binding, the sequence hooks, an ambient light,
// and a scene builder with one object of every written kind.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "animation/sequence.h"
#include "base/list.h"
#include "base/tree.h"
#include "objects/classes/bezier.h"
#include "objects/system/classes.h"
#include "objects/system/register.h"
#include "objects/classes/drei_objekt.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/materials/imp_mat.h"
#include "objects/classes/kamera.h"
#include "objects/classes/licht.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/geo/pkl.h"
#include "objects/classes/pol2d_objekt.h"
#include "objects/classes/pol_objekt.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "objects/materials/textur_mat.h"
#include "objects/classes/textur_obj.h"
#include "objects/system/tool_regs.h"
#include "tests/objects/scene_test_util.h"
#include "geometry/body_functions.h"

// Gives each test a freshly set up object world and empties it again afterwards. SetUp registers
// the classes and installs the services before it creates the first object, the ambient light.
// build_scene then fills the world, and write passes a chosen list of objects, together with the
// global sequence list, to the scene writer. The state lives in globals such as ObjectWorld,
// pkl_main_id and mat_ambient_light, so a test that wants to read a file back into an empty world
// has to call clear_world first.
class SceneWorld : public ::testing::Test {
protected:
    std::string path = scenetest::temp_path("world");
    std::string path2 = scenetest::temp_path("world2");

    void SetUp() override
    {
        objects_reset();
        obj_register_classes();
        body_tools_install();
        anim_install_scene_hooks();
        pkl_main_id = pkl_new();
        ambient = obj_create(CLS_GRUND_MAT);
        obj_set_name(ambient, "Ambientes Licht");
        mat_ambient_light = ambient;
        // The name is global, so it is emptied here to keep one test's scene name out of the next.
        scn_current_name[0] = '\0';
    }

    void TearDown() override
    {
        // The world is emptied while classes and services are still installed, because deleting
        // objects and sequences goes through them. The pools are freed last.
        clear_world(false);
        // clear_world(false) has just deleted the ambient light, so the global would otherwise
        // point to a dead object.
        mat_ambient_light = nullptr;
        pkl_reset();
        anim_services_reset();
        tool_services_reset();
        obj_classes_reset();
        remove(path.c_str());
        remove(path2.c_str());
        tree_pool_free();
        list_pool_free();
    }

    // Deletes every sequence and object (the ambient light stays when asked).
    void clear_world(bool keep_ambient)
    {
        // Sequences are created for objects, so they go before the objects they belong to.
        seq_free_all();
        for (;;) {
            // Bodies and cameras first: they delete the texture objects they hold.
            QVL_OBJEKT* victim = nullptr;
            // Each round scans again from the head, because deleting a body or camera can take
            // further objects with it and a remembered next node might be gone.
            for (ListNode* n = ObjectWorld; n; n = n->next) {
                auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
                if (keep_ambient && o == ambient)
                    continue;
                int type = obj_get_type(o);
                // The first candidate is only a fallback; a body or camera found later replaces it
                // and ends the scan. With a material, a light and a camera in the list, the camera
                // goes first.
                if (!victim || type == CLS_DREI_OBJEKT || type == CLS_KAMERA)
                    victim = o;
                if (type == CLS_DREI_OBJEKT || type == CLS_KAMERA)
                    break;
            }
            if (!victim)
                break;
            // An object that refuses deletion is at least unlinked; otherwise the loop would pick
            // the same victim forever.
            if (!obj_delete(victim))
                list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(victim));
        }
        pkl_clear_objects(pkl_main_id);
    }

    // The world's objects other than the ambient light, oldest first.
    std::vector<QVL_OBJEKT*> objects_oldest_first()
    {
        std::vector<QVL_OBJEKT*> out;
        // Inserting at the front reverses the list, so the result is oldest first only because
        // ObjectWorld keeps its newest object at the head.
        for (ListNode* n = ObjectWorld; n; n = n->next) {
            auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
            if (o != ambient)
                out.insert(out.begin(), o);
        }
        return out;
    }

    // The caller frees the returned nodes with list_free; the objects are only referenced. An
    // empty vector gives a null list.
    static ListNode* list_of(const std::vector<QVL_OBJEKT*>& v)
    {
        ListNode* l = nullptr;
        for (QVL_OBJEKT* o : v)
            list_append(&l, reinterpret_cast<intptr_t>(o));
        return l;
    }

    static QVL_OBJEKT* named(int cls, const char* name)
    {
        QVL_OBJEKT* o = obj_create(cls);
        if (o)
            obj_set_name(o, name);
        return o;
    }

    // The second parameter complements diffuse: 0.6 gives 0.4.
    static QVL_OBJEKT* surface(const char* name, float r, float diffuse)
    {
        QVL_OBJEKT* m = named(CLS_OBERFL_MAT, name);
        float rgb[3] = {r, 0.5f, 0.25f};
        mat_set_colour(m, rgb);
        float params[5] = {diffuse, 1 - diffuse, 0, 0, 1.5f};
        surf_set_params(m, params);
        float curve[4] = {0.1f, 0.2f, 0.3f, 0.4f};
        surf_set_curve(m, 4, curve);
        return m;
    }

    // A strip of n triangles over n + 2 points.
    static GEO_OBJEKT* strip(int n, const char* name)
    {
        GEO_OBJEKT* b = GEO(named(CLS_DREI_OBJEKT, name));
        geo_set_point_count(b, n + 2);
        // The points zigzag between y = 0 and y = 1, and triangle i takes points i to i + 2. For n
        // = 6 that is 8 points, the last triangle using 5, 6 and 7.
        for (int i = 0; i < n + 2; i++) {
            Vec3 p = {float(i), float(i % 2), 0.5f};
            geo_set_point(b, i, &p);
        }
        for (int i = 0; i < n; i++)
            drei_add_triangle(b, i, i + 1, i + 2);
        return b;
    }

    // Binds triangles first to last, both included: 4 and 5 give a count of 2, and -1 ends the
    // range. The group and its ranges are on the stack, so they are valid only during the call.
    static int bind(GEO_OBJEKT* b, QVL_OBJEKT* m, int first, int last, QVL_OBJEKT* txo = nullptr)
    {
        PointGroup g{};
        RangeList r[3] = {first, last, -1};
        g.ranges = r;
        g.count = last - first + 1;
        return txo ? body_bind_material_ex(b, &g, m, nullptr, 1, txo) : body_bind_material(b, &g, m, nullptr, 1);
    }

    // One object of every written kind, with hierarchy, bindings, a texture
    // object, a table, focus, effects, fog and a sequence with two keys.
    std::vector<QVL_OBJEKT*> build_scene()
    {
        QVL_OBJEKT* stahl = surface("Stahl", 0.8f, 0.6f);
        QVL_OBJEKT* holz = surface("Holz", 0.3f, 0.9f);
        QVL_OBJEKT* tex = named(CLS_TEXTUR_MAT, "Kachel");
        txm_set_flags(tex, TXM_FLAG_MAT);
        txm_set_bump_angle(tex, 12.5f);
        // Holz is bound to no triangle; the scene refers to it only through this slot.
        txm_set_slot(tex, 3, holz);
        QVL_OBJEKT* fog = named(CLS_NEBEL, "Dunst");
        nebel_set_mode(fog, 3);
        float fv[5] = {0.2f, 0.7f, 4.0f, 1.0f, 2.0f};
        nebel_set_values(fog, fv);

        GEO_OBJEKT* body = strip(6, "Band");
        drei_set_triangle_flag(body, 2, 1);
        RangeList* gr = static_cast<RangeList*>(malloc(3 * sizeof(RangeList)));
        // Points 1 to 3 inclusive, which matches the count of 3 passed with the group.
        gr[0] = 1;
        gr[1] = 3;
        gr[2] = -1;
        drei_add_point_group(body, "Mitte", 3, gr);
        // Texture bindings first: the reader applies them before the plain ones.
        bind(body, tex, 4, 5);
        // Triangles 2 and 3 stay unbound, so the body mixes bound and unbound triangles.
        bind(body, stahl, 0, 1);

        GEO_OBJEKT* line = GEO(named(CLS_POL_OBJEKT, "Bahn"));
        for (int i = 0; i < 3; i++) {
            int k = geo_add_point(line);
            Vec3 p = {float(i), 2.0f * i, -1.0f};
            geo_set_point(line, k, &p);
        }
        pol_close(line);
        geo_add_son(body, line);
        Vec3 move = {1, 2, 3};
        geo_move_by(line, &move);

        GEO_OBJEKT* poly = GEO(named(CLS_POL2D_OBJEKT, "Umriss"));
        for (int i = 0; i < 4; i++) {
            int k = geo_add_point(poly);
            Vec3 p = {float(i % 2), float(i / 2), 0};
            geo_set_point(poly, k, &p);
        }

        GEO_OBJEKT* cam = GEO(named(CLS_KAMERA, "Kamera"));
        kam_set_opening_angle(cam, 42.0f);
        kam_set_focus(cam, 1);
        float focus[KAM_FOCUS_WORDS] = {5.0f, 0.25f};
        kam_set_focus_params(cam, focus);
        QVL_OBJEKT* sky = named(CLS_TEXTUR_MAT, "Himmel");
        txm_set_bump_angle(sky, 3.0f);
        mat_assign_to(sky, cam);  // hangs a background texture object under the camera

        GEO_OBJEKT* light = GEO(named(CLS_LICHT, "Sonne"));
        licht_set_kind(light, 1);
        float lc[3] = {1.0f, 0.9f, 0.5f};
        licht_set_colour(light, lc);
        licht_set_angle(light, 25.0f);
        licht_set_effects(light, LICHT_FX_HALO | LICHT_FX_FLARES);

        GEO_OBJEKT* bez = GEO(named(CLS_BEZIER, "Flaeche"));
        char msg[200];
        bez_build_flat(bez, 2.0f, 1.0f, 3, 3, msg);

        char err[200];
        SequenceRecord* seq = seq_create_for_object(&line->obj, err);
        // Without a sequence the scene is still returned, just without keys.
        if (seq) {
            std::vector<float> v0(static_cast<size_t>(seq->track_count), 0.0f);
            std::vector<float> v1(static_cast<size_t>(seq->track_count), 1.0f);
            trkset_insert_keys(seq->tracks, 0.0f, v0.data());
            trkset_insert_keys(seq->tracks, 2.0f, v1.data());
            int st;
            // Segment 0 lies between the keys at 0 and 2, so both must be inserted first.
            trk_set_segment_kind(trkset_get_track(seq->tracks, 0), 0, SEG_SMOOTH, &st);
        }
        // Read from the world instead of the locals, so objects that the calls above added
        // themselves are included.
        return objects_oldest_first();
    }

    int write(const std::string& p, const std::vector<QVL_OBJEKT*>& objects, uint32_t* code)
    {
        ListNode* l = list_of(objects);
        // All existing sequences are passed, whichever objects were chosen.
        int ok = scn_write_scene_file(p.c_str(), code, l, seq_list());
        list_free(l);
        return ok;
    }

    QVL_OBJEKT* ambient = nullptr;
};
