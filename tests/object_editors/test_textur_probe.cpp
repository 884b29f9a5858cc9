// The texture material's picture probe as the editors library installs it:
// the picture front end's own readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "object_editors/editors.h"
#include "pictures/cmap_pictures.h"
#include "pictures/picture.h"
#include "tests/objects/textur_fixture.h"

namespace {

// Checks that obj_editors_register connects the texture material's picture probe to the real
// picture readers. The test writes a palette picture and a true-colour picture into two folders,
// then finds them by bare name through txm_check_picture, which searches the path list and fills
// in full name, size and kind. The same files then go through txm_set_file, whose status reports
// the outcome.
class TexturTest : public TexturFixture {
protected:
    void SetUp() override
    {
        TexturFixture::SetUp();
        obj_editors_register();
    }
};

TEST_F(TexturTest, PicturesAreProbedThroughThePictureFrontEnd)
{
    // A 4 x 3 IFF picture with 16 colours and a 5 x 2 true-colour RGB picture.
    ASSERT_EQ(img_cmap_open_write((dir_b + "karo.iff").c_str(), 3, 4, 16, CMAP_TYPE_IFF), 1);
    uint32_t pal[16] = {};
    ASSERT_EQ(img_cmap_write_palette(pal, pal, pal), 1);
    const uint8_t index[4] = {0, 1, 2, 3};
    for (int y = 0; y < 3; y++)
        ASSERT_EQ(img_cmap_write_line(index), 1);
    ASSERT_EQ(img_cmap_close_write(), 1);
    // Both writers take the height before the width, while the check below hands back the width
    // first: 2, 5 here is read as w = 5, h = 2.
    ASSERT_EQ(img_open_write((dir_a + "himmel.rgb").c_str(), 2, 5, IMG_TYPE_RGB, 0), 1);
    const uint8_t row[5] = {10, 20, 30, 40, 50};
    for (int y = 0; y < 2; y++)
        ASSERT_EQ(img_write_line(row, row, row), 1);
    ASSERT_EQ(img_close_write(), 1);
    touch(dir_a, "notiz.txt");

    char full[TXM_FULL_NAME], msg[TXM_MSG_SIZE];
    int w = 0, h = 0, kind = -1, extra = 0;
    ASSERT_EQ(txm_check_picture("karo.iff", paths, full, &w, &h, &kind, &extra, msg), 1) << msg;
    EXPECT_EQ(std::string(full), dir_b + "karo.iff");
    // The kind decides what extra means: for 0 it is the number of colours, for 1 the picture
    // type.
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(extra, 16);
    ASSERT_EQ(txm_check_picture("himmel.rgb", paths, full, &w, &h, &kind, &extra, msg), 1) << msg;
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(extra, IMG_TYPE_RGB);
    EXPECT_EQ(txm_check_picture("notiz.txt", paths, full, &w, &h, &kind, &extra, msg), 0);
    EXPECT_STREQ(msg, img_error_text());
    EXPECT_STRNE(msg, "");
    // Both pictures are closed again: a third probe opens anew.
    EXPECT_EQ(txm_check_picture("karo.iff", paths, full, &w, &h, &kind, &extra, msg), 1) << msg;
    int status = 0;
    txm_set_file(tm, 0, "himmel.rgb", &status);
    EXPECT_EQ(status, 0);
    txm_set_file(tm, 0, "notiz.txt", &status);
    EXPECT_EQ(status, 1);
}

}  // namespace
