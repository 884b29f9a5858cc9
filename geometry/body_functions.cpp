// Body functions: material binding, unique names and consistent
// orientation.
#include "geometry/body_functions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/list.h"
#include "objects/classes/drei_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/geo/pkl.h"
#include "objects/scene/scene_file.h"
#include "objects/system/services.h"
#include "objects/classes/textur_obj.h"
#include "geometry/primitives.h"

namespace {

void message(char* msg, const char* text)
{
    if (msg)
        std::snprintf(msg, 200, "%s", text);
}

// The next free attribute identifier of a body (1 .. 65535), 0 for none.
int next_attribute(DREI_OBJEKT* d)
{
    // Hands out numbers from the running counter first. Once that has left the range, the loop
    // below looks for the lowest number without a binding: with 1 and 2 bound and 3 free it
    // returns 3.
    if (d->next_attr >= 1 && d->next_attr <= 65535)
        return d->next_attr++;
    for (int a = 1; a <= 65535; a++)
        if (!drei_find_binding(d, a))
            return a;
    return 0;
}

// Places a texture object on the box of the bound triangles' points.
void place_texture_object(DREI_OBJEKT* d, MaterialBinding* mb, const std::vector<int>& tris)
{
    GEO_OBJEKT* t = GEO(mb->texture_object);
    Vec3 mn{0, 0, 0}, mx{0, 0, 0};
    // The first point found seeds both corners; extending the zero box instead would always draw
    // the origin into it.
    bool first = true;
    for (int i : tris) {
        const Triangle& tr = d->triangles[i];
        for (uint32_t p : {tr.a, tr.b, tr.c}) {
            Vec3 v;
            if (!geo_get_point(&d->geo, static_cast<int>(p), &v))
                continue;
            if (first)
                mn = mx = v, first = false;
            else
                vec_bbox_extend(&mn, &mx, &v, &v);
        }
    }
    Vec3 mid;
    vec_midpoint(&mn, &mx, &mid);
    // The shift is relative, so the object ends centred on the box only if it starts at the
    // origin.
    geo_move_by(t, &mid);
    Vec3 size = mx;
    vec_sub(&size, &mn);
    // One uniform scale from the longest side: a box from (0,0,0) to (4,2,1) has its middle at
    // (2,1,0.5) and gives scale 4. When all points coincide or none was found, the size is 0 and
    // the scale is left alone.
    float s = size.x > size.y ? size.x : size.y;
    if (size.z > s)
        s = size.z;
    if (s > 0.0f)
        geo_set_scale(t, s);
}

// The triangles of the range list that the body has, in list order.
std::vector<int> listed_triangles(const DREI_OBJEKT* d, const RangeList* ranges)
{
    // Ranges are pairs of first and last index, both included, ended by -1: 2,4,9,9,-1 yields 2,
    // 3, 4, 9. Overlapping ranges yield a triangle more than once, which body_orient has to cope
    // with.
    std::vector<int> tris;
    if (ranges)
        for (int k = 0; ranges[k] != -1 && ranges[k + 1] != -1; k += 2)
            for (int i = ranges[k]; i <= ranges[k + 1]; i++)
                if (i >= 0 && i < d->count)
                    tris.push_back(i);
    return tris;
}

// The three directed edges of a triangle in its corner order.
void triangle_edges(const Triangle& tr, int32_t out[3][2])
{
    // For corners (5,8,2) the edges are 5-8, 8-2 and 2-5; body_orient compares these directions
    // between neighbours.
    int32_t v[3] = {static_cast<int32_t>(tr.a), static_cast<int32_t>(tr.b), static_cast<int32_t>(tr.c)};
    for (int e = 0; e < 3; e++)
        out[e][0] = v[e], out[e][1] = v[(e + 1) % 3];
}

}  // namespace

