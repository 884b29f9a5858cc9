// Older Qvl2 object, material and camera files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "renderer/scene/bytes.h"
#include "renderer/scene/camera.h"
#include "renderer/scene/scnread.h"
#include "renderer/settings.h"
#include "renderer/scene/store.h"
#include "tests/renderer/scene_bytes.h"
#include "tests/renderer/scene_home.h"
#include "tests/common/qvl2_bytes.h"

namespace {

// Writes small Qvl2 object, material and camera files byte by byte, reads them with rnd_scn_read
// or rnd_cam_read_file, and checks what arrives in the global rnd_scene. An object file is read
// together with a material file of the same name plus ".mat", so a test normally writes both
// before reading. The builders give a correct pair by default, and their parameters change one
// detail at a time. Failed reads return 0 and leave a German message in rnd_main_error. The scene
// and the error text are shared by all reads, so loops clear the scene between rounds.
uint32_t ffp(double v) { return qvl2_ffp(v); }
using Qvl2 = Qvl2Bytes;

// The texture window: u size, v size, u start, v start.
struct OldWindow {
    double usize = 1, vsize = 2, ustart = 1.5, vstart = 0;
};

// Builds two objects, four points, one group and one texture. File point numbers start at 1, so
// bad_point = 3 means index 2 in the store, while 5 lies beyond the four points.
Qvl2 object_file(uint16_t bad_point = 3, bool trailer = true, OldWindow window = {})
{
    Qvl2 q;
    q.tag("CON");
    // The four 16-bit counts are objects, points, groups and textures, and have to agree with the
    // records that follow.
    q.w32(1).w32(2).w16(2).w16(4).w16(1).w16(1);
    q.w16(0).w16(2).w16(1).w16(2).w16(bad_point);  // triangle, material 2
    uint32_t radius = ffp(0.5);
    // Each object record is five 16-bit words. A sphere uses the third for its centre point and
    // the last two for the radius, high half first.
    q.w16(8).w16(1).w16(4).w16(static_cast<uint16_t>(radius >> 16)).w16(static_cast<uint16_t>(radius));
    const double pts[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}};
    for (auto& p : pts)
        q.f(p[0]).f(p[1]).f(p[2]);
    q.w16(2).w16(7).w16(7).w16(0).w16(0).w16(1).w16(1).w16(0).w16(0);  // one group
    // Texture: flat, entry 1, base 2; A (2, 0, 0), B (0, 1, 0), C (1, 1, 1).
    q.w16(2).w16(1).w16(2);
    // The corners are stored by component: x of A, B and C, then the three y values, then the
    // three z values.
    q.f(2).f(0).f(1).f(0).f(1).f(1).f(0).f(0).f(1);
    q.f(window.usize).f(window.vsize).f(window.ustart).f(window.vstart);
    if (trailer)
        q.w16(2).w16(91).w16(1981).w16(23).w16(2);
    return q;
}

// fog: the first of the fog material's 13 values (its half-light distance).
Qvl2 material_file(double fog = 0.5)
{
    Qvl2 m;
    // Counts of descriptions, texture entries and materials, in the order in which the records
    // follow.
    m.tag("MAT").w16(2).w16(1).w16(2);
    // A description is 5 factors, 13 further values and a name, 18 numbers in all before the name.
    m.f(0.5).f(0.1).f(0).f(0.3).f(1);
    for (int i = 0; i < 13; i++)
        m.f(1.0);
    m.name("ab");
    // The -1 in place of the first factor goes with the material that is expected to be a medium;
    // the 13 values then start with the fog numbers.
    m.f(-1).f(0).f(0).f(0).f(0);
    m.f(fog).f(0.2).f(0.3).f(0.4);
    for (int i = 4; i < 13; i++)
        m.f(0);
    // The empty name that ends the second description.
    m.w16(0);
    m.w16(0);  // texture entry: options
    for (int i = 0; i < 32; i++)
        m.w16(i == 0 ? 1 : 0);
    m.w16(0).name("");
    m.f(1).f(0).f(0).w16(1).w16(0).w16(0);  // red, description 1, precomputed
    m.f(0).f(1).f(0).w16(2).w16(1).w16(0);  // green fog
    return m;
}

