// Animations packed from quantised true-colour frames, decoded by ffmpeg
// (the FLC and IFF ANIM files) and by our own readers (the own stream). The
// ffmpeg cases skip when it is not installed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/list.h"
#include "pictures/anim.h"
#include "pictures/anim_packer.h"
#include "pictures/quantiser.h"
#include "truecolour_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// W is a multiple of 16, so IFF rows need no padding, and it is even, as the FLC pixel pairs need.
// A decoded frame is then exactly 40 * 64 * 3 = 7680 bytes.
constexpr int H = 40, W = 64, FRAMES = 5;

// Five rendered-looking frames: a gradient that shifts and a square that moves.
std::vector<RgbPicture> true_colour_frames()
{
    std::vector<RgbPicture> frames;
    for (int n = 0; n < FRAMES; n++) {
        RgbPicture p = smooth_picture(H, W);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                const size_t i = size_t(y) * W + x;
                // The sum wraps at 256: a red of 200 becomes 24 in frame 4, where 80 is added. The
                // expected frames are built from the same pixels, so the jump does no harm.
                p.r[i] = uint8_t(p.r[i] + n * 20);
                // The square is 12 pixels wide and moves 9 a frame: columns 8 to 19 in frame 0, 44
                // to 55 in frame 4. More frames or a larger step would push it past W = 64.
                if (x >= 8 + n * 9 && x < 20 + n * 9 && y >= 10 && y < 22)
                    p.r[i] = 250, p.g[i] = 240, p.b[i] = 10;
            }
        frames.push_back(p);
    }
    return frames;
}

struct Quantised {
    Bytes colours;               // count * 3
    std::vector<Bytes> indices;  // one per frame
};

// One palette of at most n colours for all frames, the frames mapped onto it.
Quantised quantise(const std::vector<RgbPicture>& frames, int n)
{
    // The quantiser keeps its state between calls, so the order matters: reset, add the lines of
    // all frames, make the palette, set up the map, and only then map lines. Making the palette
    // before the last frame is added would leave that frame's colours out of it.
    img_quant_reset();
    for (const RgbPicture& p : frames)
        for (int y = 0; y < H; y++)
            img_quant_add_line(W, p.row(p.r, y), p.row(p.g, y), p.row(p.b, y));
    static uint32_t red[256], green[256], blue[256];
    int count = 0;
    char message[100] = {};
    // The second argument is n / 20 but at least 1: 256 colours give 12, 16 colours give 1. A
    // gtest ASSERT cannot stand here because the function returns a value. count may come out
    // below n, so the code below goes by count.
    EXPECT_EQ(img_quant_make_palette(n, n / 20 < 2 ? 1 : n / 20, &count, red, green, blue, message), 1) << message;
    img_quant_setup_map(0, red, green, blue, 0, count - 1, 0);
    Quantised q;
    for (int i = 0; i < count; i++)
        q.colours.insert(q.colours.end(), {uint8_t(red[i]), uint8_t(green[i]), uint8_t(blue[i])});
    // A second pass over the same frames, since no pixel can be mapped before the shared palette
    // is known.
    for (const RgbPicture& p : frames) {
        Bytes idx(size_t(H) * W);
        for (int y = 0; y < H; y++)
            img_quant_map_line(W, p.row(p.r, y), p.row(p.g, y), p.row(p.b, y), idx.data() + size_t(y) * W);
        q.indices.push_back(idx);
    }
    return q;
}

std::string pack(AnimType type, const Quantised& q, const std::string& name)
{
    int status = -1;
    // Frame 0 creates the file and brings size, type and palette; the frames after it hand over
    // only pixels and the frame value 100. The colour count comes from the palette's length, three
    // bytes an entry.
    EXPECT_EQ(anim_packer_append(name.c_str(), H, W, type, int(q.colours.size() / 3), 100, q.colours.data(),
                                 q.indices[0].data(), &status),
              1);
    for (int n = 1; n < FRAMES; n++)
        EXPECT_EQ(anim_packer_add_frame(name.c_str(), q.indices[size_t(n)].data(), 100, &status), 1);
    EXPECT_EQ(anim_packer_finish(name.c_str(), &status), 1);
    return name;
}

// The packed frame as the colours of its palette entries.
Bytes as_rgb(const Quantised& q, const Bytes& indices)
{
    Bytes rgb;
    // The index is widened to int before the multiplication, so entry 255 gives offset 765 without
    // wrapping. Each index must lie below the colour count, or the copy would run past the
    // palette.
    for (uint8_t i : indices)
        rgb.insert(rgb.end(), q.colours.begin() + i * 3, q.colours.begin() + i * 3 + 3);
    return rgb;
}

