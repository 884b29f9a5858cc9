// Material remapping of the readers and the extension changer.
#include <gtest/gtest.h>

#include "base/list.h"
#include "base/tree.h"
#include "objects/system/classes.h"
#include "objects/materials/grund_mat.h"
#include "objects/materials/imp_mat.h"
#include "objects/materials/oberfl_mat.h"
#include "objects/system/register.h"
#include "objects/system/services.h"
#include "objects/system/tool_regs.h"

namespace {

// Folds equal materials into one and swaps file extensions, then checks the results. The material
// tests create surfaces through the fixture's helper, note them as duplicates, ask the map which
// material stands in for which, and only then delete the noted ones. The noted pairs are kept
// outside the materials, so the fixture forgets them before it deletes the objects they refer to.
// The extension test needs no object model and runs without the fixture.
class ImpMat : public ::testing::Test {
protected:
    void SetUp() override
    {
        objects_reset();
        obj_class_init();
        mat_class_init();
        surf_class_init();
    }
    void TearDown() override
    {
        imp_mat_forget();
        // The loop takes the head each time and ends only because deleting an object also removes
        // its node from the list.
        while (ObjectWorld)
            obj_delete(reinterpret_cast<QVL_OBJEKT*>(ObjectWorld->data));
        obj_classes_reset();
        tree_pool_free();
        list_pool_free();
    }
    static QVL_OBJEKT* surface(const char* name, float red)
    {
        QVL_OBJEKT* m = obj_create(CLS_OBERFL_MAT);
        obj_set_name(m, name);
        float rgb[3] = {red, 0, 0};
        mat_set_colour(m, rgb);
        return m;
    }
};

TEST_F(ImpMat, DuplicatesMapToTheExistingMaterialAndAreDeleted)
{
    QVL_OBJEKT* old = surface("Alt", 0.5f);
    QVL_OBJEKT* other = surface("Anders", 0.9f);
    QVL_OBJEKT* copy = surface("Neu", 0.5004f);     // within the tolerance
    QVL_OBJEKT* plain = obj_create(CLS_GRUND_MAT);  // same colour, other class
    float rgb[3] = {0.5f, 0, 0};
    mat_set_colour(plain, rgb);
    // The answer is the material to keep. Red 0.5004 against 0.5 counts as equal, 0.9 does not,
    // and the plain material finds no partner because its class differs.
    EXPECT_EQ(imp_mat_note_duplicate(copy), old);
    EXPECT_EQ(imp_mat_note_duplicate(other), nullptr);
    EXPECT_EQ(imp_mat_note_duplicate(plain), nullptr);
    EXPECT_EQ(imp_mat_map(copy), old);
    EXPECT_EQ(imp_mat_map(other), other);
    EXPECT_EQ(imp_mat_map(nullptr), nullptr);
    int before = list_count(MaterialList);
    imp_mat_delete_duplicates();
    EXPECT_EQ(list_count(MaterialList), before - 1);
    EXPECT_EQ(obj_find_exact("Neu"), nullptr);
    EXPECT_EQ(imp_mat_map(old), old);
}

// Three equal materials noted one after the other: the first is paired with
// one that is itself noted next. The map goes through to the one that stays,
// and noting a material again adds no second pair (which would have it
// deleted twice).
TEST_F(ImpMat, ChainedAndRepeatedNotesKeepOneMaterial)
{
    QVL_OBJEKT* x = surface("X", 0.5f);
    surface("Y", 0.5f);
    surface("Z", 0.5f);
    QVL_OBJEKT* first = imp_mat_note_duplicate(x);
    ASSERT_NE(first, nullptr);
    QVL_OBJEKT* last = imp_mat_note_duplicate(first);
    ASSERT_NE(last, nullptr);
    EXPECT_NE(last, x);
    EXPECT_NE(last, first);
    // x was paired with first, which then got a pair of its own; stopping after one step would map
    // x to a material about to be deleted.
    EXPECT_EQ(imp_mat_map(x), last);
    EXPECT_EQ(imp_mat_map(first), last);
    EXPECT_EQ(imp_mat_note_duplicate(x), last);
    EXPECT_EQ(imp_mat_note_duplicate(first), last);
    EXPECT_EQ(imp_mat_note_duplicate(last), nullptr) << "the one that stays has no equal left";
    imp_mat_delete_duplicates();
    ASSERT_EQ(list_count(MaterialList), 1);
    EXPECT_EQ(reinterpret_cast<QVL_OBJEKT*>(MaterialList->data), last);
}

TEST(AppChangeExtension, CutsAtTheLastDot)
{
    struct Case {
        const char *name, *ext, *want;
    };
    // The last dot counts wherever it stands, so "dir.x/datei" is cut inside the directory part;
    // without a dot the extension is appended.
    const Case cases[] = {
        {"a.b.obj", "mat", "a.b.mat"},
        {"datei", "mat", "datei.mat"},
        {"dir.x/datei", "job", "dir.job"},
        {"", "q3", ".q3"},
    };
    for (const Case& c : cases) {
        char out[32];
        ASSERT_TRUE(app_change_extension(c.name, c.ext, out, sizeof out)) << c.name;
        EXPECT_STREQ(out, c.want);
    }
    // "abcdef.mat" needs 11 bytes with its terminator; a result that does not fit leaves an empty
    // string, not a shortened name.
    char small[6];
    EXPECT_FALSE(app_change_extension("abcdef", "mat", small, sizeof small));
    EXPECT_STREQ(small, "");
}

}  // namespace