class RndQvl2 : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        list_pool_init();
        // File names are appended to dir without a separator.
        dir = fresh_scene_home();
    }
    void TearDown() override
    {
        rnd_scn_delete();
        // The camera file test sets the ratio to 2, and the settings outlive the test.
        rnd_settings.display_ratio = 1.0f;
        std::filesystem::remove_all(dir);
    }
};

TEST_F(RndQvl2, ObjectFileWithMaterialsTexturesAndTrailer)
{
    ASSERT_TRUE(object_file().write(dir + "k.con"));
    ASSERT_TRUE(material_file().write(dir + "k.con.mat"));
    EXPECT_EQ(rnd_scn_is_old_object_file((dir + "k.con").c_str()), 1);
    ASSERT_EQ(rnd_scn_read((dir + "k.con").c_str()), 1) << rnd_main_error;
    EXPECT_EQ(rnd_scene.scene_flags[0], 1);
    EXPECT_EQ(rnd_scene.point_count, 4);
    ASSERT_EQ(rnd_scene.prim_count, 2);
    // Stored primitives count from 1, stored points from 0.
    EXPECT_EQ(rnd_scene.prims[1]->type, 0);
    EXPECT_EQ(rnd_scene.prims[1]->point[2], 2);
    EXPECT_EQ(rnd_scene.prims[1]->material, 3);  // file material 2
    EXPECT_EQ(rnd_scene.prims[2]->type, RND_PRIM_SPHERE);
    EXPECT_EQ(rnd_scene.prims[2]->sphere.centre, 3);
    EXPECT_FLOAT_EQ(rnd_scene.prims[2]->sphere.radius, 0.5f);
    // The sphere's material 1 stays 1, while the triangle's 2 becomes 3: not every number from the
    // file is shifted.
    EXPECT_EQ(rnd_scene.prims[2]->material, 1);

    ASSERT_EQ(rnd_scene.material_count, 4);
    const RndMaterial& red = rnd_scene.materials[2];
    EXPECT_FLOAT_EQ(red.colour[0], 1.0f);
    EXPECT_EQ(red.specular[5], 255);
    EXPECT_EQ(red.precomputed, 1);
    // Red 1.0 times the fourth factor of its description, 0.3.
    EXPECT_NEAR(red.precomputed_colour[0], 0.3f, 1e-6);
    const RndMaterial& fog = rnd_scene.materials[3];
    EXPECT_EQ(fog.medium, 1);
    // Half the light is left after 0.5 * 31.4159 = 15.708 units, so the density is ln 2 / 15.708,
    // about 0.0441.
    EXPECT_NEAR(fog.fog_density, -std::log(0.5) / (0.5 * 31.4159), 1e-5);
    EXPECT_NEAR(fog.fog_more[2], 0.4f, 1e-6);
    EXPECT_EQ(fog.precomputed, 0);

    ASSERT_EQ(rnd_scene.texture_count, 1);
    const RndTexture& t = rnd_scene.textures[1];
    EXPECT_EQ(t.kind, 2);
    EXPECT_EQ(t.base_material, 3);
    // The values fit C as the origin with A and B as edge vectors from it: B x A points along -z,
    // the plane constant is (0, 0, -1) * (1, 1, 1) = -1, and the lengths are 1 for B and 2 for A.
    EXPECT_FLOAT_EQ(t.origin.x, 1.0f);
    EXPECT_FLOAT_EQ(t.axis.z, -1.0f);
    EXPECT_FLOAT_EQ(t.plane_c, -1.0f);
    EXPECT_FLOAT_EQ(t.length_a1, 1.0f);
    EXPECT_FLOAT_EQ(t.length_a2, 2.0f);
    EXPECT_EQ(t.flag, 1);
    // The size 1 is taken from the start 1.5 until it is no longer above 0: 1.5, 0.5, -0.5. The
    // end follows at -0.5 + 1.
    EXPECT_FLOAT_EQ(t.umin, -0.5f);  // the window moved below its start
    EXPECT_FLOAT_EQ(t.umax, 0.5f);
    EXPECT_FLOAT_EQ(t.vmax, 2.0f);
    EXPECT_EQ(t.flags, 1);

    EXPECT_EQ(rnd_scene.background_material, 2);
    EXPECT_FLOAT_EQ(rnd_scene.background[0], 1.0f);
    EXPECT_EQ(rnd_scene.global_medium, 2);
}

