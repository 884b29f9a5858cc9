// Every way the modeler writes a scene file, as a user reaches it: each file
// read back after Projekt > Neu gives the world that was written, and
// kalto3 renders each file as it renders the file of "Schreiben".
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "animation/anim_job.h"
#include "animation/sequence.h"
#include "animation/track.h"
#include "modeler/managers/managers.h"
#include "modeler/render/ajob_win.h"
#include "modeler/render/animator.h"
#include "modeler/render/render_ops.h"
#include "modeler/render/rlink.h"
#include "modeler/views/dm.h"
#include "objects/materials/grund_mat.h"
#include "objects/system/register.h"
#include "tests/modeler/app_fixture.h"
#include "tovak/tgad.h"

namespace shell_test {
namespace {

// Repeats a step (with a real pause) until the condition holds.
void wait_for(std::function<bool()> done, const char* what)
{
    auto tries = std::make_shared<int>(0);
    step([done, tries, what] {
        if (done())
            return;
        if (++*tries > 300) {
            ADD_FAILURE() << "waited in vain for " << what;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        next_step--;  // the same step again at the next wait
    });
}

IconToolButton* dm_tool(const char* name)
{
    IconWindow* iw = mgr_windows[MGR_DISPLAY];
    for (ListNode* n = iw ? iw->tools : nullptr; n; n = n->next) {
        auto* t = reinterpret_cast<IconToolButton*>(n->data);
        if (std::string(t->name) == name)
            return t;
    }
    return nullptr;
}

void click_dm_tool(const char* name)
{
    IconToolButton* tool = dm_tool(name);
    ASSERT_TRUE(tool) << name;
    plat_test_click(app.main_window->x + tool->x + 5, app.main_window->y + tool->y + 5, 0);
}

int gadget_id(TwinWindow* win, const char* label)
{
    for (ListNode* n = win->data->gadgets; n; n = n->next) {
        auto* g = reinterpret_cast<TwinGadget*>(n->data);
        if (g->label && !std::strcmp(g->label, label) && g->type == TGAD_BUTTON)
            return g->id;
    }
    return 0;
}

// The objects of the world (those named, when names are given) in a fixed
// order (class, then name), written with or without the sequences: two
// worlds are alike when these bytes are.
std::string world_bytes(const std::string& file, bool sequences, const std::set<std::string>* names = nullptr)
{
    std::vector<QVL_OBJEKT*> objects;
    for (ListNode* n = ObjectWorld; n; n = n->next) {
        auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (!names || names->count(o->name))
            objects.push_back(o);
    }
    std::sort(objects.begin(), objects.end(), [](QVL_OBJEKT* a, QVL_OBJEKT* b) {
        return a->class_id != b->class_id ? a->class_id < b->class_id : std::strcmp(a->name, b->name) < 0;
    });
    ListNode* list = nullptr;
    for (QVL_OBJEKT* o : objects)
        list_append(&list, reinterpret_cast<intptr_t>(o));
    uint32_t code = 0;
    EXPECT_TRUE(scn_write_scene_file(file.c_str(), &code, list, sequences ? seq_list() : nullptr)) << code;
    list_free(list);
    return read_file(file);
}

// One way of writing: whether its files hold the sequences and every
// object of the world (the Display-Manager's tools write the objects of
// the views with what they use, not a material or a fog that nothing
// uses), and the steps that write the scene to a file.
struct Writer {
    const char* what;
    bool sequences, whole;
    std::function<void(const std::string& file)> steps;
};

// A file written and the world as it stood then, as far as the file holds
// its objects.
struct Written {
    std::string scene, writer, file;
    bool whole;  // the file holds every object of the world
    std::string world;
    std::vector<std::string> order;  // the objects' names in the file's order
};

// The names of the objects a scene file holds, in the file's order: the
// first name (ROBJ) in each chunk but the sequences'.
std::vector<std::string> names_in(const std::string& scene)
{
    auto be = [&](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes && at + i < scene.size(); i++)
            v = v << 8 | static_cast<unsigned char>(scene[at + i]);
        return v;
    };
    std::vector<std::string> names;
    for (size_t at = 12; at + 8 <= scene.size(); at += 8 + be(at + 4, 4)) {
        size_t robj = scene.find("ROBJ", at + 8);
        if (scene.compare(at, 4, "INFO") != 0 && scene.compare(at, 4, "SEQ1") != 0 && robj != std::string::npos)
            names.push_back(scene.substr(robj + 10, be(robj + 8, 2)));
    }
    return names;
}

class AppWriters : public App {
protected:
    void SetUp() override
    {
        App::SetUp();
        // A renderer that answers its first command with an error: a render
        // ends with a notice once the scene for it is written.
        write_file(home + "kalto3",
                   "#!/bin/sh\nprintf 'ERROR\\nkein Renderer\\n' > \"$1bergeb.txt\"\n"
                   "printf xxxx > \"$1bergeb.sem\"\n");
        steps.reserve(2000);  // steps that repeat themselves stay where they are
        for (const char* scene : {"beispiel.q3", "effekte.q3"})
            std::filesystem::copy_file(std::filesystem::path(QVL3_SAMPLE_SCENE).parent_path() / scene,
                                       home + "szenen/" + scene);
    }

