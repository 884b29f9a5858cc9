// An animation job rendered by the built kalto3: a body moved by a sequence,
// three frames packed into an FLC file; then the same job stopped after a
// frame and resumed from its job file gives the same file byte for byte.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "animation/anim_job.h"
#include "modeler/render/animator.h"
#include "modeler/state/busy.h"
#include "modeler/render/rlink.h"
#include "animation/seq_path.h"
#include "animation/sequence.h"
#include "base/list.h"
#include "base/tree.h"
#include "objects/system/classes.h"
#include "objects/geo/geo_objekt.h"
#include "objects/materials/grund_mat.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/register.h"
#include "objects/system/tool_regs.h"
#include "objects/scene/scene_file.h"
#include "platform/path_map.h"
#include "pictures/anim.h"
#include "geometry/body_functions.h"
#include "tovak/twin_loop.h"

namespace {

int done_status = -1;
std::string done_message;
void record_done(int status, const char* message)
{
    done_status = status;
    done_message = message;
    animator_done_callback(status, message);  // ends the renderer after the last frame
}

std::vector<unsigned char> bytes_of(const std::string& p)
{
    std::vector<unsigned char> out;
    FILE* f = fopen(p.c_str(), "rb");
    for (int c; f && (c = fgetc(f)) != EOF;)
        out.push_back(static_cast<unsigned char>(c));
    if (f)
        fclose(f);
    return out;
}

bool there(const std::string& p) { return access(p.c_str(), F_OK) == 0; }

class AnimatorKalto : public ::testing::Test {
protected:
    std::string home = QVL3_RENDERER_DIR;
    std::string dir = "/tmp/qvl3_anim_kalto_" + std::to_string(getpid()) + "/";
    AnimJob* job = nullptr;
    void SetUp() override
    {
        ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
        setenv("QVL3", home.c_str(), 1);
        setenv("QVL3_HEADLESS", "1", 1);
        plat_set_program_dir(home.c_str());
        snprintf(rlink_temp_dir, sizeof rlink_temp_dir, "%s", dir.c_str());
        rlink_home[0] = '\0';
        rlink_temp_usable = 1;
        rpar_display_correction = 1.0f;
        anim_running = 0;
        objects_reset();
        ASSERT_EQ(obj_register_classes(), 1);
        ASSERT_EQ(seqpf_class_setup(), 1);
        anim_install_scene_hooks();
        // As in the modeler: a deleted object leaves its sequence, for the
        // resumed job reads its scene anew over the old objects.
        ASSERT_TRUE(mgr_add_delete_hook(seq_object_deleted));
        body_tools_install();  // bodies bind their materials when read
        // The modeler's default objects: the camera and the ambient light.
        QVL_OBJEKT* camera = obj_create(CLS_KAMERA);
        ASSERT_TRUE(camera);
        obj_set_name(camera, "Kamera");
        mat_ambient_light = obj_create(CLS_GRUND_MAT);
        ASSERT_TRUE(mat_ambient_light);
        obj_set_name(mat_ambient_light, "Ambientes Licht");
        uint32_t code = 0;
        ASSERT_EQ(scn_read_scene((home + "szenen/beispiel.q3").c_str(), &code, 0), 1) << code;
        // The first body moves from x - 2 to x + 2 over the time 0 to 1.
        QVL_OBJEKT* body = nullptr;
        for (ListNode* n = ObjectWorld; n && !body; n = n->next)
            if (obj_is_a(reinterpret_cast<QVL_OBJEKT*>(n->data), CLS_DREI_OBJEKT))
                body = reinterpret_cast<QVL_OBJEKT*>(n->data);
        ASSERT_TRUE(body);
        char msg[100] = "";
        SequenceRecord* s = seq_create_for_object(body, msg);
        ASSERT_TRUE(s) << msg;
        std::vector<float> v(static_cast<size_t>(s->track_count));
        obj_prop_write(body, s->track_count, 0, v.data());
        float x = v[0];
        v[0] = x - 2.0f;
        trkset_insert_keys(s->tracks, 0.0f, v.data());
        v[0] = x + 2.0f;
        trkset_insert_keys(s->tracks, 1.0f, v.data());

        job = ajob_create();
        ASSERT_TRUE(job);
        snprintf(job->job_name, sizeof job->job_name, "%sfilm.job", dir.c_str());
        // The job's scene as the job window saves it: the sample scene with
        // the sequence; resuming the job loads it again.
        ListNode* world = obj_world_oldest_first();
        ASSERT_EQ(scn_write_scene_file((dir + "film.q3").c_str(), &code, world, seq_list()), 1) << code;
        list_free(world);
        snprintf(job->scene_name, sizeof job->scene_name, "%sfilm.q3", dir.c_str());
        snprintf(job->anim_name, sizeof job->anim_name, "%sfilm.flc", dir.c_str());
        job->render.width = 64;
        job->render.height = 48;
        job->render.ray_depth = 1;
        job->render.picture_type = 0;
        job->start_time = 0.0f;
        job->end_time = 1.0f;
        job->frame_count = 3;
        job->current_frame = 0;
        job->settings[3] = 2;  // last frame
        job->settings[5] = AJOB_RENDER | AJOB_CMAP | AJOB_PACK;
        job->anim_type = 6;  // FLC
        job->cmap_type = 4;
        job->colour_count = 256;
        job->dither = 0;
        done_status = -1;
        done_message.clear();
    }
    void TearDown() override
    {
        ttimer_stop();
        anim_running = 0;
        ajob_free(job);
        seq_free_all();
        objects_reset();
        unsetenv("QVL3_HEADLESS");
        unsetenv("QVL3");
        rlink_temp_dir[0] = '\0';
        ASSERT_EQ(system(("rm -rf " + dir).c_str()), 0);
    }
    // The timer's calls, twice a second, until it ends or stop says so.
    void tick_until_done(bool (*stop)(AnimJob*) = nullptr)
    {
        for (int polls = 0; polls < 240; polls++) {
            if (stop && stop(animator_job))
                return;
            if (!animator_frame_tick())
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        ADD_FAILURE() << "the animation did not end";
    }
};

TEST_F(AnimatorKalto, RendersPacksAndResumesFromTheJobFile)
{
    char error[ANIMATOR_ERR_LEN] = "";
    ASSERT_EQ(animator_start(job, error, record_done), 1) << error;
    EXPECT_EQ(anim_running, 1);
    tick_until_done();
    ttimer_stop();
    ASSERT_EQ(done_status, 3) << done_message;
    EXPECT_EQ(done_message, "Animation fertig");
    EXPECT_EQ(anim_running, 0);
    int w = 0, h = 0, colours = 0, frames = 0, type = 0;
    char msg[200] = "";
    ASSERT_EQ(anim_probe_file(job->anim_name, &w, &h, &colours, &frames, &type, msg), 1) << msg;
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(frames, 3);
    // The temporary pictures are gone; the renderer was told to end.
    EXPECT_FALSE(there(dir + "tmp.rgb"));
    EXPECT_FALSE(there(dir + "tmp.cma"));
    std::vector<unsigned char> whole = bytes_of(job->anim_name);
    ASSERT_FALSE(whole.empty());
    if (system("command -v ffprobe >/dev/null 2>&1") == 0) {
        std::string cmd =
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
            "-of csv=p=0 " +
            std::string(job->anim_name);
        FILE* p = popen(cmd.c_str(), "r");
        char line[64] = "";
        ASSERT_TRUE(p);
        ASSERT_TRUE(fgets(line, sizeof line, p));
        pclose(p);
        EXPECT_EQ(atoi(line), 4);  // three frames and the ring frame
    }

    // Again, stopped once frame 1 is out: the renderer ends, the job file
    // names frame 1; loaded, it renders frames 1 and 2 only.
    remove(job->anim_name);
    job->current_frame = 0;
    done_status = -1;
    ASSERT_EQ(animator_start(job, error, record_done), 1) << error;
    tick_until_done([](AnimJob* j) { return j->current_frame >= 1; });
    ttimer_stop();
    anim_running = 0;
    // The frame being rendered is let finish and the renderer ended.
    char answer[RLINK_MSG_LEN] = "";
    for (int i = 0; i < 120 && !there(dir + "bergeb.sem"); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(rlink_command("KALTO_FERTIG", answer, 10), 1);
    AnimJob* resumed = animator_load_job(job->job_name, error);
    ASSERT_TRUE(resumed) << error;
    EXPECT_EQ(resumed->current_frame, 1);
    ASSERT_EQ(animator_start(resumed, error, record_done), 1) << error;
    tick_until_done();
    ttimer_stop();
    EXPECT_EQ(done_status, 3) << done_message;
    EXPECT_EQ(bytes_of(job->anim_name), whole);
    ajob_free(resumed);
    animator_job = nullptr;
}

}  // namespace
