// The windows "KALTO-Param" and "Anim-Job" and the player, in the modeler
// run headless: resolution choice and picture aspect, the save toggle, the
// job fields, "Neu", "Sichern" and "Lade Anim-Job", and playing animation
// files under keyboard control.
#include <algorithm>
#include <vector>

#include "animation/anim_job.h"
#include "modeler/render/player.h"
#include "modeler/render/rlink.h"
#include "tests/modeler/app_fixture.h"
#include "base/bfile.h"
#include "objects/geo/geo_objekt.h"
#include "objects/geo/pkl.h"
#include "objects/scene/scene_file.h"
#include "pictures/anim.h"
#include "modeler/render/ajob_win.h"
#include "modeler/render/animator.h"
#include "modeler/state/busy.h"
#include "animation/sequence.h"
#include "pictures/cmap_pictures.h"
#include "pictures/picture.h"
#include "tests/modeler/render/grey_picture.h"
#include "objects/system/classes.h"
#include "platform/testing_controls.h"
#include "modeler/render/render_ops.h"
#include "modeler/render/rpar_win.h"

namespace shell_test {
namespace {

// The gadget of a window with the label (of the type, when one is given).
TwinGadget* gadget(TwinWindow* win, const char* label, int32_t type = 0)
{
    for (ListNode* n = win ? win->data->gadgets : nullptr; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->label && !strcmp(g->label, label) && (!type || g->type == type))
            return g;
    }
    ADD_FAILURE() << "no gadget " << label;
    return nullptr;
}
int id_of(TwinWindow* win, const char* label, int32_t type = 0)
{
    TwinGadget* g = gadget(win, label, type);
    return g ? g->id : 0;
}

std::vector<std::string> questions()
{
    std::vector<std::string> q;
    for (const PlatMessageBoxRecord& r : plat_test_msgbox_transcript())
        if (r.title == "Frage")
            q.push_back(r.text);
    return q;
}

// An animation file of three 32 x 16 frames of the type.
bool write_anim(const std::string& name, AnimType type, int frames = 3)
{
    const int W = 32, H = 16;
    Animation* a = anim_new(H, W, type, 256);
    if (!a)
        return false;
    std::vector<uint8_t> map(256 * 3);
    for (int i = 0; i < 256; i++)
        map[size_t(i) * 3] = uint8_t(i), map[size_t(i) * 3 + 1] = uint8_t(255 - i);
    anim_add_colour_map(a, 256, map.data());
    for (int n = 0; n < frames; n++) {
        std::vector<uint8_t> f(size_t(W) * H);
        for (size_t k = 0; k < f.size(); k++)
            f[k] = uint8_t((k + size_t(n) * 7) % 200 + 20);
        anim_add_frame(a, f.data(), n, nullptr);
    }
    char msg[ANIM_MESSAGE_SIZE] = "";
    long size = 0;
    bool ok = anim_write_file(a, name.c_str(), msg, &size);
    anim_free(a, 0, nullptr);
    return ok;
}

// A picture name longer than the name field shows stays whole in the render
// parameters when the window is filled from them again: the render writes
// where the name says.
TEST_F(App, FillingTheRenderWindowKeepsALongPictureName)
{
    step([this] {
        ASSERT_TRUE(render_param_window);
        const std::string name = home + std::string(150, 'b') + ".rgb";
        snprintf(rpar_single->save_name, sizeof rpar_single->save_name, "%s", name.c_str());
        rpar_single->flags |= 8;  // the picture is saved
        rpar_fill_window(render_param_window, rpar_single, 1);
        EXPECT_EQ(std::string(rpar_single->save_name), name);
        int w, h, sh, dep, a;
        char type[32], pic[AJOB_NAME_LEN];
        ASSERT_EQ(rpar_get_render_values(render_param_window, &w, &h, &sh, &dep, &a, type, pic), 1);
        EXPECT_EQ(std::string(pic), name);
    });
    end_with_ende();
    run();
}

// The window ends as far below its last row with the picture-saving rows
// (the animation's parameters) as without them (the single picture's).
TEST_F(App, RenderWindowEndsOneGapBelowItsLastRow)
{
    step([] {
        int space[2] = {-1, -1};
        for (int k = 0; k < 2; k++) {
            TwinWindow* win = rpar_open_window("Rand", k ? 2 : 0);
            ASSERT_TRUE(win);
            int bottom = 0;
            for (ListNode* n = win->data->gadgets; n; n = n->next) {
                auto* g = reinterpret_cast<TwinGadget*>(n->data);
                bottom = std::max(bottom, g->y + g->h);
            }
            space[k] = win->h - twin_border(win, 1) - bottom;
            rpar_close_window(win);
        }
        EXPECT_GT(space[0], 0);
        EXPECT_EQ(space[1], space[0]);
    });
    end_with_ende();
    run();
}

TEST_F(App, RenderParametersFollowTheResolutionList)
{
    step([] {
        ASSERT_TRUE(render_param_window);
        RparWindow* d = rpar_window_data(render_param_window);
        ASSERT_TRUE(d);
        // The single picture starts at the first configured resolution
        // (320 x 240): the choice shows it, the render gets it, and the
        // picture aspect follows it before anything is chosen.
        EXPECT_EQ(reinterpret_cast<TgadCycle*>(tgad_find(d->res_id))->choice, 0);
        EXPECT_EQ(rpar_single->width, 320);
        EXPECT_EQ(rpar_single->height, 240);
        EXPECT_TRUE(rpar_single->flags & 16);
        EXPECT_FLOAT_EQ(rpar_picture_aspect, 320.0f / 240.0f);
        {
            int w = 0, h = 0, sh, dep, a;
            char type[32], pic[AJOB_NAME_LEN];
            ASSERT_EQ(rpar_get_render_values(render_param_window, &w, &h, &sh, &dep, &a, type, pic), 1);
            EXPECT_EQ(w, 320);
            EXPECT_EQ(h, 240);
        }
        // Choosing 640 x 480 sets the size and the picture aspect.
        TgadCycle* c = reinterpret_cast<TgadCycle*>(tgad_find(d->res_id));
        c->callback(c->head.user_data, 1);
        EXPECT_EQ(rpar_single->width, 640);
        EXPECT_EQ(rpar_single->height, 480);
        EXPECT_FLOAT_EQ(rpar_picture_aspect, 640.0f / 480.0f);
        // Ray depth: slider and field follow each other.
        tgad_set_int(d->depth_id, 7, 1);
        EXPECT_EQ(rpar_single->ray_depth, 7);
        EXPECT_FLOAT_EQ(reinterpret_cast<TgadSlider*>(tgad_find(d->slider_id))->value_x, 7.0f);
        TgadSlider* s = reinterpret_cast<TgadSlider*>(tgad_find(d->slider_id));
        s->change(s->head.user_data, 12.6f);
        EXPECT_EQ(rpar_single->ray_depth, 13);
        // Shadows and antialias.
        tgad_click_toggle(d->shadow_id);
        EXPECT_EQ(rpar_single->shadows, 1);
        TgadCycle* aa = reinterpret_cast<TgadCycle*>(tgad_find(d->aa_id));
        aa->callback(aa->head.user_data, 3);
        EXPECT_EQ(rpar_single->antialias, 3);
        // "RGB-Sichern" with an empty save name opens the chooser at once;
        // the chosen name becomes the save name.
        plat_test_filedlg_answer((std::string(app.home) + "bild.rgb").c_str());
        tgad_click_toggle(d->save_id);
        EXPECT_TRUE(rpar_single->flags & 8);
        ASSERT_EQ(plat_test_filedlg_transcript().size(), 1u);
        EXPECT_EQ(plat_test_filedlg_transcript()[0].title, "Wo RGB-Bild speichern");
        EXPECT_NE(std::string(rpar_single->save_name).find("bild.rgb"), std::string::npos);
        int w, h, sh, dep, a;
        char type[32], pic[AJOB_NAME_LEN];
        ASSERT_EQ(rpar_get_render_values(render_param_window, &w, &h, &sh, &dep, &a, type, pic), 1);
        EXPECT_EQ(std::string(pic), std::string(rpar_single->save_name));
        // Switching it off again clears the flag and asks nothing.
        tgad_click_toggle(d->save_id);
        EXPECT_FALSE(rpar_single->flags & 8);
        EXPECT_EQ(plat_test_filedlg_transcript().size(), 1u);
        // Renderoptions shows and hides the window.
        render_window_toggle();
        EXPECT_TRUE(render_param_window->open);
        render_window_toggle();
        EXPECT_FALSE(render_param_window->open);
    });
    end_with_ende();
    run();
}

// A click in the middle of a gadget, as the user gives it.
void click_gadget(int id)
{
    TwinGadget* g = tgad_find(id);
    ASSERT_TRUE(g);
    plat_test_click(g->window->x + g->x + g->w / 2, g->window->y + g->y + g->h / 2, 0);
}
// Into an entry field: a click (the keys go where the focus is once the
// click has been taken), then the old text erased to its last character
// however long it is (End, one Backspace per character), the new text and
// Enter. Nothing here waits on the clock: the keys are queued in order.
void type_into(int id, const std::string& text)
{
    click_gadget(id);
    plat_test_run_until_idle();
    char old[512] = "";
    tgad_get_string(id, old, sizeof old);
    size_t characters = 0;
    for (const char* c = old; *c; c++)
        characters += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
    plat_test_key(VK_END, 0);
    plat_test_type((std::string(characters, '\b') + text + "\r").c_str());
}

// The text field in the row of a button.
int field_beside(TwinWindow* win, const char* button_label)
{
    TwinGadget* button = gadget(win, button_label, TGAD_BUTTON);
    for (ListNode* n = win->data->gadgets; button && n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->type == TGAD_STRING && g->y == button->y)
            return g->id;
    }
    ADD_FAILURE() << "no field beside " << button_label;
    return 0;
}

