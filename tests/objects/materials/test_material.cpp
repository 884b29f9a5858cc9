// Plain and surface materials: colour clamping, equality tolerance, users,
// info text, surface weights, curve limits, presets and copying.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "base/list.h"
#include "base/tree.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/nebel_objekt.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "tests/objects/material_fixture.h"

namespace {

// Drives materials through their setters and reads the values back, so the expectations show what
// was stored, not what was handed in. The base fixture registers the classes before each test and
// empties the world afterwards, which is why few tests delete what they create. Beyond the single
// material, the tests touch the material list, the links between a material and the geometry using
// it, and the global ambient light. Surface materials add four weights kept at a sum of one, a
// refraction value stored as given, and a curve of limited length.
class MaterialTest : public MaterialWorld {
protected:
    static void colour(QVL_OBJEKT* m, float r, float g, float b)
    {
        const float c[3] = {r, g, b};
        mat_set_colour(m, c);
    }
    // The weights are parameters 0 to 3. Refraction is left out because it takes no part in their
    // sum.
    static void weights(QVL_OBJEKT* m, float w[4])
    {
        for (int i = 0; i < 4; i++)
            surf_get_param(m, i, &w[i]);
    }
};

TEST_F(MaterialTest, NewMaterialIsBlackListedAndUnassigned)
{
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    ASSERT_NE(m, nullptr);
    // Starting from 9 makes sure the zeros below come from the call.
    float c[3] = {9, 9, 9};
    ASSERT_EQ(mat_get_colour(m, c), 1);
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(c[2], 0.0f);
    EXPECT_TRUE(list_find(reinterpret_cast<intptr_t>(m), MaterialList));
    EXPECT_NE(info(m).find("Farbe : 0.00 0.00 0.00\nnoch nicht vergeben\n"), std::string::npos);
    obj_delete(m);
    // Only the address of the deleted material is looked up; nothing is read through it.
    EXPECT_FALSE(list_find(reinterpret_cast<intptr_t>(m), MaterialList));
}

TEST_F(MaterialTest, ColourIsClampedAndEqualityHasTolerance)
{
    QVL_OBJEKT *a = obj_create(CLS_GRUND_MAT), *b = obj_create(CLS_GRUND_MAT);
    colour(a, 1.5f, -0.2f, 0.5f);
    float c[3];
    mat_get_colour(a, c);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_EQ(c[2], 0.5f);
    // The blue values differ by 0.0005 here and still count as equal; at 0.002 further down they
    // no longer do.
    colour(b, 1.0f, 0.0f, 0.5005f);
    EXPECT_EQ(obj_equals(a, b), 1);
    colour(b, 1.0f, 0.0f, 0.502f);
    EXPECT_EQ(obj_equals(a, b), 0);
    // A surface material of the same colour is another class.
    QVL_OBJEKT* s = obj_create(CLS_OBERFL_MAT);
    colour(s, 1.0f, 0.0f, 0.5f);
    EXPECT_EQ(obj_equals(a, s), 0);
}

// A value that is no number (a damaged scene file) does not get past the
// clamping: colour and curve stay within [0, 1].
TEST_F(MaterialTest, NoNumberIsClampedToZero)
{
    // Ordering comparisons with NaN are all false, so a clamp that only asks "below 0" and "above
    // 1" would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    QVL_OBJEKT* s = obj_create(CLS_OBERFL_MAT);
    colour(s, nan, 0.5f, nan);
    float c[3];
    mat_get_colour(s, c);
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(c[1], 0.5f);
    EXPECT_EQ(c[2], 0.0f);
    const float in[3] = {0.25f, nan, 1.0f};
    // The bad value is replaced by 0 and not dropped, so the count stays 3 and the later values
    // keep their places.
    surf_set_curve(s, 3, in);
    int n = 0;
    float out[SURF_CURVE_MAX];
    surf_get_curve(s, &n, out);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 1.0f);
}

