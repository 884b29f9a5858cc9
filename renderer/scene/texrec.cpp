// Texture records: projection frame, window, flags, pictures, bump range.
#include "renderer/scene/texrec.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "renderer/settings.h"
#include "base/vec.h"
#include "renderer/scene/texpic.h"

// Turns a scene's texture object and its material into one texture record. rnd_tex_record_build
// scales the object's frame, derives origin, in-plane axes, normal and plane constant from it, and
// then sets flags and pictures. Flat records also pass through rnd_tex_flat_basis, which needs the
// finished normal and full-length axes. A bump picture goes through rnd_tex_bump_range, which
// needs the record's flags and bump angle; the height range it finds is stored in the picture, so
// records naming the same picture share it.
static float component(const Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

void rnd_tex_flat_basis(RndTexture* tex)
{
    // Drops the coordinate in which the normal is large, so the plane does not collapse when
    // projected on the other two. A unit normal with x and y both within 0.5 has a z of at least
    // 0.7, so the last case needs no test.
    const Vec3& n = tex->axis;
    if (n.x > 0.5f || n.x < -0.5f) {
        tex->i1 = 1;
        tex->i2 = 2;
    } else if (n.y > 0.5f || n.y < -0.5f) {
        tex->i1 = 0;
        tex->i2 = 2;
    } else {
        tex->i1 = 0;
        tex->i2 = 1;
    }
    tex->basis[0] = component(tex->a1, tex->i1);
    tex->basis[1] = component(tex->a1, tex->i2);
    tex->basis[2] = component(tex->a2, tex->i1);
    tex->basis[3] = component(tex->a2, tex->i2);
    tex->flag = std::fabs(component(tex->a2, tex->i1)) > std::fabs(component(tex->a2, tex->i2)) ? 1 : 0;
}

// Height of a bump pixel: the mean of its colour channels.
static float pixel_height(const RndTexPicture* picture, int x, int y)
{
    float rgb[3];
    rnd_texpic_pixel(picture, x, y, rgb);
    return (rgb[0] + rgb[1] + rgb[2]) * 0.33333f;
}

void rnd_tex_bump_range(RndTexture* tex)
{
    RndTexPicture* pic = tex->bump_picture;
    if (!pic)
        return;
    // -1.0 marks a range not yet computed; real heights are means of channels from 0 to 1 and
    // cannot equal it.
    if (pic->min_height == -1.0f && pic->width > 0 && pic->height > 0) {
        float lo = pixel_height(pic, 0, 0), hi = lo;
        for (int y = 0; y < pic->height; y++) {
            for (int x = 0; x < pic->width; x++) {
                // Keyed pixels (index 0 with the colour key) do not count.
                if ((tex->flags & 4) && pic->index(pic, x, y) == 0)
                    continue;
                float h = pixel_height(pic, x, y);
                if (h < lo)
                    lo = h;
                if (h > hi)
                    hi = h;
            }
        }
        // A picture of one even height gets a range of 1, which keeps the division below away from
        // zero.
        if (lo == hi)
            hi = lo + 1.0f;
        pic->min_height = lo;
        pic->max_height = hi;
    }
    float s = tex->bump_angle;
    // Keeps the angle just under a right angle (pi / 2 is about 1.5708).
    if (s > 1.5667821f)
        s = 1.5667821f;
    if (s < 0.0f)
        s = 0.0f;
    float range = pic->max_height - pic->min_height;
    // Angle per unit of height: 0.785 (45 degrees) over heights 0.25 to 0.75 gives 1.57.
    tex->bump_strength = range > 0 ? s / range : 0.0f;
}

int rnd_tex_record_build(RndTexture* tex, RndSceneTexObject* obj, const RndSceneTexMaterial* mat)
{
    // The null pictures left by this are what the first_picture test further down relies on.
    memset(tex, 0, sizeof *tex);
    // The axes carry the frame's scale.
    vec_scale(&obj->x_axis, obj->scale);
    // The scaling changes the caller's object, so building twice from the same object would scale
    // its axes twice.
    vec_scale(&obj->y_axis, obj->scale);
    vec_scale(&obj->z_axis, obj->scale);
    const Vec3& p = obj->origin;
    const Vec3& x = obj->x_axis;
    const Vec3& y = obj->y_axis;
    const Vec3& z = obj->z_axis;

    tex->base_material = static_cast<int16_t>(mat->number);
    memcpy(tex->material_table, mat->table, sizeof tex->material_table);
    tex->kind = obj->kind == 1 ? 0 : (obj->kind == 2 ? 3 : 2);

    // Window; a window of zero size would divide by zero when mapped.
    float su = obj->window[2], sv = obj->window[3];
    if (su == 0.0f)
        su = 1.0f;
    if (sv == 0.0f)
        sv = 1.0f;
    tex->umin = obj->window[0];
    tex->vmin = obj->window[1];
    // The window holds start and size, the record start and end: start 0.25 with size 0.5 ends at
    // 0.75.
    tex->umax = obj->window[0] + su;
    tex->vmax = obj->window[1] + sv;
    tex->su = su;
    tex->sv = sv;

    // Origin and in-plane axes by kind.
    Vec3 a1, a2;
    if (tex->kind == 0) {
        tex->origin = p;
        a1 = x;
        vec_negate(&a1);
        a2 = y;
    } else if (tex->kind == 2) {
        // The object's origin is the middle of the flat picture; half of both axes back from it
        // lies the corner the record starts from.
        Vec3 half = x;
        vec_add(&half, &y);
        vec_scale(&half, 0.5);
        tex->origin = p;
        vec_sub(&tex->origin, &half);
        a1 = y;
        a2 = x;
    } else {
        Vec3 up = z;
        // Moves the origin half the cylinder height along z, which already carries the scale.
        vec_scale(&up, obj->values[9] / 2.0);
        tex->origin = p;
        vec_add(&tex->origin, &up);
        a1 = x;
        vec_negate(&a1);
        a2 = y;
    }
    // The lengths must be taken before normalizing, as the flat kind gets them back below.
    double la1 = vec_length(&a1), la2 = vec_length(&a2);
    vec_normalize(&a1);
    vec_normalize(&a2);
    Vec3 n;
    // With a1 negated for kinds 0 and 3, the normal comes out the same way round as for kind 2,
    // where the axes are swapped instead.
    rnd_vec_cross(&a2, &a1, &n);
    if (vec_normalize(&n)) {
        tex->axis = n;
        tex->plane_c = static_cast<float>(vec_dot(&n, &tex->origin));
    } else {
        tex->axis = {1, 0, 0};
        tex->plane_c = 0;
    }
    tex->a1 = a1;
    tex->a2 = a2;
    if (tex->kind == 2) {
        vec_scale(&tex->a1, la1);
        vec_scale(&tex->a2, la2);
        tex->length_a1 = static_cast<float>(la1);
        tex->length_a2 = static_cast<float>(la2);
        rnd_tex_flat_basis(tex);
    } else if (tex->kind == 3) {
        // Normal and plane constant change sign together, so they still describe the same plane.
        vec_negate(&tex->axis);
        tex->plane_c = -tex->plane_c;
    }

    // Flags from the option bits.
    uint32_t o = mat->options;
    // Option 2 sets two flags at once (128 and 4); 4 is the colour key that rnd_tex_bump_range
    // tests, so flags must be set before it runs. Options 3 give 2 + 132 = 134.
    tex->flags = (o & 1 ? 2 : 0) | (o & 2 ? 132 : 0) | (o & 4 ? 8 : 0) | (o & 8 ? 16 : 0);
    rnd_tex_set_projection(tex, tex->kind);
    rnd_tex_set_colour(tex);
    rnd_tex_set_key(tex);

    char text[RND_STATUS_SIZE];
    if (mat->colour_name[0]) {
        tex->flags |= 256;
        snprintf(text, sizeof text, "Ich lese %s", mat->colour_name);
        rnd_status(text);
        RndTexPicture* pic = rnd_tex_get(mat->colour_name);
        if (!pic)
            return 0;  // with the reason the picture could not be had
        tex->colour_picture = tex->first_picture = pic;
    }
    if (mat->bump_name[0]) {
        tex->flags |= 512;
        // This option works in reverse: flag 32 is set when bit 64 is clear.
        if (!(o & 64))
            tex->flags |= 32;
        snprintf(text, sizeof text, "Ich lese %s", mat->bump_name);
        rnd_status(text);
        RndTexPicture* pic = rnd_tex_get(mat->bump_name);
        if (!pic)
            return 0;  // with the reason the picture could not be had
        tex->bump_picture = pic;
        if (!tex->first_picture)
            tex->first_picture = pic;
        // Degrees to radians, 45 becoming about 0.785; rnd_tex_bump_range reads the result.
        tex->bump_angle = static_cast<float>(mat->bump_angle * 0.01745327777777778);
        rnd_tex_bump_range(tex);
        rnd_tex_set_bump(tex, tex->kind);
    }
    return 1;
}
