// Rendering one picture through kalto3: start it, ping it, send the script,
// and take the answer in the 1-second timer.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "animation/anim_job.h"
#include "base/kalto_link.h"
#include "modeler/render/rlink.h"
#include "objects/scene/scene_file.h"
#include "objects/system/classes.h"
#include "objects/system/qvl_objekt.h"
#include "objects/system/services.h"
#include "pictures/picture.h"
#include "pictures/show/img_show.h"
#include "platform/win_kernel.h"
#include "tovak/twin_init.h"
#include "tovak/twin_loop.h"
#include "modeler/state/app_state.h"
#include "tovak/treq.h"

// Renders one picture in a separate renderer process and reports the result through a callback.
// rlink_render_scene writes the scene file and passes the parameters of rpar_single to
// rlink_render_picture, which starts the process, pings it, sends the script and returns while the
// renderer works. From then on rlink_timer_poll looks for the answer, ends the renderer and calls
// the callback. script_out and rlink_render_running mark how far a render has come and must be
// reset on every way out.
char rlink_home[RLINK_PATH_LEN] = "";
int rlink_temp_usable = 1;
float rpar_picture_aspect = 1.0f;
float rpar_display_correction = 1.0f;
RenderParams* rpar_single = nullptr;

namespace {

// Held from the start of a render until the timer takes its answer.
RlinkDoneFn done_fn = nullptr;
// The timer takes no answer before the render script went out: the answer
// to the ping is the ping's own.
int script_out = 0;

void notice(const char* text) { treq_message(app.main_window, text); }

// Leaves rlink_render_running alone: callers that may find it set clear it themselves.
void stop(void)
{
    ttimer_stop();
    script_out = 0;
}

bool guards_pass(void)
{
    if (anim_running) {
        notice("Nicht erlaubt, wenn eine Animation laeuft");
        return false;
    }
    if (rlink_render_running) {
        notice("Nicht erlaubt, wenn Kalto laeuft");
        return false;
    }
    if (!rlink_temp_usable) {
        notice("Kein richtiges \"TEMP_DIR\" eingestellt");
        return false;
    }
    return true;
}

}  // namespace

// Allocated with calloc, so the record must go back through rpar_free; null is accepted there.
RenderParams* rpar_create(void)
{
    auto* r = static_cast<RenderParams*>(calloc(1, sizeof(RenderParams)));
    if (r)
        r->width = r->height = 100;
    return r;
}

void rpar_free(RenderParams* r) { free(r); }

int rpar_render_values(const RenderParams* r, int* width, int* height, int* shadows, int* depth, int* antialias,
                       char* type_name, char* picture_name)
{
    if (!r)
        return 0;
    *width = r->width, *height = r->height;
    *shadows = r->shadows, *depth = r->ray_depth, *antialias = r->antialias;
    // The sizes are fixed here, so callers must supply at least 32 bytes for the type and
    // AJOB_NAME_LEN for the picture name.
    snprintf(type_name, 32, "%s", img_type_name(r->picture_type));
    snprintf(picture_name, AJOB_NAME_LEN, "%s", (r->flags & 8) ? r->save_name : "");
    return 1;
}

int rlink_render_picture(const char* scene, int width, int height, int shadows, int depth, int antialias,
                         const char* type, const char* picture, RlinkDoneFn done)
{
    if (!guards_pass())
        return 0;
    // Clears old answers too; one left over could otherwise be taken by the ping below.
    if (!rlink_reset_files()) {
        notice("Verbindung zu KALTO kann nicht aufgenommen werden");
        return 0;
    }
    done_fn = done;
    script_out = 0;
    char err[200] = "";
    if (!ttimer_start(rlink_timer_poll, 1.0f, err)) {
        char text[260];
        snprintf(text, sizeof text, "Timer nicht zu initialisieren: %s", err);
        notice(text);
        return 0;
    }
    // The parts are joined without a separator, so rlink_home has to end with one.
    std::string command = std::string(rlink_home) + "KALTO3.EXE " + rlink_temp_dir;
    // WinExec reports failure with values below 32; the 0 starts the program with its window
    // hidden.
    if (WinExec(command.c_str(), 0) < 32) {
        stop();
        notice("Kalto nicht zu starten");
        return 0;
    }
    char message[RLINK_MSG_LEN] = "";
    // The ping waits up to 20 seconds and proves that the renderer reads its files before the
    // script goes out. Messages are pumped meanwhile, so rlink_timer_poll may already run; with
    // script_out at 0 it just keeps the timer.
    int r = rlink_command(KALTO_HUHU, message, 20);
    if (r == 0) {
        stop();
        rlink_render_running = 0;
        notice(message[0] ? message : "Kalto antwortet nicht");
        return 0;
    }
    // An abort counts as handled: the callback gets status 2 and the caller sees 1, so no second
    // notice is needed.
    if (r < 0) {
        stop();
        if (done)
            done(2, "Kalto wurde abgebrochen");
        return 1;
    }
    rlink_render_running = 1;
    char script[2048];
    if (!rlink_picture_script(script, sizeof script, rpar_picture_aspect, rpar_display_correction, scene, picture,
                              width, height, shadows, depth, antialias, type)) {
        stop();
        rlink_render_running = 0;
        notice("Verbindung mit KALTO gestoert");
        return 0;
    }
    // The script ends with its own newline; the send adds one more line end.
    script[strlen(script) - 1] = '\0';
    if (!rlink_send(script)) {
        stop();
        rlink_render_running = 0;
        notice("Verbindung mit KALTO gestoert");
        return 0;
    }
    // Set only after the send succeeded; from here on an answer belongs to the picture and the
    // timer may take it.
    script_out = 1;
    return 1;
}

