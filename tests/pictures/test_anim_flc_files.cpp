// FLC files as other writers make them: a prefix chunk before the first
// frame, the header's offset of the first frame, a last frame whose header
// counts more bytes than the file holds, frames of odd width. Each file is
// put together here from its chunks; each is read whole (and sought frame by
// frame), streamed, and, where ffmpeg is installed, decoded by ffmpeg too.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/list.h"
#include "pictures/anim.h"
#include "truecolour_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void put32(Bytes& b, uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); }
void set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

Bytes chunk(int kind, const Bytes& body)
{
    Bytes c;
    put32(c, uint32_t(6 + body.size()));
    put16(c, uint32_t(kind));
    c.insert(c.end(), body.begin(), body.end());
    return c;
}

// A frame of the chunks; its header counts extra bytes more than it holds.
Bytes frame(const std::vector<Bytes>& chunks, int extra = 0)
{
    Bytes f;
    size_t size = 16;
    for (const Bytes& c : chunks)
        size += c.size();
    put32(f, uint32_t(size + size_t(extra)));
    put16(f, 0xF1FA);
    put16(f, uint32_t(chunks.size()));
    f.resize(16);
    for (const Bytes& c : chunks)
        f.insert(f.end(), c.begin(), c.end());
    return f;
}

// The 128-byte header as a paint program writes it.
Bytes header(int w, int h, int frames, uint32_t frame1)
{
    Bytes d(128);
    d[4] = 0x12, d[5] = 0xAF;
    d[6] = uint8_t(frames), d[8] = uint8_t(w), d[9] = uint8_t(w >> 8), d[10] = uint8_t(h), d[12] = 8;
    d[16] = 70;
    d[38] = d[40] = 1;
    set32(d, 80, frame1);
    return d;
}

// COLOR_256: one packet that sets count entries from first on (count 256 as 0).
Bytes colours(const Bytes& palette, int first, int count)
{
    Bytes b;
    put16(b, 1);
    b.push_back(uint8_t(first));
    b.push_back(uint8_t(count & 0xFF));
    b.insert(b.end(), palette.begin() + first * 3, palette.begin() + (first + count) * 3);
    return chunk(4, b);
}

// BRUN: per row a packet count byte, then runs of 3 or more equal pixels and
// literals of the others.
Bytes brun(const Bytes& px, int w, int h)
{
    Bytes b;
    for (int y = 0; y < h; y++) {
        const uint8_t* row = px.data() + size_t(y) * w;
        b.push_back(0);
        for (int x = 0; x < w;) {
            int r = 1;
            while (x + r < w && r < 127 && row[x + r] == row[x])
                r++;
            if (r >= 3) {
                b.push_back(uint8_t(r));
                b.push_back(row[x]);
                x += r;
                continue;
            }
            int n = 0;
            while (x + n < w && n < 120 &&
                   !(x + n + 2 < w && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2]))
                n++;
            b.push_back(uint8_t(-n));
            b.insert(b.end(), row + x, row + x + n);
            x += n;
        }
    }
    return chunk(15, b);
}

// DELTA_FLC: the first line is passed over (it stays), every other line is
// one literal packet after a skip of two pixels, then a run packet of the
// line's last word. A row of odd width ends inside its last word, whose
// second pixel falls off the row.
Bytes delta(const Bytes& px, int w, int h)
{
    Bytes b;
    put16(b, uint32_t(h - 1));
    put16(b, uint16_t(-1));
    const int words = (w + 1) / 2;
    for (int y = 1; y < h; y++) {
        const uint8_t* row = px.data() + size_t(y) * w;
        auto at = [&](int x) { return x < w ? row[x] : uint8_t(0xEE); };
        // Words 1 up to the one before the last as literals, the last as a run.
        const int literal = words - 2;
        int packets = 0;
        Bytes line;
        if (literal > 0) {
            line.push_back(2);
            line.push_back(uint8_t(literal));
            for (int i = 1; i <= literal; i++)
                line.push_back(at(2 * i)), line.push_back(at(2 * i + 1));
            packets++;
        }
        line.push_back(uint8_t(literal > 0 ? 0 : 2 * (words - 1)));
        line.push_back(uint8_t(-1));
        line.push_back(at(2 * (words - 1))), line.push_back(at(2 * (words - 1) + 1));
        packets++;
        put16(b, uint32_t(packets));
        b.insert(b.end(), line.begin(), line.end());
    }
    return chunk(7, b);
}

