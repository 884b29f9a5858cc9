// A window saved as a colour-mapped picture, the choice of where to show a
// picture and the show window on the headless desktop.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/bfile.h"
#include "base/list.h"
#include "pictures/cmap_pictures.h"
#include "pictures/pic_services.h"
#include "pictures/picture.h"
#include "pictures/quantiser.h"
#include "pictures/show/img_show.h"
#include "tests/tovak/tovak_fixture.h"
#include "tovak/tdraw.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The process id and the name of the running test keep parallel runs and other tests away from
// this file. It works only inside a running test, because current_test_info() is null outside one.
std::string scratch(const std::string& suffix)
{
    return "/tmp/qvl3_img_show_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix;
}

// What the services were asked.
std::set<int> capabilities;
// Holds copies of the names handed to choose(), so they can be compared after the call has
// returned.
std::vector<std::string> offered;
// A test sets answer, ramp_first and ramp_count before the call; the other counters are raised by
// the callbacks below and read afterwards.
int answer = 0, questions = 0, ui_colours = 0, ramp_first = 0, ramp_count = 0;

int can(int c) { return capabilities.count(c) ? 1 : 0; }
// Takes the place of the popup: it records the question and returns the prepared answer at once,
// so nothing waits for input.
int choose(const char* title, const char* const* names, int count)
{
    questions++;
    EXPECT_STREQ(title, "Wo darstellen");
    offered.assign(names, names + count);
    return answer;
}
// Reports the range of palette entries a picture may use. A ramp_count of 0 plays a display with
// no free entries.
void ramp(int* first, int* count) { *first = ramp_first, *count = ramp_count; }
void restore_ui() { ui_colours++; }

// A picture of four colour blocks, written as a TRGB file.
const uint8_t BLOCKS[4][3] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {240, 240, 240}};
constexpr int PH = 24, PW = 32;
// Numbers the quadrants row by row. For x = 20, y = 5 the lower-half test gives 0 and the
// right-half test gives 1, so block 1, the green one.
int block_of(int x, int y) { return (y >= PH / 2) * 2 + (x >= PW / 2); }

// Returns void because the ASSERT macros leave the function with a plain return. A failure here
// ends only this helper, and the calling test runs on.
void write_blocks(const std::string& name)
{
    ASSERT_EQ(img_open_write(name.c_str(), PH, PW, IMG_TYPE_RGB, 0), 1);
    Bytes r(PW), g(PW), b(PW);
    for (int y = 0; y < PH; y++) {
        for (int x = 0; x < PW; x++)
            r[size_t(x)] = BLOCKS[block_of(x, y)][0], g[size_t(x)] = BLOCKS[block_of(x, y)][1],
            b[size_t(x)] = BLOCKS[block_of(x, y)][2];
        ASSERT_EQ(img_write_line(r.data(), g.data(), b.data()), 1);
    }
    ASSERT_EQ(img_close_write(), 1);
}

class ImgShow : public TovakTest {
protected:
    // The base class goes first, since ramp_first is taken from its screen. The services are reset
    // before the callbacks are put in, otherwise the reset could wipe them.
    void SetUp() override
    {
        TovakTest::SetUp();
        list_pool_init();
        img_quant_init();
        pic_services_reset();
        pic_svc.gui_popup_choice = choose;
        pic_svc.app_set_grey_ramp = ramp;
        pic_svc.app_set_ui_colours = restore_ui;
        img_show_display_can = can;
        capabilities.clear();
        offered.clear();
        answer = 0, questions = 0, ui_colours = 0;
        ramp_first = screen->first_free, ramp_count = 32;
    }
    void TearDown() override
    {
        // A test may leave its picture open. It is closed while the callbacks and the screen still
        // exist, because closing calls back into app_set_ui_colours.
        if (TwinWindow* w = img_show_window())
            w->data->close(w);
        for (const std::string& n : files)
            std::remove(n.c_str());
        pic_services_reset();
        // The hook is a global and would otherwise keep the fake answers for whatever runs next in
        // this process.
        img_show_display_can = twin_display_can;
        TovakTest::TearDown();
    }
    // Only makes up the name and notes it for removal; no file is created. A name that never
    // became a file is harmless, as the result of std::remove is ignored.
    std::string file(const std::string& suffix)
    {
        files.push_back(scratch(suffix));
        return files.back();
    }
    std::vector<std::string> files;
    char message[200] = {};
};

}  // namespace