int rlink_timer_poll(void)
{
    if (!script_out)
        return 1;
    int status = RLINK_OK;
    char message[RLINK_MSG_LEN] = "";
    if (!rlink_read_answer(&status, message))
        return 1;
    // Cleared before anything else happens, because the closing command below pumps messages: a
    // nested timer call would otherwise take the answer meant for that command.
    script_out = 0;
    rlink_render_running = 0;
    // Taken out of the global before the call, so the callback runs at most once per render.
    RlinkDoneFn done = done_fn;
    done_fn = nullptr;
    if (status == RLINK_ABORT) {
        if (done)
            done(2, "Kalto wurde abgebrochen");
        return 0;
    }
    if (status == RLINK_ERROR) {
        if (done)
            done(0, message);
        return 0;
    }
    char answer[RLINK_MSG_LEN] = "";
    // Sent only after a finished picture, with up to 10 seconds for the reply. A failure gives a
    // notice, yet the picture is still reported as done.
    if (rlink_command(KALTO_FERTIG, answer, 10) != 1)
        notice("Kalto laesst sich nicht beenden");
    if (done)
        done(1, "");
    return 0;
}

int rlink_render_scene(ListNode* objects)
{
    // The guards come before the scene is written, so tmp.q3 is not overwritten while a render is
    // running. They also come before the null test, so their notice appears even for an empty
    // list.
    if (!guards_pass() || !objects)
        return 0;
    std::string scene = std::string(rlink_temp_dir) + "tmp.q3";
    uint32_t code = 0;
    if (!scn_write_scene(scene.c_str(), &code, objects)) {
        char text[RLINK_PATH_LEN + 64];
        snprintf(text, sizeof text, "Konnte Szene %s nicht abspeichern !", scene.c_str());
        notice(text);
        return 0;
    }
    int w, h, shadows, depth, aa;
    char type[32], picture[AJOB_NAME_LEN];
    if (!rpar_render_values(rpar_single, &w, &h, &shadows, &depth, &aa, type, picture))
        return 0;
    return rlink_render_picture(scene.c_str(), w, h, shadows, depth, aa, type, picture, rlink_done_callback);
}

// Gathers the geometric objects with their dependents in a list of its own, leaving the caller's
// list as it is. The new list can be freed right after the call, since the scene is on disk by
// then.
int app_render_with_hierarchy(ListNode* objects)
{
    ListNode* all = nullptr;
    for (ListNode* n = objects; n; n = n->next) {
        auto* o = reinterpret_cast<QVL_OBJEKT*>(n->data);
        if (obj_is_a(o, CLS_GEO_OBJEKT))
            add_with_dependents(&all, o);
    }
    all = in_world_order(all);
    int ok = rlink_render_scene(all);
    list_free(all);
    return ok;
}

void rlink_done_callback(int status, const char* message)
{
    if (status != 1) {
        notice(message);
        return;
    }
    // Has to arrive at the same name as the script did: the save name if flag 8 is set and the
    // name is not empty, else tmp.klt in the temporary directory.
    std::string name = rpar_single && (rpar_single->flags & 8) && rpar_single->save_name[0]
                           ? std::string(rpar_single->save_name)
                           : std::string(rlink_temp_dir) + "tmp.klt";
    int mode = 0, planes = 0;
    // Without a chosen target the function ends quietly; the picture file stays on disk.
    if (!img_show_choose_target(&mode, &planes))
        return;
    char text[200] = "";
    twin_busy_on();
    int ok = img_show_picture(name.c_str(), mode, planes, text);
    twin_busy_off();
    if (!ok)
        notice(text);
}

int rlink_picture_hook(const char*) { return 1; }