// "KALTO-Param" as the user works it: a depth typed into the field beside
// "Ray-Tiefe", the slider's thumb dragged, a name typed beside "RGB-Datei".
TEST_F(App, RenderParametersTakeTypingAndDragging)
{
    choose_menu(5, 0, 0);  // Render > Bild > Renderoptions
    step([] {
        ASSERT_TRUE(render_param_window->open);
        type_into(rpar_window_data(render_param_window)->depth_id, "3");
    });
    step([] {
        RparWindow* d = rpar_window_data(render_param_window);
        EXPECT_EQ(rpar_single->ray_depth, 3);
        EXPECT_EQ(reinterpret_cast<TgadSlider*>(tgad_find(d->slider_id))->position, 15);
        type_into(d->depth_id, "0");
    });
    step([] {
        RparWindow* d = rpar_window_data(render_param_window);
        EXPECT_EQ(rpar_single->ray_depth, 0);
        // The native slider: arrow boxes at both ends and the thumb, each as
        // long as the slider is high; the thumb's start moves over the room
        // left, position 0 to 100. Depth 3 is position 15.
        TwinGadget* s = tgad_find(d->slider_id);
        const int arrow = std::min(s->h, s->w / 3), room = s->w - 3 * arrow;
        ASSERT_GE(room, 100) << "the thumb cannot stop at every depth";
        const int x = render_param_window->x + s->x + arrow + arrow / 2;
        const int y = render_param_window->y + s->y + s->h / 2;
        plat_test_mouse_down(x, y, 0);
        plat_test_mouse_move(x + 15 * room / 100, y);
        plat_test_mouse_up(x + 15 * room / 100, y, 0);
    });
    step([this] {
        RparWindow* d = rpar_window_data(render_param_window);
        EXPECT_EQ(rpar_single->ray_depth, 3);
        char text[16] = "";
        tgad_get_string(d->depth_id, text, sizeof text);
        EXPECT_STREQ(text, "3");
        type_into(d->name_id, home + "bild.tif");
    });
    step([this] {
        EXPECT_EQ(std::string(rpar_single->save_name), home + "bild.tif");
        render_window_toggle();
    });
    end_with_ende();
    run();
}