// Numbers of the older files that are divided by: texture windows of size
// 0 get the size 1 (as in scene files), a fog value of 0 gives no fog.
TEST_F(RndQvl2, WindowsAndFogValuesOfZero)
{
    // The window as written to the file, then the range and size expected in each direction. A
    // start above 0 is lowered by whole sizes: 2.5 with size 1 ends at -0.5, and 1 with size 4 at
    // -3. A start of 0 or less stays where it is.
    struct Case {
        OldWindow window;
        float umin, umax, su, vmin, vmax, sv;
    } cases[] = {
        {{1, 2, 1.5, 0}, -0.5f, 0.5f, 1, 0, 2, 2},      // moved below its start
        {{0, 0, 0, 0}, 0, 1, 1, 0, 1, 1},               // both sizes 0
        {{0, 4, 2.5, 1}, -0.5f, 0.5f, 1, -3, 1, 4},     // u size 0 is 1, then moved
        {{-2, 0, 0.5, -1}, 0.5f, -1.5f, -2, -1, 0, 1},  // a negative size is kept, never moved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.usize);
        rnd_scn_delete();
        ASSERT_TRUE(object_file(3, true, c.window).write(dir + "k.con"));
        ASSERT_TRUE(material_file().write(dir + "k.con.mat"));
        ASSERT_EQ(rnd_scn_read((dir + "k.con").c_str()), 1) << rnd_main_error;
        const RndTexture& t = rnd_scene.textures[1];
        EXPECT_FLOAT_EQ(t.umin, c.umin);
        EXPECT_FLOAT_EQ(t.umax, c.umax);
        EXPECT_FLOAT_EQ(t.su, c.su);
        EXPECT_FLOAT_EQ(t.vmin, c.vmin);
        EXPECT_FLOAT_EQ(t.vmax, c.vmax);
        EXPECT_FLOAT_EQ(t.sv, c.sv);
    }
    // With such a value the material remains a medium, but its density is 0 instead of the result
    // of a division by 0 or a negative density.
    for (double fog : {0.0, -1.0}) {
        rnd_scn_delete();
        ASSERT_TRUE(object_file().write(dir + "k.con"));
        ASSERT_TRUE(material_file(fog).write(dir + "k.con.mat"));
        ASSERT_EQ(rnd_scn_read((dir + "k.con").c_str()), 1) << rnd_main_error;
        EXPECT_EQ(rnd_scene.materials[3].medium, 1);
        EXPECT_EQ(rnd_scene.materials[3].fog_density, 0.0f) << fog;
    }
}

TEST_F(RndQvl2, TrailerIsOptionalAndOtherMarkersSetNoMedium)
{
    Qvl2 q = object_file(3, false);
    // Differs from the builder's trailer in its first word and in the marker, 24 instead of 23.
    // The last word still names a medium, but is not used as one.
    q.w16(0).w16(91).w16(1981).w16(24).w16(2);
    ASSERT_TRUE(q.write(dir + "k.con"));
    ASSERT_TRUE(material_file().write(dir + "k.con.mat"));
    ASSERT_EQ(rnd_scn_read((dir + "k.con").c_str()), 1) << rnd_main_error;
    EXPECT_EQ(rnd_scene.global_medium, 0);
    rnd_scn_delete();
    // The material file from the first half is still in place and serves this read too.
    ASSERT_TRUE(object_file(3, false).write(dir + "k.con"));
    ASSERT_EQ(rnd_scn_read((dir + "k.con").c_str()), 1) << rnd_main_error;
    EXPECT_EQ(rnd_scene.global_medium, 0);
}

TEST_F(RndQvl2, ExtensionListReadsMoreObjectFiles)
{
    ASSERT_TRUE(object_file().write(dir + "k.con"));
    ASSERT_TRUE(material_file().write(dir + "k.con.mat"));
    ASSERT_TRUE(object_file(3, false).write(dir + "more.con"));
    ASSERT_TRUE(material_file().write(dir + "more.con.mat"));
    // The list holds a count and then one file name per line, here with CR LF line ends, which
    // must not become part of the name.
    std::ofstream(dir + "k.con.ext") << "1\r\n" << dir << "more.con\r\n";
    ASSERT_EQ(rnd_scn_read((dir + "k.con").c_str()), 1) << rnd_main_error;
    EXPECT_EQ(rnd_scene.point_count, 8);
    EXPECT_EQ(rnd_scene.point_capacity, 4 + 30004);  // each file: the points stored plus 30004
    // The second file's triangle starts at its own point 1, index 0, and lands behind the four
    // points of the first file.
    EXPECT_EQ(rnd_scene.prims[3]->point[0], 4);      // offset by the points already stored
    EXPECT_EQ(rnd_scene.prims[3]->material, 5);      // file material 2 after the first file's two
    EXPECT_EQ(rnd_scene.texture_count, 2);
    EXPECT_EQ(rnd_scene.background_material, 2);  // only the main file's trailer
}

