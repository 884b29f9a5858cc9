// The scene file container: opening codes, headers and patched lengths,
// strings, range lists, INFO and the reader's records.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/bfile.h"
#include "base/list.h"
#include "objects/system/register.h"
#include "objects/scene/scene_file.h"
#include "tests/objects/scene_test_util.h"

using scenetest::Bytes;
using scenetest::read_bytes;
using scenetest::write_bytes;

namespace {

// Checks the container layer byte by byte, in both directions. Files for the reader are put
// together with Bytes and written to one temporary path, while files from the writer are read back
// whole and compared with expected bytes. The last test needs no file: it works on the reader
// state and its records directly. Damaged input must give both a failed result and the right code.
class SceneContainer : public ::testing::Test {
protected:
    std::string path = scenetest::temp_path("container");
    SceneReaderState rs{};
    void SetUp() override { objects_reset(); }
    void TearDown() override
    {
        // Comes before list_pool_free, because the records' material lists are built of list
        // nodes.
        scn_reader_reset(&rs);
        remove(path.c_str());
        list_pool_free();
    }
};

TEST_F(SceneContainer, OpenReadResultCodes)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t code;
    };
    Bytes good, other, shortq, shortlen, notform;
    good.tag("FORM").u32(4).tag("QRVL");
    other.tag("FORM").u32(4).tag("ILBM");
    // The type breaks off after one of its four bytes, and in the next case the length does. Both
    // count as read errors, whereas a complete but different type means the file is no scene.
    shortq.tag("FORM").u32(4).v.push_back('Q');
    shortlen.tag("FORM").v.push_back(0);
    notform.tag("CAT ").u32(4).tag("QRVL");
    const Case cases[] = {
        {"good", good.v, SCN_OK},
        {"other type", other.v, SCN_ERR_NOT_SCENE},
        {"short type", shortq.v, SCN_ERR_IO},
        {"short length", shortlen.v, SCN_ERR_IO},
        {"not FORM", notform.v, SCN_ERR_NOT_SCENE},
        {"two bytes", {'F', 'O'}, SCN_ERR_IO},
        {"two bytes, not FORM", {'X', 'Y'}, SCN_ERR_IO},
        {"empty", {}, SCN_ERR_IO},
    };
    for (const Case& c : cases) {
        write_bytes(path, c.bytes);
        uint32_t code = 99, length = 0;
        FILE* f = scn_open_read(path.c_str(), &code, &length);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(f != nullptr, c.code == SCN_OK) << c.what;
        EXPECT_EQ(scn_is_scene_file(path.c_str()), c.code == SCN_OK ? 1 : 0) << c.what;
        if (f) {
            // The length returned is the one stored after FORM. It counts the four bytes of the
            // type but not the eight before it.
            EXPECT_EQ(length, 4u);
            file_close(f);
        }
    }
    uint32_t code = 0;
    EXPECT_EQ(scn_open_read("/nonexistent/dir/x.q3", &code, nullptr), nullptr);
    EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_OPEN));
    EXPECT_EQ(scn_open_write("/nonexistent/dir/x.q3", &code), nullptr);
    EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_OPEN));
}

// The empty scene: 12-byte header and a 24-byte INFO chunk; an odd-length
// chunk is patched and skipped without a pad byte.
TEST_F(SceneContainer, HeaderInfoAndPatchedLengthsAreExact)
{
    // Starts at 99 so that the check for 0 proves scn_open_write has set the code.
    uint32_t code = 99;
    FILE* f = scn_open_write(path.c_str(), &code);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(code, 0u);
    SceneInfo info{1, 3, 0, 0, 0};
    long info_pos = -1;
    ASSERT_TRUE(scn_write_info(f, &info, &code, &info_pos));
    EXPECT_EQ(info_pos, 12);
    // Offset 4 is where the FORM length stands, right after the tag. It is patched last, when the
    // file has 36 bytes, and becomes 36 - 8 = 28.
    ASSERT_TRUE(scn_patch_length(f, 4));
    file_close(f);
    Bytes want;
    want.tag("FORM").u32(28).tag("QRVL").tag("INFO").u32(16).u16(1).u16(3).u32(0).u32(0).u32(0);
    EXPECT_EQ(read_bytes(path), want.v);

    // An odd chunk ("ROBJ" of a 3-letter name) followed by another chunk.
    f = scn_open_write(path.c_str(), &code);
    ASSERT_NE(f, nullptr);
    long lp = 0;
    ASSERT_TRUE(scn_begin_chunk(f, "ROBJ", &lp));
    ASSERT_TRUE(scn_write_string(f, "abc"));
    // Must run before the next chunk begins, as the length is taken from what has been written so
    // far: 2 bytes of count and 3 letters give 5.
    ASSERT_TRUE(scn_patch_length(f, lp));
    ASSERT_TRUE(scn_write_chunk_head(f, "NEXT", 0));
    ASSERT_TRUE(scn_write_string(f, ""));
    ASSERT_TRUE(scn_patch_length(f, 4));
    file_close(f);
    Bytes odd;
    // The type takes 4 bytes, ROBJ 8 + 5 = 13 and NEXT 8 + 2 = 10. NEXT keeps the length 0 from
    // its head because only the FORM length is patched after its string.
    odd.tag("FORM").u32(4 + 13 + 10).tag("QRVL").tag("ROBJ").u32(5).str("abc").tag("NEXT").u32(0);
    odd.u16(0);
    EXPECT_EQ(read_bytes(path), odd.v);

    uint32_t length = 0;
    f = scn_open_read(path.c_str(), &code, &length);
    ASSERT_NE(f, nullptr);
    char id[4];
    uint32_t n = 0;
    ASSERT_TRUE(scn_read_chunk_head(f, id, &n));
    EXPECT_EQ(n, 5u);
    // Skipping exactly 5 bytes must land on the N of NEXT; a reader that rounded up to an even
    // length would miss the tag.
    ASSERT_TRUE(scn_skip(f, n));
    EXPECT_TRUE(scn_expect_chunk(f, "NEXT"));
    // Filled beforehand, so the empty string passes only if the terminator is really written.
    char text[8] = "xxxxxxx";
    ASSERT_TRUE(scn_read_string(f, text, sizeof text));
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(scn_skip(f, 1)) << "a skip past the end fails";
    file_close(f);
}