// A depth typed beside "Ray-Tiefe" stays within the slider's range, 0 to
// 20: the depth, the slider and the field all show the depth taken.
TEST_F(App, TypedRayDepthStaysWithinTheSlidersRange)
{
    struct Row {
        const char* typed;
        int depth;
    } rows[] = {{"7", 7}, {"25", 20}, {"20", 20}, {"999999", 20}, {"0", 0}};
    choose_menu(5, 0, 0);  // Render > Bild > Renderoptions
    for (const Row& row : rows) {
        step([&row] {
            ASSERT_TRUE(render_param_window->open);
            type_into(rpar_window_data(render_param_window)->depth_id, row.typed);
        });
        step([&row] {
            RparWindow* d = rpar_window_data(render_param_window);
            EXPECT_EQ(rpar_single->ray_depth, row.depth) << row.typed;
            EXPECT_FLOAT_EQ(reinterpret_cast<TgadSlider*>(tgad_find(d->slider_id))->value_x, float(row.depth))
                << row.typed;
            char text[16] = "";
            tgad_get_string(d->depth_id, text, sizeof text);
            EXPECT_EQ(std::string(text), std::to_string(row.depth)) << row.typed;
        });
    }
    step([] { render_window_toggle(); });
    end_with_ende();
    run();
}

// "Anim-Job" as the user works it: #Bilder, Start, End and the job's name
// typed into their fields, "Sichern" clicked: the job file holds them.
TEST_F(App, JobFieldsTakeTypingIntoTheJobFile)
{
    choose_menu(5, 1, 1);  // Render > ANIMATION > Bearbeiten
    step([] {
        ASSERT_TRUE(ajob_window->open);
        type_into(id_of(ajob_window, "#Bilder"), "7");
    });
    step([] { type_into(id_of(ajob_window, "Start"), "0.5"); });
    step([] { type_into(id_of(ajob_window, "End"), "2"); });
    // The name fields stand beside their buttons.
    step([this] { type_into(field_beside(ajob_window, "Job"), home + "film"); });
    step([this] { type_into(field_beside(ajob_window, "Szene"), home + "film.q3"); });
    step([] {
        // Only packing pictures: no sequences needed, no scene copied.
        ajob_current->settings[5] = 0;
        click_gadget(id_of(ajob_window, "Sichern"));
    });
    step([this] {
        EXPECT_EQ(ajob_current->frame_count, 7);
        FILE* f = file_open_read((home + "film.job").c_str());
        ASSERT_TRUE(f) << transcript_text();
        uint32_t code = 0;
        AnimJob* back = scn_read_job(f, &code);
        file_close(f);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->frame_count, 7);
        EXPECT_FLOAT_EQ(back->start_time, 0.5f);
        EXPECT_FLOAT_EQ(back->end_time, 2.0f);
        ajob_free(back);
        ajob_hide_window(ajob_window);
    });
    end_with_ende();
    run();
}

// The job's name as typed beside "Job": a name of a file takes the
// extension "job"; a name without a file part ("/tmp/", ".job", blanks) is
// refused with the check's message and the name kept. Without a scene the
// job has no name yet, and "Sichern" asks for one instead of writing ".job".
TEST_F(App, JobNameTakesOnlyTheNameOfAFile)
{
    struct Row {
        std::string typed;
        std::string name;  // the job's name afterwards
        bool refused;
    };
    const std::string film = home + "film.job";
    const std::vector<Row> rows = {
        {home + "film", film, false}, {home, film, true}, {".job", film, true},
        {"   ", film, true},          {"", film, false},  {home + "zwei.q3", home + "zwei.job", false},
    };
    auto job_field_text = [] {
        char text[AJOB_NAME_LEN] = "";
        tgad_get_string(field_beside(ajob_window, "Job"), text, sizeof text);
        return std::string(text);
    };
    choose_menu(5, 1, 1);  // Render > ANIMATION > Bearbeiten
    step([&] {
        ASSERT_TRUE(ajob_window->open);
        EXPECT_STREQ(ajob_current->job_name, "");
        EXPECT_EQ(job_field_text(), "");
        ajob_current->settings[5] = 0;  // only packing: the name is the first check
        click_gadget(id_of(ajob_window, "Sichern"));
    });
    step([&] {
        EXPECT_EQ(boxes_with("Job-Datei angeben "), 1);
        EXPECT_FALSE(std::filesystem::exists(".job"));
        EXPECT_FALSE(std::filesystem::exists(home + ".job"));
    });
    int refusals = 1;
    for (const Row& row : rows) {
        step([&] { type_into(field_beside(ajob_window, "Job"), row.typed); });
        step([&] {
            refusals += row.refused ? 1 : 0;
            EXPECT_EQ(std::string(ajob_current->job_name), row.name) << "typed '" << row.typed << "'";
            if (row.typed != "") {  // an emptied field is left as the user left it
                EXPECT_EQ(job_field_text(), row.name) << "typed '" << row.typed << "'";
            }
            EXPECT_EQ(boxes_with("Job-Datei angeben "), refusals) << "typed '" << row.typed << "'";
        });
    }
    step([] { ajob_hide_window(ajob_window); });
    end_with_ende();
    run();
}

