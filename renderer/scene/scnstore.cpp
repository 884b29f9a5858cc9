// Storing a scene file's objects: points and primitives, materials, texture
// records, material assignment and the placing of the hierarchy.
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "renderer/scene/bytes.h"
#include "renderer/scene/camera.h"
#include "renderer/scene/scnnode.h"
#include "renderer/settings.h"
#include "renderer/scene/spline.h"
#include "renderer/scene/texrec.h"

namespace {

using NodeIndex = std::unordered_map<uint32_t, size_t>;

// Largest coordinate of a placed point.
constexpr double RND_MAX_COORDINATE = 1e30;
// Largest axis component of a placed frame.
constexpr double RND_MAX_AXIS = 1e12;

// Stores the points still in the body's own frame; place() later rewrites them in place with the
// finished frame. A false return means the store could not take a point or primitive, and
// rnd_scn_store_nodes reports it as lack of memory.
bool store_body(RndNode& n)
{
    n.first_point = rnd_scene.point_count;
    for (uint32_t i = 0; i < n.point_count; i++) {
        const uint8_t* p = n.points + 12 * i;
        Vec3 v = {rnd_bef_at(p), rnd_bef_at(p + 4), rnd_bef_at(p + 8)};
        if (rnd_point_add(&v) < 0)
            return false;
    }
    n.stored_points = static_cast<int>(n.point_count);
    // Points count from 0 but primitives from 1, hence the + 1 here and not for first_point. With
    // 10 primitives stored, this body's first is number 11.
    n.first_prim = rnd_scene.prim_count + 1;
    for (uint32_t i = 0; i < n.triangle_count; i++) {
        // Round triangles carry 1 or, as the modeler writes them, 7; any other
        // byte gives a flat triangle (never a sphere or a skipped record).
        uint8_t byte = n.types ? n.types[i] : 0;
        uint8_t type = byte == 1 || byte == RND_PRIM_SMOOTH ? RND_PRIM_SMOOTH : RND_PRIM_FLAT;
        RndPrimitive* prim = rnd_prim_new(type);
        if (!prim)
            return false;
        // The file numbers corners within the body, as three big-endian 32-bit words a triangle;
        // adding first_point turns them into store numbers. Corner 1 of triangle 2 lies at byte
        // 28, and a 5 there with first_point 100 becomes 105.
        for (int k = 0; k < 3; k++)
            prim->point[k] = n.first_point + static_cast<int32_t>(rnd_be32_at(n.triangles + 12 * i + 4 * k));
    }
    n.stored_prims = static_cast<int>(n.triangle_count);
    return true;
}

// A spline surface: sampled on rx x ry parameters, two triangles a cell.
bool store_spline(RndNode& n)
{
    RndSpline* s = rnd_spline_new(static_cast<int>(n.nx), static_cast<int>(n.ny), 0);
    if (!s)
        return false;
    for (uint32_t j = 0; j < n.ny; j++) {
        for (uint32_t i = 0; i < n.nx; i++) {
            // Control points lie row by row, nx to a row and 12 bytes each: with nx = 4, i = 1 and
            // j = 2 is point 9, at byte 108.
            const uint8_t* p = n.points + 12 * (j * n.nx + i);
            Vec3 v = {rnd_bef_at(p), rnd_bef_at(p + 4), rnd_bef_at(p + 8)};
            rnd_spline_point(s, static_cast<int>(i), static_cast<int>(j), &v, 1);
        }
    }
    // Needs every control point set, and must come before the first rnd_spline_eval.
    rnd_spline_build_net(s);
    n.first_point = rnd_scene.point_count;
    bool ok = true;
    for (uint32_t j = 0; j < n.ry && ok; j++) {
        for (uint32_t i = 0; i < n.rx && ok; i++) {
            Vec3 v;
            // Both parameters run from 0 to 1 with the ends included: rx = 5 samples 0, 0.25, 0.5,
            // 0.75 and 1. The divisors need rx and ry of at least 2.
            rnd_spline_eval(s, static_cast<double>(i) / (n.rx - 1), static_cast<double>(j) / (n.ry - 1), &v);
            ok = rnd_point_add(&v) >= 0;
        }
    }
    // Freed before ok is tested, so the spline is released on failure too.
    rnd_spline_free(s);
    if (!ok)
        return false;
    n.stored_points = static_cast<int>(n.rx * n.ry);
    n.first_prim = rnd_scene.prim_count + 1;
    int rx = static_cast<int>(n.rx);
    for (int j = 0; j + 1 < static_cast<int>(n.ry); j++) {
        for (int i = 0; i + 1 < rx; i++) {
            // The two triangles share the diagonal from p00 and run the same way round. With
            // first_point 10, rx = 4, j = 1 and i = 2, p00 is 16 and the triangles are 16, 17, 21
            // and 16, 21, 20.
            int p00 = n.first_point + j * rx + i;
            int corners[2][3] = {{p00, p00 + 1, p00 + rx + 1}, {p00, p00 + rx + 1, p00 + rx}};
            for (auto& tri : corners) {
                RndPrimitive* prim = rnd_prim_new(RND_PRIM_FLAT);
                if (!prim)
                    return false;
                memcpy(prim->point, tri, sizeof tri);
            }
        }
    }
    // Gives 2 * (rx - 1) * (ry - 1), so 12 for a 4 x 3 sampling. Bindings and material numbers are
    // applied over this count.
    n.stored_prims = rnd_scene.prim_count + 1 - n.first_prim;
    return true;
}

// Null for RND_NO_ID and for an id no node has, so callers test the result instead of the id. The
// pointer goes into the vector and holds only while nodes is not resized.
const RndNode* find(const std::vector<RndNode>& nodes, const NodeIndex& index, uint32_t id)
{
    if (id == RND_NO_ID)
        return nullptr;
    auto it = index.find(id);
    return it == index.end() ? nullptr : &nodes[it->second];
}

// Takes null, so the result of find can be passed straight in.
bool is_material(const RndNode* n)
{
    return n && (n->kind == RND_NODE_MATERIAL || n->kind == RND_NODE_TEXMAT || n->kind == RND_NODE_FOG);
}

// A medium record for a body in a fog material: the body's point farthest
// from its own origin gives the radius.
int new_medium(RndNode& body, const RndNode& fog)
{
    int index = rnd_medium_new();
    if (index < 0)
        return -1;
    RndMedium* m = &rnd_scene.media[index];
    // Starts below zero so that a point lying exactly on the origin, at distance 0, is still taken
    // as far_point. A body without points gets radius 0.
    double best = -1.0;
    for (int i = 0; i < body.stored_points; i++) {
        double d = vec_length(&rnd_scene.points[body.first_point + i]);
        if (d > best) {
            best = d;
            m->far_point = body.first_point + i;
        }
    }
    m->radius = static_cast<float>(best < 0 ? 0 : best);
    // These values are provisional: place() replaces base_value, radius and radius20 once the body
    // has its final size, and uses the radius measured here to find how much the body grew.
    m->base_value = fog.material.fog_density;
    m->radius20 = fog.material.fog_second;
    m->material = fog.material_number;
    body.media.push_back(index);
    return index;
}

// Signed material number of what a body's triangles are bound to; 0 when
// the target names nothing usable (the triangles keep their material).
int bound_number(std::vector<RndNode>& nodes, const NodeIndex& index, RndNode& body, uint32_t target,
                 std::unordered_map<uint32_t, int>& media)
{
    // The sign and size of the result tell the kinds apart: negative for a texture object, the
    // plain number for a material, RND_MEDIUM_BASE and up for a medium. Texture numbers must have
    // been given out before this runs.
    const RndNode* t = find(nodes, index, target);
    if (!t)
        return 0;
    if (t->kind == RND_NODE_TEXOBJ)
        return -t->texture_number;
    if (t->kind == RND_NODE_MATERIAL || t->kind == RND_NODE_TEXMAT)
        return t->material_number;
    if (t->kind == RND_NODE_FOG) {
        // The map belongs to one body: two bindings to the same fog share a medium, while another
        // body in that fog gets its own, since centre and radius differ.
        auto it = media.find(target);
        if (it != media.end())
            return it->second;
        int m = new_medium(body, *t);
        // Signals that no medium could be had. The value lies outside the int16_t range of a
        // primitive's material, so it cannot be mistaken for a number that could be stored there.
        if (m < 0)
            return -100000;
        media[target] = RND_MEDIUM_BASE + m;
        return RND_MEDIUM_BASE + m;
    }
    return 0;
}

// Runs after all primitives are stored and textures numbered, and before placing, because
// new_medium measures points in the body's own frame. Returns false only when a medium cannot be
// made.
bool assign_materials(std::vector<RndNode>& nodes, const NodeIndex& index)
{
    for (RndNode& n : nodes) {
        if (n.kind == RND_NODE_BODY) {
            std::unordered_map<uint32_t, int> media;
            if (!n.bindings.empty()) {
                for (const RndBinding& b : n.bindings) {
                    int number = bound_number(nodes, index, n, b.target, media);
                    if (number == -100000)
                        return false;
                    if (number == 0)
                        continue;
                    // Both ends belong to the range, so 3 to 5 sets three triangles. Where ranges
                    // of several bindings overlap, the later binding wins.
                    for (auto [first, last] : b.ranges)
                        for (uint32_t i = first; i <= last && static_cast<int>(i) < n.stored_prims; i++)
                            rnd_scene.prims[n.first_prim + static_cast<int>(i)]->material =
                                static_cast<int16_t>(number);
                }
            } else if (!n.material_ids.empty()) {
                // Used only for a body without any bindings, and then just the first material
                // named by the container counts, for the whole body.
                int number = bound_number(nodes, index, n, n.material_ids[0], media);
                if (number == -100000)
                    return false;
                if (number != 0)
                    for (int i = 0; i < n.stored_prims; i++)
                        rnd_scene.prims[n.first_prim + i]->material = static_cast<int16_t>(number);
            }
        } else if (n.kind == RND_NODE_CAMERA) {
            // A background that is a texture object goes before the container's material. It is
            // stored negated, which is how rnd_scn_finish_read tells it from a material. Fog is
            // not accepted here, and with several cameras the last one that names something usable
            // decides.
            const RndNode* t = find(nodes, index, n.background);
            if (t && t->kind == RND_NODE_TEXOBJ) {
                rnd_scene.background_material = -t->texture_number;
            } else if (!n.material_ids.empty()) {
                t = find(nodes, index, n.material_ids[0]);
                if (t && (t->kind == RND_NODE_MATERIAL || t->kind == RND_NODE_TEXMAT))
                    rnd_scene.background_material = t->material_number;
            }
        }
    }
    return true;
}

// p = origin + X x + Y y + Z z.
Vec3 to_parent(const RndNode& f, const Vec3& p)
{
    // The axes need not have unit length, so a scale folded into them applies as well: origin
    // (1,0,0), X (2,0,0) and p (3,0,0) give (7,0,0).
    Vec3 out = f.origin;
    Vec3 a = f.x_axis, b = f.y_axis, c = f.z_axis;
    vec_scale(&a, p.x);
    vec_scale(&b, p.y);
    vec_scale(&c, p.z);
    vec_add(&out, &a);
    vec_add(&out, &b);
    vec_add(&out, &c);
    return out;
}

// Carries a direction, not a point: taking the origin off again leaves only the turn and scale of
// the frame.
Vec3 direction_to_parent(const RndNode& f, const Vec3& d)
{
    Vec3 tip = to_parent(f, d);
    vec_sub(&tip, &f.origin);
    return tip;
}

// Called from place(), when the node's frame is already the final one, so position and spot axis
// can be copied as they are.
void fill_light(RndNode& n)
{
    RndLight* l = n.light;
    l->position = n.origin;
    double d = vec_length(&n.x_axis);
    // With bit 2 of light_kind set, the length of the scaled X axis drives the brightness: length
    // 3 multiplies the colour by 10. The + 1 keeps a very short axis from dimming the light below
    // its own colour.
    double gain = (n.light_kind & 2) ? d * d + 1.0 : 1.0;
    for (int i = 0; i < 3; i++) {
        double c = n.colour[i] * gain;  // kept finite for the shading
        l->colour[i] = static_cast<float>(c < -1e30 ? -1e30 : (c > 1e30 ? 1e30 : c));
    }
    // Swaps the two low bits: kind 1 gives flag 2 and kind 2 gives flag 1, while 0 and 3 stay.
    // Kinds from 4 up get no flags, though the gain above still looks at their bit 2.
    static const int kind_flags[4] = {0, 2, 1, 3};
    l->flags = n.light_kind < 4 ? kind_flags[n.light_kind] : 0;
    l->spot_axis = n.y_axis;
    // The angle is in degrees and its cosine is stored: 60 gives about 0.5.
    l->cone_limit = static_cast<float>(std::cos(n.angle * 0.01745327777777778));
    l->flare_flags = static_cast<int32_t>(n.flare_flags);
    if (n.flare_flags != 0) {
        for (int i = 0; i < 20; i++) {
            l->flare_values[i].f = n.flare_floats[i];
            l->flare_ints[i] = n.flare_ints[i];
        }
    }
}

bool build_texture(std::vector<RndNode>& nodes, const NodeIndex& index, RndNode& n)
{
    const RndNode* m = find(nodes, index, n.tex_material);
    // A texture object is of no use without its texture material, so a missing one or a node of
    // another kind rejects the file.
    if (!m || m->kind != RND_NODE_TEXMAT) {
        rnd_set_error("Datei nicht korrekt");
        return false;
    }
    RndSceneTexObject obj;
    obj.origin = n.origin;
    obj.x_axis = n.x_axis;
    obj.y_axis = n.y_axis;
    obj.z_axis = n.z_axis;
    obj.scale = 1.0f;  // the axes are scaled already
    obj.kind = n.tex_kind;
    memcpy(obj.window, n.window, sizeof obj.window);
    memcpy(obj.values, n.values, sizeof obj.values);
    RndSceneTexMaterial mat{};
    mat.number = m->material_number;
    mat.options = m->options;
    rnd_copy_text(mat.colour_name, sizeof mat.colour_name, m->colour_name.c_str());
    rnd_copy_text(mat.bump_name, sizeof mat.bump_name, m->bump_name.c_str());
    mat.bump_angle = m->bump_angle;
    for (int i = 0; i < 32; i++) {
        // The table holds object ids from the file; the record wants material numbers. An id that
        // is unset, unknown or not a material becomes 0.
        const RndNode* t = find(nodes, index, m->table[i]);
        mat.table[i] = static_cast<int16_t>(is_material(t) ? t->material_number : 0);
    }
    return rnd_tex_record_build(&rnd_scene.textures[n.texture_number], &obj, &mat) != 0;
}

// A NaN component fails the comparison too, so it is refused like a value that is too large.
bool vec_sane(const Vec3& v, double limit)
{
    return std::fabs(v.x) <= limit && std::fabs(v.y) <= limit && std::fabs(v.z) <= limit;
}

// Expects the frame already carried through all parents. Body points are overwritten here, so a
// second call would move them twice; the placed flag prevents that.
bool place(std::vector<RndNode>& nodes, const NodeIndex& index, RndNode& n)
{
    // The scale goes into the axes and is then reset to 1, so it is applied once and children
    // inherit it through to_parent. An X axis (1,0,0) with scale 2 becomes (2,0,0); the origin is
    // not scaled.
    vec_scale(&n.x_axis, n.scale);
    vec_scale(&n.y_axis, n.scale);
    vec_scale(&n.z_axis, n.scale);
    n.scale = 1.0f;
    // Frames so large that lengths and squares overflow are refused.
    if (!vec_sane(n.origin, RND_MAX_COORDINATE) || !vec_sane(n.x_axis, RND_MAX_AXIS) ||
        !vec_sane(n.y_axis, RND_MAX_AXIS) || !vec_sane(n.z_axis, RND_MAX_AXIS)) {
        rnd_set_error("Datei nicht korrekt");
        return false;
    }
    switch (n.kind) {
    case RND_NODE_BODY: {
        std::vector<float> before;
        for (int m : n.media)
            before.push_back(rnd_scene.media[m].radius);
        for (int i = 0; i < n.stored_points; i++) {
            Vec3& p = rnd_scene.points[n.first_point + i];
            p = to_parent(n, p);
            // Placed points must stay within what the grid can measure.
            if (!(std::fabs(p.x) <= RND_MAX_COORDINATE && std::fabs(p.y) <= RND_MAX_COORDINATE &&
                  std::fabs(p.z) <= RND_MAX_COORDINATE)) {
                // The test is written as a negated "within limits" so that NaN ends here as well.
                rnd_set_error("Datei nicht korrekt");
                return false;
            }
        }
        for (size_t k = 0; k < n.media.size(); k++) {
            RndMedium* m = &rnd_scene.media[n.media[k]];
            const RndMaterial& fog = rnd_scene.materials[m->material];
            m->centre = n.origin;
            // Reads the placed position, so the loop over the points must be finished first. The
            // farthest point is not searched again; the one found by new_medium is measured anew.
            Vec3 d = rnd_scene.points[m->far_point];
            vec_sub(&d, &m->centre);
            double r1 = vec_length(&d);
            // Growth of the body through placing: a radius of 2 that becomes 6 gives 3, and the
            // fog density is multiplied by it. A body without extent keeps factor 1.
            double f = before[k] > 0 ? r1 / before[k] : 1.0;
            double base = fog.fog_density * f;
            // A half-light distance of zero gives no fog rather than a division by zero.
            if (fog.fog_value == 0)
                base = base > 0 ? -std::log(0.5) / (base * 31.4159) : 0.0;
            m->base_value = static_cast<float>(base);
            m->radius = static_cast<float>(r1);
            m->radius20 = static_cast<float>(20.0 * r1);
        }
        break;
    }
    case RND_NODE_CAMERA: {
        RndSceneCamera cam{n.origin,
                           n.x_axis,
                           n.y_axis,
                           n.z_axis,
                           n.angle,
                           static_cast<int32_t>(n.camera_flags),
                           {n.focus[0], n.focus[1]}};
        rnd_cam_from_scene(&cam);
        break;
    }
    case RND_NODE_LIGHT: fill_light(n); break;
    case RND_NODE_TEXOBJ: {
        if (!build_texture(nodes, index, n))
            return false;
        const RndTexture* t = &rnd_scene.textures[n.texture_number];
        // The origin and plane_c are results of the build, so the limits checked on the node's
        // frame above do not cover them.
        if (!vec_sane(t->origin, RND_MAX_COORDINATE) || !std::isfinite(t->plane_c)) {
            rnd_set_error("Datei nicht korrekt");
            return false;
        }
        return true;
    }
    // A polygon node has nothing of its own to place, but its scaled frame is still needed by its
    // children.
    default: break;
    }
    return true;
}

// Materials, fogs and texture materials have no place in the hierarchy: they are not waited for,
// and an object naming one as its parent is treated as top-level.
bool takes_part(const RndNode& n)
{
    return n.kind == RND_NODE_BODY || n.kind == RND_NODE_TEXOBJ || n.kind == RND_NODE_CAMERA ||
           n.kind == RND_NODE_LIGHT || n.kind == RND_NODE_POLYGON;
}

bool place_hierarchy(std::vector<RndNode>& nodes, const NodeIndex& index)
{
    // SIZE_MAX marks a top-level object: one whose parent is unset, unknown, outside the hierarchy
    // or the object itself.
    std::vector<size_t> parent(nodes.size(), SIZE_MAX);
    std::vector<std::vector<size_t>> children(nodes.size());
    size_t waiting = 0;
    for (size_t i = 0; i < nodes.size(); i++) {
        if (!takes_part(nodes[i]))
            continue;
        waiting++;
        const RndNode* p = find(nodes, index, nodes[i].parent);
        if (p && takes_part(*p) && p != &nodes[i]) {
            parent[i] = index.at(p->id);
            children[parent[i]].push_back(i);
        }
    }
    // Waves: an object whose parent is placed is placed; its children's
    // frames are then carried into its frame.
    while (waiting > 0) {
        bool progress = false;
        // One pass can place several levels when parents come before children in the file. In the
        // reverse order each level takes a pass: C under B under A, listed C, B, A, needs three.
        for (size_t i = 0; i < nodes.size(); i++) {
            RndNode& n = nodes[i];
            if (!takes_part(n) || n.placed)
                continue;
            if (parent[i] != SIZE_MAX && !nodes[parent[i]].placed)
                continue;
            if (!place(nodes, index, n))
                return false;
            n.placed = true;
            waiting--;
            progress = true;
            for (size_t c : children[i]) {
                RndNode& child = nodes[c];
                // The parent's axes already hold its scale, while the child's own scale is still
                // to come in its place() call: parent scale 2 and child scale 3 end as 6.
                child.x_axis = direction_to_parent(n, child.x_axis);
                child.y_axis = direction_to_parent(n, child.y_axis);
                child.z_axis = direction_to_parent(n, child.z_axis);
                child.origin = to_parent(n, child.origin);
            }
        }
        // Without this the outer loop would never end. One object is released per idle pass, as
        // the rest can then usually follow; the released one may also merely hang below the cycle,
        // and a later idle pass then releases another.
        if (!progress) {
            // Parents that form a cycle: the first waiting object is taken
            // as a top-level object.
            for (size_t i = 0; i < nodes.size(); i++) {
                if (takes_part(nodes[i]) && !nodes[i].placed) {
                    parent[i] = SIZE_MAX;
                    break;
                }
            }
        }
    }
    // Cylinder textures: height length from the placed, scaled X axis.
    for (RndNode& n : nodes) {
        if (n.kind != RND_NODE_TEXOBJ)
            continue;
        RndTexture* tex = &rnd_scene.textures[n.texture_number];
        if (tex->kind == 3) {
            // Can only be worked out now, as the axis has its full length only after all parents
            // are applied. Length 2 and values[9] = 1.5 give 3, which replaces what the record
            // build left in basis[0].
            double h = vec_length(&n.x_axis) * n.values[9];
            if (!(std::fabs(h) <= RND_MAX_COORDINATE)) {
                rnd_set_error("Datei nicht korrekt");
                return false;
            }
            tex->basis[0] = static_cast<float>(h);
        }
    }
    return true;
}

}  // namespace

