// The modeler worked through its menus as a user would: creating objects,
// the busy guard, writing and reading scenes, a new scene, the requester's
// cancels, converting a picture, and ending.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sys/wait.h>

#include "tests/modeler/app_fixture.h"
#include "object_editors/obj_window.h"
#include "objects/geo/geo_objekt.h"
#include "objects/classes/licht.h"
#include "objects/geo/pkl.h"
#include "pictures/picture.h"
#include "tovak/tmenu.h"

namespace {

using namespace shell_test;

// The callbacks of every sub-item under a title of the bar's menus.
std::vector<std::pair<TmenuCallback, intptr_t>> entries_of(const char* title)
{
    std::vector<std::pair<TmenuCallback, intptr_t>> out;
    for (ListNode* t = app.bar_window->data->menu_titles; t; t = t->next) {
        auto* mt = reinterpret_cast<TmenuTitle*>(t->data);
        if (strcmp(mt->name, title))
            continue;
        for (ListNode* i = mt->items; i; i = i->next) {
            auto* it = reinterpret_cast<TmenuItem*>(i->data);
            if (it->callback)
                out.emplace_back(it->callback, it->data);
            for (ListNode* s = it->subitems; s; s = s->next) {
                auto* sub = reinterpret_cast<TmenuSubitem*>(s->data);
                out.emplace_back(sub->callback, sub->data);
            }
        }
    }
    return out;
}

// A small picture of distinct colours written as a TIFF.
std::vector<uint8_t> write_tiff(const std::string& path, int w, int h)
{
    std::vector<uint8_t> rgb;
    EXPECT_EQ(img_open_write(path.c_str(), h, w, IMG_TYPE_TIFF24, 0), 1);
    std::vector<uint8_t> r(w), g(w), b(w);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            r[x] = static_cast<uint8_t>(x * 40 + y);
            g[x] = static_cast<uint8_t>(y * 50 + 3);
            b[x] = static_cast<uint8_t>(255 - x * 20 - y * 7);
            rgb.insert(rgb.end(), {r[x], g[x], b[x]});
        }
        EXPECT_EQ(img_write_line(r.data(), g.data(), b.data()), 1);
    }
    EXPECT_EQ(img_close_write(), 1);
    return rgb;
}

// The pixels netpbm's ILBM reader finds in a file (width, height, rgb).
std::vector<uint8_t> netpbm_pixels(const std::string& path, int* w, int* h)
{
    std::string cmd = "ilbmtoppm " + path + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::vector<uint8_t> out;
    if (!p)
        return out;
    int maxval = 0;
    if (fscanf(p, "P6 %d %d %d", w, h, &maxval) == 3 && maxval == 255) {
        fgetc(p);
        out.resize(static_cast<size_t>(*w) * *h * 3);
        out.resize(fread(out.data(), 1, out.size(), p));
    }
    pclose(p);
    return out;
}