TEST_F(App, JobWindowEditsTheJob)
{
    step([this] {
        ASSERT_TRUE(ajob_window);
        ASSERT_TRUE(ajob_current);
        AnimJob* j = ajob_current;
        // The new job took the first configured resolution.
        EXPECT_EQ(j->render.width, 320);
        EXPECT_EQ(j->render.height, 240);
        anim_job_command(1);
        EXPECT_TRUE(ajob_window->open);
        // "#Bilder" 10 gives frames 0 to 9; 0 is refused.
        tgad_set_int(id_of(ajob_window, "#Bilder"), 10, 1);
        EXPECT_EQ(j->frame_count, 10);
        EXPECT_EQ(j->settings[3], 9);
        tgad_set_int(id_of(ajob_window, "#Bilder"), 0, 1);
        EXPECT_EQ(j->frame_count, 10);
        // The animation type sets the colour-mapped type.
        TgadCycle* c = reinterpret_cast<TgadCycle*>(gadget(ajob_window, "Anim-Typ"));
        for (int i = 0; i < c->count; i++) {
            c->callback(c->head.user_data, i);
            int want = j->anim_type == ANIM_TYPE_ANIM5        ? 5
                       : j->anim_type == ANIM_TYPE_ANIM5_HAM  ? 6
                       : j->anim_type == ANIM_TYPE_ANIM5_HAM8 ? 7
                                                              : 4;
            EXPECT_EQ(j->cmap_type, want) << j->anim_type;
        }
        // The job's resolution, chosen while unlocked, sets its display ratio.
        RparWindow* k = rpar_window_data(ajob_kalto_window(ajob_window));
        ASSERT_TRUE(k);
        TgadCycle* res = reinterpret_cast<TgadCycle*>(tgad_find(k->res_id));
        res->callback(res->head.user_data, 1);
        EXPECT_EQ(j->render.width, 640);
        EXPECT_FLOAT_EQ(j->display_ratio, 640.0f / 480.0f / rpar_display_correction);
        EXPECT_FALSE(j->render.flags & 16);
        // "#Farb": 64 colours, dithering off.
        TwinWindow* farb = ajob_colour_window(ajob_window);
        tgad_click_toggle(id_of(farb, "64"));
        EXPECT_EQ(j->colour_count, 64);
        tgad_click_toggle(id_of(farb, "Dithern"));
        EXPECT_EQ(j->dither, 0);

        // "Neu" without an animation file asks nothing and resets the job.
        snprintf(j->anim_name, sizeof j->anim_name, "%sfilm.flc", home.c_str());
        j->state[0] = 7;
        j->settings[4] = 0;
        j->current_frame = 5;
        tgad_click_button(id_of(ajob_window, "Neu"));
        EXPECT_TRUE(questions().empty());
        EXPECT_EQ(j->state[0], 0);
        EXPECT_EQ(j->settings[4], 1);
        EXPECT_EQ(j->current_frame, 0);
        EXPECT_EQ(j->dither, 1);
        // With the file there it asks; no keeps the file, yes deletes it and
        // the packer's work file.
        write_file(home + "film.flc", "x");
        write_file(home + "film.tmp", "x");
        j->state[0] = 7;
        plat_test_msgbox_answer(IDNO);
        tgad_click_button(id_of(ajob_window, "Neu"));
        ASSERT_EQ(questions().size(), 1u);
        EXPECT_EQ(questions()[0], "Anim-Datei " + home + "film.flc loeschen ");
        EXPECT_EQ(j->state[0], 7);
        EXPECT_TRUE(file_exists((home + "film.flc").c_str()));
        plat_test_msgbox_answer(IDYES);
        tgad_click_button(id_of(ajob_window, "Neu"));
        EXPECT_EQ(j->state[0], 0);
        EXPECT_FALSE(file_exists((home + "film.flc").c_str()));
        EXPECT_FALSE(file_exists((home + "film.tmp").c_str()));

        // Esc hides the window with its sub-windows.
        tgad_click_button(id_of(ajob_window, "Kalto"));
        EXPECT_TRUE(ajob_kalto_window(ajob_window)->open);
        twin_key_event(ajob_window, 27);
        EXPECT_FALSE(ajob_window->open);
        EXPECT_FALSE(ajob_kalto_window(ajob_window)->open);
        EXPECT_FALSE(farb->open);
    });
    end_with_ende();
    run();
}