// COPY: the rows, each padded to a multiple of four bytes when pad is set
// (a layout that ffmpeg expects; the chunk's size tells the two apart).
Bytes copy(const Bytes& px, int w, int h, bool pad)
{
    const int stride = pad ? (w + 3) / 4 * 4 : w;
    Bytes b(size_t(stride) * h, 0x77);
    for (int y = 0; y < h; y++)
        std::memcpy(b.data() + size_t(y) * stride, px.data() + size_t(y) * w, size_t(w));
    return chunk(16, b);
}

Bytes pattern(int w, int h, int seed)
{
    Bytes p(size_t(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            p[size_t(y) * w + x] = uint8_t((x * 37 + y * 11 + seed * 53 + (x / 5) * (y + seed)) % 251);
    // Runs for the BRUN coder.
    for (int x = 0; x < w && x < 9; x++)
        p[size_t(h - 1) * w + x] = uint8_t(seed + 200);
    return p;
}

// The palette: every entry a colour of its own, so that ffmpeg's colours
// tell the indices apart.
Bytes palette(int seed)
{
    Bytes p(768);
    for (int i = 0; i < 256; i++)
        p[size_t(i) * 3] = uint8_t(i), p[size_t(i) * 3 + 1] = uint8_t(255 - i),
                      p[size_t(i) * 3 + 2] = uint8_t(i * 7 + seed);
    return p;
}

struct Shown {
    Bytes pixels, palette;
};

// COLOR_64: packets of (skip, count, entries) in colour values 0..63.
Bytes colours64(const std::vector<std::pair<int, Bytes>>& packets)
{
    Bytes b;
    put16(b, uint32_t(packets.size()));
    for (const auto& [skip, entries] : packets) {
        b.push_back(uint8_t(skip));
        b.push_back(uint8_t(entries.size() / 3));
        b.insert(b.end(), entries.begin(), entries.end());
    }
    return chunk(11, b);
}

// A colour value 0..63 as the decoders show it: the six bits spread to 0..255.
uint8_t spread(uint8_t v) { return uint8_t(v << 2 | v >> 4); }

// The byte-wise line delta from one frame to the next: from the first line
// that changes to the last, per line its packets of a pixel skip and either
// a run (count -n and the byte) of three or more equal pixels or literal
// bytes (count n and the bytes).
Bytes lines(const Bytes& from, const Bytes& to, int w, int h)
{
    int first = 0, last = h - 1;
    auto same = [&](int y) {
        return std::memcmp(from.data() + size_t(y) * w, to.data() + size_t(y) * w, size_t(w)) == 0;
    };
    while (first < h && same(first))
        first++;
    while (last > first && same(last))
        last--;
    Bytes b;
    put16(b, uint32_t(first < h ? first : 0));
    put16(b, uint32_t(first < h ? last - first + 1 : 0));
    for (int y = first; y <= last && first < h; y++) {
        const uint8_t* o = from.data() + size_t(y) * w;
        const uint8_t* n = to.data() + size_t(y) * w;
        Bytes line;
        int packets = 0, x = 0;
        for (;;) {
            int skip = 0;
            while (x + skip < w && o[x + skip] == n[x + skip])
                skip++;
            if (x + skip >= w)
                break;
            x += skip;
            int run = 1;
            while (x + run < w && run < 128 && n[x + run] == n[x])
                run++;
            line.push_back(uint8_t(skip));
            if (run >= 3) {
                line.push_back(uint8_t(-run));
                line.push_back(n[x]);
                x += run;
            } else {
                int k = 0;
                while (x + k < w && k < 127 && o[x + k] != n[x + k] &&
                       !(x + k + 2 < w && n[x + k] == n[x + k + 1] && n[x + k] == n[x + k + 2]))
                    k++;
                k = std::max(k, 1);
                line.push_back(uint8_t(k));
                line.insert(line.end(), n + x, n + x + k);
                x += k;
            }
            packets++;
        }
        b.push_back(uint8_t(packets));
        b.insert(b.end(), line.begin(), line.end());
    }
    return chunk(12, b);
}

// An animation of four frames: colour map and BRUN; a delta; a COPY; a delta
// with a colour map that changes entries 10 to 14.
struct Film {
    int w, h;
    std::vector<Bytes> frames;  // the frames' bytes
    std::vector<Shown> shown;   // what each frame shows
};

Film film(int w, int h, bool pad_copy = true)
{
    Film f{w, h, {}, {}};
    Bytes p0 = pattern(w, h, 0), p1 = pattern(w, h, 1), p2 = pattern(w, h, 2), p3 = pattern(w, h, 3);
    // The deltas leave the first line and the first word of every line.
    for (auto [from, to] : {std::pair{&p0, &p1}, std::pair{&p2, &p3}}) {
        std::memcpy(to->data(), from->data(), size_t(w));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < 2 && x < w; x++)
                (*to)[size_t(y) * w + x] = (*from)[size_t(y) * w + x];
    }
    const Bytes c0 = palette(0);
    Bytes c3 = c0;
    const Bytes changed = palette(90);
    std::memcpy(c3.data() + 30, changed.data() + 30, 15);
    f.frames = {frame({colours(c0, 0, 256), brun(p0, w, h)}), frame({delta(p1, w, h)}),
                frame({copy(p2, w, h, pad_copy)}), frame({colours(c3, 10, 5), delta(p3, w, h)})};
    f.shown = {{p0, c0}, {p1, c0}, {p2, c0}, {p3, c3}};
    return f;
}

Bytes rgb(const Shown& s)
{
    Bytes out;
    for (uint8_t i : s.pixels)
        out.insert(out.end(), s.palette.begin() + i * 3, s.palette.begin() + i * 3 + 3);
    return out;
}

struct AnimFlcFiles : ::testing::Test {
    void SetUp() override { list_pool_init(); }
    ScratchFiles file;
    char message[ANIM_MESSAGE_SIZE] = {};

    // Reads the file whole and streamed and compares every frame.
    void expect_frames(const std::string& name, int w, int h, const std::vector<Shown>& shown)
    {
        const size_t size = size_t(w) * h;
        Animation* a = anim_read_file(name.c_str(), nullptr, message);
        ASSERT_NE(a, nullptr) << message;
        ASSERT_EQ(a->frame_count, int(shown.size()));
        int error = 0;
        std::vector<int> order;
        for (int t = 0; t < int(shown.size()); t++)
            order.push_back(t);
        order.push_back(0);  // backwards: replayed from the first record
        order.push_back(int(shown.size()) - 1);
        for (int t : order) {
            ASSERT_TRUE(anim_seek_frame(a, t, &error)) << t;
            EXPECT_TRUE(Bytes(a->work_frame->data, a->work_frame->data + size) == shown[size_t(t)].pixels)
                << "whole, frame " << t;
            ASSERT_NE(a->current_colour_map, nullptr);
            EXPECT_TRUE(Bytes(a->current_colour_map->colours, a->current_colour_map->colours + 768) ==
                        shown[size_t(t)].palette)
                << "whole, frame " << t;
        }
        anim_free(a, 0, message);

        int sh = 0, sw = 0, sc = 0, st = 0;
        ASSERT_TRUE(anim_stream_open(name.c_str(), &sh, &sw, &sc, &st, message)) << message;
        ASSERT_EQ(sw, w);
        Bytes pixels(size), colours(768);
        for (size_t t = 0; t < shown.size(); t++) {
            ASSERT_EQ(anim_stream_next(pixels.data(), colours.data(), message), int(t)) << message;
            EXPECT_TRUE(pixels == shown[t].pixels) << "streamed, frame " << t;
            EXPECT_TRUE(colours == shown[t].palette) << "streamed, frame " << t;
        }
        EXPECT_EQ(anim_stream_next(pixels.data(), colours.data(), message), -1);
        anim_stream_close();
    }

    // The frames ffmpeg decodes, in rgb24.
    std::vector<Bytes> ffmpeg_frames(const std::string& name, int w, int h)
    {
        const std::string raw = file("ffmpeg.rgb");
        const std::string cmd = "ffmpeg -nostdin -v error -y -i '" + name +
                                "' -fps_mode passthrough -f rawvideo -pix_fmt rgb24 '" + raw + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const Bytes all = read_file_bytes(raw);
        const size_t one = size_t(w) * h * 3;
        std::vector<Bytes> frames;
        for (size_t at = 0; at + one <= all.size(); at += one)
            frames.emplace_back(all.begin() + long(at), all.begin() + long(at + one));
        return frames;
    }
};

}  // namespace