TEST_F(MaterialTest, UsersAreKeptOnceAndToldOnRelease)
{
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    GEO_OBJEKT* g = GEO(obj_create(CLS_GEO_OBJEKT));
    obj_set_name(&g->obj, "Wuerfel");
    ASSERT_EQ(mat_assign_to(m, g), 1);
    // Assigning again succeeds as well but must not add a second entry, or one removal would leave
    // a stale user behind.
    ASSERT_EQ(mat_assign_to(m, g), 1);
    EXPECT_EQ(list_count(reinterpret_cast<GRUND_MAT*>(m)->users), 1);
    EXPECT_EQ(g->material, m);
    EXPECT_NE(info(m).find("Vergeben an :\n     Wuerfel\n"), std::string::npos);
    EXPECT_EQ(mat_remove_user(m, g), 1);
    EXPECT_EQ(mat_remove_user(m, g), 0);
    // The removal above ended the link, so it is made again to show that deleting the material
    // clears the pointer in the geometry, which would otherwise dangle.
    ASSERT_EQ(mat_assign_to(m, g), 1);
    obj_delete(m);
    EXPECT_EQ(g->material, nullptr);
}

TEST_F(MaterialTest, LongUserListIsCutInTheInfoText)
{
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    // 300 names of 21 characters come to 6300 characters, far above the limit checked below, so
    // the list has to be cut.
    for (int i = 0; i < 300; i++) {
        GEO_OBJEKT* g = GEO(obj_create(CLS_GEO_OBJEKT));
        obj_set_name(&g->obj, "Ein_recht_langer_Name");
        ASSERT_EQ(mat_assign_to(m, g), 1);
    }
    std::string t = info(m);
    EXPECT_NE(t.find("Vergeben an :\n"), std::string::npos);
    EXPECT_LT(t.size(), 1200u);
}

TEST_F(MaterialTest, AmbientLightInfoText)
{
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    mat_ambient_light = m;
    EXPECT_NE(info(m).find("Ambientes Licht zum ausleuchten der ganzen Szene "), std::string::npos);
    // The global must be cleared along with the material, or it would go on pointing at a deleted
    // object.
    obj_delete(m);
    EXPECT_EQ(mat_ambient_light, nullptr);
}

TEST_F(MaterialTest, FieldAndSliderStoreStepsOf255)
{
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    int clamped = 0;
    // The field value is held at 255, the flag reports that, and 255 / 255 is stored as 1.0.
    EXPECT_EQ(mat_colour_from_field(m, 0, 300, &clamped), 255);
    EXPECT_EQ(clamped, 1);
    // 0.5 * 255 = 127.5 is rounded up to 128. The stored colour is therefore 128 / 255, about
    // 0.502, and not the slider's 0.5.
    EXPECT_EQ(mat_colour_from_slider(m, 1, 0.5f), 128);
    float c[3];
    mat_get_colour(m, c);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_NEAR(c[1], 128 / 255.0, 1e-6);
}

TEST_F(MaterialTest, ColourPropertiesFollowTheBase)
{
    QVL_OBJEKT* m = obj_create(CLS_GRUND_MAT);
    ASSERT_EQ(obj_prop_count(m), 3);
    EXPECT_STREQ(obj_prop_name(m, 1), "Gruen");
    const float in[2] = {0.25f, 2.0f};
    // Reading goes into the object: two values starting at property 1, so green and blue are set
    // and red stays 0.
    obj_prop_read(m, 2, 1, in);
    float out[3];
    obj_prop_write(m, 3, 0, out);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.25f);
    EXPECT_EQ(out[2], 1.0f);  // clamped by the setter
}

