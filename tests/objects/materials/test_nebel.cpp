// Fog: defaults, values with the truncated power, equality, copying and the
// info text.
#include <gtest/gtest.h>

#include <cstdlib>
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

using NebelTest = MaterialWorld;

// A power of 0 keeps the fog from being local, so the info text has neither the "Lokaler Nebel"
// line nor the power line, while the ambient line is still printed.
TEST_F(NebelTest, NewFogHasItsDefaults)
{
    QVL_OBJEKT* f = obj_create(CLS_NEBEL);
    ASSERT_NE(f, nullptr);
    uint32_t mode = 0;
    float v[5];
    ASSERT_EQ(nebel_get_mode(f, &mode), 1);
    ASSERT_EQ(nebel_get_values(f, v), 1);
    EXPECT_EQ(mode, 1u);
    EXPECT_FLOAT_EQ(v[0], 0.1f);
    EXPECT_FLOAT_EQ(v[1], 0.9f);
    EXPECT_FLOAT_EQ(v[2], 1.0f);
    EXPECT_FLOAT_EQ(v[3], 1.0f);
    EXPECT_EQ(v[4], 0.0f);
    std::string t = info(f);
    EXPECT_EQ(t.find("Lokaler Nebel"), std::string::npos);
    EXPECT_NE(t.find("Ambient           : 0.100000\n"), std::string::npos);
    EXPECT_EQ(t.find("Interpolations-pot"), std::string::npos);
    EXPECT_TRUE(list_find(reinterpret_cast<intptr_t>(f), MaterialList));
    char name[64];
    obj_type_name(f, name);
    EXPECT_STREQ(name, "NEBEL_OBJEKT");
    EXPECT_STREQ(obj_class_short_names[CLS_NEBEL], "NEBOBJ");
}

TEST_F(NebelTest, PowerIsTruncatedAndMakesTheFogLocal)
{
    QVL_OBJEKT* f = obj_create(CLS_NEBEL);
    // Only the last value loses its fraction: 2.7 is stored as 2, while the distance 2.5 comes
    // back whole.
    const float in[5] = {0.2f, 0.3f, 2.5f, 4.0f, 2.7f};
    nebel_set_values(f, in);
    float v[5];
    nebel_get_values(f, v);
    EXPECT_EQ(v[4], 2.0f);
    EXPECT_FLOAT_EQ(v[2], 2.5f);
    std::string t = info(f);
    // The search text spans the line break, so the local mark must stand directly above the
    // ambient line.
    EXPECT_NE(t.find("Lokaler Nebel\nAmbient"), std::string::npos);
    EXPECT_NE(t.find("Interpolations-pot: 2.000000\n"), std::string::npos);
}

TEST_F(NebelTest, EqualityNeedsModeAndValues)
{
    QVL_OBJEKT *a = obj_create(CLS_NEBEL), *b = obj_create(CLS_NEBEL);
    EXPECT_EQ(obj_equals(a, b), 1);
    nebel_set_mode(b, 3);
    EXPECT_EQ(obj_equals(a, b), 0);
    // Mode 1 is the default, so a and b agree again here and the next difference can only come
    // from the values.
    nebel_set_mode(b, 1);
    // The first four values are the defaults, so the power alone, 2 against 0, makes the two fogs
    // unequal.
    const float in[5] = {0.1f, 0.9f, 1.0f, 1.0f, 2.0f};
    nebel_set_values(b, in);
    EXPECT_EQ(obj_equals(a, b), 0);
}

TEST_F(NebelTest, CopyGoesIntoFogOnlyAsFog)
{
    QVL_OBJEKT *a = obj_create(CLS_NEBEL), *b = obj_create(CLS_NEBEL);
    const float rgb[3] = {0.5f, 0.5f, 0.5f};
    mat_set_colour(a, rgb);
    nebel_set_mode(a, 4);
    const float in[5] = {0.3f, 0.4f, 3.0f, 2.0f, 2.0f};
    nebel_set_values(a, in);
    ASSERT_EQ(obj_copy_to(a, b), 1);
    EXPECT_EQ(obj_equals(a, b), 1);
    // Onto a surface material and onto the ambient light: the colour, and
    // nothing of the fog values lands in the other record.
    QVL_OBJEKT* s = obj_create(CLS_OBERFL_MAT);
    QVL_OBJEKT* amb = obj_create(CLS_GRUND_MAT);
    // The copy can only treat amb as the ambient light once this global points to it, so it is set
    // before copying.
    mat_ambient_light = amb;
    ASSERT_EQ(obj_copy_to(a, s), 1);
    ASSERT_EQ(obj_copy_to(a, amb), 1);
    float w, c[3];
    surf_get_param(s, SURF_DIFFUSE, &w);
    // 0.6 is none of a's fog values, so one of them written into the surface record would show
    // here.
    EXPECT_FLOAT_EQ(w, 0.6f);
    mat_get_colour(amb, c);
    EXPECT_FLOAT_EQ(c[0], 0.5f);
    uint32_t mode;
    EXPECT_EQ(nebel_get_mode(s, &mode), 0);
    // The fog accessors refuse objects of other classes and report it with 0.
    EXPECT_EQ(nebel_set_values(amb, in), 0);
}

TEST_F(NebelTest, PropertiesMapToAmbientLuminanceDistanceAndPower)
{
    QVL_OBJEKT* f = obj_create(CLS_NEBEL);
    ASSERT_EQ(obj_prop_count(f), 7);
    EXPECT_STREQ(obj_prop_name(f, 5), "Halbl.Strecke");
    EXPECT_STREQ(obj_prop_name(f, 6), "Potenz");
    const float in[4] = {0.5f, 0.6f, 3.0f, 2.9f};
    // Four values go in from property 3 on: 0.5 lands in v[0], and 2.9, for property 6, is cut to
    // 2 in v[4]. Stored value v[3] is skipped, so property and value indices do not run in step.
    obj_prop_read(f, 4, 3, in);
    float v[5];
    nebel_get_values(f, v);
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    EXPECT_FLOAT_EQ(v[3], 1.0f);  // the fourth value is no property
    EXPECT_EQ(v[4], 2.0f);
    float out[4];
    obj_prop_write(f, 4, 3, out);
    // Writing out gives the stored power, 2, and not the 2.9 that was read in.
    EXPECT_EQ(out[3], 2.0f);
}

}  // namespace