TEST_F(AnimFlcFiles, FilesOfOtherWritersReadFrameForFrame)
{
    const bool ffmpeg = tool_on_path("ffmpeg");
    if (!ffmpeg)
        GTEST_LOG_(INFO) << "ffmpeg not installed: the frames are compared with the pictures put in only";
    struct Case {
        const char* what;
        int w, h;
        Bytes bytes;
        std::vector<Shown> shown;
        // What ffmpeg decodes to compare with: the file, the file mended
        // where ffmpeg drops a frame, or nothing where it skips a chunk.
        enum Ffmpeg { AS_IS, MENDED, NONE } ffmpeg = AS_IS;
        Bytes mended = {};
    };
    std::vector<Case> cases;
    auto whole = [](const Film& f, const Bytes& head, const Bytes& between = {}) {
        Bytes d = head;
        d.insert(d.end(), between.begin(), between.end());
        for (const Bytes& fr : f.frames)
            d.insert(d.end(), fr.begin(), fr.end());
        set32(d, 0, uint32_t(d.size()));
        return d;
    };
    const Film even = film(32, 6);
    // A prefix chunk of settings (as paint programs write it) before frame 1.
    Bytes prefix = chunk(0xF100, Bytes(40, 0x5A));
    prefix[6] = 2;
    cases.push_back({"prefix chunk, frame 1 at its offset", 32, 6,
                     whole(even, header(32, 6, 4, uint32_t(128 + prefix.size())), prefix), even.shown});
    cases.push_back(
        {"prefix chunk, no offset of frame 1", 32, 6, whole(even, header(32, 6, 4, 0), prefix), even.shown});
    // Bytes of another kind between the header and frame 1: only the offset
    // finds the frame.
    const Bytes gap = chunk(0x00A1, Bytes(14, 0x33));
    cases.push_back({"frame 1 after a chunk of another kind", 32, 6,
                     whole(even, header(32, 6, 4, uint32_t(128 + gap.size())), gap), even.shown});
    cases.push_back({"offset of frame 1 beyond the file", 32, 6, whole(even, header(32, 6, 4, 1u << 30)), even.shown});
    {
        // The last frame's header counts a byte more than the file holds,
        // its chunks end with the file. ffmpeg drops such a frame: it
        // decodes the file with the frame's size mended to compare with.
        Film shortened = even, mended = even;
        const std::vector<Bytes> last = {colours(palette(0), 0, 256), brun(pattern(32, 6, 3), 32, 6)};
        shortened.frames.back() = frame(last, 1);
        mended.frames.back() = frame(last);
        shortened.shown.back() = {pattern(32, 6, 3), palette(0)};
        cases.push_back({"last frame one byte short", 32, 6, whole(shortened, header(32, 6, 4, 128)), shortened.shown,
                         Case::MENDED, whole(mended, header(32, 6, 4, 128))});
        Film one = shortened;
        one.frames = {shortened.frames.back()};
        one.shown = {shortened.shown.back()};
        mended.frames = {mended.frames.back()};
        cases.push_back({"only frame one byte short", 32, 6, whole(one, header(32, 6, 1, 128)), one.shown, Case::MENDED,
                         whole(mended, header(32, 6, 1, 128))});
    }
    for (int w : {1, 3, 33, 257}) {
        const Film odd = film(w, 5);
        cases.push_back({"odd width", w, 5, whole(odd, header(w, 5, 4, 128)), odd.shown});
    }
    // COPY rows of exactly the width, which ffmpeg skips.
    const Film unpadded = film(33, 5, false);
    cases.push_back(
        {"odd width, COPY rows not padded", 33, 5, whole(unpadded, header(33, 5, 4, 128)), unpadded.shown, Case::NONE});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", width " + std::to_string(c.w));
        const std::string name = file("other.flc");
        write_file_bytes(name, c.bytes);
        expect_frames(name, c.w, c.h, c.shown);
        if (!ffmpeg || c.ffmpeg == Case::NONE)
            continue;
        if (c.ffmpeg == Case::MENDED)
            write_file_bytes(name, c.mended);
        const std::vector<Bytes> decoded = ffmpeg_frames(name, c.w, c.h);
        ASSERT_EQ(decoded.size(), c.shown.size());
        for (size_t t = 0; t < decoded.size(); t++)
            EXPECT_TRUE(decoded[t] == rgb(c.shown[t])) << "ffmpeg, frame " << t;
    }
}