// Registers the body with the material, finds or creates the binding, stamps its attribute on the
// group's triangles and, for a texture, attaches a texture object. The registration comes first,
// so later allocation failures have to withdraw it through no_memory unless something else on the
// body still needs it.
int body_bind_material_ex(GEO_OBJEKT* body, PointGroup* group, QVL_OBJEKT* material, char* msg, int rebuild,
                          QVL_OBJEKT* texture_object)
{
    DREI_OBJEKT* d = drei_body(body);
    if (!d || !material) {
        message(msg, "Nicht geklappt");
        return 0;
    }
    bool texture = obj_get_type(material) == CLS_TEXTUR_MAT;
    if (!texture && !mat_is_material(material)) {
        message(msg, "Nicht geklappt");
        return 0;
    }
    // The material records the body as its user; the body binds nothing
    // itself meanwhile.
    d->binding_in_progress++;
    int ok = mat_assign_to(material, body);
    d->binding_in_progress--;
    if (!ok) {
        message(msg, "Kein Speicher");
        return 0;
    }
    // Out of memory before the binding stands: the material keeps the body
    // as its user only while a binding or a texture holder of the body has
    // it, so no user is left behind that the body's release would not undo.
    auto no_memory = [&]() {
        if (texture) {
            TextureHolder* h = nullptr;
            for (ListNode* n = d->holders; n && !h; n = n->next)
                if (reinterpret_cast<TextureHolder*>(n->data)->material == material)
                    h = reinterpret_cast<TextureHolder*>(n->data);
            // A holder without uses is one created in this call whose binding could not be listed;
            // it goes, and the user entry with it.
            if (h && h->uses <= 0) {
                list_remove(&d->holders, reinterpret_cast<intptr_t>(h));
                d->holder_count--;
                std::free(h);
                h = nullptr;
            }
            if (!h)
                mat_remove_user(material, body);
        } else if (!drei_find_plain_binding(d, material)) {
            mat_remove_user(material, body);
        }
        message(msg, "Kein Speicher");
        return 0;
    };
    // Texture materials skip the search, so each call makes a separate binding even for the same
    // material.
    MaterialBinding* mb = texture ? nullptr : drei_find_plain_binding(d, material);
    if (!mb) {
        int attr = next_attribute(d);
        mb = attr ? static_cast<MaterialBinding*>(std::calloc(1, sizeof(MaterialBinding))) : nullptr;
        // Covers both a failed allocation and a body with no attribute left.
        if (!mb)
            return no_memory();
        std::snprintf(mb->group.name, DREI_GROUP_NAME_LEN, "%s", material->name);
        mb->group.owner = body;
        mb->kind = texture ? BINDING_TEXTURE : BINDING_PLAIN;
        mb->attr = static_cast<uint16_t>(attr);
        mb->material = material;
        if (texture) {
            // Texture bindings of the same material share one holder, and `uses` counts them.
            TextureHolder* h = nullptr;
            for (ListNode* n = d->holders; n && !h; n = n->next)
                if (reinterpret_cast<TextureHolder*>(n->data)->material == material)
                    h = reinterpret_cast<TextureHolder*>(n->data);
            if (!h) {
                h = static_cast<TextureHolder*>(std::calloc(1, sizeof(TextureHolder)));
                if (!h || !list_append(&d->holders, reinterpret_cast<intptr_t>(h))) {
                    std::free(h);
                    std::free(mb);
                    return no_memory();
                }
                h->material = material;
                d->holder_count++;
            }
            h->uses++;
            mb->holder = h;
        }
        if (!list_append(&d->bindings, reinterpret_cast<intptr_t>(mb))) {
            // The use must be returned before no_memory runs, because it decides by that count
            // whether the holder may be removed.
            if (mb->holder)
                mb->holder->uses--;
            std::free(mb);
            return no_memory();
        }
        d->binding_count++;
    }
    // The triangles of the set take the binding's attribute.
    std::vector<int> tris;
    // A null group or one without ranges is accepted: the binding is then made without any
    // triangles.
    if (group && group->ranges) {
        const RangeList* r = group->ranges;
        for (int k = 0; r[k] != -1 && r[k + 1] != -1; k += 2)
            for (int i = r[k]; i <= r[k + 1]; i++)
                if (i >= 0 && i < d->count)
                    tris.push_back(i);
    }
    // Each triangle has a single attribute, so this overwrites whatever binding it had before.
    for (int i : tris)
        d->attrs[i] = mb->attr;
    if (texture) {
        QVL_OBJEKT* txo = texture_object ? texture_object : obj_create(CLS_TEXTUR_OBJ);
        // A texture binding without its texture object gives the renderer
        // nothing to map: the binding is undone.
        if (!txo) {
            drei_drop_binding(d, mb);
            if (rebuild)
                drei_rebuild_material_bindings(body);
            message(msg, "Kein Speicher");
            return 0;
        }
        mb->texture_object = txo;
        txo_set_material(GEO(txo), material);
        obj_lock(txo, reinterpret_cast<intptr_t>(body), 513);
        // A new texture object is hung under the body and laid over the bound
        // triangles; a given one (read from a scene, copied with its body)
        // keeps the place it comes with.
        if (!texture_object) {
            geo_add_son(body, GEO(txo));
            place_texture_object(d, mb, tris);
        }
        // Listed in the main list only if the body itself is there and has its bindings shown.
        if (d->show_bindings && pkl_contains(pkl_main_id, body))
            pkl_add_object(pkl_main_id, GEO(txo));
    }
    // Has to follow the attribute changes above. A caller that passes 0 must see to the rebuild
    // itself, for example once after several bindings.
    if (rebuild)
        drei_rebuild_material_bindings(body);
    return 1;
}

