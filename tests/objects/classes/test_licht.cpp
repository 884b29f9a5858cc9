// Lights: defaults, kinds, colour and cone clamping, effects and their
// fixed record, copy with its cone, properties.
#include "objects/classes/licht.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "base/list.h"
#include "base/tree.h"
#include "objects/geo/pkl.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "tests/objects/wire_drawing.h"

namespace {

// Checks a light object: its kind, colour, cone angle and effects, how they survive copying and
// release, and what a view draws for them. The fixture registers the classes and creates one
// light, a point light with kind 0. The kind steers much of the rest, since it decides whether an
// angle is accepted and whether the cone or the rings are drawn, so tests set it before the values
// that depend on it. The drawing tests replace the service hooks with functions that record calls
// in namespace-scope variables, and reset the services when they are done.
class LichtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        objects_reset();
        install_wire_drawing();
        obj_class_init();
        geo_class_init();
        licht_class_init();
        light = GEO(obj_create(CLS_LICHT));
        ASSERT_NE(light, nullptr);
    }
    void TearDown() override
    {
        // Taking the head each time keeps the loop valid whatever a deletion removes, and
        // unlinking an object that refuses deletion guarantees that the list gets shorter.
        while (ObjectWorld) {
            QVL_OBJEKT* o = reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data);
            if (!obj_delete(o))
                list_remove(&ObjectWorld, reinterpret_cast<intptr_t>(o));
        }
        pkl_reset();
    }
    GEO_OBJEKT* light = nullptr;
};

TEST_F(LichtTest, NewLightDefaults)
{
    LICHT* l = LIGHT(light);
    EXPECT_EQ(licht_get_kind(light), 0);
    float rgb[3];
    licht_get_colour(light, rgb);
    EXPECT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[1], 1.0f);
    EXPECT_EQ(rgb[2], 1.0f);
    float a;
    licht_get_angle(light, &a);
    EXPECT_EQ(a, 30.0f);
    EXPECT_EQ(licht_has_effects(light), 0);
    EXPECT_EQ(l->rim_count, 8);
    // With 8 rim points the cone has two points and one edge more than its rim count: 10 and 9.
    EXPECT_EQ(l->cone.points.count, 10);
    EXPECT_EQ(l->cone.edge_count, 9);
    EXPECT_EQ(l->ring1.points.count, 96);
    EXPECT_EQ(l->reserved, 1.0f);
    EXPECT_EQ(geo_add_point(light), 0);
    EXPECT_EQ(geo_set_point_count(light, 2), 0);
}

TEST_F(LichtTest, KindsOutsideTheRangeAreRefused)
{
    for (int k = 0; k <= 3; k++) {
        EXPECT_EQ(licht_set_kind(light, k), 1);
        EXPECT_EQ(licht_get_kind(light), k);
    }
    EXPECT_EQ(licht_set_kind(light, 4), 0);
    EXPECT_EQ(licht_set_kind(light, -1), 0);
    // The refused calls have left the last accepted kind in place.
    EXPECT_EQ(licht_get_kind(light), 3);
}