TEST_F(RndQvl2, DamagedOrIncompleteFiles)
{
    // The material file is correct, so the message must name the object file.
    ASSERT_TRUE(object_file(5).write(dir + "k.con"));  // point 5 of 4
    ASSERT_TRUE(material_file().write(dir + "k.con.mat"));
    EXPECT_EQ(rnd_scn_read((dir + "k.con").c_str()), 0);
    EXPECT_EQ(std::string(rnd_main_error), dir + "k.con ist nicht korrekt");
    EXPECT_EQ(rnd_scene.point_count, 0);

    ASSERT_TRUE(object_file().write(dir + "k.con"));
    std::filesystem::remove(dir + "k.con.mat");
    EXPECT_EQ(rnd_scn_read((dir + "k.con").c_str()), 0);
    EXPECT_EQ(std::string(rnd_main_error), dir + "k.con.mat nicht zu oeffnen");

    // Every cut of the two files fails with a message or reads.
    Qvl2 obj = object_file();
    Qvl2 mat = material_file();
    // A cut below the object file's size shortens that file. From there on the object file is
    // whole and the material file keeps cut minus that size bytes, beginning with none at all.
    // Some cuts still read, for instance one that removes just the optional trailer.
    for (size_t cut = 6; cut < obj.b.size() + mat.b.size(); cut++) {
        rnd_scn_delete();
        Qvl2 o = obj, m = mat;
        if (cut < obj.b.size())
            o.b.resize(cut);
        else
            m.b.resize(cut - obj.b.size());
        ASSERT_TRUE(o.write(dir + "k.con"));
        ASSERT_TRUE(m.write(dir + "k.con.mat"));
        // Cleared so that a message from an earlier cut cannot pass for one from this read.
        rnd_main_error[0] = 0;
        if (!rnd_scn_read((dir + "k.con").c_str())) {
            EXPECT_NE(rnd_main_error[0], 0) << cut;
        }
    }
}