TEST_F(SceneContainer, StringsAreCutToTheirDestinationAndShortReadsFail)
{
    Bytes b;
    b.str("Kugelkopf").str("ab");
    b.u16(10).v.push_back('x');  // claims 10 bytes, has 1
    write_bytes(path, b.v);
    FILE* f = file_open_read(path.c_str());
    ASSERT_NE(f, nullptr);
    // Room for four characters and the terminator. The remaining five letters of the name must
    // still be consumed, or the next read would take them for a length.
    char small[5];
    ASSERT_TRUE(scn_read_string(f, small, sizeof small));
    EXPECT_STREQ(small, "Kuge") << "cut to 4 characters";
    char two[8];
    ASSERT_TRUE(scn_read_string(f, two, sizeof two));
    EXPECT_STREQ(two, "ab") << "the cut string was consumed whole";
    char rest[32] = "unchanged";
    EXPECT_FALSE(scn_read_string(f, rest, sizeof rest));
    EXPECT_STREQ(rest, "unchanged");
    file_close(f);
}

TEST_F(SceneContainer, RangeListsDecodeAndRejectDamage)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> words;  // including k
        int ok;
        int32_t members;
        std::vector<int32_t> ranges;  // without the -1
    };
    // Pairs are first and last index, both included, and the bound passed below is 9. So 8 to 20
    // becomes 8 to 9, and 0xFFFFFFFF to 1 becomes 0 to 1, which makes 4 members, sorted in the
    // result.
    const Case cases[] = {
        {"empty", {0}, 1, 0, {}},
        {"two pairs", {4, 0, 2, 5, 5}, 1, 4, {0, 2, 5, 5}},
        {"overlapping pairs merge", {4, 0, 3, 2, 4}, 1, 5, {0, 4}},
        {"indices beyond the bound dropped", {4, 8, 20, 0xFFFFFFFF, 1}, 1, 4, {0, 1, 8, 9}},
        {"odd word count", {3, 0, 1, 2}, 0, 0, {}},
        {"short", {4, 0, 1, 2}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Bytes b;
        for (uint32_t w : c.words)
            b.u32(w);
        write_bytes(path, b.v);
        FILE* f = file_open_read(path.c_str());
        ASSERT_NE(f, nullptr);
        // A pointer that is not null, so the check after a failure proves that the reader cleared
        // it. It must never be followed or freed.
        RangeList* r = reinterpret_cast<RangeList*>(1);
        int32_t members = -1;
        uint32_t code = 0;
        int ok = scn_read_ranges(f, 9, &r, &members, &code);
        file_close(f);
        EXPECT_EQ(ok, c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_IO)) << c.what;
            EXPECT_EQ(r, nullptr);
            continue;
        }
        EXPECT_EQ(members, c.members) << c.what;
        std::vector<int32_t> got;
        // The list ends at -1. The test on r allows an empty list to come back as null.
        for (int i = 0; r && r[i] != -1; i++)
            got.push_back(r[i]);
        EXPECT_EQ(got, c.ranges) << c.what;
        // Written back: k and the pairs.
        FILE* w = file_create(path.c_str());
        ASSERT_TRUE(scn_write_ranges(w, r, &code));
        file_close(w);
        Bytes want;
        // The merged ranges are expected here, not the words read: 0 to 3 with 2 to 4 goes back as
        // k = 2 and the pair 0, 4.
        want.u32(static_cast<uint32_t>(c.ranges.size()));
        for (int32_t x : c.ranges)
            want.u32(static_cast<uint32_t>(x));
        EXPECT_EQ(read_bytes(path), want.v) << c.what;
        // The caller owns the list that scn_read_ranges returns.
        free(r);
    }
}

