// The job file: exact field order, round trip, foreign and truncated files;
// the animator's dither amplitude.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "animation/anim_job.h"
#include "modeler/render/animator.h"
#include "animation/sequence.h"
#include "base/list.h"
#include "base/bfile.h"
#include "objects/scene/scene_file.h"

namespace {

// Opens in binary mode and holds each character in an int, so that a byte of 0xFF is not taken for
// EOF. A file that cannot be opened gives an empty vector, because the loop tests f before it
// reads.
std::vector<uint8_t> bytes_of(const std::string& p)
{
    std::vector<uint8_t> out;
    FILE* f = fopen(p.c_str(), "rb");
    for (int c; f && (c = fgetc(f)) != EOF;)
        out.push_back(static_cast<uint8_t>(c));
    if (f)
        fclose(f);
    return out;
}

// Builds the expected file contents by hand, high byte first, so the writer is checked against
// bytes it had no part in making. The calls return the object itself and can be chained in file
// order.
struct Be {
    std::vector<uint8_t> v;
    // The shifts 24, 16, 8 and 0 bring each byte to the low end, where the cast cuts it off: 25
    // becomes 00 00 00 19 in hex.
    Be& u32(uint32_t x)
    {
        for (int s = 24; s >= 0; s -= 8)
            v.push_back(static_cast<uint8_t>(x >> s));
        return *this;
    }
    // Takes the float's bit pattern through memcpy, not its rounded value: 1.5 is 0x3FC00000 and
    // goes out as 3F C0 00 00.
    Be& f32(float x)
    {
        uint32_t u;
        memcpy(&u, &x, 4);
        return u32(u);
    }
    // A length of two bytes comes first, then the characters without the closing zero. "a.anim"
    // takes 8 bytes, 00 06 and the six letters; an empty string takes just 00 00.
    Be& str(const char* s)
    {
        size_t n = strlen(s);
        v.push_back(static_cast<uint8_t>(n >> 8));
        v.push_back(static_cast<uint8_t>(n));
        v.insert(v.end(), s, s + n);
        return *this;
    }
};

class JobFile : public ::testing::Test {
protected:
    // The process number keeps test programs running at the same time off each other's file. The
    // tests within one process share the name, hence the removal after each.
    std::string path = "/tmp/qvl3_job_" + std::to_string(getpid());
    void TearDown() override
    {
        remove(path.c_str());
        // ajob_create derives its names from this global, so a name left here would reach the jobs
        // of the next test.
        scn_current_name[0] = '\0';
    }
};

// A new job's name is the scene's with the extension "job": a dot in a
// folder's name is no extension, and without a scene there is no name (not
// a bare ".job").
TEST_F(JobFile, NewJobNamedAfterTheScene)
{
    const struct {
        const char* scene;
        const char* job;
    } rows[] = {
        {"szenen/haus.q3", "szenen/haus.job"},
        {"/home/a.b/haus", "/home/a.b/haus.job"},
        {"c:\\v1.2\\haus", "c:\\v1.2\\haus.job"},
        {"haus", "haus.job"},
        {"", ""},
    };
    for (const auto& row : rows) {
        // The scene's name has to be in place before ajob_create, which reads it when the job is
        // made.
        strcpy(scn_current_name, row.scene);
        AnimJob* job = ajob_create();
        ASSERT_NE(job, nullptr);
        EXPECT_STREQ(job->job_name, row.job) << row.scene;
        EXPECT_STREQ(job->scene_name, row.scene);
        ajob_free(job);
    }
}

TEST_F(JobFile, WritesTheFieldsInFileOrderAndReadsThemBack)
{
    strcpy(scn_current_name, "szenen/haus.q3");
    AnimJob* job = ajob_create();
    ASSERT_NE(job, nullptr);
    EXPECT_STREQ(job->job_name, "szenen/haus.job");
    EXPECT_STREQ(job->scene_name, "szenen/haus.q3");
    strcpy(job->anim_name, "a.anim");
    strcpy(job->rgb_pattern, "rgb%03d");
    strcpy(job->cmap_pattern, "cm%03d");
    job->render.shadows = 1;
    job->render.antialias = 2;
    job->render.ray_depth = 5;
    job->render.picture_type = 9;
    strcpy(job->render.save_name, "bild.rgb");
    job->render.flags = 8;
    job->keep_rgb = 1;
    job->keep_cmap = 1;
    job->current_frame = 3;
    // Five different values, 100 to 104, so that two words written in the wrong order show in the
    // comparison of the bytes.
    for (int i = 0; i < 5; i++)
        job->state[i] = 100 + i;
    job->display_ratio = 1.5f;

    FILE* f = file_create(path.c_str());
    // Starts at a value that is not success, so the 0 expected below must come from the writer.
    uint32_t code = 99;
    ASSERT_TRUE(scn_write_job(f, job, &code));
    EXPECT_EQ(code, 0u);
    file_close(f);

    Be want;
    // The tag is four bare bytes with no length before them, unlike the names that follow.
    want.v = {'J', 'O', 'B', '2'};
    want.str("szenen/haus.job").str("szenen/haus.q3");
    // The render parameters: name, save name, shadows, depth, height, width,
    // antialias, picture type, flags.
    want.str("").str("bild.rgb").u32(1).u32(5).u32(128).u32(160).u32(2).u32(9).u32(8);
    // Start time 0, end time 1, then 25 frames and the current frame 3 lead this stretch; the
    // times are floats and the counts are whole words.
    want.f32(0).f32(1).u32(25).u32(3).u32(256).u32(1).u32(1).str("a.anim");
    want.u32(4).u32(1).str("cm%03d").u32(1).str("rgb%03d");
    for (int i = 0; i < 5; i++)
        want.u32(100 + i);
    // The ten settings as a new job has them: index 3 is 24, the last of 25 frames counted from 0,
    // and index 5 is 7, the step bits 1, 2 and 4 together.
    for (uint32_t w : {0u, 0u, 0u, 24u, 1u, 7u, 0u, 0u, 0u, 0u})
        want.u32(w);
    want.f32(1.5f);
    EXPECT_EQ(bytes_of(path), want.v);

    f = file_open_read(path.c_str());
    AnimJob* back = scn_read_job(f, &code);
    file_close(f);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(code, 0u);
    // Compares the whole struct, bytes behind the ends of the strings included. A field that the
    // file does not carry fails here as soon as its value differs from what the reader leaves in
    // it.
    EXPECT_EQ(memcmp(back, job, sizeof(AnimJob)), 0);
    ajob_free(back);
    ajob_free(job);
}

TEST_F(JobFile, ForeignAndTruncatedFilesFail)
{
    AnimJob* job = ajob_create();
    FILE* f = file_create(path.c_str());
    uint32_t code = 0;
    scn_write_job(f, job, &code);
    file_close(f);
    std::vector<uint8_t> whole = bytes_of(path);
    ajob_free(job);

    // Each case keeps the first so many bytes of a good file. An empty file counts as a read
    // error, not as a foreign one.
    struct Case {
        const char* what;
        size_t keep;
        uint32_t code;
    };
    const Case cases[] = {
        {"empty", 0, SCN_ERR_IO},
        {"tag only", 4, SCN_ERR_IO},
        {"in the names", 7, SCN_ERR_IO},
        {"in the render fields", 40, SCN_ERR_IO},
        {"last float missing", whole.size() - 1, SCN_ERR_IO},
    };
    for (const Case& c : cases) {
        f = fopen(path.c_str(), "wb");
        fwrite(whole.data(), 1, c.keep, f);
        fclose(f);
        f = file_open_read(path.c_str());
        // Cleared for each case, or the error of the case before could pass for this one's.
        code = 0;
        EXPECT_EQ(scn_read_job(f, &code), nullptr) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        file_close(f);
    }
    // Turns the tag "JOB2" into "JOB1" and leaves the length whole, so the tag alone is the reason
    // for the refusal and the code differs from that of a short file.
    whole[3] = '1';
    f = fopen(path.c_str(), "wb");
    fwrite(whole.data(), 1, whole.size(), f);
    fclose(f);
    f = file_open_read(path.c_str());
    EXPECT_EQ(scn_read_job(f, &code), nullptr);
    EXPECT_EQ(code, static_cast<uint32_t>(SCN_ERR_NOT_JOB));
    file_close(f);
}

// The job's floats (start time, end time, display ratio) that are not
// finite make the file a damaged one; the largest finite floats are read.
TEST_F(JobFile, FloatsThatAreNotFiniteMakeTheFileDamaged)
{
    // The offsets below count two bytes for each name, which holds only while the names are empty.
    scn_current_name[0] = '\0';
    AnimJob* job = ajob_create();
    FILE* f = file_create(path.c_str());
    uint32_t code = 0;
    ASSERT_TRUE(scn_write_job(f, job, &code));
    file_close(f);
    ajob_free(job);
    const std::vector<uint8_t> whole = bytes_of(path);
    // "JOB2", four empty names and seven words before the two times; the
    // ratio is the file's last word.
    const struct {
        const char* what;
        // The start time lies at 4 + 8 + 28 = 40 and the end time one word on, at 44. A field
        // added to the file before them moves both.
        size_t at;
    } fields[] = {{"start time", 4 + 4 * 2 + 7 * 4}, {"end time", 4 + 4 * 2 + 8 * 4}, {"ratio", whole.size() - 4}};
    const struct {
        uint32_t bits;
        // Three NaN patterns, the two infinities, and the largest finite float with either sign.
        // 0x7F7FFFFF lies just one below the infinity 0x7F800000, so the limit is tested from both
        // sides.
        bool taken;
    } values[] = {{0x7FC00000u, false}, {0xFFC00001u, false}, {0x7F800001u, false}, {0x7F800000u, false},
                  {0xFF800000u, false}, {0x7F7FFFFFu, true},  {0xFF7FFFFFu, true}};
    for (const auto& field : fields)
        for (const auto& v : values) {
            std::vector<uint8_t> bytes = whole;
            // Overwrites the four bytes high byte first, as the file stores them; the rest of the
            // file stays good.
            for (int i = 0; i < 4; i++)
                bytes[field.at + size_t(i)] = static_cast<uint8_t>(v.bits >> (24 - 8 * i));
            f = fopen(path.c_str(), "wb");
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
            f = file_open_read(path.c_str());
            // Neither 0 nor the expected error, so in both outcomes the reader itself must have
            // set the code.
            code = 99;
            AnimJob* back = scn_read_job(f, &code);
            file_close(f);
            EXPECT_EQ(back != nullptr, v.taken) << field.what << " " << std::hex << v.bits;
            EXPECT_EQ(code, v.taken ? 0u : uint32_t(SCN_ERR_IO)) << field.what << " " << std::hex << v.bits;
            if (back) {
                float got = field.at == fields[0].at
                                ? back->start_time
                                : (field.at == fields[1].at ? back->end_time : back->display_ratio);
                // Compared as bits, so that a value changed on its way through the reader cannot
                // pass as nearly equal.
                uint32_t bits = 0;
                memcpy(&bits, &got, 4);
                EXPECT_EQ(bits, v.bits) << field.what;
            }
            ajob_free(back);
        }
}

// A job that passes: rendered, mapped and packed frames of a scene with one
// sequence; each case spoils one thing and the first failing check speaks.
TEST_F(JobFile, ChecksNameTheFirstProblem)
{
    list_pool_init();
    // The checks want at least one sequence. The record goes into the global list and is released
    // by seq_free_all further down.
    SequenceRecord* seq = seq_new_record("kugel", 1);
    ASSERT_NE(seq, nullptr);
    ASSERT_TRUE(list_append(seq_list_ref(), reinterpret_cast<intptr_t>(seq)));
    strcpy(scn_current_name, "szene.q3");
    AnimJob* base = ajob_create();
    strcpy(base->anim_name, "a.flc");
    strcpy(base->cmap_pattern, "cm?");
    base->render.width = 160;
    base->anim_type = 6;
    char err[256];
    // The unspoiled job must pass the strict form first; otherwise a failure below would not prove
    // that the spoiled field caused it.
    ASSERT_EQ(ajob_check(base, err, 1), 1) << err;

    struct Case {
        const char* want;
        void (*spoil)(AnimJob&);
    };
    // Width 80 is a multiple of 16 but not of 32, so it fails for type 1 only by the stricter
    // rule; 100 fails the rule of 16 for type 6. In the case without step bit 1 the pictures must
    // already exist: the star in the pattern becomes the 7 from settings[2], and "nicht-da-7" is
    // looked for.
    const Case cases[] = {
        {"Job-Datei angeben ", [](AnimJob& j) { j.job_name[0] = 0; }},
        {"Szenen-Datei angeben ", [](AnimJob& j) { j.scene_name[0] = 0; }},
        {"Zeilen/Spalten eingeben", [](AnimJob& j) { j.render.height = 0; }},
        {"RGB-Save einstellen", [](AnimJob& j) { j.settings[5] = 1 | 4; }},
        {"RGB-Datei angeben ", [](AnimJob& j) { j.keep_rgb = 1; }},
        {"CMAP-Datei angeben ", [](AnimJob& j) { j.keep_cmap = 1, j.cmap_pattern[0] = 0; }},
        {"Bildspalten muessen bei diesem Anim-typ durch 32 teilbar sein",
         [](AnimJob& j) { j.anim_type = 1, j.render.width = 80; }},
        {"Bildspalten muessen bei diesem Anim-typ durch 16 teilbar sein", [](AnimJob& j) { j.render.width = 100; }},
        {"Anim-Datei angeben ", [](AnimJob& j) { j.anim_name[0] = 0; }},
        {"RGB-Datei nicht-da-7 nicht da",
         [](AnimJob& j) { j.settings[5] = 2 | 4, j.settings[2] = 7, strcpy(j.rgb_pattern, "nicht-da-*"); }},
        {"szene.q3 ist keine Qvl3-Datei !", [](AnimJob& j) { j.settings[5] |= 64; }},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the damage does not add up and the message belongs
        // to one cause.
        AnimJob j = *base;
        c.spoil(j);
        EXPECT_EQ(ajob_check(&j, err, 1), 0) << c.want;
        EXPECT_STREQ(err, c.want);
    }
    // The scene-file test belongs to the strict form only.
    AnimJob lax = *base;
    // The same change as in the last case above, which failed there with 1 as the third argument.
    lax.settings[5] |= 64;
    EXPECT_EQ(ajob_check(&lax, err, 0), 1) << err;

    // With the list emptied, an otherwise good job fails, even in the lax form.
    seq_free_all();
    AnimJob none = *base;
    EXPECT_EQ(ajob_check(&none, err, 0), 0);
    EXPECT_STREQ(err, "Noch keine Sequenzen definiert ");
    ajob_free(base);
}

// A new job takes the first configured resolution.
TEST_F(JobFile, NewJobTakesTheFirstConfiguredResolution)
{
    ajob_first_resolution = [](int* w, int* h) {
        *w = 320, *h = 240;
        return 1;
    };
    AnimJob* j = ajob_create();
    // The hook is global, so it is taken out again before the results are looked at; later jobs
    // then get the built-in size.
    ajob_first_resolution = nullptr;
    EXPECT_EQ(j->render.width, 320);
    EXPECT_EQ(j->render.height, 240);
    EXPECT_EQ(j->frame_count, 25);
    EXPECT_EQ(j->settings[3], 24);
    EXPECT_FLOAT_EQ(j->display_ratio, 0.0f);
    ajob_free(j);
}

}  // namespace

namespace {

// The counts sit on both sides of the limits: 129 gives 10 and 128 gives 20, 65 gives 20 and 64
// gives 30, 33 gives 30 and 32 gives 40. With HAM8 both 16 and 256 colours give 5; with HAM6, 16
// colours give 20 where a plain palette of 32 or 2 gives 40.
TEST(Animator, ColourStepFollowsColourCountAndHamKind)
{
    struct Case {
        int colours, ham, step;
    };
    const Case cases[] = {
        {256, ANIM_HAM8, 5},      {16, ANIM_HAM8, 5},      {256, ANIM_HAM_NONE, 10}, {129, ANIM_HAM_NONE, 10},
        {128, ANIM_HAM_NONE, 20}, {65, ANIM_HAM_NONE, 20}, {16, ANIM_HAM6, 20},      {256, ANIM_HAM6, 10},
        {64, ANIM_HAM_NONE, 30},  {33, ANIM_HAM_NONE, 30}, {32, ANIM_HAM_NONE, 40},  {2, ANIM_HAM_NONE, 40},
    };
    for (const Case& c : cases)
        EXPECT_EQ(animator_colour_step(c.colours, c.ham), c.step) << c.colours << " " << c.ham;
}

}  // namespace