// A frame cut short inside a chunk is refused, also when it is the last.
TEST_F(AnimFlcFiles, ChunkCutByTheEndOfTheFileIsRefused)
{
    const Film f = film(32, 6);
    Bytes d = header(32, 6, 2, 128);
    d.insert(d.end(), f.frames[0].begin(), f.frames[0].end());
    d.insert(d.end(), f.frames[1].begin(), f.frames[1].end() - 1);
    const std::string name = file("cut.flc");
    write_file_bytes(name, d);
    EXPECT_EQ(anim_read_file(name.c_str(), nullptr, message), nullptr);
    EXPECT_EQ(std::string(message), "Fehler in Anim-Datei : " + name);
    int h = 0, w = 0, c = 0, t = 0;
    ASSERT_TRUE(anim_stream_open(name.c_str(), &h, &w, &c, &t, message)) << message;
    Bytes pixels(size_t(w) * h), colours(768);
    EXPECT_EQ(anim_stream_next(pixels.data(), colours.data(), message), 0) << message;
    EXPECT_EQ(anim_stream_next(pixels.data(), colours.data(), message), -1);
    anim_stream_close();
}

namespace {

// A film of the chunks other paint programs write: six-bit colour maps, the
// byte-wise line delta (also as the first frame, on black) and a black
// frame, with a postage stamp to pass over; last a DELTA_FLC whose lines
// change only their last pixel (a word of its own, 0x8000 + the pixel).
Film lines_film(int w, int h)
{
    Film f{w, h, {}, {}};
    Bytes p0(size_t(w) * h, 0);
    for (int y = 2; y <= 4; y++)
        for (int x = 0; x < w; x++)
            p0[size_t(y) * w + x] = x >= 3 && x < 9 ? 50 : uint8_t((x * 7 + y * 3) % 23 + 1);
    Bytes p1 = p0;
    for (int x = 0; x < w; x++)
        p1[size_t(x)] = uint8_t(x % 3 == 0 ? 200 : 201), p1[size_t(h - 1) * w + x] = uint8_t(255 - x);
    p1[size_t(3) * w + 4] = 99;
    Bytes p3 = pattern(w, h, 3), p4 = p3;
    p4[size_t(1) * w + w - 1] = 7, p4[size_t(5) * w] = 8;
    for (int x = 2; x < 12; x++)
        p4[size_t(6) * w + x] = 130;
    const Bytes black(size_t(w) * h, 0);

    // Six-bit colours over their whole range, 0 and 63 among them.
    Bytes six(768);
    for (int i = 0; i < 256; i++)
        six[size_t(i) * 3] = uint8_t((i * 5 + 3) % 64), six[size_t(i) * 3 + 1] = uint8_t(i * 3 % 64),
                        six[size_t(i) * 3 + 2] = uint8_t(63 - i % 64);
    Bytes c0(768);
    for (size_t i = 0; i < 768; i++)
        c0[i] = spread(six[i]);
    // COLOR_256 changes entries 5 to 7; COLOR_64 then 0, 1 and 102.
    Bytes c3 = c0, eight = palette(40);
    std::memcpy(c3.data() + 15, eight.data() + 15, 9);
    const Bytes first = {0, 63, 1, 62, 31, 32}, later = {17, 33, 48};
    Bytes c4 = c3;
    for (size_t i = 0; i < 6; i++)
        c4[i] = spread(first[i]);
    for (size_t i = 0; i < 3; i++)
        c4[102 * 3 + i] = spread(later[i]);

    Bytes p5 = p4, last;
    put16(last, uint32_t(h - 1));
    put16(last, uint16_t(-1));
    for (int y = 1; y < h; y++) {
        p5[size_t(y) * w + w - 1] = uint8_t(240 + y);
        put16(last, 0x8000u + 240 + uint32_t(y));
        put16(last, 0);
    }

    f.frames = {frame({colours64({{0, six}}), lines(black, p0, w, h)}),
                frame({lines(p0, p1, w, h)}),
                frame({chunk(18, Bytes(10, 1)), chunk(13, {})}),
                frame({colours(c3, 5, 3), lines(black, p3, w, h)}),
                frame({colours64({{0, first}, {100, later}}), lines(p3, p4, w, h)}),
                frame({chunk(7, last)})};
    f.shown = {{p0, c0}, {p1, c0}, {black, c0}, {p3, c3}, {p4, c4}, {p5, c4}};
    return f;
}

Bytes whole_file(const Film& f)
{
    Bytes d = header(f.w, f.h, int(f.frames.size()), 128);
    for (const Bytes& fr : f.frames)
        d.insert(d.end(), fr.begin(), fr.end());
    set32(d, 0, uint32_t(d.size()));
    return d;
}

}  // namespace