TEST_F(App, JobSavedAndLoadedBack)
{
    step([this] {
        AnimJob* j = ajob_current;
        anim_job_command(1);
        // Without a job name the check speaks.
        j->job_name[0] = 0;
        tgad_click_button(id_of(ajob_window, "Sichern"));
        EXPECT_EQ(boxes_with("Job-Datei angeben "), 1);
        // Only packing existing pictures: no scene question.
        snprintf(j->job_name, sizeof j->job_name, "%sfilm.q3", home.c_str());
        j->settings[5] = 0;
        j->current_frame = 4;
        j->settings[1] = 1;
        j->frame_count = 12;
        j->render.shadows = 1;
        snprintf(j->render.save_name, sizeof j->render.save_name, "bild.rgb");
        tgad_click_button(id_of(ajob_window, "Sichern"));
        EXPECT_TRUE(questions().empty()) << transcript_text();
        std::string file = home + "film.job";
        ASSERT_TRUE(file_exists(file.c_str()));

        // "Neu" from the menu replaces the job by a fresh one.
        anim_job_command(0);
        EXPECT_NE(ajob_current->frame_count, 12);
        // "Lade Anim-Job" reads it back: clean state at frame 0.
        plat_test_filedlg_answer((home + "film.xyz").c_str());
        anim_job_command(2);
        ASSERT_EQ(plat_test_filedlg_transcript().back().title, "Welchen Job rendern");
        AnimJob* back = ajob_current;
        EXPECT_EQ(back->frame_count, 12);
        EXPECT_EQ(back->current_frame, 0);
        EXPECT_EQ(back->settings[1], 0);
        EXPECT_EQ(back->render.shadows, 1);
        EXPECT_STREQ(back->render.save_name, "bild.rgb");
        EXPECT_EQ(std::string(back->job_name), file);
        EXPECT_TRUE(ajob_window->open);
        // A file that is no job file is named.
        write_file(home + "kein.job", "JOBX....");
        plat_test_filedlg_answer((home + "kein.job").c_str());
        anim_job_command(2);
        EXPECT_EQ(boxes_with(home + "kein.job ist keine Job-Datei"), 1);
        EXPECT_EQ(ajob_current, back);
        ajob_hide_window(ajob_window);
    });
    end_with_ende();
    run();
}

int listed()
{
    static int n;
    n = 0;
    pkl_for_each_object(app.main_pkl, [](GEO_OBJEKT*) {
        n++;
        return 1;
    });
    return n;
}

// "Start" checks the job, hands it to the animator with the gadgets
// disabled, and enables them again when the animator refuses;
// "Seq.Intervall" takes the shown range.
TEST_F(App, JobStartHandsTheJobOn)
{
    static AnimJob* j = nullptr;
    step([this] {
        j = ajob_current;
        animator_job = nullptr;
        anim_job_command(1);
        seq_state.interval_start = 2.0f;
        seq_state.interval_end = 4.5f;
        tgad_click_button(id_of(ajob_window, "Seq.Intervall"));
        EXPECT_FLOAT_EQ(j->start_time, 2.0f);
        EXPECT_FLOAT_EQ(j->end_time, 4.5f);
        // Rendering needs sequences: the check speaks, nothing starts.
        snprintf(j->job_name, sizeof j->job_name, "%sfilm.job", home.c_str());
        snprintf(j->scene_name, sizeof j->scene_name, "%sfilm.q3", home.c_str());
        tgad_click_button(id_of(ajob_window, "Start", TGAD_BUTTON));
        EXPECT_EQ(boxes_with("Noch keine Sequenzen definiert "), 1);
        EXPECT_EQ(animator_job, nullptr);
        pkl_add_object(app.main_pkl, GEO(obj_create(CLS_DREI_OBJEKT)));
        ASSERT_EQ(listed(), 1);
        // Packing existing pictures needs none.
        j->settings[5] = 2 | 4;
        j->settings[2] = 0;
        j->settings[3] = 1;
        snprintf(j->rgb_pattern, sizeof j->rgb_pattern, "%sbild*", home.c_str());
        snprintf(j->cmap_pattern, sizeof j->cmap_pattern, "%scm*", home.c_str());
        snprintf(j->anim_name, sizeof j->anim_name, "%sa.flc", home.c_str());
        j->anim_type = ANIM_TYPE_FLC;
        tgad_click_button(id_of(ajob_window, "Start", TGAD_BUTTON));
        EXPECT_EQ(boxes_with("RGB-Datei " + home + "bild0 nicht da"), 1);
        // Converting the two pictures: the animator asks for the colour
        // table while it works, and the next step looks at the window then.
        j->settings[5] = 2;
        j->keep_cmap = 1;
        grey_picture(home + "bild0", 8, 4, 10);
        grey_picture(home + "bild1", 8, 4, 100);
        plat_test_msgbox_windows(true);
        tgad_click_button(id_of(ajob_window, "Start", TGAD_BUTTON));
        // The conversion has ended: the gadgets and the list are back.
        plat_test_msgbox_windows(false);
        EXPECT_EQ(boxes_with("Farbtabelle aus mehreren Bildern berechnen"), 1);
        EXPECT_TRUE(std::filesystem::exists(home + "cm1"));
        EXPECT_TRUE(tgad_find(id_of(ajob_window, "Neu"))->enabled);
        EXPECT_EQ(listed(), 1);
    });
    step([] {
        ASSERT_TRUE(plat_test_msgbox_window());
        EXPECT_EQ(animator_job, j);
        EXPECT_EQ(listed(), 0);
        EXPECT_FALSE(tgad_find(id_of(ajob_window, "Neu"))->enabled);
        RparWindow* k = rpar_window_data(ajob_kalto_window(ajob_window));
        EXPECT_FALSE(tgad_find(k->res_id)->enabled);
        POINT no{};
        ASSERT_TRUE(plat_test_msgbox_button(IDNO, &no));
        plat_test_click(no.x, no.y, 0);
    });
    step([this] {
        // A picture the animator cannot read: it refuses with its reason,
        // and the gadgets come back.
        std::filesystem::remove(home + "bild0");
        j->current_frame = 0;
        ajob_enable_gadgets(ajob_window, 1);
        tgad_click_button(id_of(ajob_window, "Start", TGAD_BUTTON));
        EXPECT_EQ(boxes_with(home + "bild0 konnte nicht nach " + home + "tmp/tmp.rgb kopiert werden"), 1)
            << transcript_text();
        EXPECT_TRUE(tgad_find(id_of(ajob_window, "Neu"))->enabled);
    });
    step([this] {
        // A render job while the renderer is gone from beside the modeler:
        // the start is refused, and the gadgets come back.
        QVL_OBJEKT* body = first_body(ObjectWorld);
        ASSERT_TRUE(body);
        char msg[APP_MSG] = "";
        ASSERT_EQ(seq_new_for_object(body, msg), 1) << msg;
        std::filesystem::remove(home + "kalto3");
        j->settings[5] = AJOB_RENDER | AJOB_CMAP;
        j->current_frame = 0;
        ajob_enable_gadgets(ajob_window, 1);
        tgad_click_button(id_of(ajob_window, "Start", TGAD_BUTTON));
        EXPECT_EQ(boxes_with("Kalto nicht zu starten"), 1) << transcript_text();
        EXPECT_TRUE(tgad_find(id_of(ajob_window, "Neu"))->enabled);
        ajob_hide_window(ajob_window);
    });
    end_with_ende();
    run();
}