TEST_F(ImgShow, TargetsOfferedByTheDisplay)
{
    // In these rows capability 2 brings HAM, 3 brings HAM8, and 8 to 12 bring the depths of 4 to 8
    // planes, but only together with 4. With the program's window as the sole target, it is taken
    // without a question.
    const struct {
        std::set<int> caps;
        // Counts within the shortened list that was offered, not within all targets: with
        // capability 3 alone, answer 1 means HAM8 and gives mode 2.
        int answer;
        int result, mode, planes, questions;
        std::vector<std::string> offered;
    } cases[] = {
        {{}, 0, 1, 0, 0, 0, {}},  // the program's window alone: no question
        {{13}, 0, 1, 0, 0, 0, {}},
        {{4, 8}, 1, 1, 3, 4, 1, {"QVL3", "16Farben"}},
        {{8}, 0, 1, 0, 0, 0, {}},  // a palette depth without palette screens
        {{2, 3, 4, 8, 9, 10, 11, 12},
         7,
         1,
         3,
         8,
         1,
         {"QVL3", "HAM", "HAM8", "16Farben", "32Farben", "64Farben", "128Farben", "256Farben"}},
        {{3}, 1, 1, 2, 0, 1, {"QVL3", "HAM8"}},
        {{2}, -1, 0, -5, -5, 1, {"QVL3", "HAM"}},  // cancelled
    };
    for (const auto& c : cases) {
        capabilities = c.caps;
        answer = c.answer, questions = 0;
        offered.clear();
        // No target uses -5, so finding it again in the cancelled row proves that both outputs
        // were left untouched.
        int mode = -5, planes = -5;
        EXPECT_EQ(img_show_choose_target(&mode, &planes), c.result);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(planes, c.planes);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(offered, c.offered);
    }
    // With every capability, each answer gives its own target's mode and planes.
    const struct {
        // The position in this table is the answer given: 0 is the program's window, 1 and 2 the
        // HAM modes, and 3 to 7 the palette screens with 4 to 8 planes.
        int mode, planes;
    } targets[] = {{0, 0}, {1, 0}, {2, 0}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}};
    capabilities = {2, 3, 4, 8, 9, 10, 11, 12};
    for (int k = 0; k < 8; k++) {
        answer = k;
        int mode = -5, planes = -5;
        EXPECT_EQ(img_show_choose_target(&mode, &planes), 1);
        EXPECT_EQ(mode, targets[k].mode) << k;
        EXPECT_EQ(planes, targets[k].planes) << k;
    }
}

TEST_F(ImgShow, SavedWindowHoldsItsIndicesAndTheUsedPalette)
{
    TwinWindow* win = open_window(40, 40, 120, 90);
    const int f = screen->first_free;
    twin_set_palette_entry(win, f, 1, 2, 3);
    tdraw_set_color(win, 7);
    tdraw_fill_rect(win, 0, 0, 119, 89);
    twin_update_inner(win);
    int x0, y0, x1, y1;
    // Read before the clip is narrowed, this rectangle gives the size expected of the saved
    // picture. Both corners belong to it, hence the + 1 in the width and height checks.
    tdraw_get_clip(win, &x0, &y0, &x1, &y1);
    tdraw_set_color(win, 3);
    // A marker 10 pixels wide and 5 high in the top left corner. The first saved line must
    // therefore hold index 3 in columns 0 to 9 and 7 from column 10, which also shows that the
    // picture starts at x0, y0.
    tdraw_fill_rect(win, x0, y0, x0 + 9, y0 + 4);
    // The narrow clip must not cut the saved picture either: the full size is still expected
    // below.
    tdraw_set_clip(win, 5, 5, 20, 20);  // the caller's clip comes back afterwards

    for (int type : {CMAP_TYPE_BMP, CMAP_TYPE_IFF, CMAP_TYPE_UCMAP}) {
        const std::string name = file(".pic" + std::to_string(type));
        ASSERT_EQ(img_cmap_save_window(win, name.c_str(), type, message), 1) << message;
        int h = 0, w = 0, colours = 0, t = 0;
        ASSERT_EQ(img_cmap_open_read(name.c_str(), &h, &w, &colours, &t), 1) << type;
        EXPECT_EQ(w, x1 - x0 + 1);
        EXPECT_EQ(h, y1 - y0 + 1);
        EXPECT_EQ(colours, type == CMAP_TYPE_BMP ? 256 : 8) << type;  // highest index 7; a BMP holds 256
        uint32_t red[256] = {}, green[256] = {}, blue[256] = {};
        ASSERT_EQ(img_cmap_read_palette(red, green, blue), 1);
        for (int i = 0; i < 8; i++) {
            int r = 0, g = 0, b = 0;
            twin_get_palette_entry(win, i, &r, &g, &b);
            EXPECT_EQ(red[i], uint32_t(r)) << i;
            EXPECT_EQ(blue[i], uint32_t(b)) << i;
        }
        Bytes line(static_cast<size_t>(w));
        ASSERT_EQ(img_cmap_read_line(line.data()), 1);
        EXPECT_EQ(line[0], 3);
        EXPECT_EQ(line[10], 7);
        img_cmap_close_read();
    }
    int cx0, cy0, cx1, cy1;
    tdraw_get_clip(win, &cx0, &cy0, &cx1, &cy1);
    EXPECT_EQ(cx1, 20);

    const std::string bad = "/nonexistent_dir_qvl3/x.bmp";
    EXPECT_EQ(img_cmap_save_window(win, bad.c_str(), CMAP_TYPE_BMP, message), 0);
    EXPECT_STRNE(message, "");
    EXPECT_FALSE(file_exists(bad.c_str()));
}