TEST_F(LichtTest, ColourIsClamped)
{
    const float in[3] = {1.5f, -0.2f, 0.5f};
    EXPECT_EQ(licht_set_colour(light, in), 1);
    float out[3];
    licht_get_colour(light, out);
    // Out-of-range parts are pulled to the nearest limit one by one, 1.5 to 1 and -0.2 to 0, and
    // the call still reports success.
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.5f);

    // A value that is no number (a damaged file) is stored as 0.
    const float bad[3] = {std::nanf(""), 0.25f, -std::numeric_limits<float>::infinity()};
    // Comparisons with a NaN are false, so a clamp made only of "below 0" and "above 1" tests
    // would let it through; it needs its own handling. Minus infinity falls to the lower limit,
    // and the good middle value is kept.
    EXPECT_EQ(licht_set_colour(light, bad), 1);
    licht_get_colour(light, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.25f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST_F(LichtTest, ConeAngleOnlyForSpotsAndClamped)
{
    // Kinds 0 and 2 have no spot part, so an angle is refused outright instead of being stored for
    // later.
    for (int kind : {0, 2}) {
        licht_set_kind(light, kind);
        EXPECT_EQ(licht_set_angle(light, 45.0f), 0) << kind;
    }
    // The stored angle stays within 0.1 to 85 degrees, both limits included: 90 becomes 85 and 0
    // becomes 0.1. The return value is 1 even when the angle was changed, so a caller has to read
    // it back to learn what was stored.
    struct {
        float in, stored;
    } cases[] = {{90.0f, 85.0f}, {85.0f, 85.0f}, {0.0f, 0.1f}, {0.1f, 0.1f}, {45.0f, 45.0f}};
    for (int kind : {1, 3}) {
        licht_set_kind(light, kind);
        for (auto c : cases) {
            EXPECT_EQ(licht_set_angle(light, c.in), 1);
            float a;
            licht_get_angle(light, &a);
            EXPECT_EQ(a, c.stored) << kind << " " << c.in;
        }
    }
}

TEST_F(LichtTest, EffectsSetTheFlareRecordAndGiveTheFixedParameters)
{
    LICHT* l = LIGHT(light);
    float data[LICHT_EFFECT_VALUES] = {};
    // With no effect switched on there is no effect data, and the return value says so.
    EXPECT_EQ(licht_get_effect_data(light, data), 0);
    licht_set_effects(light, LICHT_FX_FLARES);
    EXPECT_EQ(l->flare[0], 10);
    EXPECT_EQ(l->flare[1], 5);
    EXPECT_EQ(l->flare_size[0], 0.05f);
    licht_set_effects(light, LICHT_FX_KREIS);
    // Setting the effects replaces the whole mask, and a mask without flares zeroes the flare
    // count that the previous call filled in.
    EXPECT_EQ(l->flare[0], 0);
    uint32_t bits = 0;
    licht_get_effects(light, &bits);
    EXPECT_EQ(bits, 1u);
    ASSERT_EQ(licht_get_effect_data(light, data), 1);
    // The values are the same fixed set for any light with effects; exact comparison works because
    // they are stored constants and not computed.
    const float expected[LICHT_EFFECT_VALUES] = {0.02f, 1.0f, 0.25f, 0.0f,  0.15f, 0.155f, 0.7f, 10.0f, 0.01f,
                                                 0.03f, 0.5f, 0.02f, 0.25f, 1.0f,  0.1f,   0.3f, 8.0f};
    for (int i = 0; i < LICHT_EFFECT_VALUES; i++)
        EXPECT_EQ(data[i], expected[i]) << i;
}

TEST_F(LichtTest, CopyKeepsTheConeAndTheLightValues)
{
    licht_set_kind(light, 1);
    // The kind has to be set first, as the angle would be refused for the point light the fixture
    // creates.
    licht_set_angle(light, 20.0f);
    const float rgb[3] = {0.2f, 0.4f, 0.6f};
    licht_set_colour(light, rgb);
    licht_set_effects(light, LICHT_FX_FLARES | LICHT_FX_HALO);
    GEO_OBJEKT* copy = GEO(obj_create(CLS_LICHT));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(obj_copy_to(&light->obj, &copy->obj), 1);
    LICHT* c = LIGHT(copy);
    EXPECT_EQ(c->rim_count, 8);
    EXPECT_EQ(c->cone.points.count, 10);
    EXPECT_EQ(c->cone.edge_count, 9);
    EXPECT_EQ(licht_get_kind(copy), 1);
    float a;
    licht_get_angle(copy, &a);
    EXPECT_EQ(a, 20.0f);
    EXPECT_EQ(c->colour[1], 0.4f);
    EXPECT_EQ(c->effects, static_cast<uint32_t>(LICHT_FX_FLARES | LICHT_FX_HALO));
    EXPECT_EQ(c->flare[0], 10);
}

TEST_F(LichtTest, ConeRimLiesOnTheAngle)
{
    licht_set_kind(light, 1);
    licht_set_angle(light, 45.0f);
    ASSERT_EQ(licht_build_cone(light, 2.0, 8), 1);
    Vec3 rim;
    pts_get_point(&LIGHT(light)->cone.points, 2, &rim);
    EXPECT_NEAR(rim.x, 0.0, 1e-6);
    EXPECT_NEAR(rim.y, -1.0, 1e-6);
    EXPECT_NEAR(rim.z, 2.0, 1e-5);
}

TEST_F(LichtTest, PropertiesFillEveryRequestedValue)
{
    // The light's five properties follow the inherited ones, hence the indices counted back from
    // the end.
    int n = obj_prop_count(&light->obj);
    ASSERT_GE(n, 5);
    const char* names[5] = {"Rot", "Gruen", "Blau", "Winkel", "Dummy"};
    for (int i = 0; i < 5; i++)
        EXPECT_STREQ(obj_prop_name(&light->obj, n - 5 + i), names[i]);
    EXPECT_EQ(obj_prop_name(&light->obj, n), nullptr);
    // A point light: the angle and the dummy are filled too.
    float v[5] = {-7, -7, -7, -7, -7};
    obj_prop_write(&light->obj, 5, n - 5, v);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[3], 30.0f);
    EXPECT_EQ(v[4], 0.0f);
    // Writing: the colour is clamped; a spot takes the angle.
    licht_set_kind(light, 3);
    const float in[5] = {2.0f, 0.5f, 0.25f, 50.0f, 9.0f};
    obj_prop_read(&light->obj, 5, n - 5, in);
    obj_prop_write(&light->obj, 5, n - 5, v);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 0.5f);
    EXPECT_EQ(v[2], 0.25f);
    EXPECT_EQ(v[3], 50.0f);
}

