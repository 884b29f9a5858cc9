// The animation packer: files built frame by frame, the work file, finishing
// with the loop frames, and packing that goes on in another process.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/bfile.h"
#include "base/list.h"
#include "pictures/anim.h"
#include "pictures/anim_internal.h"
#include "pictures/anim_packer.h"
#include "truecolour_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 48 is a multiple of 16, so one film suits the IFF rows, the pixel pairs of the FLC deltas and
// the groups of four of the own stream.
constexpr int H = 20, W = 48, COLOURS = 16;

Bytes palette16()
{
    // Red rises from 0 to 240 and green falls from 255 to 135, so no two entries are alike and a
    // swapped entry shows up in a comparison.
    Bytes p(COLOURS * 3);
    for (int i = 0; i < COLOURS; i++)
        p[size_t(i) * 3] = uint8_t(i * 16), p[size_t(i) * 3 + 1] = uint8_t(255 - i * 8), p[size_t(i) * 3 + 2] = 99;
    return p;
}

// A bar that moves and a background that changes in a few rows.
Bytes frame_n(int n)
{
    Bytes f(size_t(H) * W);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // The background uses colours 0 to 3 only: x = 17, y = 6 gives (2 + 1) % 4 = 3. The
            // bar's colours start at 8, so the two never mix.
            uint8_t v = uint8_t((x / 8 + y / 5) % 4);
            // The bar is at columns 42 to 46 with colour 15 in frame 7. From frame 8 on it starts
            // at column 48, outside the picture, so its colour never passes the last palette
            // entry.
            if (x >= n * 6 && x < n * 6 + 5)
                v = uint8_t(8 + n);
            // The bottom row turns to colour 15 in odd frames and back in even ones, so each delta
            // has a whole row to change. This also tells frame 9 from frame 8, as neither has a
            // bar.
            if (y == H - 1 && n % 2)
                v = 15;
            f[size_t(y) * W + x] = v;
        }
    return f;
}

uint32_t be32(const Bytes& d, size_t at) { return be16(d, at) << 16 | be16(d, at + 2); }

std::string work_of(const std::string& name)
{
    char work[300];
    anim_packer_work_name(name.c_str(), work, sizeof work);
    return work;
}

// Every frame of a file as the streaming reader gives it.
std::vector<Bytes> stream_frames(const std::string& name, int* type = nullptr)
{
    char message[ANIM_MESSAGE_SIZE] = {};
    // Height and width come from the file and not from the test's constants, so the frames have
    // whatever size the reader reports. If the file does not open, the result is empty and *type
    // is left alone.
    int h = 0, w = 0, c = 0, t = 0;
    std::vector<Bytes> frames;
    if (!anim_stream_open(name.c_str(), &h, &w, &c, &t, message))
        return frames;
    Bytes pixels(size_t(h) * w), palette(768);
    // The loop stops at the first return that is not the next frame number, be it the end or an
    // error. Callers therefore have to check how many frames they got.
    while (anim_stream_next(pixels.data(), palette.data(), message) == int(frames.size()))
        frames.push_back(pixels);
    anim_stream_close();
    if (type)
        *type = t;
    return frames;
}

struct AnimPacker : ::testing::Test {
    void SetUp() override { list_pool_init(); }
    void TearDown() override
    {
        // The results of remove are ignored on purpose: a finished film has no work file, and some
        // names never became files.
        for (const std::string& n : names) {
            std::remove(n.c_str());
            std::remove(work_of(n).c_str());
        }
    }
    // Each name is noted for removal in TearDown, so tests should take their paths from here.
    std::string file(const std::string& suffix)
    {
        names.push_back(scratch_file(suffix));
        return names.back();
    }
    // Frames first..last of the test film; frame 0 starts the file.
    void pack(const std::string& name, AnimType type, int first, int last, int value = 100)
    {
        const Bytes colours = palette16();
        for (int n = first; n <= last; n++) {
            const Bytes f = frame_n(n);
            int status = -1;
            // Only frame 0 uses type and the palette. A call that starts at a later frame depends
            // on the animation and work file left by an earlier call, which is how the restart
            // test goes on in a second process.
            if (n == 0) {
                ASSERT_EQ(
                    anim_packer_append(name.c_str(), H, W, type, COLOURS, value, colours.data(), f.data(), &status), 1);
                // A successful call reports status 1 when it starts a file and 0 when it adds a
                // frame.
                EXPECT_EQ(status, 1);
            } else {
                ASSERT_EQ(anim_packer_add_frame(name.c_str(), f.data(), value, &status), 1) << "frame " << n;
                EXPECT_EQ(status, 0);
            }
        }
    }
    void finish(const std::string& name)
    {
        int status = -1;
        // An ASSERT in a helper leaves only the helper, and the calling test runs on.
        ASSERT_EQ(anim_packer_finish(name.c_str(), &status), 1);
        EXPECT_EQ(status, 0);
        EXPECT_FALSE(file_exists(work_of(name).c_str()));
    }
    std::vector<std::string> names;
};

}  // namespace