// Six-bit colour maps, byte-wise line deltas, black frames and last-pixel
// words are decoded by both readers (the whole one also when it seeks back
// to a first frame that is a line delta on black), as ffmpeg decodes them.
TEST_F(AnimFlcFiles, LineDeltasBlackFramesAndSixBitColours)
{
    const bool ffmpeg = tool_on_path("ffmpeg");
    if (!ffmpeg)
        GTEST_LOG_(INFO) << "ffmpeg not installed: the frames are compared with the pictures put in only";
    for (int w : {20, 21}) {
        SCOPED_TRACE("width " + std::to_string(w));
        const Film f = lines_film(w, 7);
        const std::string name = file("lines.flc");
        write_file_bytes(name, whole_file(f));
        expect_frames(name, f.w, f.h, f.shown);
        if (!ffmpeg)
            continue;
        const std::vector<Bytes> decoded = ffmpeg_frames(name, f.w, f.h);
        ASSERT_EQ(decoded.size(), f.shown.size());
        for (size_t t = 0; t < decoded.size(); t++) {
            // ffmpeg does not show a line's last pixel from its own word:
            // that column is left out of the last frame's comparison.
            Bytes theirs = decoded[t], ours = rgb(f.shown[t]);
            for (int y = 0; t + 1 == decoded.size() && y < f.h; y++)
                for (size_t c = 0; c < 3; c++)
                    theirs[(size_t(y) * f.w + f.w - 1) * 3 + c] = ours[(size_t(y) * f.w + f.w - 1) * 3 + c] = 0;
            EXPECT_TRUE(theirs == ours) << "ffmpeg, frame " << t;
        }
    }
}