TEST_F(App, EndToEnd)
{
    // A dot in a folder name stays: only the file takes the extension.
    std::filesystem::create_directories(home + "szenen/.alt");
    const std::string probe = home + "szenen/.alt/probe";
    const std::string tiff = home + "bild.tif";
    const std::string iff = home + "bild.iff";
    std::vector<uint8_t> pixels = write_tiff(tiff, 5, 4);
    QVL_OBJEKT* first_camera = nullptr;

    // Erzeugen > Dreieck > Neu, then Lichtquelle > Spot.
    step([&] { first_camera = app.camera; });
    choose_menu(3, 0, 0);
    choose_menu(3, 5, 1);
    step([] {
        QVL_OBJEKT* body = obj_find_exact("Neu-Drei");
        ASSERT_TRUE(body);
        EXPECT_EQ(obj_get_type(body), 3);
        EXPECT_TRUE(pkl_contains(app.main_pkl, GEO(body)));
        QVL_OBJEKT* light = obj_find_exact("Licht");
        ASSERT_TRUE(light);
        EXPECT_TRUE(obj_is_a(light, CLS_LICHT));
        EXPECT_EQ(licht_get_kind(GEO(light)), 1);
        EXPECT_TRUE(pkl_contains(app.main_pkl, GEO(light)));
        // Its object window opened over the bar; the user closes it.
        obj_window_close(light);
        // While an animation renders, every Erzeugen entry refuses.
        anim_running = 1;
        int before = list_count(ObjectWorld);
        auto entries = entries_of("Erzeugen");
        EXPECT_EQ(entries.size(), 23u);
        for (auto& e : entries)
            e.first(e.second);
        EXPECT_EQ(boxes_with("Nicht erlaubt, wenn eine Animation laeuft"), static_cast<int>(entries.size()));
        EXPECT_EQ(list_count(ObjectWorld), before);
        anim_running = 0;
    });
    // Schreiben > Alles: the extension is applied.
    choose_menu(0, 1, 0, [&] { plat_test_filedlg_answer(probe.c_str()); });
    step([&] {
        EXPECT_TRUE(std::filesystem::exists(probe + ".q3"));
        std::filesystem::resize_file(probe + ".q3", 10);
    });
    // Again: the question names the file with its extension; no keeps it.
    choose_menu(0, 1, 0, [&] { plat_test_filedlg_answer(probe.c_str()); });
    step([&] {
        EXPECT_EQ(boxes_with("Datei " + probe + ".q3 existiert, Ueberschreiben ?"), 1);
        EXPECT_EQ(std::filesystem::file_size(probe + ".q3"), 10u);
    });
    choose_menu(0, 1, 0, [&] {
        plat_test_filedlg_answer(probe.c_str());
        plat_test_msgbox_answer(IDYES);
    });
    // Neu: no keeps the scene.
    choose_menu(0, 2, -1, [] { plat_test_msgbox_answer(IDNO); });
    step([] { EXPECT_TRUE(obj_find_exact("Neu-Drei")); });
    // Neu: yes leaves a new camera and ambient light.
    choose_menu(0, 2, -1, [] { plat_test_msgbox_answer(IDYES); });
    step([&] {
        EXPECT_FALSE(obj_find_exact("Neu-Drei"));
        EXPECT_FALSE(obj_find_exact("Licht"));
        EXPECT_EQ(list_count(ObjectWorld), 2);
        ASSERT_TRUE(obj_find_exact("Kamera"));
        EXPECT_EQ(obj_get_type(obj_find_exact("Kamera")), 10);
        EXPECT_EQ(obj_get_type(obj_find_exact("Ambientes Licht")), 4);
        EXPECT_EQ(app.camera, obj_find_exact("Kamera"));
    });
    // Lesen > Alles brings the body back.
    choose_menu(0, 0, 0, [&] { plat_test_filedlg_answer((probe + ".q3").c_str()); });
    step([] {
        QVL_OBJEKT* body = obj_find_exact("Neu-Drei");
        ASSERT_TRUE(body);
        EXPECT_EQ(obj_get_type(body), 3);
    });
    // Three cancels in a row; a choice in between starts the count again.
    choose_menu(0, 0, 0, [] { plat_test_filedlg_cancel(); });
    choose_menu(0, 0, 0, [] { plat_test_filedlg_cancel(); });
    choose_menu(0, 0, 1, [&] { plat_test_filedlg_answer((probe + ".q3").c_str()); });
    choose_menu(0, 0, 0, [] { plat_test_filedlg_cancel(); });
    step([] { EXPECT_EQ(boxes_with("Weisst Du eigentlich was Du willst ?"), 0); });
    choose_menu(0, 0, 0, [] { plat_test_filedlg_cancel(); });
    choose_menu(0, 0, 0, [] { plat_test_filedlg_cancel(); });
    step([] { EXPECT_EQ(boxes_with("Weisst Du eigentlich was Du willst ?"), 1); });
    // RGB->RGB into the same file, also under another spelling, is refused
    // before anything is read.
    choose_menu(4, 1, -1, [&] {
        plat_test_filedlg_answer(tiff.c_str());
        plat_test_filedlg_answer((home + "BILD.TIF").c_str());
    });
    step([] {
        EXPECT_EQ(boxes_with("nicht ins gleiche Bild kopieren !"), 1);
        EXPECT_TRUE(choice_titles.empty());
    });
    // RGB->RGB of the TIFF into IFF24.
    choose_menu(4, 1, -1, [&] {
        plat_test_filedlg_answer(tiff.c_str());
        plat_test_filedlg_answer(iff.c_str());
        choices = {1};  // KALTO, IFF24, RGB, TIFF24, JPEG
    });
    step([&] {
        ASSERT_EQ(choice_titles.size(), 1u);
        EXPECT_EQ(choice_titles[0], "Wie abspeichern");
        EXPECT_TRUE(std::filesystem::exists(iff)) << transcript_text();
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
    EXPECT_NE(first_camera, nullptr);

    if (system("command -v ilbmtoppm > /dev/null 2>&1") != 0) {
        std::cout << "netpbm's ilbmtoppm is not installed: the IFF24 picture is not read back\n";
        return;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> back = netpbm_pixels(iff, &w, &h);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(back, pixels);
}

// Schreiben > Alles over a scene when no new file can be made beside it (a
// folder stands where it would go, as a folder that takes no new files
// would refuse it): the notice names the file and the old scene stays.
TEST_F(App, FailedWriteKeepsTheOldScene)
{
    const std::string target = home + "alt.q3";
    write_file(target, "die alte Szene");
    std::filesystem::create_directory(target + ".q3~");
    choose_menu(0, 1, 0, [&] {
        plat_test_filedlg_answer(target.c_str());
        plat_test_msgbox_answer(IDYES);
    });
    step([&] {
        EXPECT_EQ(boxes_with("Konnte Szene " + target + " nicht abspeichern !"), 1) << transcript_text();
        EXPECT_EQ(boxes_with("Kein Speicher"), 0);
        EXPECT_EQ(read_file(target), "die alte Szene");
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

// The configuration dialogs: a new font size with a restart, saving with a
// backup (yes, no and cancel), and DISPLAY written with the open screen.
TEST_F(App, ConfigurationSavedAndRestarted)
{
    std::string cfg_name = home + "qvl3.cfg";
    std::string original = config_template(home + "tmp/");
    // DISPLAY is written back only when read, with the screen's real size.
    write_file(cfg_name, original + "DISPLAY 800 600 8\n");
    // Konfig > Qvl3.cfg > Ändern > SIZEFONT 18, restart without saving the scene.
    choose_menu(1, 1, 1, [] { choices = {4}; });
    step([] {
        ASSERT_TRUE(requester());
        answer("18");
        plat_test_msgbox_answer(IDOK);   // "Die neue Fontgröße ..."
        plat_test_msgbox_answer(IDYES);  // "Soll ich neu Starten"
        plat_test_msgbox_answer(IDNO);   // "Wollen Sie zuvor Ihre Szene abspeichern ?"
    });
    // The second pass.
    std::string written;
    step([&] {
        EXPECT_EQ(boxes_with("Die neue Fontgröße wird erst nach Neustart von Qvl3 sichtbar"), 1);
        EXPECT_EQ(boxes_with("Soll ich neu Starten"), 1);
        written = read_file(cfg_name);
        EXPECT_NE(written.find("\nSIZEFONT 18\n"), std::string::npos);
        EXPECT_NE(written.find("\nDISPLAY 1024 768 8\n"), std::string::npos);
        EXPECT_EQ(app.font_size, 18);
        EXPECT_EQ(info_texts.size(), 2u);
        EXPECT_EQ(list_count(ObjectWorld), 2);
        EXPECT_TRUE(obj_find_exact("Kamera"));
        cfg.dragdrop_window = 1;  // a change in memory only
    });
    // Sichern, cancel in the requester: nothing is written.
    choose_menu(1, 1, 0, [] {
        plat_test_msgbox_answer(IDYES);
        plat_test_filedlg_cancel();
    });
    step([&] {
        EXPECT_EQ(read_file(cfg_name), written);
        EXPECT_EQ(boxes_with("Soll ich altes " + home + "qvl3.cfg sichern ?"), 1);
    });
    // Sichern with a backup: the copy is the old file.
    choose_menu(1, 1, 0, [&] {
        plat_test_msgbox_answer(IDYES);
        plat_test_filedlg_answer((home + "alt.cfg").c_str());
    });
    step([&] {
        EXPECT_EQ(read_file(home + "alt.cfg"), written);
        EXPECT_NE(read_file(cfg_name).find("\nDRAGDROP_WINDOW 1\n"), std::string::npos);
        EXPECT_EQ(boxes_with("Kongig-Datei qvl3.cfg gespeichert"), 1);
        std::filesystem::remove(home + "alt.cfg");
    });
    // Sichern, no backup: written, no copy.
    choose_menu(1, 1, 0, [] { plat_test_msgbox_answer(IDNO); });
    step([&] {
        EXPECT_FALSE(std::filesystem::exists(home + "alt.cfg"));
        EXPECT_EQ(boxes_with("Kongig-Datei qvl3.cfg gespeichert"), 2);
    });
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