// The order of the steps matters: texture records need numbers before materials are assigned,
// media are measured before points are moved, and lights must exist before they are filled.
// Nothing already stored is taken back on failure.
int rnd_scn_store_nodes(std::vector<RndNode>& nodes)
{
    // When two nodes carry the same id, the later one is found by every reference to it.
    NodeIndex index;
    for (size_t i = 0; i < nodes.size(); i++)
        index[nodes[i].id] = i;

    // Points, primitives, material records and lights, in file order.
    bool ambient_set = false;
    int texture_objects = 0;
    for (RndNode& n : nodes) {
        bool ok = true;
        switch (n.kind) {
        case RND_NODE_BODY: ok = n.spline ? store_spline(n) : store_body(n); break;
        case RND_NODE_MATERIAL:
        case RND_NODE_FOG:
        case RND_NODE_TEXMAT:
            n.material_number = rnd_material_new();
            ok = n.material_number >= 0;
            if (ok)
                rnd_scene.materials[n.material_number] = n.material;
            // Only the first ambient material sets the scene's ambient light; later ones are still
            // stored as ordinary materials.
            if (ok && n.ambient && !ambient_set) {
                memcpy(rnd_scene.ambient, n.material.colour, sizeof rnd_scene.ambient);
                ambient_set = true;
            }
            break;
        case RND_NODE_LIGHT:
            n.light = rnd_light_new();
            ok = n.light != nullptr;
            break;
        case RND_NODE_TEXOBJ: texture_objects++; break;
        default: break;
        }
        if (!ok) {
            rnd_set_error("kein Speicher");
            return 0;
        }
    }

    // Texture records: one per texture object, numbered on from those stored.
    if (!rnd_textures_reserve(rnd_scene.texture_count + texture_objects + 1)) {
        rnd_set_error("kein Speicher");
        return 0;
    }
    // Numbers start at 1, leaving 0 free to mean "no binding", hence the extra record in the
    // reserve above: with 2 textures stored and 3 new ones, the numbers are 3, 4 and 5 and six
    // records are needed.
    for (RndNode& n : nodes)
        if (n.kind == RND_NODE_TEXOBJ)
            n.texture_number = ++rnd_scene.texture_count;

    if (!assign_materials(nodes, index)) {
        rnd_set_error("kein Speicher");
        return 0;
    }
    return place_hierarchy(nodes, index) ? 1 : 0;
}