TEST_F(ImgShow, PictureShowsInTheFreeEntriesAndClosingRestoresTheInterface)
{
    const std::string name = file(".rgb");
    write_blocks(name);
    ASSERT_EQ(img_show_picture(name.c_str(), 0, 0, message), 1) << message;
    TwinWindow* win = img_show_window();
    ASSERT_TRUE(win);
    EXPECT_STREQ(win->title, "show");
    EXPECT_TRUE(win->open);
    // Lets pending window messages run, so that the picture is painted before its pixels are read.
    plat_test_run_until_idle();
    // The picture sits 2 pixels inside the border. Two on each side make the 4 in the width check
    // that follows.
    const int ox = twin_border(win, 2) + 2, oy = twin_border(win, 0) + 2;
    EXPECT_EQ(win->w, PW + twin_border(win, 2) + twin_border(win, 3) + 4);
    Bytes shown(size_t(PW) * PH);
    tdraw_get_bytes(win, ox, oy, ox + PW - 1, oy + PH - 1, shown.data());
    for (int y = 0; y < PH; y++)
        for (int x = 0; x < PW; x++) {
            const int i = shown[size_t(y) * PW + x];
            // Each pixel has to use an entry from the range ramp() handed out, so that the colours
            // of the interface stay as they are.
            ASSERT_GE(i, ramp_first);
            ASSERT_LT(i, ramp_first + ramp_count);
            int r = 0, g = 0, b = 0;
            twin_get_palette_entry(win, i, &r, &g, &b);
            const uint8_t* want = BLOCKS[block_of(x, y)];
            // The quantiser picks the palette, so the colour may miss the original by up to 8 per
            // channel.
            EXPECT_NEAR(r, want[0], 8) << x << "," << y;
            EXPECT_NEAR(g, want[1], 8) << x << "," << y;
            EXPECT_NEAR(b, want[2], 8) << x << "," << y;
        }
    EXPECT_EQ(ui_colours, 0);

    // The user closes it; the next show opens where it was.
    twin_move_window(win, 300, 200);
    twin_open_window(win);
    plat_test_run_until_idle();
    // Destroys the native window directly, as the desktop would, instead of going through the
    // close callback. After this win must not be used; img_show_window() is asked anew.
    DestroyWindow(win->data->hwnd);
    plat_test_run_until_idle();
    EXPECT_EQ(img_show_window(), nullptr);
    EXPECT_EQ(ui_colours, 1);
    ASSERT_EQ(img_show_picture(name.c_str(), 0, 0, message), 1) << message;
    EXPECT_EQ(img_show_window()->x, 300);
    EXPECT_EQ(img_show_window()->y, 200);
    // A second picture replaces the first.
    ASSERT_EQ(img_show_picture(name.c_str(), 0, 0, message), 1) << message;
    // Replacing a picture closes the old one first, which restores the interface colours once
    // more: 1 from the user's close, 2 now.
    EXPECT_EQ(ui_colours, 2);
}

TEST_F(ImgShow, FailuresLeaveNothingOpen)
{
    const std::string name = file(".rgb");
    write_blocks(name);
    // A pipe would hold the viewer until someone wrote into it.
    const std::string pipe = file(".pipe.rgb");
    // Opening a pipe for reading blocks until a writer comes, so the viewer has to refuse it
    // before such an open.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int windows = list_count(twin_all_windows);
    const struct {
        std::string picture;
        int mode, planes, count;
        const char* message;  // null: any
    } cases[] = {
        {file(".missing"), 0, 0, 32, nullptr},
        {pipe, 0, 0, 32, nullptr},
        {name, 0, 0, 0, "Keine freien Farben"},       // no free palette entries
        {name, 3, 4, 32, "Screen nicht zu oeffnen"},  // the program's screen is open
    };
    for (const auto& c : cases) {
        ramp_count = c.count;
        // Emptied for each row, so that a text found afterwards was written by this call and not
        // by the one before.
        message[0] = 0;
        // If the call hangs, SIGALRM ends the process after 10 seconds instead of blocking the
        // whole run; alarm(0) calls it off.
        alarm(10);
        EXPECT_EQ(img_show_picture(c.picture.c_str(), c.mode, c.planes, message), 0);
        alarm(0);
        if (c.message)
            EXPECT_STREQ(message, c.message);
        else
            EXPECT_STRNE(message, "");
        EXPECT_EQ(img_show_window(), nullptr);
        EXPECT_EQ(list_count(twin_all_windows), windows);
    }
}