int body_bind_material(GEO_OBJEKT* body, PointGroup* group, QVL_OBJEKT* material, char* msg, int rebuild)
{
    // The null texture object makes a texture material get a newly created one, placed over its
    // triangles.
    return body_bind_material_ex(body, group, material, msg, rebuild, nullptr);
}

int body_unique_name(GEO_OBJEKT* body, char* name)
{
    // Also answers 1 with the name unchanged when the body is not a triangle object or has no
    // groups.
    if (!drei_body(body) || drei_get_point_group_count(body) <= 0 || !drei_has_point_group(body, name))
        return 1;
    std::string work = std::string(name) + "_";
    for (int attempt = 0; attempt <= 50; attempt++) {
        // The numbers pile up on the same string instead of replacing each other: "Box" is tried
        // as "Box_0", "Box_01", "Box_012".
        work += std::to_string(attempt);
        if (work.size() > DREI_GROUP_NAME_LEN - 1)
            work.resize(DREI_GROUP_NAME_LEN - 1);
        if (!drei_has_point_group(body, work.c_str())) {
            // `name` is written only once a free name is found, so it is unchanged when the answer
            // is 0. The extra byte is the terminator.
            std::memcpy(name, work.c_str(), work.size() + 1);
            return 1;
        }
    }
    return 0;
}

