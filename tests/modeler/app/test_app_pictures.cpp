// The entries of Erzeugen and Bild that reach built parts of the suite, as a
// user meets them: the Bezier panel, the picture viewer and the colour-mapped
// pictures written from a picture file and from a window.
#include <cstdlib>
#include <vector>

#include "tests/modeler/app_fixture.h"
#include "objects/classes/bezier.h"
#include "pictures/cmap_pictures.h"
#include "pictures/picture.h"
#include "pictures/show/img_show.h"
#include "platform/presenter.h"
#include "tovak/tdraw.h"
#include "object_editors/bezier_panel.h"

namespace shell_test {
namespace {

// A picture of four blocks of one colour each (2 x 2 blocks of 4 x 3
// pixels), written as a TIFF: few colours, so a palette holds them exactly.
const uint8_t block_colours[4][3] = {{200, 30, 40}, {20, 180, 60}, {30, 40, 220}, {240, 230, 20}};
constexpr int PIC_W = 8, PIC_H = 6;
const uint8_t* colour_at(int x, int y) { return block_colours[(y / 3) * 2 + x / 4]; }
void write_blocks(const std::string& path)
{
    ASSERT_EQ(img_open_write(path.c_str(), PIC_H, PIC_W, IMG_TYPE_TIFF24, 0), 1);
    std::vector<uint8_t> r(PIC_W), g(PIC_W), b(PIC_W);
    for (int y = 0; y < PIC_H; y++) {
        for (int x = 0; x < PIC_W; x++) {
            r[x] = colour_at(x, y)[0];
            g[x] = colour_at(x, y)[1];
            b[x] = colour_at(x, y)[2];
        }
        ASSERT_EQ(img_write_line(r.data(), g.data(), b.data()), 1);
    }
    ASSERT_EQ(img_close_write(), 1);
}

// The position of a colour-mapped type in the "FTAB-Art" list.
int cmap_choice(int type)
{
    int types[8];
    int n = img_cmap_list_types(types, 8);
    for (int i = 0; i < n; i++)
        if (types[i] == type)
            return i;
    ADD_FAILURE() << "no type " << type;
    return 0;
}

// A colour-mapped picture read back: size, type, and each pixel's colour.
struct CmapRead {
    int width = 0, height = 0, colours = 0, type = 0;
    std::vector<uint8_t> index;
    uint32_t red[256] = {}, green[256] = {}, blue[256] = {};
};
bool read_cmap(const std::string& path, CmapRead& c)
{
    if (!img_cmap_open_read(path.c_str(), &c.height, &c.width, &c.colours, &c.type))
        return false;
    bool ok = img_cmap_read_palette(c.red, c.green, c.blue) != 0;
    c.index.resize(static_cast<size_t>(c.width) * c.height);
    for (int y = 0; ok && y < c.height; y++)
        ok = img_cmap_read_line(c.index.data() + static_cast<size_t>(y) * c.width) != 0;
    img_cmap_close_read();
    return ok;
}

// Erzeugen > Bezier > flach opens the panel "Bezier-Flach" with its preview;
// the bar's Bezier button "flach" closes the open panel and opens it again;
// the bar's "Erzeugen" closes its panels, the Bezier panel with them.
TEST_F(App, BezierPanelFromErzeugenAndTheBar)
{
    choose_menu(3, 3, 0);
    step([] {
        EXPECT_EQ(boxes_with("Nicht geklappt"), 0) << transcript_text();
        TwinWindow* w = bez_panel_window(0);
        ASSERT_TRUE(w && w->open);
        EXPECT_STREQ(w->title, "Bezier-Flach");
        ASSERT_TRUE(bez_panel_preview(0));
        EXPECT_EQ(obj_get_type(&bez_panel_preview(0)->obj), CLS_BEZIER);
        click_bar_button("Erzeugen");
    });
    step([] { click_panel_button(app.create_panel, 3); });
    step([] {
        ASSERT_TRUE(app.create_subs[3] && app.create_subs[3]->open);
        click_panel_button(app.create_subs[3], 0);
    });
    step([] {
        EXPECT_FALSE(bez_panel_window(0));
        EXPECT_FALSE(bez_panel_preview(0));
        click_panel_button(app.create_subs[3], 0);
    });
    step([] {
        TwinWindow* w = bez_panel_window(0);
        ASSERT_TRUE(w && w->open);
        EXPECT_TRUE(bez_panel_preview(0));
        EXPECT_EQ(boxes_with("Nicht geklappt"), 0) << transcript_text();
        click_bar_button("Erzeugen");
    });
    step([] {
        EXPECT_FALSE(app.create_panel->open);
        EXPECT_FALSE(bez_panel_window(0));
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// Bild > Zeige_RGB-Bild shows the picture in the window "show" in the
// palette entries the modeler leaves free: each block in its colour. With
// the program's window as the only target nothing is asked.
TEST_F(App, PictureShownInItsWindow)
{
    const std::string tiff = home + "bloecke.tif";
    write_blocks(tiff);
    choose_menu(4, 0, -1, [&] { plat_test_filedlg_answer(tiff.c_str()); });
    step([] {
        EXPECT_EQ(transcript_text(), "");
        EXPECT_TRUE(choice_titles.empty());
        TwinWindow* w = img_show_window();
        ASSERT_TRUE(w && w->open);
        EXPECT_STREQ(w->title, "show");
        int bw = 0, bh = 0;
        BYTE* pixels = plat_window_buffer(w->data->hwnd, &bw, &bh);
        ASSERT_TRUE(pixels);
        const int ox = twin_border(w, 2) + 2, oy = twin_border(w, 0) + 2;
        for (int y = 0; y < PIC_H; y++)
            for (int x = 0; x < PIC_W; x++) {
                int index = pixels[static_cast<size_t>(oy + y) * bw + ox + x];
                EXPECT_GE(index, app.ramp_first) << x << "," << y;  // a free entry
                int r = 0, g = 0, b = 0;
                twin_get_palette_entry(w, index, &r, &g, &b);
                const uint8_t* want = colour_at(x, y);
                EXPECT_LE(std::abs(r - want[0]) + std::abs(g - want[1]) + std::abs(b - want[2]), 24) << x << "," << y;
            }
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// Bild > RGB->CMAP writes the picture as the colour-mapped type chosen in
// "FTAB-Art": read back, each pixel has its block's colour. (BMP is left
// out: its writer takes only 256 colours, the conversion gives the count it
// built.)
TEST_F(App, RgbPictureWrittenColourMapped)
{
    const std::string tiff = home + "bloecke.tif";
    write_blocks(tiff);
    const struct {
        int type;
        const char* name;
    } cases[] = {{CMAP_TYPE_UCMAP, "bloecke.cma"}, {CMAP_TYPE_IFF, "bloecke.iff"}};
    for (const auto& c : cases) {
        const std::string out = home + c.name;
        choose_menu(4, 2, -1, [&, out] {
            plat_test_filedlg_answer(tiff.c_str());
            plat_test_filedlg_answer(out.c_str());
            choices = {cmap_choice(c.type)};
        });
        step([&, out] {
            EXPECT_EQ(choice_titles.back(), "FTAB-Art");
            EXPECT_EQ(boxes_with("fertig"), static_cast<int>(&c - cases) + 1) << transcript_text();
            CmapRead back;
            ASSERT_TRUE(read_cmap(out, back)) << c.name << ": " << img_cmap_error_text();
            EXPECT_EQ(back.type, c.type);
            ASSERT_EQ(back.width, PIC_W);
            ASSERT_EQ(back.height, PIC_H);
            for (int y = 0; y < PIC_H; y++)
                for (int x = 0; x < PIC_W; x++) {
                    int i = back.index[static_cast<size_t>(y) * PIC_W + x];
                    const uint8_t* want = colour_at(x, y);
                    EXPECT_LE(std::abs(int(back.red[i] & 255) - want[0]) +
                                  std::abs(int(back.green[i] & 255) - want[1]) +
                                  std::abs(int(back.blue[i] & 255) - want[2]),
                              24)
                        << c.name << " " << x << "," << y;
                }
        });
    }
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// Bild > Window->CMAP writes the window chosen from the list (its first row):
// the inner area of an open window, pixel for pixel, with the window's
// palette.
struct InnerArea {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
InnerArea inner_area(TwinWindow* w)
{
    InnerArea was, now;
    tdraw_get_clip(w, &was.x0, &was.y0, &was.x1, &was.y1);
    twin_update_inner(w);
    tdraw_get_clip(w, &now.x0, &now.y0, &now.x1, &now.y1);
    tdraw_set_clip(w, was.x0, was.y0, was.x1, was.y1);
    return now;
}
TEST_F(App, WindowWrittenColourMapped)
{
    const std::string out = home + "fenster.bmp";
    TwinWindow* chosen = nullptr;
    choose_menu(4, 3);
    step([&] {
        TwinWindow* list = requester();
        ASSERT_TRUE(list);
        EXPECT_STREQ(list->title, "Welches Window");
        int cw = 0, ch = 0;
        tdraw_text_size(list, "W", &cw, &ch);
        int band = ch * 6 / 5;  // the list view's line height, below its title band
        plat_test_filedlg_answer(out.c_str());
        choices = {cmap_choice(CMAP_TYPE_BMP)};
        plat_test_click(list->x + twin_border(list, 2) + 2 + cw + 5,
                        list->y + twin_border(list, 0) + 2 + band + band / 2, 0);
    });
    step([&] {
        EXPECT_EQ(boxes_with("fertig"), 1) << transcript_text();
        EXPECT_EQ(choice_titles.back(), "FTAB-Art");
        CmapRead back;
        ASSERT_TRUE(read_cmap(out, back)) << img_cmap_error_text();
        // The open window of that inner size.
        InnerArea area;
        for (ListNode* n = app.screen->windows; n; n = n->next) {
            auto* w = reinterpret_cast<TwinWindow*>(n->data);
            InnerArea a = w->open ? inner_area(w) : InnerArea{0, 0, -1, -1};
            if (back.width == a.x1 - a.x0 + 1 && back.height == a.y1 - a.y0 + 1)
                chosen = w, area = a;
        }
        ASSERT_TRUE(chosen) << back.width << " x " << back.height;
        std::vector<uint8_t> pixels(static_cast<size_t>(back.width) * back.height);
        tdraw_get_bytes(chosen, area.x0, area.y0, area.x1, area.y1, pixels.data());
        int wrong = 0;
        for (int y = 0; y < back.height; y++)
            for (int x = 0; x < back.width; x++) {
                int shown = pixels[static_cast<size_t>(y) * back.width + x];
                int r = 0, g = 0, b = 0;
                twin_get_palette_entry(chosen, shown, &r, &g, &b);
                int i = back.index[static_cast<size_t>(y) * back.width + x];
                wrong += int(back.red[i] & 255) != r || int(back.green[i] & 255) != g || int(back.blue[i] & 255) != b;
            }
        EXPECT_EQ(wrong, 0);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test