// The questions the user saw since `boxes` message boxes and `dialogs` file
// dialogs: "notice:" and "ask:" with the box's text, then "file:" with each
// file dialog's title.
std::vector<std::string> asked_since(size_t boxes, size_t dialogs)
{
    std::vector<std::string> asked;
    const auto& box = plat_test_msgbox_transcript();
    for (size_t i = boxes; i < box.size(); i++)
        asked.push_back(((box[i].style & 0xF) == MB_YESNO ? "ask:" : "notice:") + box[i].text);
    const auto& dlg = plat_test_filedlg_transcript();
    for (size_t i = dialogs; i < dlg.size(); i++)
        asked.push_back("file:" + dlg[i].title);
    return asked;
}

int world_size()
{
    ListNode* world = obj_world_oldest_first();
    int n = list_count(world);
    list_free(world);
    return n;
}

// The user answers the questions of a job whose scene was moved; the scene
// found replaces the modeler's scene.
TEST_F(App, AJobWhoseSceneMovedAsksWhereItIsNow)
{
    step([this] {
        AnimJob* job = ajob_create();
        ASSERT_TRUE(job);
        char error[ANIMATOR_ERR_LEN] = "";
        snprintf(job->job_name, sizeof job->job_name, "%sfilm.job", home.c_str());
        snprintf(job->scene_name, sizeof job->scene_name, "%salt.q3", home.c_str());
        job->settings[5] = AJOB_RENDER;
        ASSERT_EQ(animator_write_job(job, 2, 0, error), 1) << error;
        const std::string old_name = home + "alt.q3", new_name = home + "neu.q3";
        std::filesystem::copy_file(QVL3_RENDERER_DIR "szenen/beispiel.q3", new_name);

        struct Case {
            int yes;
            std::string target;
            bool found;
        } cases[] = {{0, "", false}, {1, "", false}, {1, home + "auch_weg.q3", false}, {1, new_name, true}};
        for (const Case& c : cases) {
            ASSERT_EQ(app_new_scene(), 1);
            const int plain = world_size();
            const size_t boxes = plat_test_msgbox_transcript().size();
            const size_t dialogs = plat_test_filedlg_transcript().size();
            plat_test_msgbox_answer(IDOK);
            plat_test_msgbox_answer(c.yes ? IDYES : IDNO);
            if (c.yes) {
                plat_test_msgbox_answer(IDOK);
                if (c.target.empty())
                    plat_test_filedlg_cancel();
                else
                    plat_test_filedlg_answer(c.target.c_str());
            }
            AnimJob* back = animator_load_job(job->job_name, error);
            const std::vector<std::string> asked = asked_since(boxes, dialogs);
            ASSERT_EQ(back != nullptr, c.found) << c.target;
            ASSERT_GE(asked.size(), 2u);
            EXPECT_EQ(asked[0], "notice:Datei " + old_name + " nicht gefunden");
            EXPECT_EQ(asked[1], "ask:Wurden Job- und Szenen-Datei bewegt ?");
            if (c.yes) {
                ASSERT_EQ(asked.size(), 4u);
                EXPECT_EQ(asked[2], "notice:Geben Sie an, wohin die Szenendatei bewegt wurde");
                EXPECT_EQ(asked[3], "file:Wo ist Szenen " + old_name + " jetzt gespeichert");
            } else {
                EXPECT_EQ(asked.size(), 2u);
            }
            if (back) {
                EXPECT_EQ(std::string(back->scene_name), new_name);
                EXPECT_EQ(back->current_frame, 2);
                EXPECT_GT(world_size(), plain);  // the sample scene came in
                ajob_free(back);
            } else {
                EXPECT_STREQ(error, "Szene nicht zu laden");
                EXPECT_EQ(world_size(), plain);
            }
        }
        ajob_free(job);
    });
    end_with_ende();
    run();
}

// Existing pictures converted with one colour table built from the frames
// the user picks in the list "Von welchen Bildern".
std::vector<int> picked;
std::vector<std::string> lists_shown;

// While the list waits: its title and lines are kept, the picked lines
// clicked and "OK" pressed.
void pick_frames()
{
    TgadListView* lv = nullptr;
    for (ListNode* n = tgad_all; n && !lv; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->type == TGAD_LIST_VIEW && !strcmp(g->window->title, "Von welchen Bildern"))
            lv = reinterpret_cast<TgadListView*>(g);
    }
    ASSERT_TRUE(lv);
    TwinWindow* w = lv->head.window;
    std::string seen = w->title;
    for (ListNode* n = lv->items; n; n = n->next)
        seen += std::string(" ") + lv->item_text(reinterpret_cast<TgadListItem*>(n->data)->data);
    lists_shown.push_back(seen);
    for (int line : picked)
        plat_test_click(w->x + lv->lines_x + 3, w->y + lv->lines_y + line * lv->line_h + 2, 0);
    plat_test_click(w->x + lv->ok_x + 3, w->y + lv->buttons_y + 2, 0);
}