// Walks breadth-first over shared edges. Two neighbours agree when they run along their common
// edge in opposite directions, so a newly reached triangle that runs the same way is flipped.
// Starting again at the first unreached triangle covers parts that are not connected.
int body_orient(GEO_OBJEKT* body, int count, const RangeList* ranges, const BodyWaves* waves)
{
    DREI_OBJEKT* d = drei_body(body);
    if (!d)
        return 0;
    const bool watched = waves && waves->reached;
    std::vector<int> unreported;
    const std::vector<int> tris = listed_triangles(d, ranges);
    (void)count;
    int m = static_cast<int>(tris.size());
    if (m == 0)
        return 1;
    std::vector<int32_t> lo, hi, user1, user2, queue;
    std::vector<char> reached;
    try {
        // At most 3 distinct edges per triangle, so the edge table is never more than half full.
        size_t slots = 6 * static_cast<size_t>(m);
        lo.assign(slots, -1);
        hi.assign(slots, -1);
        user1.assign(slots, -1);
        user2.assign(slots, -1);
        // Each triangle is queued at most once, so the ring of 4m places never fills and head ==
        // tail can only mean empty.
        queue.assign(4 * static_cast<size_t>(m), 0);
        // Indexed by the body's triangle number, not by the position in `tris`, hence the full
        // count.
        reached.assign(static_cast<size_t>(d->count), 0);
    } catch (...) {
        return 0;
    }
    // The hash works in these two arrays, so they must not be resized during the walk.
    edge_hash_init(lo.data(), hi.data(), static_cast<int32_t>(lo.size()));
    auto edges = [&](int t, int32_t out[3][2]) { triangle_edges(d->triangles[t], out); };
    for (int t : tris) {
        int32_t e[3][2];
        edges(t, e);
        for (auto& pq : e) {
            int32_t slot = edge_hash_insert(pq[0], pq[1]);
            if (slot < 0)
                continue;
            // An edge keeps its first two triangles; a third one is not recorded and is not
            // reached across this edge. The test against t keeps a triangle listed twice from
            // becoming its own neighbour.
            if (user1[slot] == -1)
                user1[slot] = t;
            else if (user2[slot] == -1 && user1[slot] != t)
                user2[slot] = t;
        }
    }
    int reached_count = 0;
    size_t next_start = 0;
    const int qn = static_cast<int>(queue.size());
    while (reached_count < m) {
        while (next_start < tris.size() && reached[static_cast<size_t>(tris[next_start])])
            next_start++;
        // Needed when overlapping ranges list a triangle twice: m then exceeds the number of
        // distinct triangles and reached_count cannot get there.
        if (next_start >= tris.size())
            break;
        int start = tris[next_start];
        // The start triangle is marked without being flipped, so its corner order sets the
        // direction for its whole part.
        reached[static_cast<size_t>(start)] = 1;
        reached_count++;
        if (watched)
            unreported.push_back(start);
        int head = 0, tail = 0;
        queue[static_cast<size_t>(tail)] = start;
        tail = (tail + 1) % qn;
        while (head != tail) {
            // Everything queued up to here forms the current wave; neighbours added meanwhile lie
            // behind this mark and wait for the next one.
            int wave_end = tail;
            while (head != wave_end) {
                int t = queue[static_cast<size_t>(head)];
                head = (head + 1) % qn;
                int32_t e[3][2];
                // Read afresh from the body, so a triangle that was flipped when reached passes on
                // its corrected direction.
                edges(t, e);
                for (auto& pq : e) {
                    int32_t slot = edge_hash_slot(pq[0], pq[1]);
                    if (slot < 0 || user1[slot] == -1)
                        continue;
                    // Picks the other triangle at the edge, or -1 when t is not one of the two
                    // recorded there.
                    int nb = user1[slot] == t ? user2[slot] : user2[slot] == t ? user1[slot] : -1;
                    if (nb < 0 || reached[static_cast<size_t>(nb)])
                        continue;
                    reached[static_cast<size_t>(nb)] = 1;
                    int32_t ne[3][2];
                    edges(nb, ne);
                    for (auto& rs : ne)
                        if (rs[0] == pq[0] && rs[1] == pq[1]) {
                            Triangle& tr = d->triangles[nb];
                            uint32_t tmp = tr.b;
                            tr.b = tr.c;
                            tr.c = tmp;
                            break;
                        }
                    reached_count++;
                    if (watched)
                        unreported.push_back(nb);
                    queue[static_cast<size_t>(tail)] = nb;
                    tail = (tail + 1) % qn;
                }
            }
            if (watched && !unreported.empty()) {
                // By now the reported triangles have their final corner order. The array is
                // emptied right after the call, so a receiver must copy what it wants to keep.
                waves->reached(waves->context, body, unreported.data(), static_cast<int>(unreported.size()));
                unreported.clear();
            }
        }
    }
    return 1;
}

namespace {

// The geometry's table of the object model's tool services; the refresh of
// the body-functions window is the modeler's, added when that window opens.
const ToolServices kGeometryTools = {
    .prim_build_box = prim_build_box,
    .prim_build_sphere = prim_build_sphere,
    .prim_build_torus = prim_build_torus,
    .bind_material = body_bind_material,
    .bind_material_ex = body_bind_material_ex,
    .body_window_refresh = nullptr,
};

}  // namespace

// Replaces the whole table, clearing body_window_refresh as well, so it has to run before that
// entry is filled in.
void body_tools_install(void) { tool_svc = kGeometryTools; }