// Counts that the rest of a file cannot hold are refused before anything is
// set up for them (a few bytes declaring 65535 records of a kind would have
// had tables of that size made for every read): the file is not correct, and
// an object file or a camera file leaves the scene as it was.
TEST_F(RndQvl2, CountsBeyondTheFileAreRefused)
{
    // Whatever the counts say, the body holds one object record of five words and one point.
    auto object_head = [](uint16_t objects, uint16_t points, uint16_t groups, uint16_t textures) {
        Qvl2 q;
        q.tag("CON").w32(0).w32(0).w16(objects).w16(points).w16(groups).w16(textures);
        q.w16(0).w16(1).w16(1).w16(1).w16(1).f(0).f(0).f(0);
        return q;
    };
    // The body holds a single description: 5 + 13 = 18 numbers and an empty name.
    auto material_head = [](uint16_t descriptions, uint16_t entries, uint16_t materials) {
        Qvl2 m;
        m.tag("MAT").w16(descriptions).w16(entries).w16(materials);
        for (int i = 0; i < 18; i++)
            m.f(0.5);
        m.w16(0);
        return m;
    };
    // Each case overstates one count. 30000 points are still within the limit for a file, so that
    // case fails for want of data and not for the limit. In the last three the object file is
    // correct, and the message has to name the material file.
    const struct {
        const char* what;
        Qvl2 object, material;
        const char* bad;
    } cases[] = {
        {"objects", object_head(65535, 1, 0, 0), material_file(), "k.con"},
        {"points", object_head(1, 30000, 0, 0), material_file(), "k.con"},
        {"groups", object_head(1, 1, 65535, 0), material_file(), "k.con"},
        {"textures", object_head(1, 1, 0, 65535), material_file(), "k.con"},
        {"descriptions", object_head(1, 1, 0, 0), material_head(65535, 0, 0), "k.con.mat"},
        {"texture entries", object_head(1, 1, 0, 0), material_head(1, 65535, 0), "k.con.mat"},
        {"materials", object_head(1, 1, 0, 0), material_head(1, 0, 65535), "k.con.mat"},
    };
    for (const auto& c : cases) {
        rnd_scn_delete();
        ASSERT_TRUE(c.object.write(dir + "k.con"));
        ASSERT_TRUE(c.material.write(dir + "k.con.mat"));
        EXPECT_EQ(rnd_scn_read((dir + "k.con").c_str()), 0) << c.what;
        EXPECT_EQ(std::string(rnd_main_error), dir + c.bad + " ist nicht korrekt") << c.what;
        // Checked for the object file only, because in the other cases the points have been read
        // correctly before the material file fails.
        if (std::string(c.bad) == "k.con") {
            EXPECT_EQ(rnd_scene.point_count, 0) << c.what;
        }
    }

    Vec3 p = {9, 9, 9};
    // A light with a known position shows whether the failed camera reads leave the lights alone.
    rnd_light_new()->position = p;
    for (const char* tag : {"KA1", "KAM"}) {
        Qvl2 k;
        k.tag(tag);
        for (int i = 0; i < 12; i++)
            k.f(i == 1 ? -4 : 0);
        // Declares 32767 lights, though data for just one follows.
        k.w16(32767);
        // A light takes 11 four-byte values in a KA1 file and 6 in a KAM file.
        for (int i = 0; i < (tag[2] == '1' ? 11 : 6); i++)
            k.f(0.5);
        k.w16(0).w16(0).w16(0);
        ASSERT_TRUE(k.write(dir + "k.kam"));
        EXPECT_EQ(rnd_cam_read_file((dir + "k.kam").c_str()), 0) << tag;
        EXPECT_EQ(std::string(rnd_main_error), dir + "k.kam ist nicht korrekt") << tag;
        ASSERT_EQ(rnd_scene.light_count, 1) << tag;
        EXPECT_FLOAT_EQ(rnd_scene.lights[0]->position.x, 9.0f) << tag;
    }

    // The check itself: whole records only, and no overflow for large counts.
    const uint8_t ten[10] = {};
    // Ten bytes with the position at 2 leave 8: four records of 2 bytes fit exactly, three of 3
    // bytes need 9. In the last check the product 2^62 * 8 = 2^65 would wrap to 0 in 64 bits and
    // seem to fit.
    RndBytes b{ten, sizeof ten, 2, false};
    EXPECT_TRUE(b.holds(4, 2));
    EXPECT_FALSE(b.holds(3, 3));
    EXPECT_TRUE(b.holds(0, 100));
    EXPECT_FALSE(b.holds(uint64_t{1} << 62, 8));
}

// One file brings at most 30000 points, however much room the table has.
TEST_F(RndQvl2, AtMost30000PointsAFile)
{
    ASSERT_EQ(rnd_points_reserve(70000), 1);
    // The refused count comes first, so the accepted one also shows that a refusal does not spoil
    // the next read.
    for (uint16_t points : {30001, 30000}) {
        SCOPED_TRACE(points);
        rnd_scn_delete();
        // Room for 70000 points is asked for again after the scene is deleted, so that a refusal
        // can come only from the limit for one file.
        ASSERT_EQ(rnd_points_reserve(70000), 1);
        Qvl2 q;
        q.tag("CON").w32(0).w32(0).w16(0).w16(points).w16(0).w16(0);
        for (int i = 0; i < points; i++)
            q.f(i).f(1).f(2);
        q.w16(0).w16(0).w16(0).w16(0);
        ASSERT_TRUE(q.write(dir + "k.con"));
        Qvl2 m;
        m.tag("MAT").w16(0).w16(0).w16(0);
        ASSERT_TRUE(m.write(dir + "k.con.mat"));
        int ok = rnd_scn_read((dir + "k.con").c_str());
        if (points > 30000) {
            EXPECT_EQ(ok, 0);
            EXPECT_STREQ(rnd_main_error, "Zuviele Punkte");
            EXPECT_EQ(rnd_scene.point_count, 0);
        } else {
            EXPECT_EQ(ok, 1) << rnd_main_error;
            EXPECT_EQ(rnd_scene.point_count, 30000);
        }
    }
}