TEST_F(MaterialTest, SurfaceStartsWithPresetOne)
{
    QVL_OBJEKT* s = obj_create(CLS_OBERFL_MAT);
    float w[4], ri;
    weights(s, w);
    surf_get_param(s, SURF_REFRACTION, &ri);
    EXPECT_FLOAT_EQ(w[0], 0.6f);
    EXPECT_FLOAT_EQ(w[1], 0.3f);
    EXPECT_FLOAT_EQ(w[2], 0.0f);
    EXPECT_FLOAT_EQ(w[3], 0.1f);
    EXPECT_FLOAT_EQ(ri, 0.0f);
    int n = 0;
    float curve[SURF_CURVE_MAX];
    surf_get_curve(s, &n, curve);
    EXPECT_EQ(n, 13);
    EXPECT_FLOAT_EQ(curve[1], 0.95f);
    EXPECT_FLOAT_EQ(curve[12], 0.0f);
    // Index 5 lies just past refraction, the last parameter, and is refused with 0.
    EXPECT_EQ(surf_get_param(s, 5, &ri), 0);
    EXPECT_EQ(surf_apply_preset(s, 0), 1);
    weights(s, w);
    EXPECT_FLOAT_EQ(w[2], 1.0f);
    // Preset 2 is used by the copy test below; 3 is the first number refused.
    EXPECT_EQ(surf_apply_preset(s, 3), 0);
}

TEST_F(MaterialTest, SettingOneWeightRescalesTheOthers)
{
    // "want" lists all four weights after the one at "index" alone was set to "value".
    struct Case {
        float start[4];
        int index;
        float value;
        float want[4];
    };
    // The other weights share what is left in their old ratio: after 0.5, the values 0.3 and 0.1
    // are scaled by 0.5 / 0.4 to 0.375 and 0.125. If they are all 0 there is no ratio, so the
    // remaining 0.6 is split into three times 0.2. A value of -1 is held at 0, and the rest grow
    // by 1 / 0.7.
    const Case cases[] = {
        {{0.6f, 0.3f, 0.0f, 0.1f}, 0, 0.5f, {0.5f, 0.375f, 0.0f, 0.125f}},
        {{1.0f, 0.0f, 0.0f, 0.0f}, 0, 0.4f, {0.4f, 0.2f, 0.2f, 0.2f}},
        {{0.6f, 0.3f, 0.0f, 0.1f}, 1, -1.0f, {0.6f / 0.7f, 0.0f, 0.0f, 0.1f / 0.7f}},
        {{0.6f, 0.3f, 0.0f, 0.1f}, 2, 3.0f, {0.0f, 0.0f, 1.0f, 0.0f}},  // held at 1
    };
    QVL_OBJEKT* s = obj_create(CLS_OBERFL_MAT);
    for (const Case& c : cases) {
        const float p[5] = {c.start[0], c.start[1], c.start[2], c.start[3], 1.5f};
        // The same material serves all cases, so its weights are set afresh before each one.
        surf_set_params(s, p);
        surf_set_param(s, c.index, c.value);
        float w[4];
        weights(s, w);
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(w[i], c.want[i], 1e-6) << "case index " << c.index << " weight " << i;
    }
    surf_set_param(s, SURF_REFRACTION, 7.5f);
    float ri;
    surf_get_param(s, SURF_REFRACTION, &ri);
    EXPECT_EQ(ri, 7.5f);  // not clamped
    EXPECT_EQ(surf_set_param(s, 9, 0.5f), 0);
}