// A frame holding a picture chunk that is not decoded is refused by both
// readers, not shown with the pixels of the frame before; the frames before
// it stream.
TEST_F(AnimFlcFiles, UndecodedPictureChunksAreRefused)
{
    const Film f = film(32, 6);
    for (int kind : {25, 26, 27}) {
        SCOPED_TRACE("chunk " + std::to_string(kind));
        Film refused = f;
        refused.frames[1] = frame({chunk(kind, Bytes(40, 3))});
        const std::string name = file("refused.flc");
        write_file_bytes(name, whole_file(refused));
        const std::string text = "FLC-chunk " + std::to_string(kind) + " nicht unterstuetzt";
        EXPECT_EQ(anim_read_file(name.c_str(), nullptr, message), nullptr);
        EXPECT_EQ(std::string(message), text + " : " + name);
        int h = 0, w = 0, c = 0, t = 0;
        ASSERT_TRUE(anim_stream_open(name.c_str(), &h, &w, &c, &t, message)) << message;
        Bytes pixels(size_t(w) * h), palette(768);
        EXPECT_EQ(anim_stream_next(pixels.data(), palette.data(), message), 0) << message;
        EXPECT_EQ(anim_stream_next(pixels.data(), palette.data(), message), -1);
        EXPECT_EQ(std::string(message), text);
        anim_stream_close();
    }
}