TEST_F(AnimPacker, WorkFileNameCutsTheFileNameAtItsLastDot)
{
    // Either slash ends the folder part, and a dot in a folder name does not count: "/a.b/film"
    // has no dot in its file name, so .tmp is appended. Of several dots only the last one cuts, as
    // in film.x.anim.
    const struct {
        const char* name;
        const char* work;
    } cases[] = {
        {"c:\\anim\\film.flc", "c:\\anim\\film.tmp"},
        {"./anim/film.flc", "./anim/film.tmp"},
        {"/a.b/film", "/a.b/film.tmp"},
        {"c:\\a.b\\film", "c:\\a.b\\film.tmp"},
        {"film.x.anim", "film.x.tmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(work_of(c.name), c.work) << c.name;

    // Through the path mapping: the work file lies in the animation's folder.
    const std::string drive = file("drive");
    std::filesystem::create_directories(drive + "/anim");
    // The variable holds for the whole process, so it is unset at the end, after finish() has used
    // the mapped path for the last time.
    setenv("QVL3_DRIVE_C", drive.c_str(), 1);
    const std::string name = "c:\\anim\\film.flc";
    pack(name, ANIM_TYPE_FLC, 0, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(drive + "/anim/film.tmp"));
    EXPECT_TRUE(std::filesystem::is_regular_file(drive + "/anim/film.flc"));
    finish(name);
    unsetenv("QVL3_DRIVE_C");
    // The cleanup in TearDown removes single files or empty folders only, so the folder tree has
    // to go here.
    std::filesystem::remove_all(drive);
}

TEST_F(AnimPacker, OwnStreamCountsAndTheWorkFile)
{
    const std::string name = file("film.anm");
    pack(name, ANIM_TYPE_QVL3, 0, 2);
    const Bytes anim = read_file_bytes(name);
    EXPECT_EQ(be16(anim, 12), 4u);  // colour map, full frame, two deltas
    EXPECT_EQ(be16(anim, 14), 3u);

    const Bytes work = read_file_bytes(work_of(name));
    // The animation's name is stored with its length L in front, so the fields behind it move with
    // L: they start at 11 + L, and the palette starts at 31 + L.
    const size_t L = be16(work, 9);
    ASSERT_EQ(std::string(work.begin(), work.begin() + 9), "ANIM_INFO");
    EXPECT_EQ(std::string(work.begin() + 11, work.begin() + 11 + long(L)), name);
    // This is the number of the last frame packed, not the count: three frames give 2.
    EXPECT_EQ(be32(work, 11 + L), 2u);
    EXPECT_EQ(be32(work, 15 + L), uint32_t(H));
    EXPECT_EQ(be32(work, 19 + L), uint32_t(W));
    EXPECT_EQ(be32(work, 23 + L), 1u);
    EXPECT_EQ(be32(work, 27 + L), uint32_t(COLOURS));
    // The length of the animation file follows the palette's 48 bytes. It marks where the whole
    // frames end, so bytes beyond it can be recognised as left over.
    EXPECT_EQ(be32(work, 31 + L + 3 * COLOURS), anim.size());
    // The work file ends with the last frame as plain pixels, 48 * 20 = 960 bytes.
    EXPECT_EQ(Bytes(work.end() - H * W, work.end()), frame_n(2));

    uint8_t colours[768] = {};
    int count = 0, status = -1;
    // This has to come before finish(), which removes the work file the information is read from.
    ASSERT_EQ(anim_packer_read_info(name.c_str(), colours, &count, &status), 1);
    EXPECT_EQ(count, COLOURS);
    EXPECT_EQ(Bytes(colours, colours + 3 * COLOURS), palette16());

    // Finishing an own stream adds nothing; the frames read back as packed,
    // streamed and whole.
    finish(name);
    EXPECT_EQ(read_file_bytes(name), anim);
    const std::vector<Bytes> frames = stream_frames(name);
    ASSERT_EQ(frames.size(), 3u);
    char message[ANIM_MESSAGE_SIZE] = {};
    Animation* a = anim_read_file(name.c_str(), nullptr, message);
    ASSERT_NE(a, nullptr) << message;
    for (int n = 0; n < 3; n++) {
        EXPECT_EQ(frames[size_t(n)], frame_n(n)) << n;
        int error = 0;
        ASSERT_EQ(anim_seek_frame(a, n, &error), 1);
        EXPECT_EQ(Bytes(a->work_frame->data, a->work_frame->data + H * W), frame_n(n)) << n;
    }
    anim_free(a, 0, message);
}

TEST_F(AnimPacker, FinishedFlcHasTheRingFrame)
{
    const std::string name = file("film.flc");
    pack(name, ANIM_TYPE_FLC, 0, 9);
    const Bytes before = read_file_bytes(name);
    // The header already counts all ten frames before the film is finished.
    EXPECT_EQ(le16(before, 6), 10u);
    // The sum is 128 + 960 + 800 = 1888, so the first frame takes 1760 bytes after the 128-byte
    // header.
    EXPECT_EQ(le32(before, 84), 128u + H * W + 800);  // the second frame follows the first
    finish(name);
    const Bytes anim = read_file_bytes(name);
    // The length in the header has to take in the ring frame too, while the frame count below
    // stays at ten.
    EXPECT_EQ(le32(anim, 0), anim.size());
    EXPECT_EQ(le16(anim, 6), 10u);
    EXPECT_EQ(le16(anim, 14), 3u);
    // The header counts ten frames; the ring frame follows them. Read all
    // eleven through the frame reader.
    FILE* f = file_open_read(name.c_str());
    ASSERT_NE(f, nullptr);
    FlcHeader h;
    char message[ANIM_MESSAGE_SIZE] = {};
    ASSERT_EQ(anim_flc_read_header(f, &h, message), 1);
    // One buffer serves all the reads because a delta changes only part of the picture before it.
    // Clearing it or skipping a frame in between would spoil every later comparison.
    AnimFrameBuffer* work = anim_buffer_new(ANIM_BUFFER_CHUNKY, H, W, 0);
    uint8_t palette[768] = {};
    for (int n = 0; n <= 10; n++) {
        ASSERT_EQ(anim_flc_read_frame(nullptr, f, palette, W, H, work, message), 1) << n << message;
        // For n = 10 the remainder is 0: the ring frame leads from frame 9 back to frame 0.
        EXPECT_EQ(Bytes(work->data, work->data + H * W), frame_n(n % 10)) << n;
    }
    // The ring frame must be the last thing in the file, with no bytes after it.
    EXPECT_EQ(file_tell(f), long(anim.size()));
    anim_buffer_free(work);
    file_close(f);
}

TEST_F(AnimPacker, FinishedIffAnimEndsWithItsFirstTwoFrames)
{
    const std::string name = file("film.iff");
    pack(name, ANIM_TYPE_ANIM5, 0, 9);
    finish(name);
    const std::vector<Bytes> frames = stream_frames(name);
    ASSERT_EQ(frames.size(), 12u);
    for (int n = 0; n < 12; n++)
        EXPECT_EQ(frames[size_t(n)], frame_n(n < 10 ? n : n - 10)) << n;
    const Bytes anim = read_file_bytes(name);
    // The length of an IFF chunk leaves out its own tag and length field, 8 bytes together.
    EXPECT_EQ(be32(anim, 4), anim.size() - 8);
    // The ANHD of the second frame: frame value 100 gives reltime 5.
    const std::string text(anim.begin(), anim.end());
    const size_t anhd = text.find("ANHD");
    ASSERT_NE(anhd, std::string::npos);
    // The chunk's data starts 8 bytes after its tag, behind the length field. The operation is its
    // first byte and reltime lies 14 bytes in.
    EXPECT_EQ(anim[anhd + 8], 5);  // operation
    EXPECT_EQ(be32(anim, anhd + 8 + 14), 5u);
}

TEST_F(AnimPacker, OneFrameIffAnimLoopsOnFrameZero)
{
    const std::string name = file("one.iff");
    pack(name, ANIM_TYPE_ANIM5, 0, 0);
    finish(name);
    const std::vector<Bytes> frames = stream_frames(name);
    // One packed frame and two loop frames make three. There is no second frame to repeat, so both
    // loop frames show frame 0.
    ASSERT_EQ(frames.size(), 3u);
    for (const Bytes& f : frames)
        EXPECT_EQ(f, frame_n(0));
}

TEST_F(AnimPacker, RefusalsAndDamagedWorkFiles)
{
    const Bytes colours = palette16();
    // 50 pixels a row is more than the widest case below, so one buffer serves them all.
    const Bytes pixels(size_t(H) * 50);
    const std::string name = file("bad.anm");
    // Types 7 and 0 are refused with the same status that a missing work file gives further down,
    // while a width that does not suit the format is reported as a first-frame error.
    const struct {
        int width;
        AnimType type;
        int status;
    } refused[] = {
        {48, 7, ANIM_PACK_NO_WORK},
        {48, 0, ANIM_PACK_NO_WORK},
        {47, ANIM_TYPE_FLC, ANIM_PACK_FIRST_FRAME},   // DELTA_FLC works on pixel pairs
        {46, ANIM_TYPE_QVL3, ANIM_PACK_FIRST_FRAME},  // long-word deltas on groups of four
        {46, ANIM_TYPE_QVL3_5, ANIM_PACK_FIRST_FRAME},
    };
    for (const auto& c : refused) {
        int status = -1;
        EXPECT_EQ(
            anim_packer_append(name.c_str(), H, c.width, c.type, COLOURS, 0, colours.data(), pixels.data(), &status),
            0);
        EXPECT_EQ(status, c.status) << c.width << " " << c.type;
        EXPECT_FALSE(file_exists(work_of(name).c_str()));
    }
    int status = -1, count = 0;
    uint8_t table[768];
    // All the calls above were refused, so this name still has no work file and each of the three
    // functions must say so.
    EXPECT_EQ(anim_packer_add_frame(name.c_str(), pixels.data(), 0, &status), 0);
    EXPECT_EQ(status, ANIM_PACK_NO_WORK);
    EXPECT_EQ(anim_packer_finish(name.c_str(), &status), 0);
    EXPECT_EQ(status, ANIM_PACK_NO_WORK);
    EXPECT_EQ(anim_packer_read_info(name.c_str(), table, &count, &status), 0);
    EXPECT_EQ(status, ANIM_PACK_NO_WORK);

    // A work file cut short or with another header is not read; an animation
    // file named like its work file is refused before anything is written.
    pack(name, ANIM_TYPE_QVL3, 0, 0);
    // The good work file is kept in memory, and the damaged ones are made from it. Without its
    // last byte it has lost a pixel of the stored frame but no header field; cut to 20 bytes it
    // ends inside the header.
    const Bytes work = read_file_bytes(work_of(name));
    const struct {
        Bytes bytes;
        bool header_whole;
    } damaged[] = {
        {Bytes(work.begin(), work.end() - 1), true},
        {Bytes(work.begin(), work.begin() + 20), false},
        {Bytes{'A', 'N', 'I', 'M', '_', 'I', 'N', 'F', 'X', 0, 0}, false},
    };
    for (const auto& d : damaged) {
        // The file is written anew in each round because a finish that succeeds removes it. For
        // the same reason finish comes last in the round.
        write_file_bytes(work_of(name), d.bytes);
        // Adding a frame needs the stored pixels as well as the header, so it fails in all three
        // cases, even where the header can still be read.
        EXPECT_EQ(anim_packer_add_frame(name.c_str(), frame_n(1).data(), 0, &status), 0);
        EXPECT_EQ(status, ANIM_PACK_BAD_WORK);
        EXPECT_EQ(anim_packer_read_info(name.c_str(), table, &count, &status), int(d.header_whole));
        EXPECT_EQ(status, d.header_whole ? ANIM_PACK_OK : ANIM_PACK_BAD_WORK);
        // An own stream needs only the header to be finished.
        EXPECT_EQ(anim_packer_finish(name.c_str(), &status), int(d.header_whole));
    }
    // Swapping the suffix for .tmp gives the same name again, so the work file would overwrite the
    // animation.
    const std::string clash = file("clash.tmp");
    EXPECT_EQ(
        anim_packer_append(clash.c_str(), H, W, ANIM_TYPE_QVL3, COLOURS, 0, colours.data(), frame_n(0).data(), &status),
        0);
    EXPECT_EQ(status, ANIM_PACK_WORK_FILE);
    EXPECT_FALSE(file_exists(clash.c_str()));
}

// Frames 0-2 in one process, then 3-4 and the finish in another, give the
// same file as one run through; junk left at the end of the animation file
// between the two (a half-written frame) is cut away.
TEST_F(AnimPacker, RestartedPackerWritesTheSameBytes)
{
    for (AnimType type : {ANIM_TYPE_QVL3, ANIM_TYPE_ANIM5, ANIM_TYPE_FLC}) {
        const std::string whole = file("whole" + std::to_string(type) + ".anim");
        pack(whole, type, 0, 4);
        finish(whole);
        const Bytes expected = read_file_bytes(whole);
        ASSERT_FALSE(expected.empty());

        for (bool junk : {false, true}) {
            const std::string split = file("split" + std::to_string(type) + (junk ? "j" : "") + ".anim");
            for (int part = 0; part < 2; part++) {
                // Each part runs in a child with its own copy of memory, so what the first part
                // keeps in memory is gone when the second starts. Only the animation and work file
                // carry the film across.
                const pid_t child = fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    list_pool_init();
                    if (part == 0)
                        pack(split, type, 0, 2);
                    else {
                        pack(split, type, 3, 4);
                        finish(split);
                    }
                    // _exit skips TearDown, which would delete the files the next part needs, and
                    // does not flush output buffers copied from the parent. The parent cannot see
                    // the child's gtest failures, so they travel in the exit code.
                    _exit(::testing::Test::HasFailure() ? 1 : 0);
                }
                int wstatus = 0;
                // The wait keeps the parts in order: the second must find the files of the first
                // complete.
                ASSERT_EQ(waitpid(child, &wstatus, 0), child);
                ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << "type " << type << " part " << part;
                // The junk goes in between the two parts, after the work file has recorded the
                // shorter length.
                if (part == 0 && junk) {
                    Bytes bytes = read_file_bytes(split);
                    bytes.insert(bytes.end(), {0x00, 0x01, 0xFF, 0x12, 0x34, 0x56, 0x78});
                    write_file_bytes(split, bytes);
                }
            }
            EXPECT_EQ(read_file_bytes(split), expected) << "type " << type << (junk ? " with junk" : "");
        }
    }
}

// IFF rows hold whole 16-pixel words: the loop frames of a narrower-than-
// padded film are read back at the padded width and packed again whole.
TEST_F(AnimPacker, IffLoopFramesOfAWidthNotAMultipleOfSixteen)
{
    constexpr int w = 40;
    const std::string name = file("narrow.iff");
    const Bytes colours = palette16();
    std::vector<Bytes> frames;
    for (int n = 0; n < 2; n++) {
        Bytes f(size_t(H) * w);
        // The colour changes every three pixels, and the second frame is shifted by five colours:
        // pixel 0 is 0 in the first and 5 in the second. The frames thus differ at every pixel.
        for (size_t i = 0; i < f.size(); i++)
            f[i] = uint8_t((i / 3 + size_t(n) * 5) % COLOURS);
        frames.push_back(f);
    }
    int status = -1;
    ASSERT_EQ(
        anim_packer_append(name.c_str(), H, w, ANIM_TYPE_ANIM5, COLOURS, 0, colours.data(), frames[0].data(), &status),
        1);
    ASSERT_EQ(anim_packer_add_frame(name.c_str(), frames[1].data(), 0, &status), 1);
    finish(name);
    const std::vector<Bytes> read = stream_frames(name);
    // Two packed frames and two loop frames make four, so frames 2 and 3 must repeat 0 and 1.
    ASSERT_EQ(read.size(), 4u);
    for (size_t k = 0; k < read.size(); k++) {
        ASSERT_EQ(read[k].size(), size_t(H) * 32);  // the padded width
        for (int y = 0; y < H; y++)
            EXPECT_TRUE(
                std::equal(read[k].begin() + y * 32, read[k].begin() + y * 32 + 32, frames[k % 2].begin() + y * w))
                << "frame " << k << " row " << y;
    }
}