TEST_F(MaterialTest, SetParamsNormalises)
{
    struct Case {
        float in[4];
        float want[4];
    };
    // Negative weights count as 0 and the rest are divided by their sum, so 2 becomes 1 and four
    // times 0.5 becomes four times 0.25. When nothing positive remains, the whole weight goes to
    // the first one.
    const Case cases[] = {
        {{2, 0, 0, 0}, {1, 0, 0, 0}},
        {{0, 0, 0, 0}, {1, 0, 0, 0}},
        {{-1, -1, 0, 0}, {1, 0, 0, 0}},
        {{0.5f, 0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    QVL_OBJEKT* s = obj_create(CLS_OBERFL_MAT);
    for (const Case& c : cases) {
        // The fifth value is refraction; -3 comes back unchanged because neither clamping nor
        // normalising applies to it.
        const float p[5] = {c.in[0], c.in[1], c.in[2], c.in[3], -3.0f};
        surf_set_params(s, p);
        float w[4], ri;
        weights(s, w);
        for (int i = 0; i < 4; i++)
            EXPECT_FLOAT_EQ(w[i], c.want[i]);
        surf_get_param(s, SURF_REFRACTION, &ri);
        EXPECT_EQ(ri, -3.0f);
    }
}

TEST_F(MaterialTest, CurveCountStaysWithin0And30)
{
    QVL_OBJEKT* s = obj_create(CLS_OBERFL_MAT);
    // The input holds more values than a curve can take, and the output has ten spare places
    // beyond the maximum.
    float in[40], out[SURF_CURVE_MAX + 10];
    for (int i = 0; i < 40; i++)
        in[i] = 0.5f;
    in[0] = -0.5f;
    in[1] = 1.5f;
    int n = -1;
    surf_set_curve(s, 40, in);
    surf_get_curve(s, &n, out);
    EXPECT_EQ(n, 30);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 1.0f);
    // A negative count is held at 0 and gives an empty curve.
    surf_set_curve(s, -5, in);
    surf_get_curve(s, &n, out);
    EXPECT_EQ(n, 0);
    // A count damaged outside the setters is read back within the limits.
    reinterpret_cast<OBERFL_MAT*>(s)->curve_count = 1000;
    surf_get_curve(s, &n, out);
    EXPECT_EQ(n, 30);
    // Editing positions: no division by a zero count.
    EXPECT_EQ(surf_curve_index_at(0, 90.0), -1);
    EXPECT_EQ(surf_curve_index_at(13, 0.0), 0);
    EXPECT_EQ(surf_curve_index_at(13, 180.0), 12);
    // Ten values over 180 degrees cover 18 degrees each, and a boundary belongs to the value
    // before it: 36 still gives index 1, 37 gives 2. In the same way 180 gives the last index, and
    // anything above it gives -1.
    EXPECT_EQ(surf_curve_index_at(10, 36.0), 1);
    EXPECT_EQ(surf_curve_index_at(10, 37.0), 2);
    EXPECT_EQ(surf_curve_index_at(10, 181.0), -1);
}

TEST_F(MaterialTest, SurfaceEqualityIgnoresTheCurve)
{
    QVL_OBJEKT *a = obj_create(CLS_OBERFL_MAT), *b = obj_create(CLS_OBERFL_MAT);
    const float flat[3] = {0, 0, 0};
    surf_set_curve(b, 3, flat);
    EXPECT_EQ(obj_equals(a, b), 1);
    // These are the starting weights again, so only refraction differs: 0.0005 against 0 is within
    // the tolerance, 0.002 is not.
    const float p[5] = {0.6f, 0.3f, 0.0f, 0.1f, 0.0005f};
    surf_set_params(b, p);
    EXPECT_EQ(obj_equals(a, b), 1);
    surf_set_param(b, SURF_REFRACTION, 0.002f);
    EXPECT_EQ(obj_equals(a, b), 0);
}

TEST_F(MaterialTest, SurfaceCopyCarriesValuesOnlyIntoSurfaceRecords)
{
    QVL_OBJEKT *a = obj_create(CLS_OBERFL_MAT), *b = obj_create(CLS_OBERFL_MAT);
    colour(a, 0.2f, 0.4f, 0.6f);
    surf_apply_preset(a, 2);
    const float c[2] = {0.7f, 0.3f};
    // Two values instead of the starting 13 show that the length of the curve is copied too.
    surf_set_curve(a, 2, c);
    ASSERT_EQ(obj_copy_to(a, b), 1);
    float v;
    surf_get_param(b, SURF_MIRROR, &v);
    EXPECT_FLOAT_EQ(v, 0.4f);
    int n;
    float out[SURF_CURVE_MAX];
    surf_get_curve(b, &n, out);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(out[0], 0.7f);
    // A fog is a surface material by its class parent, but its record has no
    // room for the surface values: only the colour arrives, the fog stays whole.
    QVL_OBJEKT* fog = obj_create(CLS_NEBEL);
    // The copy reports success although only the colour fits, whereas the direct surface calls
    // below refuse a fog with 0.
    ASSERT_EQ(obj_copy_to(a, fog), 1);
    float rgb[3], fv[5];
    mat_get_colour(fog, rgb);
    EXPECT_FLOAT_EQ(rgb[1], 0.4f);
    nebel_get_values(fog, fv);
    EXPECT_FLOAT_EQ(fv[0], 0.1f);
    EXPECT_EQ(surf_set_param(fog, 0, 0.5f), 0);
    EXPECT_EQ(surf_copy_values(a, fog), 0);
    // And onto the ambient light only the colour.
    QVL_OBJEKT* amb = obj_create(CLS_GRUND_MAT);
    mat_ambient_light = amb;
    ASSERT_EQ(obj_copy_to(a, amb), 1);
    mat_get_colour(amb, rgb);
    EXPECT_FLOAT_EQ(rgb[2], 0.6f);
}

TEST_F(MaterialTest, SurfacePropertiesNormaliseAndSetThirteenCurveValues)
{
    QVL_OBJEKT* s = obj_create(CLS_OBERFL_MAT);
    // Three colour parts, five surface parameters and 13 curve values make 21. The curve therefore
    // starts at property 8, and property 20 is its last value.
    ASSERT_EQ(obj_prop_count(s), 21);
    EXPECT_STREQ(obj_prop_name(s, 3), "Diff");
    EXPECT_STREQ(obj_prop_name(s, 20), "o13");
    EXPECT_EQ(obj_prop_name(s, 21), nullptr);
    const float w[4] = {1, 1, 1, 1};
    // The four weights are taken as one block and normalised together, giving 1 / 4 each. Set one
    // by one, each 1 would push the others to 0.
    obj_prop_read(s, 4, 3, w);
    float out[18];
    // Eighteen values from property 3 on are the five parameters followed by the curve, so out[5]
    // is the first curve value.
    obj_prop_write(s, 18, 3, out);
    for (int i = 0; i < 4; i++)
        EXPECT_FLOAT_EQ(out[i], 0.25f);
    EXPECT_FLOAT_EQ(out[5], 1.0f);

    // A curve of more than 13 values (from a scene file) keeps its other
    // values when a property is written; a shorter one becomes 13 long.
    float curve[SURF_CURVE_MAX];
    for (int k = 0; k < SURF_CURVE_MAX; k++)
        curve[k] = k / 30.0f;
    surf_set_curve(s, 20, curve);
    const float diff = 0.5f, o2 = 0.75f;
    obj_prop_read(s, 1, 3, &diff);
    // Property 9 is the second curve value, got[1]; the value at 19 lies beyond the 13 properties
    // and must survive both writes.
    obj_prop_read(s, 1, 9, &o2);
    int n = 0;
    float got[SURF_CURVE_MAX];
    surf_get_curve(s, &n, got);
    ASSERT_EQ(n, 20);
    EXPECT_FLOAT_EQ(got[1], 0.75f);
    EXPECT_FLOAT_EQ(got[19], 19 / 30.0f);
    surf_set_curve(s, 2, curve);
    // Writing a weight is enough to bring the curve of two values to 13, even though no curve
    // property is touched.
    obj_prop_read(s, 1, 3, &diff);
    surf_get_curve(s, &n, got);
    EXPECT_EQ(n, 13);
}

}  // namespace
