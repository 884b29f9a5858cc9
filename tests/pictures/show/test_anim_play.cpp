// Animations shown in a window and the playback loops.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/list.h"
#include "pictures/anim.h"
#include "pictures/show/anim_play.h"
#include "platform/clock.h"
#include "tests/tovak/tovak_fixture.h"
#include "tovak/tdraw.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Plays small generated animations in a window and compares the pixels shown with the frames put
// in; the two playback loops are run on the platform's test clock instead. Playing follows a fixed
// order: build or load an animation, attach it to an open window with anim_play, show frames by
// number, then detach or free it. The last test also writes files and takes the colours ffmpeg
// decodes as its reference.
constexpr int H = 12, W = 40;

Bytes frame_n(int n, int colours)
{
    // Diagonal bands four pixels wide, moved by three pixels each frame so that neighbouring
    // frames differ. For n = 2 the pixel at x 10, y 3 is (10 + 3 + 6) / 4 = 4.
    Bytes f(size_t(H) * W);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            f[size_t(y) * W + x] = uint8_t((x + y + n * 3) / 4 % colours);
    return f;
}

class AnimPlay : public TovakTest {
protected:
    void SetUp() override
    {
        TovakTest::SetUp();
        list_pool_init();
        win = open_window(50, 50, 200, 120);
        ASSERT_TRUE(win);
    }
    void TearDown() override
    {
        // Animations go before the base fixture's teardown, because freeing one that is still
        // attached closes its output in the window.
        for (Animation* a : anims)
            anim_free(a, 0, nullptr);
        TovakTest::TearDown();
    }
    // An animation of three frames whose colour map puts colour i at the
    // free entry first_free + i.
    Animation* make(AnimType type, int colours)
    {
        Animation* a = anim_new(H, W, type, 256);
        // TearDown frees whatever is in this vector, so a test that frees an animation itself must
        // take it out first.
        anims.push_back(a);
        Bytes map(256 * 3);
        // Red equals the entry's own number and green its complement, so a palette entry read back
        // from the window shows which map entry it came from.
        for (int i = 0; i < 256; i++)
            map[size_t(i) * 3] = uint8_t(i), map[size_t(i) * 3 + 1] = uint8_t(255 - i), map[size_t(i) * 3 + 2] = 9;
        anim_add_colour_map(a, 256, map.data());
        for (int n = 0; n < 3; n++) {
            Bytes f = frame_n(n, colours);
            // Pixels move up to the first free palette entry; first_free plus the colour count
            // must stay within 256.
            for (uint8_t& p : f)
                p = uint8_t(p + screen->first_free);
            anim_add_frame(a, f.data(), n * 10, nullptr);
        }
        return a;
    }
    Bytes area(int x, int y, int w, int h)
    {
        Bytes b(size_t(w) * h);
        // The far corner is inclusive, hence the - 1.
        tdraw_get_bytes(win, x, y, x + w - 1, y + h - 1, b.data());
        return b;
    }
    TwinWindow* win = nullptr;
    std::vector<Animation*> anims;
};

}  // namespace