TEST_F(LichtTest, ReleaseResetsKindAngleColourButKeepsEffects)
{
    licht_set_kind(light, 1);
    licht_set_angle(light, 10.0f);
    licht_set_effects(light, LICHT_FX_RING);
    ASSERT_EQ(obj_release(&light->obj), 1);
    EXPECT_EQ(licht_get_kind(light), 0);
    float a;
    licht_get_angle(light, &a);
    EXPECT_EQ(a, 30.0f);
    // The effects outlast the release while kind and angle return to their defaults, so code that
    // reuses a released light has to clear them itself.
    EXPECT_EQ(licht_has_effects(light), 1);
}

}  // namespace

namespace {

TEST_F(LichtTest, EditorFieldsSlidersAndEffectToggles)
{
    int clamped = 0;
    // Editor fields run from 0 to 255: 300 is cut to 255 and gives 1.0, while 51 / 255 gives 0.2.
    // The flag is written on both paths, so the caller needn't clear it between calls.
    EXPECT_NEAR(licht_colour_from_field(light, 0, 300, &clamped), 1.0, 1e-6);
    EXPECT_EQ(clamped, 1);
    EXPECT_NEAR(licht_colour_from_field(light, 1, 51, &clamped), 0.2, 1e-6);
    EXPECT_EQ(clamped, 0);
    EXPECT_EQ(licht_colour_from_slider(light, 2, 0.5f), 128);
    float rgb[3];
    licht_get_colour(light, rgb);
    // The slider value is stored as given. The field shows 128 for it, but 128 / 255 would be
    // about 0.502.
    EXPECT_EQ(rgb[2], 0.5f);
    // Switching "Flares" on fills the flare record; off only clears the bit.
    licht_toggle_effect(light, LICHT_FX_FLARES, 1);
    licht_toggle_effect(light, LICHT_FX_HALO, 1);
    EXPECT_EQ(LIGHT(light)->flare[0], 10);
    licht_toggle_effect(light, LICHT_FX_FLARES, 0);
    EXPECT_EQ(LIGHT(light)->effects, static_cast<uint32_t>(LICHT_FX_HALO));
    EXPECT_EQ(LIGHT(light)->flare[0], 10);
}

}  // namespace