// The packets of a colour map take their colours from its own chunk: a
// packet that reaches past it is refused, where it would take the bytes of
// the next chunk. One that ends with the chunk is read.
TEST_F(AnimFlcFiles, ColourPacketsStayInTheirChunk)
{
    const Film f = film(32, 6);
    const Bytes body = brun(pattern(32, 6, 0), 32, 6);
    struct Case {
        const char* what;
        Bytes chunk;
        const char* failure;  // null: read
    };
    auto with_count = [](int kind, int packets, Bytes rest) {
        Bytes b;
        put16(b, uint32_t(packets));
        b.insert(b.end(), rest.begin(), rest.end());
        return chunk(kind, b);
    };
    const Case cases[] = {
        {"two entries, one there", with_count(4, 1, {0, 2, 1, 2, 3}), "Fehler in COLOR_256-chunk"},
        {"two entries, both there", with_count(4, 1, {0, 2, 1, 2, 3, 4, 5, 6}), nullptr},
        {"count 0 (256), one there", with_count(4, 1, {0, 0, 1, 2, 3}), "Fehler in COLOR_256-chunk"},
        {"two packets, one there", with_count(4, 2, {0, 1, 1, 2, 3}), "Fehler in COLOR_256-chunk"},
        {"packet head cut", with_count(4, 2, {0, 1, 1, 2, 3, 9}), "Fehler in COLOR_256-chunk"},
        {"no packet count", chunk(4, {}), "Fehler in COLOR_256-chunk"},
        {"six bits, two entries, one there", with_count(11, 1, {0, 2, 1, 2, 3}), "Fehler in COLOR_64-chunk"},
        {"six bits, both there", with_count(11, 1, {0, 2, 1, 2, 3, 4, 5, 6}), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Film broken = f;
        broken.frames[0] = frame({c.chunk, body});
        const std::string name = file("colours.flc");
        write_file_bytes(name, whole_file(broken));
        Animation* a = anim_read_file(name.c_str(), nullptr, message);
        const std::string whole = message;
        int h = 0, w = 0, cc = 0, t = 0;
        ASSERT_TRUE(anim_stream_open(name.c_str(), &h, &w, &cc, &t, message)) << message;
        Bytes pixels(size_t(w) * h), palette(768);
        const int first = anim_stream_next(pixels.data(), palette.data(), message);
        anim_stream_close();
        if (c.failure) {
            EXPECT_EQ(a, nullptr);
            EXPECT_EQ(whole, std::string(c.failure) + " : " + name);
            EXPECT_EQ(first, -1);
            EXPECT_EQ(std::string(message), c.failure);
            continue;
        }
        ASSERT_NE(a, nullptr) << message;
        anim_free(a, 0, message);
        EXPECT_EQ(first, 0) << message;
        // The first two entries are set; the rest stays black.
        const bool six = c.chunk[4] == 11;
        const Bytes set =
            six ? Bytes{spread(1), spread(2), spread(3), spread(4), spread(5), spread(6)} : Bytes{1, 2, 3, 4, 5, 6};
        EXPECT_TRUE(Bytes(palette.begin(), palette.begin() + 6) == set);
        EXPECT_TRUE(std::all_of(palette.begin() + 6, palette.end(), [](uint8_t v) { return v == 0; }));
    }
}