TEST_F(App, ConvertedFramesShareAColourTableFromChosenPictures)
{
    static AnimJob* job = nullptr;
    static char error[ANIMATOR_ERR_LEN] = "";
    static size_t boxes = 0;
    step([this] {
        job = ajob_create();
        ASSERT_TRUE(job);
        job->render.width = 160;
        job->render.height = 128;
        snprintf(job->job_name, sizeof job->job_name, "%sfilm.job", home.c_str());
        snprintf(job->rgb_pattern, sizeof job->rgb_pattern, "%srgb?.kal", home.c_str());
        snprintf(job->cmap_pattern, sizeof job->cmap_pattern, "%scma?.cma", home.c_str());
        job->keep_cmap = 1;
        job->settings[5] = AJOB_CMAP;
        job->colour_count = 16;
        job->dither = 0;
        job->frame_count = 3;
        grey_picture(home + "rgb000.kal", 8, 4, 10);
        grey_picture(home + "rgb002.kal", 8, 4, 200);
        // A chosen frame without its picture stops the conversion: of the
        // frames 5 to 7, 5 and 7 are picked, and 7 has none.
        grey_picture(home + "rgb005.kal", 8, 4, 50);
        job->settings[2] = 5;
        job->settings[3] = 7;
        lists_shown.clear();
        boxes = plat_test_msgbox_transcript().size();
        picked = {0, 2};
        plat_test_msgbox_answer(IDYES);
        EXPECT_EQ(animator_start(job, error, nullptr), 0);
        EXPECT_STREQ(error, "Bild 7 nicht da");
        const std::vector<std::string> asked = asked_since(boxes, plat_test_filedlg_transcript().size());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "ask:Farbtabelle aus mehreren Bildern berechnen");
        ASSERT_EQ(lists_shown.size(), 1u);
        EXPECT_EQ(lists_shown[0], "Von welchen Bildern 5 6 7");
    });
    step(pick_frames);
    step([this] {
        grey_picture(home + "rgb001.kal", 8, 4, 100);
        job->settings[2] = 0;
        job->settings[3] = 2;
        boxes = plat_test_msgbox_transcript().size();
        picked = {0, 2};
        lists_shown.clear();
        job->current_frame = 0;
        plat_test_msgbox_answer(IDYES);
        ASSERT_EQ(animator_start(job, error, nullptr), 1) << error;
        // Asked once for the whole run, the list offering the job's frames.
        EXPECT_EQ(asked_since(boxes, plat_test_filedlg_transcript().size()).size(), 1u);
        ASSERT_EQ(lists_shown.size(), 1u);
        EXPECT_EQ(lists_shown[0], "Von welchen Bildern 0 1 2");
        std::vector<uint32_t> first;
        for (int f = 0; f < 3; f++) {
            std::string name = home + "cma00" + std::to_string(f) + ".cma";
            int h = 0, w = 0, n = 0, t = 0;
            ASSERT_EQ(img_cmap_open_read(name.c_str(), &h, &w, &n, &t), 1) << name;
            uint32_t r[256] = {}, g[256] = {}, b[256] = {};
            ASSERT_EQ(img_cmap_read_palette(r, g, b), 1);
            img_cmap_close_read();
            std::vector<uint32_t> pal(r, r + n);
            if (f == 0)
                first = pal;
            else
                EXPECT_EQ(pal, first) << f;  // every frame maps onto the same table
        }
        // The table holds the darkest grey of frame 0 and the brightest of frame 2.
        EXPECT_NE(std::find_if(first.begin(), first.end(), [](uint32_t v) { return v < 20; }), first.end());
        EXPECT_NE(std::find_if(first.begin(), first.end(), [](uint32_t v) { return v > 190; }), first.end());
        ajob_free(job);
        job = nullptr;
    });
    step(pick_frames);
    end_with_ende();
    run();
}

// While an animation runs, hiding the job window leaves the compact progress
// window at the main window's place; its end brings the job window back.
TEST_F(App, HiddenJobWindowShowsTheProgressWhileAnimating)
{
    step([this] {
        anim_job_command(1);
        ASSERT_TRUE(ajob_window && ajob_window->open);
        // Idle: "Ok" only hides.
        anim_running = 0;
        tgad_click_button(id_of(ajob_window, "Ok"));
        EXPECT_FALSE(ajob_window->open);
        EXPECT_EQ(ajob_progress_window(ajob_window), nullptr);
        anim_job_command(1);
        anim_running = 1;
        tgad_click_button(id_of(ajob_window, "Ok"));
        EXPECT_FALSE(ajob_window->open);
        EXPECT_FALSE(ajob_kalto_window(ajob_window)->open);
        TwinWindow* p = ajob_progress_window(ajob_window);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->open);
        EXPECT_EQ(p->x, app.main_window->x);
        EXPECT_EQ(p->y, app.main_window->y);
        ajob_show_progress(ajob_window, 4, "Kalto");  // reaches both label sets
        // Closing the compact window shows the job window; hiding again
        // brings the same compact window back.
        PostMessageA(p->data->hwnd, WM_CLOSE, 0, 0);
    });
    step([this] {
        EXPECT_TRUE(ajob_window->open);
        TwinWindow* p = ajob_progress_window(ajob_window);
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->open);
        ajob_hide_window(ajob_window);
        EXPECT_TRUE(p->open);
        EXPECT_EQ(ajob_progress_window(ajob_window), p);
        // The end of the animation closes it and the job window returns.
        anim_running = 0;
        ajob_close_progress(ajob_window);
        EXPECT_EQ(ajob_progress_window(ajob_window), nullptr);
        EXPECT_TRUE(ajob_window->open);
        ajob_hide_window(ajob_window);
    });
    end_with_ende();
    run();
}