struct AnimInterop : ::testing::Test {
    void SetUp() override
    {
        list_pool_init();
        img_quant_init();
    }
    ScratchFiles file;
};

}  // namespace

TEST_F(AnimInterop, FfmpegDecodesPackedFlcAndIffAnim)
{
    if (!tool_on_path("ffmpeg"))
        GTEST_SKIP() << "ffmpeg not installed";
    const std::vector<RgbPicture> frames = true_colour_frames();
    // Finishing lengthens the film: an FLC gains one frame and an IFF ANIM two, so five packed
    // frames decode as six and seven.
    const struct {
        AnimType type;
        int colours;
        const char* suffix;
        std::vector<int> decoded;  // the packed frame each decoded frame shows
    } cases[] = {
        {ANIM_TYPE_FLC, 256, "film.flc", {0, 1, 2, 3, 4, 0}},       // the ring frame
        {ANIM_TYPE_ANIM5, 16, "film.anim", {0, 1, 2, 3, 4, 0, 1}},  // the loop frames
    };
    for (const auto& c : cases) {
        const Quantised q = quantise(frames, c.colours);
        ASSERT_LE(q.colours.size(), size_t(c.colours) * 3);
        const std::string name = pack(c.type, q, file(c.suffix));
        const std::string raw = file(std::string(c.suffix) + ".rgb");
        // With passthrough, ffmpeg neither drops nor repeats frames to hold a steady rate, so the
        // output has one picture for each frame in the file. The option -nostdin keeps it from
        // reading the test's own input.
        const std::string cmd = "ffmpeg -nostdin -v error -y -i '" + name +
                                "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 '" + raw + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const Bytes decoded = read_file_bytes(raw);
        const size_t frame_bytes = size_t(H) * W * 3;
        // This has to be an ASSERT because the loop below cuts the data by frame number. The FLC
        // must give 6 * 7680 = 46080 bytes, the IFF ANIM 7 * 7680 = 53760.
        ASSERT_EQ(decoded.size(), frame_bytes * c.decoded.size()) << c.suffix;
        for (size_t k = 0; k < c.decoded.size(); k++) {
            const Bytes got(decoded.begin() + long(k * frame_bytes), decoded.begin() + long((k + 1) * frame_bytes));
            // The match is exact: colours are lost only in quantising, before packing. Comparing
            // inside EXPECT_TRUE keeps a failure from printing thousands of bytes.
            EXPECT_TRUE(got == as_rgb(q, q.indices[size_t(c.decoded[k])])) << c.suffix << " frame " << k;
        }
    }
}

TEST_F(AnimInterop, OwnStreamReadsBackWholeAndStreamed)
{
    const Quantised q = quantise(true_colour_frames(), 256);
    const std::string name = pack(ANIM_TYPE_QVL3, q, file("film.anm"));
    char message[ANIM_MESSAGE_SIZE] = {};
    Animation* a = anim_read_file(name.c_str(), nullptr, message);
    ASSERT_NE(a, nullptr) << message;
    EXPECT_EQ(a->frame_count, FRAMES);
    int h = 0, w = 0, colours = 0, type = 0;
    ASSERT_EQ(anim_stream_open(name.c_str(), &h, &w, &colours, &type, message), 1) << message;
    EXPECT_EQ(colours * 3, int(q.colours.size()));
    // The palette has room for 256 entries of three bytes, though the film may use fewer; only the
    // entries in use are compared below.
    Bytes pixels(size_t(H) * W), palette(768);
    for (int n = 0; n < FRAMES; n++) {
        int error = 0;
        // Seeking rebuilds the frame in a->work_frame, so the pixels have to be compared before
        // the next seek.
        ASSERT_EQ(anim_seek_frame(a, n, &error), 1);
        EXPECT_TRUE(Bytes(a->work_frame->data, a->work_frame->data + H * W) == q.indices[size_t(n)]) << n;
        // The stream reader returns the number of the frame it delivers, so comparing with n also
        // catches a skipped or repeated frame.
        ASSERT_EQ(anim_stream_next(pixels.data(), palette.data(), message), n) << message;
        EXPECT_TRUE(pixels == q.indices[size_t(n)]) << n;
        EXPECT_TRUE(Bytes(palette.begin(), palette.begin() + long(q.colours.size())) == q.colours);
    }
    EXPECT_EQ(anim_stream_next(pixels.data(), palette.data(), message), -1);
    anim_stream_close();
    anim_free(a, 0, message);
}