namespace {

int polylines;
std::vector<std::pair<int32_t, int32_t>> first_line;  // of the last draw
void count_polyline(TwinWindow*, int n, const int32_t* xs, const int32_t* ys)
{
    // Lines of fewer than two points are ignored. Only the first line after polylines was zeroed
    // has its points kept, and they are appended, so first_line must be emptied together with the
    // counter.
    if (n > 1 && polylines++ == 0)
        for (int k = 0; k < n; k++)
            first_line.emplace_back(xs[k], ys[k]);
}
ViewRecord camera_view = {4, nullptr, VIEW_TYPE_CAMERA, 200, 100, 0, 0, 1.0f, 0};
ViewRecord* find_view(int id) { return id == 4 ? &camera_view : nullptr; }
int project(const Vec3*, int, int* x, int* y)
{
    *x = 20, *y = 30;
    return 1;
}

TEST_F(LichtTest, CameraViewDrawsTheLensEffects)
{
    tovak_services_reset();
    tovak_svc.tdraw_polyline = count_polyline;
    shell_svc.view_find = find_view;
    shell_svc.view_project_object = project;
    // The lookup knows only view 4, so drawing into another view fails and returns 0.
    EXPECT_EQ(geo_draw(light, 99), 0);  // unknown view
    polylines = 0;
    first_line.clear();
    ASSERT_EQ(geo_draw(light, 4), 1);
    EXPECT_EQ(polylines, 1);  // the bulb alone
    // The bulb: an outline at the light's place (20, 30), as wide and as
    // high as a twentieth of the view (at least 10), the same on its left and
    // its right.
    ASSERT_EQ(first_line.size(), 10u);
    int32_t left = 20, right = 20, top = 30, bottom = 30;
    for (auto [x, y] : first_line) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        // Mirroring about the light's column x = 20 maps x to 40 - x, so 15 has its partner at 25.
        EXPECT_NE(std::find(first_line.begin(), first_line.end(), std::make_pair(40 - x, y)), first_line.end())
            << x << "," << y << " has no mirror image";
    }
    // The width is 200 / 20 = 10 pixels. The height would be 100 / 20 = 5 and is raised to the
    // minimum of 10, so the bulb reaches 5 pixels from (20, 30) in each direction.
    EXPECT_EQ(left, 15);
    EXPECT_EQ(right, 25);
    EXPECT_EQ(top, 25);
    EXPECT_EQ(bottom, 35);
    licht_set_effects(light, LICHT_FX_KREIS | LICHT_FX_HALO | LICHT_FX_RING | LICHT_FX_FLARES);
    polylines = 0;
    geo_draw(light, 4);
    // The bulb's single line is joined by those of the four effects; the final 10 matches the
    // flare count that switching flares on puts into the record.
    EXPECT_EQ(polylines, 1 + 1 + 1 + 2 + 10);
    int32_t mn[2], mx[2];
    ASSERT_EQ(geo_screen_rect(light, 4, mn, mx), 1);
    EXPECT_EQ(mn[0], 15);  // 200 / 20 / 2 = 5 each side
    EXPECT_EQ(mx[1], 32);  // 100 / 20 / 2 = 2
    EXPECT_EQ(geo_screen_rect(light, 99, mn, mx), 0);
    tovak_services_reset();
}

std::vector<const WireModel*> wires_drawn;
// Only the model's address is recorded, which is enough to tell the cone and the two rings of this
// light apart.
int record_wire(WireModel* w, int)
{
    wires_drawn.push_back(w);
    return 1;
}

// Beside its bulb a spot shows its cone, a local light its two rings; a
// local light being edited shows no rings.
TEST_F(LichtTest, ConeAndRingsFollowTheKind)
{
    tovak_services_reset();
    tovak_svc.tdraw_polyline = count_polyline;
    shell_svc.view_find = find_view;
    shell_svc.view_project_object = project;
    shell_svc.wire_draw_in_view = record_wire;
    LICHT* l = LIGHT(light);
    for (int kind = 0; kind <= 3; kind++) {
        ASSERT_EQ(licht_set_kind(light, kind), 1);
        std::vector<const WireModel*> expected;
        // The kind works as a set of bits, so kind 3 is spot and local at once and expects the
        // cone followed by both rings. The vector comparison checks that order too.
        if (kind & LICHT_SPOT)
            expected.push_back(&l->cone);
        if (kind & LICHT_LOCAL)
            expected.insert(expected.end(), {&l->ring1, &l->ring2});
        wires_drawn.clear();
        ASSERT_EQ(geo_draw(light, 4), 1);
        EXPECT_EQ(wires_drawn, expected) << kind;
    }
    // The loop has left the light at kind 3, so the cone must still appear while the rings drop
    // out.
    light->edit = 1;
    wires_drawn.clear();
    geo_draw(light, 4);
    EXPECT_EQ(wires_drawn, std::vector<const WireModel*>{&l->cone});
    light->edit = 0;
    // The recording hook is replaced by the usual wire drawing again, so later drawing no longer
    // fills wires_drawn.
    install_wire_drawing();
    tovak_services_reset();
}

}  // namespace