// Plays a loaded animation in a window of its own with the player's close
// function, with the keys and, unless they end in
// Esc, the close waiting before the loop starts; the host clock runs.
void play_with(const std::string& file, const char* keys)
{
    char msg[ANIM_MESSAGE_SIZE] = "";
    Animation* a = anim_read_file(file.c_str(), nullptr, msg);
    ASSERT_TRUE(a) << msg;
    TwinWindow* w = twin_create_window(app.screen, 10, 10, 200, 150, "spieler", player_window_closed, nullptr, 0);
    ASSERT_TRUE(w);
    SetFocus(w->data->hwnd);
    plat_test_type(keys);
    if (!strchr(keys, 27))
        PostMessageA(w->data->hwnd, WM_CLOSE, 0, 0);
    plat_test_virtual_time(false);
    EXPECT_EQ(anim_play_frames(w, a, 0.0f, a->frame_count * 0.1f, 20, 20, a->frame_count, 0, 0), 1);
    plat_test_virtual_time(true);
    twin_close_window(w);
    twin_dispose_window(w);
    anim_free(a, 0, msg);
}

TEST_F(App, PlayerPlaysAndStops)
{
    step([this] {
        // IFF ANIM is refused after its header.
        std::string iff = home + "a.anim";
        ASSERT_TRUE(write_anim(iff, ANIM_TYPE_ANIM5));
        player_play_file(iff.c_str());
        EXPECT_EQ(boxes_with("Anim-5 kann ich nur auf dem Amiga darstellen"), 1);

        std::string flc = home + "a.flc";
        ASSERT_TRUE(write_anim(flc, ANIM_TYPE_FLC));
        FILE* f = file_open_read(flc.c_str());
        long size = file_size(f);
        file_close(f);
        // No to the question: nothing is loaded, nothing is shown.
        plat_test_msgbox_answer(IDNO);
        EXPECT_EQ(player_play_file(flc.c_str()), 1);
        ASSERT_EQ(questions().size(), 1u);
        EXPECT_EQ(questions()[0], "Bildgroesse: 32x16, Bilder: 3, Speicher: " + std::to_string(size) + ",  Laden ?");

        // Yes: the file loads under a progress bar that grows frame by
        // frame, and plays in the middle of a window of its own, in a black
        // frame three pixels wide. The window's close stops it.
        plat_test_record_windows(true);
        plat_test_record_drawing(true);
        plat_test_msgbox_answer(IDYES);
        plat_test_request_close();
        EXPECT_EQ(player_play_file(flc.c_str()), 1);
        plat_test_record_windows(false);
        const int black = tdraw_black_color(app.main_window), white = tdraw_white_color(app.main_window);
        std::vector<int> fill_ends;
        for (const PlatDrawCall& c : plat_test_drawing())
            if (c.kind == PLAT_DRAW_RECTANGLE && c.colour == white)
                fill_ends.push_back(c.points[1].x);
        plat_test_record_drawing(false);
        ASSERT_EQ(fill_ends.size(), 3u);
        EXPECT_LT(fill_ends[0], fill_ends[1]);
        EXPECT_LT(fill_ends[1], fill_ends[2]);
        const PlatWindowEvent* shown = nullptr;
        for (const PlatWindowEvent& e : plat_test_window_events())
            if (e.kind == PlatWindowEvent::DESTROYED && e.title == "1: Normal 2:Schnell 3:Einzeln Esc:Abbruch")
                shown = &e;
        ASSERT_TRUE(shown);
        const int x = (shown->width - 32) / 2, y = (shown->height - 16) / 2;
        for (int py = y - 5; py <= y + 16 + 4; py++)
            for (int px = x - 5; px <= x + 32 + 4; px++) {
                const int out = std::max({x - px, px - (x + 31), y - py, py - (y + 15)});
                if (out <= 0)
                    continue;  // the picture
                const bool is_black = shown->picture[size_t(py) * size_t(shown->width) + size_t(px)] == black;
                EXPECT_EQ(is_black, out <= 3) << px - x << "," << py - y;
            }

        // Three frames over 0.3 s: 0.15 s between them. "3" steps singly
        // and "1" then plays at 0.1 s; the window's close stops it as Esc.
        play_with(flc, "31");
        EXPECT_EQ(player_state.frame_count, 3);
        EXPECT_FLOAT_EQ(player_state.normal_delay, 0.1f);
        EXPECT_FLOAT_EQ(player_state.delay, 0.1f);
        EXPECT_EQ(player_state.single_step, 0);
        EXPECT_EQ(player_state.stop, 1);
        // "2" plays without a pause; without keys the span sets the pace.
        play_with(flc, "2");
        EXPECT_FLOAT_EQ(player_state.delay, 0.0f);
        EXPECT_FLOAT_EQ(player_state.normal_delay, 0.15f);
        play_with(flc, "3\x1b");
        EXPECT_EQ(player_state.single_step, 1);
        EXPECT_EQ(player_state.stop, 1);

        // One frame has no span: 0.1 s.
        std::string one = home + "eins.flc";
        ASSERT_TRUE(write_anim(one, ANIM_TYPE_FLC, 1));
        play_with(one, "");
        EXPECT_EQ(player_state.frame_count, 1);
        EXPECT_FLOAT_EQ(player_state.normal_delay, 0.1f);
        EXPECT_EQ(player_state.frame, 0);
    });
    end_with_ende();
    run();
}

}  // namespace
}  // namespace shell_test