TEST_F(ImgShow, EscClosesAPictureOnItsOwnScreen)
{
    const std::string name = file(".rgb");
    write_blocks(name);
    // A picture on its own screen cannot open while the program's screen is there, as the last row
    // of the failure test shows.
    twin_close_screen(screen);
    screen = nullptr;
    ASSERT_EQ(img_show_picture(name.c_str(), 3, 4, message), 1) << message;
    TwinWindow* win = img_show_window();
    ASSERT_TRUE(win);
    EXPECT_EQ(twin_key_event(win, 'a'), 0);  // every key is taken
    EXPECT_TRUE(img_show_window());
    // 27 is the Esc character. The close happens within the call, so the window is gone without
    // running the message loop.
    EXPECT_EQ(twin_key_event(win, 27), 0);
    EXPECT_EQ(img_show_window(), nullptr);
    // The screen opened for the picture has to go together with its window.
    for (const auto& s : twin_screen_slots)
        EXPECT_FALSE(s.used);
    EXPECT_EQ(ui_colours, 0);  // the program's palette was never touched
}

// On a true-colour display the picture is shown in its own colours, every
// one of them, without asking for palette entries: none are free here, and
// a gradient of more colours than any palette holds comes out exact, also
// when the window draws itself again.
TEST_F(ImgShow, TrueColourDisplayShowsThePictureAsItIs)
{
    // The fixture has already started the desktop, so it is shut down and started again with the
    // new depth, which is set before twin_init.
    twin_exit();
    plat_test_reset();
    plat_test_set_display_depth(24);
    ASSERT_EQ(twin_init(&twin_program), 1);
    screen = twin_open_screen(1024, 768);
    ASSERT_TRUE(screen);
    // On a palette display this would fail with "Keine freien Farben", so success shows that no
    // entries were needed.
    ramp_count = 0;
    constexpr int GH = 40, GW = 70;
    auto colour = [](int x, int y) {
        // Red reaches 69 * 3 + 5 = 212 and green 39 * 6 + 1 = 235, so neither wraps. Red alone
        // gives x and green alone gives y, which makes all 2800 pixels differ in colour.
        return uint32_t(x * 3 + 5) << 16 | uint32_t(y * 6 + 1) << 8 | uint32_t((x * 7 + y * 11) % 256);
    };
    const std::string name = file(".rgb");
    ASSERT_EQ(img_open_write(name.c_str(), GH, GW, IMG_TYPE_RGB, 0), 1);
    Bytes r(GW), g(GW), b(GW);
    for (int y = 0; y < GH; y++) {
        for (int x = 0; x < GW; x++)
            r[size_t(x)] = uint8_t(colour(x, y) >> 16), g[size_t(x)] = uint8_t(colour(x, y) >> 8),
            b[size_t(x)] = uint8_t(colour(x, y));
        ASSERT_EQ(img_write_line(r.data(), g.data(), b.data()), 1);
    }
    ASSERT_EQ(img_close_write(), 1);

    ASSERT_EQ(img_show_picture(name.c_str(), 0, 0, message), 1) << message;
    TwinWindow* win = img_show_window();
    ASSERT_TRUE(win);
    const int ox = twin_border(win, 2) + 2, oy = twin_border(win, 0) + 2;
    // The snapshot covers the whole window, so rows are ww pixels apart and the picture starts at
    // ox, oy. Wrong pixels are counted to get one message instead of thousands.
    auto expect_picture = [&](const char* when) {
        plat_test_run_until_idle();
        std::vector<uint32_t> shown;
        int ww = 0, wh = 0;
        ASSERT_EQ(plat_test_snapshot_rgb(win->data->hwnd, shown, &ww, &wh), 1);
        int wrong = 0;
        for (int y = 0; y < GH; y++)
            for (int x = 0; x < GW; x++)
                wrong += shown[size_t(oy + y) * size_t(ww) + size_t(ox + x)] != colour(x, y);
        EXPECT_EQ(wrong, 0) << when;
    };
    expect_picture("when shown");
    twin_refresh(win);
    expect_picture("when drawn again");
    EXPECT_EQ(ui_colours, 0);
}