TEST_F(RndQvl2, CameraFileReplacesCameraAndLights)
{
    Vec3 p = {9, 9, 9};
    // This light has to be gone after the read, which replaces the lights instead of adding to
    // them.
    rnd_light_new()->position = p;
    Qvl2 k;
    k.tag("KA1");
    k.f(0).f(-10).f(0);       // eye
    k.f(-0.5).f(-8).f(-0.5);  // corner
    k.f(1).f(0).f(0);         // right
    k.f(0).f(0).f(1);         // up
    k.w16(1);
    // Position, colour, flags, axis and cone limit of the one light: 6 numbers, a 32-bit word and
    // 4 numbers, the 11 values of a KA1 light.
    k.f(1).f(2).f(3).f(1).f(0.5).f(0.25).w32(3).f(0).f(1).f(0).f(0.5);
    // The ambient light in 256ths: 256 becomes 1.0 and 128 becomes 0.5.
    k.w16(256).w16(128).w16(0);
    ASSERT_TRUE(k.write(dir + "k.kam"));
    rnd_settings.display_ratio = 2.0f;
    ASSERT_EQ(rnd_cam_read_file((dir + "k.kam").c_str()), 1) << rnd_main_error;
    EXPECT_FLOAT_EQ(rnd_scene.camera.eye.y, -10.0f);
    // The file has no centre; it is the corner plus half of right and half of up, (-0.5 + 0.5, -8,
    // -0.5 + 0.5). The ratio 2 then widens right to 2 about this centre, which moves the corner to
    // x = -1.
    EXPECT_FLOAT_EQ(rnd_scene.camera.centre.y, -8.0f);
    EXPECT_FLOAT_EQ(rnd_scene.camera.centre.x, 0.0f);
    EXPECT_FLOAT_EQ(rnd_scene.camera.right.x, 2.0f);
    EXPECT_FLOAT_EQ(rnd_scene.camera.corner.x, -1.0f);
    EXPECT_EQ(rnd_scene.camera_needed, 0);
    ASSERT_EQ(rnd_scene.light_count, 1);
    EXPECT_FLOAT_EQ(rnd_scene.lights[0]->position.z, 3.0f);
    EXPECT_EQ(rnd_scene.lights[0]->flags, 3);
    // The axis is stored with its sign turned: 1 in the file, -1 in the scene.
    EXPECT_FLOAT_EQ(rnd_scene.lights[0]->spot_axis.y, -1.0f);
    EXPECT_FLOAT_EQ(rnd_scene.lights[0]->cone_limit, 0.5f);
    EXPECT_EQ(rnd_scene.lights[0]->flare_flags, 0);
    EXPECT_FLOAT_EQ(rnd_scene.ambient[0], 1.0f);
    EXPECT_FLOAT_EQ(rnd_scene.ambient[1], 0.5f);

    // No lights: the render adds the default light at the eye.
    Qvl2 plain;
    plain.tag("KAM");
    for (int i = 0; i < 12; i++)
        plain.f(i == 1 ? -4 : 0);
    // No lights, then the three ambient words.
    plain.w16(0).w16(0).w16(0).w16(0);
    ASSERT_TRUE(plain.write(dir + "p.kam"));
    ASSERT_EQ(rnd_cam_read_file((dir + "p.kam").c_str()), 1);
    EXPECT_EQ(rnd_scene.light_count, 0);
    // The argument 0 keeps the camera just read, so the default light goes to its eye at y = -4.
    ASSERT_EQ(rnd_cam_setup(0), 1);
    EXPECT_FLOAT_EQ(rnd_scene.lights[0]->position.y, -4.0f);

    Qvl2 wrong;
    wrong.tag("KAX");
    ASSERT_TRUE(wrong.write(dir + "w.kam"));
    EXPECT_EQ(rnd_cam_read_file((dir + "w.kam").c_str()), 0);
    EXPECT_EQ(std::string(rnd_main_error), dir + "w.kam ist nicht korrekt");
    EXPECT_EQ(rnd_cam_read_file((dir + "none.kam").c_str()), 0);
    EXPECT_EQ(std::string(rnd_main_error), dir + "none.kam nicht zu oeffnen");
    // A short file changes no lights.
    k.b.resize(k.b.size() - 4);
    // The missing 4 bytes are the last two ambient words. The light itself is complete in the
    // file, yet the scene keeps the default light added above, so lights are replaced only when
    // the whole file has been read.
    ASSERT_TRUE(k.write(dir + "k.kam"));
    EXPECT_EQ(rnd_cam_read_file((dir + "k.kam").c_str()), 0);
    EXPECT_EQ(rnd_scene.light_count, 1);
}

}  // namespace