    std::string tmp_scene() const { return home + "tmp/tmp.q3"; }

    // The file handed to the renderer, kept under a name of its own.
    void keep_handed_scene(const std::string& file)
    {
        wait_for([this] { return std::filesystem::exists(tmp_scene()); }, "the scene handed to kalto3");
        step([this, file] { std::filesystem::copy_file(tmp_scene(), file); });
    }

    std::vector<Writer> writers()
    {
        return {
            {"Projekt > Schreiben > Alles", true, true,
             [](const std::string& file) { choose_menu(0, 1, 0, [file] { plat_test_filedlg_answer(file.c_str()); }); }},
            {"the Display-Manager's Save", false, false,
             [](const std::string& file) {
                 step([file] {
                     plat_test_filedlg_answer(file.c_str());
                     click_dm_tool("Save");
                 });
             }},
            {"the Display-Manager's Render", false, false,
             [this](const std::string& file) {
                 step([this] {
                     std::filesystem::remove(tmp_scene());
                     click_dm_tool("Render");
                 });
                 keep_handed_scene(file);
             }},
            {"Render > Bild > Renderszene", false, true,
             [this](const std::string& file) {
                 step([this] { std::filesystem::remove(tmp_scene()); });
                 choose_menu(5, 0, 1);
                 keep_handed_scene(file);
             }},
            {"the animator's frame scene", false, true,
             [this](const std::string& file) {
                 step([this, file] {
                     AnimJob* job = ajob_create();
                     ASSERT_TRUE(job);
                     snprintf(job->job_name, sizeof job->job_name, "%sbild.job", home.c_str());
                     job->frame_count = 2;
                     job->start_time = 0.0f;
                     job->end_time = 1.0f;
                     char error[ANIMATOR_ERR_LEN] = "";
                     EXPECT_EQ(animator_render_frame(job, 0.0f, 0, (home + "tmp/tmp.rgb").c_str(), error), 1) << error;
                     ajob_free(job);
                     std::filesystem::copy_file(tmp_scene(), file);
                 });
             }},
            {"the animation job's Sichern", true, true,
             [this](const std::string& file) {
                 step([this, file] {
                     anim_job_command(0);
                     ASSERT_TRUE(ajob_window && ajob_current);
                     AnimJob* j = ajob_current;
                     snprintf(j->job_name, sizeof j->job_name, "%sfilm.job", home.c_str());
                     snprintf(j->scene_name, sizeof j->scene_name, "%s", file.c_str());
                     snprintf(j->rgb_pattern, sizeof j->rgb_pattern, "%sbild?.tif", home.c_str());
                     j->keep_rgb = 1;
                     j->settings[5] = 1;
                     ajob_refresh_fields(ajob_window);
                     plat_test_msgbox_answer(IDYES);
                     tgad_click_button(gadget_id(ajob_window, "Sichern"));
                 });
             }},
        };
    }
};

// The block moves from where it stands over the time 0 to 1.
void block_with_sequence()
{
    QVL_OBJEKT* block = obj_find_exact("Block");
    ASSERT_TRUE(block) << transcript_text();
    char msg[APP_MSG] = "";
    ASSERT_EQ(seq_new_for_object(block, msg), 1) << msg;
    SequenceRecord* s = seq_find_for_object(block);
    ASSERT_TRUE(s);
    std::vector<float> v(static_cast<size_t>(s->track_count));
    obj_prop_write(block, s->track_count, 0, v.data());
    trkset_insert_keys(s->tracks, 0.0f, v.data());
    v[0] += 2.0f;
    trkset_insert_keys(s->tracks, 1.0f, v.data());
}

TEST_F(AppWriters, EveryWriterReadsBackAsWritten)
{
    struct Scene {
        const char* name;
        std::function<void()> after_reading;
    } scenes[] = {
        {"beispiel.q3", block_with_sequence},
        {"effekte.q3", block_with_sequence},
        // The ambient light deleted: the new one is the newest object, after
        // the camera's sky material.
        {"beispiel.q3",
         [] {
             block_with_sequence();
             plat_test_msgbox_answer(IDYES);
             mgr_delete(mat_ambient_light, nullptr);
             ASSERT_TRUE(mat_ambient_light);
             const float rgb[3] = {0.3f, 0.25f, 0.2f};
             mat_set_colour(mat_ambient_light, rgb);
         }},
    };
    auto written = std::make_shared<std::vector<Written>>();
    int k = 0;
    for (const Scene& s : scenes) {
        const std::string tag = std::to_string(k++) + "_";
        if (k > 1)
            choose_menu(0, 2, -1, [] { plat_test_msgbox_answer(IDYES); });
        const std::string source = home + "szenen/" + s.name;
        choose_menu(0, 0, 0, [source] { plat_test_filedlg_answer(source.c_str()); });
        step(s.after_reading);
        int row = 0;
        for (const Writer& w : writers()) {
            const std::string file = home + "szenen/" + tag + std::to_string(row++) + ".q3";
            w.steps(file);
            // The world as it was written, the file there.
            step([this, written, s, w, file] {
                ASSERT_TRUE(std::filesystem::exists(file)) << w.what << "\n" << transcript_text();
                const std::vector<std::string> order = names_in(read_file(file));
                const std::set<std::string> names(order.begin(), order.end());
                const bool whole = static_cast<int>(names.size()) == list_count(ObjectWorld);
                EXPECT_TRUE(whole || !w.whole) << w.what << " left out objects";
                written->push_back(
                    {s.name, w.what, file, whole, world_bytes(home + "tmp/welt.q3", w.sequences, &names), order});
            });
        }
    }
    // Each file read back after Projekt > Neu gives the world written.
    auto checked = std::make_shared<size_t>(0);
    const size_t writers_per_scene = writers().size();
    for (size_t i = 0; i < 3 * writers_per_scene; i++) {
        choose_menu(0, 2, -1, [] { plat_test_msgbox_answer(IDYES); });
        choose_menu(0, 0, 0, [written, i] { plat_test_filedlg_answer((*written)[i].file.c_str()); });
        step([this, written, i, checked, writers_per_scene] {
            const Written& w = (*written)[i];
            SCOPED_TRACE(w.scene + ", " + w.writer);
            EXPECT_TRUE(world_bytes(home + "tmp/welt.q3", true) == w.world);
            // In the order "Schreiben" writes them: a material before what uses it.
            const Written& schreiben = (*written)[i - i % writers_per_scene];
            if (w.whole) {
                EXPECT_EQ(w.order, schreiben.order);
            }
            EXPECT_EQ(obj_find_exact("Ambientes Licht1"), nullptr);
            ++*checked;
        });
    }
    end_with_ende();
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(*checked, written->size());

    // kalto3 renders every file as the file of "Schreiben" of the same
    // world, and the sample scenes as they were read: one kalto3 of the
    // build, its ready home, one script of a render per file.
    std::vector<std::string> files = {home + "szenen/beispiel.q3", home + "szenen/effekte.q3"};
    for (const Written& w : *written)
        files.push_back(w.file);
    const std::string commands = home + "kalto/";
    std::filesystem::create_directories(commands);
    std::string script;
    for (const std::string& f : files)
        script += "KALTO_LESE_SZENE " + f + "\nKALTO_BILD_NAME " + f +
                  ".rgb\nKALTO_AUFLOESUNG 32 24\nKALTO_SCHATTEN 1\nKALTO_RAYTRACE_TIEFE 3\nKALTO_ANTIALIAS 0\n"
                  "KALTO_BILD_TYP RGB\nKALTO_BERECHNE_BILD\nKALTO_LOESCHE_SZENE\n";
    write_file(commands + "bscript.txt", script + "KALTO_FERTIG\n");
    write_file(commands + "bscript.sem", "xxxx");
    const std::string kalto3 = "QVL3=" QVL3_RENDERER_DIR " QVL3_HEADLESS=1 " QVL3_RENDERER_DIR "kalto3 " + commands +
                               " >" + commands + "kalto3.txt 2>&1";
    ASSERT_EQ(system(kalto3.c_str()), 0) << read_file(commands + "kalto3.txt");
    EXPECT_EQ(read_file(commands + "bergeb.txt").substr(0, 2), "OK") << read_file(commands + "kalto3.txt");
    const size_t per_scene = writers_per_scene;
    for (size_t i = 0; i < written->size(); i++) {
        const Written& w = (*written)[i];
        const Written& schreiben = (*written)[i - i % per_scene];
        SCOPED_TRACE(w.scene + ", " + w.writer);
        const std::string picture = read_file(w.file + ".rgb");
        ASSERT_GT(picture.size(), 32u * 24u * 3u);
        // A file of fewer objects (here a fog that nothing uses left out)
        // makes another picture.
        if (w.whole) {
            EXPECT_TRUE(picture == read_file(schreiben.file + ".rgb"));
        }
        if (i < 2 * per_scene && i % per_scene == 0) {
            EXPECT_TRUE(picture == read_file(home + "szenen/" + w.scene + ".rgb"));
        }
    }
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

// A scene without a light, written by Projekt > Schreiben > Licht, holds
// no object; every entry of Projekt > Lesen reads it back without a word
// and leaves the scene as it was.
TEST_F(AppWriters, AnEmptySceneReadsBackThroughEveryReader)
{
    const std::string file = home + "szenen/leer.q3";
    choose_menu(0, 1, 3, [file] { plat_test_filedlg_answer(file.c_str()); });
    auto objects = std::make_shared<int>(0);
    auto boxes = std::make_shared<size_t>(0);
    step([file, objects, boxes] {
        ASSERT_TRUE(std::filesystem::exists(file)) << transcript_text();
        EXPECT_EQ(std::filesystem::file_size(file), 36u);
        *objects = list_count(ObjectWorld);
        *boxes = plat_test_msgbox_transcript().size();
    });
    for (int entry = 0; entry < 4; entry++) {
        choose_menu(0, 0, entry, [file] { plat_test_filedlg_answer(file.c_str()); });
        step([entry, objects, boxes] {
            SCOPED_TRACE(entry);
            EXPECT_EQ(plat_test_msgbox_transcript().size(), *boxes) << transcript_text();
            EXPECT_EQ(list_count(ObjectWorld), *objects);
        });
    }
    end_with_ende();
    EXPECT_EQ(run(), 1);
}

}  // namespace
}  // namespace shell_test