TEST_F(AnimPlay, ExpansionTableSetsOneColourPerBitLeftmostFirst)
{
    anim_build_expansion_table(7, 3);
    // The lowest bit belongs to the leftmost pixel. 0xA5 has bits 0, 2, 5 and 7 set, so exactly
    // those pixels get colour 7 and the rest get 3.
    const struct {
        int byte;
        uint8_t pixels[8];
    } cases[] = {
        {0x01, {7, 3, 3, 3, 3, 3, 3, 3}},
        {0x80, {3, 3, 3, 3, 3, 3, 3, 7}},
        {0x00, {3, 3, 3, 3, 3, 3, 3, 3}},
        {0xA5, {7, 3, 7, 3, 3, 7, 3, 7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::memcmp(anim_expansion_table[c.byte], c.pixels, 8), 0) << c.byte;
}

TEST_F(AnimPlay, ShowsChunkyFramesWithTheirColourMap)
{
    for (AnimType type : {ANIM_TYPE_QVL3, ANIM_TYPE_FLC, ANIM_TYPE_ANIM5}) {
        Animation* a = make(type, 8);
        ASSERT_EQ(anim_play(a, win, 20, 30, 0, 0), 1);
        int r = 0, g = 0, b = 0;
        twin_get_palette_entry(win, screen->first_free + 2, &r, &g, &b);
        EXPECT_EQ(r, screen->first_free + 2);
        EXPECT_EQ(g, 255 - (screen->first_free + 2));
        // The frames are asked for out of order, so a frame must come out right whichever one was
        // shown before it.
        for (int n : {2, 0, 1}) {
            int32_t value = -1;
            int error = -1;
            ASSERT_EQ(anim_show_next_frame(a, n, &value, &error), 1);
            EXPECT_EQ(value, n * 10);
            Bytes expect = frame_n(n, 8);
            for (uint8_t& p : expect)
                p = uint8_t(p + screen->first_free);
            // IFF frames hold whole 16-pixel words: the last 8 columns are
            // colour 0 of the map, shown in the nearest colour the window has.
            Bytes shown = area(20, 30, W, H);
            // Of 40 columns only two words of 16, that is 32, are stored. The rest is overwritten
            // with the expected pixels, so the comparison covers just the stored part.
            if (type == ANIM_TYPE_ANIM5)
                for (int y = 0; y < H; y++)
                    for (int x = 32; x < W; x++)
                        shown[size_t(y) * W + x] = expect[size_t(y) * W + x];
            EXPECT_EQ(shown, expect) << "type " << type << " frame " << n;
        }
        // The animation is detached before the next type plays in the same window.
        EXPECT_EQ(anim_stop_display(a), 1);
    }
}

TEST_F(AnimPlay, WireFramesDrawBlackOnTheBackgroundGrey)
{
    Animation* a = anim_new_wire(H, W, 0);
    anims.push_back(a);
    for (int n = 0; n < 2; n++) {
        Bytes f(size_t(H) * W, 0);
        for (int x = 0; x < W; x++)
            f[size_t(n + 3) * W + x] = 1;  // one line, a row lower each frame
        // A single dot in the top row of both frames; it shows that rows other than the moving
        // line are drawn too.
        f[5] = 1;
        ASSERT_EQ(anim_add_frame(a, f.data(), 0, nullptr), 1);
    }
    ASSERT_EQ(anim_play_wire(a, win, 10, 40), 1);
    int error = 0;
    ASSERT_EQ(anim_show_next_frame(a, 1, nullptr, &error), 1);
    const int black = tdraw_black_color(win), grey = tdraw_background_color(win);
    const Bytes shown = area(10, 40, 32, H);  // the padded width
    // Frame 1 has its line in row 1 + 3 = 4. A line left over from frame 0 would show in row 3,
    // where grey is expected.
    for (int y = 0; y < H; y++)
        for (int x = 0; x < 32; x++)
            EXPECT_EQ(shown[size_t(y) * 32 + x], (y == 4 || (y == 0 && x == 5)) ? black : grey) << x << "," << y;
}

TEST_F(AnimPlay, ErrorsAndDetaching)
{
    Animation* a = make(ANIM_TYPE_QVL3, 4);
    int error = 0;
    EXPECT_EQ(anim_show_next_frame(a, 1, nullptr, &error), 0);
    EXPECT_EQ(error, 1);  // not attached
    // A zeroed animation gives error 3, distinct from 1 for a sound animation that is not
    // attached.
    Animation fake{};
    EXPECT_EQ(anim_show_next_frame(&fake, 0, nullptr, &error), 0);
    EXPECT_EQ(error, 3);
    EXPECT_EQ(anim_stop_display(a), 0);

    // This window is created but never opened, and anim_play refuses it. The test disposes of it
    // itself.
    TwinWindow* closed = twin_new_window(screen, 0, 0, 100, 100, "zu", nullptr, nullptr, TWIN_MOVABLE);
    EXPECT_EQ(anim_play(a, closed, 0, 0, 1, 2), 0);
    twin_dispose_window(closed);

    ASSERT_EQ(anim_play(a, win, 0, 20, 1, 2), 1);
    // With three frames the valid numbers are 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(anim_show_next_frame(a, 3, nullptr, &error), 0);
    EXPECT_EQ(error, 2);
    EXPECT_EQ(anim_stop_display(a), 1);
    EXPECT_EQ(anim_stop_display(a), 0);
    EXPECT_EQ(anim_show_next_frame(a, 0, nullptr, &error), 0);
    EXPECT_EQ(error, 1);

    // Freeing an attached animation closes its output with it.
    Animation* b = make(ANIM_TYPE_ANIM5, 4);
    ASSERT_EQ(anim_play(b, win, 0, 20, 1, 2), 1);
    // b is the last entry of anims; it is dropped here so that TearDown does not free it a second
    // time.
    anims.pop_back();
    EXPECT_EQ(anim_free(b, 0, nullptr), 1);
}

namespace {

std::vector<double> times;
uint64_t frame_ms = 0;
size_t frames_wanted = 0;

void timed_frame(double t)
{
    // Moving the test clock forward makes the frame appear to take frame_ms, and the loop derives
    // its step from that.
    times.push_back(t);
    plat_clock_advance(frame_ms);
}
int enough() { return times.size() >= frames_wanted; }

std::vector<uint64_t> shown_at;
std::vector<int> counters;
void preview_frame(int* counter)
{
    shown_at.push_back(plat_clock_ms());
    // The callback raises the counter through the pointer. The expected values 0 to 3 show that
    // the loop hands over the same counter each time and adds nothing of its own.
    counters.push_back((*counter)++);
}
double preview_wait()
{
    // One wait lasts 10 ms on the test clock, and the value returned is the frame time in seconds.
    plat_clock_advance(10);
    return 0.05;
}
int enough_previews() { return shown_at.size() >= 4; }

}  // namespace

TEST_F(AnimPlay, TimedLoopStepsByTheFirstFrameAtLeastFortyMilliseconds)
{
    const struct {
        uint64_t ms;
        double step;
    } cases[] = {{10, 0.04}, {100, 0.1}};
    for (const auto& c : cases) {
        times.clear();
        frame_ms = c.ms;
        frames_wanted = 8;
        EXPECT_EQ(anim_play_timed(1.0, 1.3, nullptr, timed_frame, enough), 1);
        ASSERT_EQ(times.size(), 8u);
        EXPECT_DOUBLE_EQ(times[0], 1.0);
        // The start time is drawn twice: the step is known only once the first frame has been
        // timed.
        EXPECT_DOUBLE_EQ(times[1], 1.0);
        double t = 1.0;
        for (size_t i = 2; i < times.size(); i++) {
            // At 10 ms a frame the step is the minimum, so the times run 1.04, 1.08 and on to
            // 1.24. At 100 ms they run 1.1, 1.2 and then 1.0 again: repeated adding gives slightly
            // more than 1.3. The expectation adds up step by step to meet that same rounding.
            t += c.step;
            if (t > 1.3)
                t = 1.0;  // past the end it starts again
            EXPECT_NEAR(times[i], t, 1e-9) << c.ms << " ms, frame " << i;
        }
    }
}

TEST_F(AnimPlay, PreviewLoopWaitsTheFrameTime)
{
    shown_at.clear();
    counters.clear();
    const uint64_t start = plat_clock_ms();
    EXPECT_EQ(anim_play_preview(0, nullptr, preview_frame, preview_wait, enough_previews), 1);
    ASSERT_EQ(shown_at.size(), 4u);
    EXPECT_EQ(counters, (std::vector<int>{0, 1, 2, 3}));
    // The frame time of 0.05 s is reached after five waits of 10 ms.
    for (size_t i = 1; i < shown_at.size(); i++)
        EXPECT_EQ(shown_at[i] - shown_at[i - 1], 50u);
    EXPECT_LE(shown_at[0] - start, 10u);

    // A frame list frees the buffers of frames with a positive count.
    auto* list = static_cast<AnimPreviewList*>(std::calloc(1, sizeof(AnimPreviewList)));
    // One frame has no buffers and a count of 0, the other has every buffer allocated and a count
    // of 2.
    for (int count : {0, 2}) {
        auto* f = static_cast<AnimPreviewFrame*>(std::calloc(1, sizeof(AnimPreviewFrame)));
        f->count = count;
        for (uint8_t*& b : f->buffers)
            b = count ? static_cast<uint8_t*>(std::malloc(16)) : nullptr;
        list_append(&list->frames, intptr_t(f));
    }
    // The list and its contents belong to this call from here on, which is why they come from
    // calloc and malloc and not from new.
    anim_free_frame_list(list);
}

// An FLC and an IFF ANIM the suite writes, with a new colour map at frames
// 0, 2 and 4 and pixels in every index (the reserved ones of a palette
// display included), read back and played in a window: each frame shows the
// colours ffmpeg decodes from the file. On a true-colour display they are
// exact; on the palette display the colours the screen can set are.
namespace {

constexpr int FH = 24, FW = 48, FRAMES = 5;

Bytes flc_map(int k)
{
    Bytes map(256 * 3);
    for (int i = 0; i < 256; i++) {
        // The cast wraps each channel to a byte: entry 10 of map 1 has red 10 * 2 * 7 + 40 = 180.
        // Green differs for every entry, so within one map a wrong index always shows as a wrong
        // colour.
        map[size_t(i) * 3] = uint8_t(i * (k + 1) * 7 + k * 40);
        map[size_t(i) * 3 + 1] = uint8_t(255 - i);
        map[size_t(i) * 3 + 2] = uint8_t(i * 3 + k * 90);
    }
    return map;
}

Bytes flc_frame(int n)
{
    Bytes f(size_t(FH) * FW);
    for (int y = 0; y < FH; y++)
        for (int x = 0; x < FW; x++)
            f[size_t(y) * FW + x] = uint8_t((x * 5 + y * 48 + n * 17) % 256);
    return f;
}

// The frames ffmpeg decodes from the file, rgb24 one after the other.
std::vector<Bytes> ffmpeg_frames(const std::string& name, const std::string& raw)
{
    // The passthrough mode keeps ffmpeg from repeating or dropping frames to hold a rate, so the
    // raw file has one picture per decoded frame.
    const std::string cmd =
        "ffmpeg -nostdin -v error -y -i '" + name + "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 '" + raw + "'";
    std::vector<Bytes> frames;
    // A failed run gives an empty vector, which the caller catches by its frame count.
    if (std::system(cmd.c_str()) != 0)
        return frames;
    FILE* f = std::fopen(raw.c_str(), "rb");
    Bytes one(size_t(FH) * FW * 3);
    // Only whole frames count; a short read at the end stops the loop and is dropped.
    while (f && std::fread(one.data(), 1, one.size(), f) == one.size())
        frames.push_back(one);
    if (f)
        std::fclose(f);
    return frames;
}

// The animation as the player has it: an FLC read whole; an IFF ANIM, which
// only the frame-by-frame reader knows, gathered frame by frame with its
// colour map whenever that changes.
Animation* load(AnimType type, const std::string& name, char* message)
{
    if (type == ANIM_TYPE_FLC)
        return anim_read_file(name.c_str(), nullptr, message);
    int h = 0, w = 0, colours = 0, t = 0;
    if (!anim_stream_open(name.c_str(), &h, &w, &colours, &t, message))
        return nullptr;
    Animation* anim = anim_new(h, w, ANIM_TYPE_ANIM5, colours);
    Bytes pixels(size_t(h) * w), palette(256 * 3), shown;
    // A negative result ends the loop. A null animation skips it altogether, and the stream is
    // still closed below.
    while (anim && anim_stream_next(pixels.data(), palette.data(), message) >= 0) {
        // shown starts out empty and so differs from any palette, which gives the first frame its
        // map. The map is added before the frame that uses it.
        if (palette != shown && !anim_add_colour_map(anim, colours, palette.data()))
            break;
        shown = palette;
        anim_add_frame(anim, pixels.data(), 0, message);
    }
    anim_stream_close();
    return anim;
}

}  // namespace

TEST_F(AnimPlay, FramesShowTheColoursFfmpegDecodes)
{
    if (std::system("which ffmpeg > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg not installed";
    const struct {
        AnimType type;
        const char* suffix;
    } files[] = {{ANIM_TYPE_FLC, "flc"}, {ANIM_TYPE_ANIM5, "anim"}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.suffix);
        const std::string name = testing::TempDir() + "anim_play_maps." + file.suffix, raw = name + ".rgb";
        Animation* written = anim_new(FH, FW, file.type, 256);
        for (int n = 0; n < FRAMES; n++) {
            // Maps 0, 1 and 2 go in at frames 0, 2 and 4. Frames 1 and 3 carry on with the map
            // before them, which n / 2 also yields in the check below.
            if (n % 2 == 0) {
                ASSERT_EQ(anim_add_colour_map(written, 256, flc_map(n / 2).data()), 1);
            }
            ASSERT_EQ(anim_add_frame(written, flc_frame(n).data(), n, nullptr), 1);
        }
        char message[200] = "";
        long size = 0;
        ASSERT_EQ(anim_write_file(written, name.c_str(), message, &size), 1) << message;
        anim_free(written, 0, nullptr);
        const std::vector<Bytes> decoded = ffmpeg_frames(name, raw);
        ASSERT_EQ(decoded.size(), size_t(FRAMES));
        // The file holds each frame in the colours of its own map.
        for (int n = 0; n < FRAMES; n++) {
            const Bytes frame = flc_frame(n), map = flc_map(n / 2);
            int wrong = 0;
            // Differing pixels are counted, so a bad frame gives one message and not one for each
            // of its 1152 pixels.
            for (size_t i = 0; i < frame.size(); i++)
                wrong += std::memcmp(decoded[size_t(n)].data() + i * 3, map.data() + frame[i] * 3, 3) != 0;
            EXPECT_EQ(wrong, 0) << "frame " << n << " as ffmpeg decodes it";
        }

        // A table of display depths: the true-colour one shows every pixel as
        // decoded, the palette one the pixels whose index the screen could set.
        for (int bits : {24, 8}) {
            SCOPED_TRACE(bits);
            // The library is closed before the platform is reset, and the depth is set before it
            // starts again. This also ends the fixture's window, so the win declared below takes
            // the place of the member.
            twin_exit();
            plat_test_reset();
            plat_test_set_display_depth(bits);
            ASSERT_EQ(twin_init(&twin_program), 1);
            screen = twin_open_screen(1024, 768);
            ASSERT_TRUE(screen);
            // A window with the screen's palette realised, as the program's are.
            TwinWindow* win = open_window(40, 40, 200, 120, TWIN_MOVABLE | TWIN_OWN_PALETTE);
            ASSERT_TRUE(win);
            Animation* anim = load(file.type, name, message);
            ASSERT_TRUE(anim) << message;
            ASSERT_EQ(anim->frame_count, FRAMES);
            ASSERT_EQ(anim_play(anim, win, 30, 40, 0, 0), 1);
            for (int n = 0; n < FRAMES; n++) {
                int error = 0;
                ASSERT_EQ(anim_show_next_frame(anim, n, nullptr, &error), 1) << n;
                std::vector<uint32_t> rgb;
                int ww = 0, wh = 0;
                ASSERT_EQ(plat_test_snapshot_rgb(win->data->hwnd, rgb, &ww, &wh), 1);
                const Bytes frame = flc_frame(n);
                const struct {
                    int x, y;
                } probes[] = {{0, 0}, {1, 0},   {3, 0},           {FW - 1, 0}, {0, 1},
                              {7, 5}, {20, 11}, {FW - 1, FH - 1}, {13, 17}};
                for (const auto& p : probes) {
                    const int index = frame[size_t(p.y) * FW + p.x];
                    // On the palette display the indices below first_free and from usable_colours
                    // upwards are not the animation's to set, so their exact colour is not
                    // checked.
                    if (bits == 8 && (index < screen->first_free || index >= screen->usable_colours))
                        continue;
                    const uint8_t* want = decoded[size_t(n)].data() + (size_t(p.y) * FW + p.x) * 3;
                    // The animation was placed at x 30, y 40, and the snapshot is ww pixels to a
                    // row.
                    const uint32_t got = rgb[size_t(40 + p.y) * size_t(ww) + size_t(30 + p.x)];
                    // A snapshot pixel holds red in bits 16 to 23, green in 8 to 15 and blue
                    // lowest, while ffmpeg's bytes come in the order red, green, blue.
                    EXPECT_EQ(got, uint32_t(want[0]) << 16 | uint32_t(want[1]) << 8 | want[2])
                        << "frame " << n << " at " << p.x << "," << p.y << " (index " << index << ")";
                }
            }
            // The animation is still attached, so it is freed while its window exists; the next
            // depth closes the library.
            anim_free(anim, 0, nullptr);
        }
        std::remove(name.c_str());
        std::remove(raw.c_str());
    }
}