TEST_F(SceneContainer, InfoReadChecksItsIdentifier)
{
    Bytes good;
    good.tag("INFO").u32(16).u16(1).u16(2).u32(7).u32(0xA).u32(0xB);
    write_bytes(path, good.v);
    FILE* f = file_open_read(path.c_str());
    SceneInfo info{};
    uint32_t code = 0;
    ASSERT_TRUE(scn_read_info(f, &info, &code));
    file_close(f);
    EXPECT_EQ(info.major, 1);
    EXPECT_EQ(info.minor, 2);
    EXPECT_EQ(info.count, 7u);
    EXPECT_EQ(info.point_sum, 0xAu);
    EXPECT_EQ(info.topo_sum, 0xBu);

    Bytes other;
    // Length and layout are those of a valid INFO chunk, so only the identifier can cause
    // SCN_ERR_NO_INFO.
    other.tag("ROBJ").u32(16).u16(1).u16(3).u32(0).u32(0).u32(0);
    write_bytes(path, other.v);
    f = file_open_read(path.c_str());
    EXPECT_FALSE(scn_read_info(f, &info, &code));
    EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_NO_INFO));
    file_close(f);

    Bytes shortinfo;
    // The identifier is right, but the payload ends after the two version numbers, so the result
    // is a read error and not a missing INFO.
    shortinfo.tag("INFO").u32(4).u16(1).u16(3);
    write_bytes(path, shortinfo.v);
    f = file_open_read(path.c_str());
    EXPECT_FALSE(scn_read_info(f, &info, &code));
    EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_IO));
    file_close(f);
}

TEST_F(SceneContainer, IdentifiersAndRecords)
{
    // These only lend three distinct addresses. They are no real objects, so nothing called here
    // may look inside them.
    int a = 0, b = 0, c = 0;
    auto* oa = reinterpret_cast<QVL_OBJEKT*>(&a);
    auto* ob = reinterpret_cast<QVL_OBJEKT*>(&b);
    auto* oc = reinterpret_cast<QVL_OBJEKT*>(&c);
    ListNode* written = nullptr;
    list_append(&written, reinterpret_cast<intptr_t>(oa));
    list_append(&written, reinterpret_cast<intptr_t>(ob));
    // An object's identifier is its position in the list of written objects, counted from 0.
    EXPECT_EQ(scn_object_id(written, oa), 0u);
    EXPECT_EQ(scn_object_id(written, ob), 1u);
    EXPECT_EQ(scn_object_id(written, oc), SCN_NO_ID);
    EXPECT_EQ(scn_object_id(written, nullptr), SCN_NO_ID);
    list_free(written);

    SceneReadRecord* ra = scn_new_read_record(&rs, oa, 0);
    ASSERT_NE(ra, nullptr);
    EXPECT_EQ(ra->father, SCN_NO_ID);
    EXPECT_EQ(ra->words[31], SCN_NO_ID);
    // A sequence has a record without object or identifier. Looking up SCN_NO_ID below must
    // therefore still give null.
    SceneReadRecord* seq = scn_new_read_record(&rs, nullptr, SCN_NO_ID);
    seq->is_sequence = 1;
    scn_new_read_record(&rs, ob, 1);
    EXPECT_EQ(rs.current->object, ob);
    EXPECT_EQ(scn_find_object_by_id(&rs, 0), oa);
    EXPECT_EQ(scn_find_object_by_id(&rs, 1), ob);
    EXPECT_EQ(scn_find_object_by_id(&rs, 2), nullptr);
    EXPECT_EQ(scn_find_object_by_id(&rs, SCN_NO_ID), nullptr);
    scn_record_set_father(&rs, ob, 0);
    EXPECT_TRUE(scn_record_add_material(&rs, ob, 5));
    EXPECT_TRUE(scn_record_add_material(&rs, oc, 5)) << "no record: nothing happens";
    // Searches by the object's address, not by its number.
    SceneReadRecord* rb = scn_find_read_record_by_id(&rs, ob);
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->father, 0u);
    EXPECT_EQ(rb->material_count, 1);
    EXPECT_EQ(static_cast<uint32_t>(list_nth_data(rb->materials, 0)), 5u);
    // Allocated on the heap because it is handed over to the record; the test does not free it
    // itself.
    auto* pb = static_cast<ScenePendingBinding*>(calloc(1, sizeof(ScenePendingBinding)));
    EXPECT_TRUE(scn_record_add_binding(&rs, ob, pb));
    EXPECT_EQ(rb->binding_count, 1);
    // TearDown resets the same state again, so the reset has to cope with records already freed.
    scn_free_read_records(&rs);
    EXPECT_EQ(rs.records, nullptr);
}

}  // namespace
